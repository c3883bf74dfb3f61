/*
 * Shows the progress of a laser send and lets the user manage the waiting jobs.
 * InstallLaserWindows fills the laser send's hooks with functions that open, update and hide the
 * progress window, so the sending code needs no knowledge of the widgets. While that window is up,
 * the main and properties windows are disabled. The spooler window passes its changes to a
 * TLaserSpoolList and then fills its table again from it. Both windows are reused between calls
 * and found through static QPointers.
 */
#include "machines/laser_control_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "editor/properties/object_properties_window.h"
#include "i18n/language_text_store.h"
#include "machines/laser_send.h"
#include "machines/laser_spool_list.h"
#include "model/program_state.h"
#include "platform/ini_file.h"
#include "platform/notifier.h"
#include "settings/program_option.h"

namespace lx {
namespace {

constexpr int PreviewWidth = 160;
constexpr int PreviewHeight = 257;
constexpr int BandStrip = 10;

// The QPointer turns null when the window is deleted, so a plain test tells whether a new one is
// needed.
QPointer<TLasercontrol> &Control()
{
    static QPointer<TLasercontrol> window;
    return window;
}

QPointer<TLaserSpooler> &Spooler()
{
    static QPointer<TLaserSpooler> window;
    return window;
}

QPointer<QWidget> &MainWindow()
{
    static QPointer<QWidget> main;
    return main;
}

// Either window may be missing; the one that exists is still switched.
void SetProgramEnabled(bool on)
{
    if (QWidget *main = MainWindow())
        main->setEnabled(on);
    if (QWidget *properties = ObjectPropertiesWindow())
        properties->setEnabled(on);
}

} // namespace

TLasercontrol::TLasercontrol(const TLanguagePropertyDialog &texts, QWidget *parent)
    : QDialog(parent), PrevPaintBox(new QLabel), LaserProgressBar(new QProgressBar), Label10(new QLabel),
      CancelButton(new QPushButton), m_texts(texts)
{
    setObjectName(QStringLiteral("Lasercontrol"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    PrevPaintBox->setObjectName(QStringLiteral("PrevPaintBox"));
    PrevPaintBox->setFixedSize(PreviewWidth, PreviewHeight);
    PrevPaintBox->setFrameShape(QFrame::Box);
    LaserProgressBar->setObjectName(QStringLiteral("LaserProgressBar"));
    LaserProgressBar->setRange(0, 100);
    Label10->setObjectName(QStringLiteral("Label10"));
    Label10->setMinimumWidth(200);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setEnabled(false);
    auto *side = new QVBoxLayout;
    side->addWidget(Label10);
    side->addWidget(LaserProgressBar);
    side->addStretch();
    side->addWidget(CancelButton, 0, Qt::AlignRight);
    // Setting this layout on the dialog makes the dialog the parent of the widgets created without
    // one, so they are deleted with it.
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(PrevPaintBox);
    layout->addLayout(side);
    Start();
}

// Runs in the constructor and again at each ControlShown, because the window is kept after a send.
// The captions are fetched anew so that a changed language shows.
void TLasercontrol::Start()
{
    setWindowTitle(m_texts.GetText(97655));
    CancelButton->setText(m_texts.GetText(93506));
    Label10->clear();
    m_preview = QImage(PreviewWidth, PreviewHeight, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    m_preview.fill(Qt::white);
    m_bandY = 0;
    PrevPaintBox->setPixmap(QPixmap::fromImage(m_preview));
    LaserProgressBar->setValue(0);
}

void TLasercontrol::SetProgress(int textNumber, int percent)
{
    Label10->setText(m_texts.GetText(textNumber));
    LaserProgressBar->setValue(percent);
}

// Shrinks the band to a strip 160 pixels wide and at most 10 high. The row counts are not used, so
// the preview is not scaled to the sheet's height.
void TLasercontrol::AddBand(const QImage &band, int, int)
{
    if (m_bandY >= PreviewHeight || band.isNull())
        return;
    // Every preview pixel keeps the darkest pixel of its block, so that
    // thin lines of the sheet stay visible in the strip.
    const QImage source = band.convertToFormat(QImage::Format_RGB32);
    // The preview has 257 rows: 25 bands fill 250, the 26th gets the remaining 7 and later bands
    // are dropped.
    const int strip = std::min(BandStrip, PreviewHeight - m_bandY);
    std::vector<int> darkest(std::size_t(PreviewWidth) * strip, 255);
    for (int y = 0; y < source.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        // In a band of 100 rows, row 37 falls into strip row 37 * 10 / 100 = 3.
        int *cell = darkest.data() + std::size_t(std::min(strip - 1, y * strip / source.height())) * PreviewWidth;
        for (int x = 0; x < source.width(); ++x) {
            // Column 1000 of 4000 falls into preview column 40. The product is formed in 64 bits
            // so that wide bands do not overflow. A band narrower than the preview leaves some
            // cells at 255, that is white.
            int &d = cell[std::min(PreviewWidth - 1, int(std::int64_t(x) * PreviewWidth / source.width()))];
            d = std::min(d, qGray(line[x]));
        }
    }
    for (int y = 0; y < strip; ++y)
        for (int x = 0; x < PreviewWidth; ++x) {
            const int g = darkest[std::size_t(y) * PreviewWidth + x];
            m_preview.setPixel(x, m_bandY + y, qRgb(g, g, g));
        }
    // Adds the full strip height even after a cut strip; the position then lies past the preview
    // and the test at the top stops further bands.
    m_bandY += BandStrip;
    PrevPaintBox->setPixmap(QPixmap::fromImage(m_preview));
}

TLaserSpooler::TLaserSpooler(const QString &sendFolder, const TLanguagePropertyDialog &texts, QWidget *parent)
    : QDialog(parent), SpoolList(new QTableWidget(15, 2)), Button1(new QPushButton), DeleteAll_Button(new QPushButton),
      SetJobButton(new QPushButton), RefreshButton(new QPushButton), Button2(new QPushButton), m_texts(texts),
      m_list(std::make_unique<TLaserSpoolList>(sendFolder))
{
    setObjectName(QStringLiteral("LaserSpooler"));
    SpoolList->setObjectName(QStringLiteral("SpoolList"));
    // The headers are hidden because ShowList uses table row 0 for the headings.
    SpoolList->horizontalHeader()->hide();
    SpoolList->verticalHeader()->hide();
    SpoolList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SpoolList->setSelectionBehavior(QAbstractItemView::SelectRows);
    SpoolList->setSelectionMode(QAbstractItemView::SingleSelection);
    SpoolList->horizontalHeader()->setStretchLastSection(true);
    SpoolList->setColumnWidth(0, 220);
    SpoolList->setMinimumSize(440, 300);
    const struct {
        QPushButton *button;
        const char *name;
    } buttons[] = {{Button1, "Button1"},
                   {DeleteAll_Button, "DeleteAll_Button"},
                   {SetJobButton, "SetJobButton"},
                   {RefreshButton, "RefreshButton"},
                   {Button2, "Button2"}};
    auto *side = new QVBoxLayout;
    for (const auto &b : buttons) {
        b.button->setObjectName(QLatin1String(b.name));
        side->addWidget(b.button);
    }
    side->addStretch();
    auto *label = Label = new QLabel;
    auto *left = new QVBoxLayout;
    left->addWidget(label);
    left->addWidget(SpoolList);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(side);
    connect(Button1, &QPushButton::clicked, this, [this] { DeleteJob(); });
    connect(DeleteAll_Button, &QPushButton::clicked, this, [this] { DeleteAll(); });
    connect(SetJobButton, &QPushButton::clicked, this, [this] { SetJob(); });
    connect(RefreshButton, &QPushButton::clicked, this, [this] { ShowList(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::close);
    // Must come after Label is created, since ApplyTexts sets its text.
    ApplyTexts();
    ShowList();
}

void TLaserSpooler::ApplyTexts()
{
    setWindowTitle(m_texts.GetText(97645));
    Button1->setText(m_texts.GetText(97648));
    DeleteAll_Button->setText(m_texts.GetText(97649));
    SetJobButton->setText(m_texts.GetText(97650));
    RefreshButton->setText(m_texts.GetText(97651));
    Button2->setText(m_texts.GetText(97652));
    Label->setText(m_texts.GetText(97653));
}

// Defined here, where TLaserSpoolList is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
TLaserSpooler::~TLaserSpooler() = default;

// Closing only hides the window, so captions and list may be out of date when it is shown again.
void TLaserSpooler::showEvent(QShowEvent *event)
{
    ApplyTexts();
    ShowList();
    QDialog::showEvent(event);
}

// Fills the table so that the row number equals the entry number: headings in row 0, entries from
// row 1. DeleteJob and SetJob pass the current row straight to the list and depend on this.
void TLaserSpooler::ShowList()
{
    const int n = m_list->EntryCount();
    // Keeps at least 15 rows for the look of the list: 3 entries give 15 rows, 20 entries give 21.
    SpoolList->setRowCount(std::max(15, n + 1));
    SpoolList->clearContents();
    auto put = [this](int row, int column, const QString &text, bool heading) {
        auto *item = new QTableWidgetItem(text);
        if (heading) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
            // Enabled but not selectable, so a heading cannot be picked like a job.
            item->setFlags(Qt::ItemIsEnabled);
        }
        SpoolList->setItem(row, column, item);
    };
    put(0, 0, m_texts.GetText(97646), true);
    put(0, 1, m_texts.GetText(97647), true);
    const QString unknown = m_texts.GetText(97654);
    for (int i = 1; i <= n; ++i) {
        const LaserSpoolEntry e = m_list->Entry(i, unknown);
        put(i, 0, e.JobName, false);
        put(i, 1, e.Created, false);
    }
}

// Runs one change of the list and turns a failed write into a message; other exceptions pass
// through. The table is refilled after success and failure alike, so it shows what the list holds.
template <class F> void TLaserSpooler::Change(F change)
{
    try {
        change();
    } catch (const IniWriteError &e) {
        ShowMessage({m_texts.GetText(221) + QStringLiteral("\n") + e.path(), m_texts.GetText(51), MessageIcon::Error,
                     MessageButton::Ok});
    }
    ShowList();
}

void TLaserSpooler::DeleteJob()
{
    const int r = SpoolList->currentRow();
    Change([&] { m_list->DeleteEntry(r); });
}

void TLaserSpooler::DeleteAll()
{
    Change([&] { m_list->DeleteAll(); });
}

void TLaserSpooler::SetJob()
{
    const int r = SpoolList->currentRow();
    // Position 1 is the first entry, directly below the heading row.
    Change([&] { m_list->MoveEntry(r, 1); });
}

// Null before the first send with the hooks installed and after UninstallLaserWindows; between
// sends it returns the hidden window.
TLasercontrol *LaserControlWindow()
{
    return Control();
}

TLaserSpooler *ShowLaserSpooler()
{
    const QString folder = ProgramOptions ? ProgramOptions->DirSend : QString();
    // The list belongs to one send folder; a changed folder gets a new window.
    if (Spooler() && Spooler()->List().Folder() != folder)
        delete Spooler().data();
    if (!Spooler())
        Spooler() = new TLaserSpooler(folder, LanguagePropertyDialog(), MainWindow());
    Spooler()->show();
    // A window that is already visible gets no show event from show(), so captions and list are
    // refreshed here as well.
    Spooler()->ApplyTexts();
    Spooler()->ShowList();
    Spooler()->raise();
    return Spooler();
}

void InstallLaserWindows(QWidget *mainWindow)
{
    MainWindow() = mainWindow;
    LaserSendHooks &h = LaserSendHooksRef();
    h.ControlShown = [] {
        // Created without a parent, so disabling the main window does not reach it;
        // UninstallLaserWindows has to delete it.
        if (!Control())
            Control() = new TLasercontrol(LanguagePropertyDialog());
        Control()->Start();
        Control()->show();
        Control()->raise();
        SetProgramEnabled(false);
        // Override cursors form a stack: each ControlShown needs one ControlClosed, or the wait
        // cursor stays.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    };
    h.Progress = [](int text, int percent) {
        if (Control())
            Control()->SetProgress(text, percent);
    };
    h.BandDone = [](const QImage &band, int done, int rows) {
        if (Control())
            Control()->AddBand(band, done, rows);
    };
    h.ControlClosed = [] {
        QApplication::restoreOverrideCursor();
        if (Control())
            Control()->hide();
        SetProgramEnabled(true);
    };
    h.ShowSpooler = [] { ShowLaserSpooler(); };
}

void UninstallLaserWindows()
{
    // The hooks are cleared before the windows are deleted, so that no later call can create them
    // again.
    LaserSendHooks &h = LaserSendHooksRef();
    h.ControlShown = nullptr;
    h.Progress = nullptr;
    h.BandDone = nullptr;
    h.ControlClosed = nullptr;
    h.ShowSpooler = nullptr;
    delete Control().data();
    delete Spooler().data();
    MainWindow() = nullptr;
}

} // namespace lx
