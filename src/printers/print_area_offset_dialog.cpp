/*
 * Lets the user shift the print area by an X and a Y offset of up to 5 mm each way, held in
 * hundredths of a millimetre. The two sliders hold the working values: typed text goes through
 * EditExit into a slider, and the slider's change signal rewrites the edit and moves the page in
 * the preview. EditPrintAreaOffset connects this with a job: it sets the positions, runs the
 * dialog and writes them back only after OK.
 */
#include "printers/print_area_offset_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "printers/cab_extras_dialog.h"
#include "settings/dialog_controls_widget.h"
#include "settings/length_fields.h"

namespace lx {

namespace {

// Hundredths of a millimetre, so 5 mm. The texts 5 and -5 in EditExit and the divisor 50 in the
// preview are matched to this value and have to change with it.
constexpr int MaxOffset = 500;

QSlider *Bar(Qt::Orientation orientation, const char *name)
{
    auto *bar = Named(new QSlider(orientation), name);
    bar->setRange(-MaxOffset, MaxOffset);
    bar->setTickInterval(200);
    bar->setTickPosition(orientation == Qt::Horizontal ? QSlider::TicksBelow : QSlider::TicksRight);
    // One step is 0.1 mm, one page step 1 mm.
    bar->setSingleStep(10);
    bar->setPageStep(100);
    // The picture shows the page moved down for a positive Y.
    if (orientation == Qt::Vertical)
        bar->setInvertedAppearance(true);
    return bar;
}

} // namespace

TPrintAreaPreviewWidget::TPrintAreaPreviewWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PrevPaintBox"));
    setMinimumSize(sizeHint());
}

QSize TPrintAreaPreviewWidget::sizeHint() const { return QSize(160, 160); }

void TPrintAreaPreviewWidget::SetPositions(int x, int y)
{
    m_x = x;
    m_y = y;
    update();
}

void TPrintAreaPreviewWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect box = rect();
    p.setPen(Qt::black);
    p.setBrush(Qt::gray);
    // With a pen, drawRect covers one pixel more than its width and height, hence the -1.
    p.drawRect(box.adjusted(0, 0, -1, -1));
    // The page, moved by position / 50 pixels.
    p.setBrush(Qt::white);
    // The page starts 10 pixels inside the box, and the largest offset moves it by 500 / 50 = 10
    // pixels, just up to the edge. The integer division drops the rest, so offsets below 50 do not
    // show.
    p.drawRect(box.adjusted(10, 10, -11, -11).translated(m_x / 50, m_y / 50));
    // The printer's margins: hatched strips along the edges.
    p.setPen(Qt::NoPen);
    p.setBrush(QBrush(QColor(0xC0, 0xC0, 0xC0), Qt::BDiagPattern));
    const int w = box.width(), h = box.height();
    // Drawn last, so the strips lie over the page wherever it has moved into them.
    p.drawRect(0, 0, w, 10);
    p.drawRect(0, h - 10, w, 10);
    p.drawRect(0, 0, 10, h);
    p.drawRect(w - 10, 0, 10, h);
}

TPrinterXYOffsetDlg::TPrinterXYOffsetDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent)
    , XTrackBar(Bar(Qt::Horizontal, "XTrackBar"))
    , YTrackBar(Bar(Qt::Vertical, "YTrackBar"))
    , XEdit(NamedEdit("XEdit"))
    , YEdit(NamedEdit("YEdit"))
    , XLabel(NamedLabel("XLabel", QStringLiteral("X")))
    , YLabel(NamedLabel("YLabel", QStringLiteral("Y")))
    , XUnitLabel(NamedLabel("XUnitLabel", QStringLiteral("mm")))
    , YUnitLabel(NamedLabel("YUnitLabel", QStringLiteral("mm")))
    , ResetButton(Named(new QPushButton, "ResetButton"))
    , CABExtraButton(Named(new QPushButton, "CABExtraButton"))
    , PrevPaintBox(new TPrintAreaPreviewWidget)
    , m_store(store)
    , m_translation(store, TranslationSlot::PrinterXYOffsetDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("PrinterXYOffsetDlg"));

    // The controls were created without a parent; the layouts hand them to contentArea(), which
    // then owns them.
    auto *grid = new QGridLayout(contentArea());
    grid->addWidget(PrevPaintBox, 0, 0);
    grid->addWidget(YTrackBar, 0, 1);
    grid->addWidget(XTrackBar, 1, 0);
    auto *edits = new QGridLayout;
    edits->addWidget(XLabel, 0, 0);
    edits->addWidget(XEdit, 0, 1);
    edits->addWidget(XUnitLabel, 0, 2);
    edits->addWidget(YLabel, 1, 0);
    edits->addWidget(YEdit, 1, 1);
    edits->addWidget(YUnitLabel, 1, 2);
    auto *side = new QVBoxLayout;
    side->addLayout(edits);
    side->addSpacing(8);
    side->addWidget(ResetButton);
    side->addWidget(CABExtraButton);
    side->addStretch(1);
    grid->addLayout(side, 0, 2, 2, 1);
    XLabel->setBuddy(XEdit);
    YLabel->setBuddy(YEdit);

    // The preview needs both positions, so each handler passes its own new value and reads the
    // other one from its slider.
    connect(XTrackBar, &QSlider::valueChanged, this, [this](int v) {
        ShowPosition(XEdit, v);
        PrevPaintBox->SetPositions(v, YTrackBar->value());
    });
    connect(YTrackBar, &QSlider::valueChanged, this, [this](int v) {
        ShowPosition(YEdit, v);
        PrevPaintBox->SetPositions(XTrackBar->value(), v);
    });
    connect(XEdit, &QLineEdit::editingFinished, this, &TPrinterXYOffsetDlg::XEditExit);
    connect(YEdit, &QLineEdit::editingFinished, this, &TPrinterXYOffsetDlg::YEditExit);
    // Moving the sliders is enough, since their signals update edits and picture.
    connect(ResetButton, &QPushButton::clicked, this, [this] {
        XTrackBar->setValue(0);
        YTrackBar->setValue(0);
    });
    connect(CABExtraButton, &QPushButton::clicked, this, [this] {
        // Works on the global CurrentJob, which may be null, and not on the job given to
        // EditPrintAreaOffset.
        if (CurrentJob)
            CABExtras(this).Execute(*CurrentJob);
    });
    // Comes last because Translate writes into the controls; m_translation holds it as a callback
    // for later calls.
    Translate();
}

void TPrinterXYOffsetDlg::Translate()
{
    setWindowTitle(m_store.GetText(861));
    ResetButton->setText(m_store.GetText(97252));
    CABExtraButton->setText(m_store.GetText(97253));
    XLabel->setText(m_store.GetText(97254));
    YLabel->setText(m_store.GetText(97255));
    XUnitLabel->setText(m_store.GetText(97256));
    YUnitLabel->setText(m_store.GetText(97256));
    OKButton->setText(m_store.GetText(178));
    CancelButton->setText(m_store.GetText(179));
    XTrackBar->setToolTip(m_store.GetText(862));
    YTrackBar->setToolTip(m_store.GetText(862));
}

// Only stores the values, clamped to the range: 700 becomes 500. LoadFromOptions brings them into
// the controls.
void TPrinterXYOffsetDlg::SetPositions(std::int32_t x, std::int32_t y)
{
    m_x = std::clamp<std::int32_t>(x, -MaxOffset, MaxOffset);
    m_y = std::clamp<std::int32_t>(y, -MaxOffset, MaxOffset);
}

std::int32_t TPrinterXYOffsetDlg::XPosition() const { return m_x; }
std::int32_t TPrinterXYOffsetDlg::YPosition() const { return m_y; }

// A slider sends no signal when its value stays the same, for example 0 on a new dialog, so edits
// and preview are also set directly.
void TPrinterXYOffsetDlg::LoadFromOptions()
{
    XTrackBar->setValue(m_x);
    YTrackBar->setValue(m_y);
    ShowPosition(XEdit, m_x);
    ShowPosition(YEdit, m_y);
    PrevPaintBox->SetPositions(m_x, m_y);
}

bool TPrinterXYOffsetDlg::Execute()
{
    const bool ok = exec() == QDialog::Accepted;
    // The edit left last counts, as it does when the focus leaves it.
    if (ok) {
        EditExit(XEdit, XTrackBar);
        EditExit(YEdit, YTrackBar);
    }
    // The sliders are read after a cancel too, so a caller has to check the result before it uses
    // the positions.
    m_x = XTrackBar->value();
    m_y = YTrackBar->value();
    return ok;
}

// Takes the current length unit but fixes the factor at 100, so that 500 is shown as 5
// millimetres. EditExit reads with the same factor, which keeps both directions consistent.
void TPrinterXYOffsetDlg::ShowPosition(QLineEdit *edit, int position)
{
    TLengthUnit mm = CurrentLengthUnit();
    mm.factor = 100;
    edit->setText(LengthText(position, mm));
}

// Takes typed text over into the slider. Text that is no length is replaced by the slider's
// present value, and a value outside the range is cut to the limit: 7 is read as 700, so the
// slider goes to 500 and the edit shows 5.
void TPrinterXYOffsetDlg::EditExit(QLineEdit *edit, QSlider *bar)
{
    TLengthUnit mm = CurrentLengthUnit();
    mm.factor = 100;
    const std::optional<std::int32_t> value = LengthFromText(edit->text(), mm);
    if (!value) {
        ShowPosition(edit, bar->value());
        return;
    }
    if (*value > MaxOffset || *value < -MaxOffset) {
        const bool high = *value > MaxOffset;
        bar->setValue(high ? MaxOffset : -MaxOffset);
        // Set after the slider, whose signal writes its own text into the edit first.
        edit->setText(high ? QStringLiteral("5") : QStringLiteral("-5"));
        return;
    }
    bar->setValue(*value);
    // When the slider already had this value it sent no signal, so the typed text is brought into
    // the usual form here.
    if (bar->value() == *value)
        ShowPosition(edit, *value);
}

void TPrinterXYOffsetDlg::XEditExit() { EditExit(XEdit, XTrackBar); }
void TPrinterXYOffsetDlg::YEditExit() { EditExit(YEdit, YTrackBar); }

// True when the job was changed. A cancel leaves its offsets alone; OK writes them even if the
// user moved nothing, so an offset that was outside the range comes back clamped.
bool EditPrintAreaOffset(TBMJob &job, TPrinterXYOffsetDlg &dialog)
{
    dialog.SetPositions(job.PrinterLayout.XOffset, job.PrinterLayout.YOffset);
    if (!dialog.Execute())
        return false;
    job.PrinterLayout.XOffset = dialog.XPosition();
    job.PrinterLayout.YOffset = dialog.YPosition();
    // Cleared on each OK, without comparing old and new offsets.
    job.Saved = 0;
    return true;
}

} // namespace lx
