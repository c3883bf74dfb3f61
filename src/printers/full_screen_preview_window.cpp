/*
 * Renders the current job's plate into an image and shows it in a window that a button or key
 * closes. Showing the window or resizing its box leads to Refresh, which stores a new picture; the
 * box's paint event only copies that picture, so repaints don't touch the job. Rendering works on
 * the live job and the global ScreenFactors and ZoomHistoryDepth, so it changes them for a moment
 * and restores them before returning.
 */
#include "printers/full_screen_preview_window.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

#include "editor/surface_repaint.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "render/paint_flags.h"
#include "render/screen_factors.h"

namespace lx {

QImage PaintFullScreenPreview(QSize size)
{
    // A job without objects or a size such as 0 x 300 also gives the null image, before anything
    // is changed.
    if (PaintFlags.OutputRunning || !CurrentJob || CurrentJob->Count() == 0 || size.isEmpty())
        return QImage();
    TBMJob &job = *CurrentJob;
    TBMObject &plate = job.Plate();
    // What the paint changes, put back on the way out.
    struct Restore {
        // The initialiser fills these members by position, so a newly saved value needs the same
        // place in both lists. The destructor also runs when rendering fails.
        TBMJob &job;
        TBMObject &plate;
        std::uint8_t textFrames;
        std::int32_t width, height;
        TScreenFactors factors;
        int zoomDepth;
        ~Restore()
        {
            job.ShowTextFrames = textFrames;
            plate.Width = width;
            plate.Height = height;
            ScreenFactors = factors;
            ZoomHistoryDepth = zoomDepth;
            // The point lists were built for the preview's scale.
            job.ClearAllPoints();
        }
    } restore{job, plate, job.ShowTextFrames, plate.Width, plate.Height, ScreenFactors,
              ZoomHistoryDepth};
    // The strokes are drawn as the page prints them, with the job's own
    // tool simulation (forced on, each stroke piece took the tool's width
    // with flat ends, and the joints showed spikes).
    job.ShowTextFrames = 0;
    const std::uint8_t turn = job.PrinterLayout.Orientation;
    // For these two orientations a plate 100 wide and 50 high is rendered as 50 wide and 100 high.
    if (turn == 3 || turn == 5)
        std::swap(plate.Width, plate.Height);
    job.ClearAllPoints();
    // The preview always shows the whole plate.
    ZoomHistoryDepth = 0;
    QImage frame(size, QImage::Format_RGB32);
    TSurfaceRenderer renderer;
    if (!renderer.Render(frame, true, false))
        return QImage();
    return frame;
}

namespace {

class PaintBox : public QWidget {
public:
    explicit PaintBox(TFullScreenPreview &owner) : m_owner(owner) { setObjectName(QStringLiteral("FSPaintBox")); }

protected:
    // The picture is drawn unscaled from the top left corner, so it has to be rendered at the
    // box's own size.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (m_owner.Picture().isNull())
            p.fillRect(rect(), palette().window());
        else
            p.drawImage(0, 0, m_owner.Picture());
    }

private:
    TFullScreenPreview &m_owner;
};

} // namespace

TFullScreenPreview::TFullScreenPreview(TLanguagePropertyDialog &store, QWidget *parent)
    : QWidget(parent, Qt::Window), m_store(store),
      m_translation(store, TranslationSlot::FullScreenPreview, [this] { Translate(); })
{
    setObjectName(QStringLiteral("FullScreenPreview"));
    FSPaintBox = new PaintBox(*this);
    FSPaintBox->installEventFilter(this);
    Panel1 = new QWidget;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    CloseButton = new QPushButton;
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    auto *row = new QHBoxLayout(Panel1);
    row->addStretch();
    row->addWidget(CloseButton);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(FSPaintBox, 1);
    page->addWidget(Panel1);
    connect(CloseButton, &QPushButton::clicked, this, &TFullScreenPreview::CloseButtonClick);
    // Translate writes to CloseButton, so this call must come after the button is created.
    Translate();
}

void TFullScreenPreview::Translate()
{
    // Only the button: the window keeps its caption.
    CloseButton->setText(m_store.GetText(12501));
}

void TFullScreenPreview::ShowPreview()
{
    // The whole screen also where no window manager maximises.
    if (const QScreen *s = screen())
        setGeometry(s->availableGeometry());
    showMaximized();
    raise();
    activateWindow();
    Refresh();
}

void TFullScreenPreview::Refresh()
{
    m_picture = PaintFullScreenPreview(FSPaintBox->size());
    FSPaintBox->update();
}

void TFullScreenPreview::CloseButtonClick()
{
    close();
    // Calling an empty std::function would throw, hence the test.
    if (OnClosed)
        OnClosed();
}

bool TFullScreenPreview::eventFilter(QObject *watched, QEvent *event)
{
    // Resizes while hidden cost no rendering, as ShowPreview refreshes after showing the window.
    // The box already has its new size when this event arrives.
    if (watched == FSPaintBox && event->type() == QEvent::Resize && isVisible())
        Refresh();
    return QWidget::eventFilter(watched, event);
}

void TFullScreenPreview::keyReleaseEvent(QKeyEvent *event)
{
    // Key_Return is the main key, Key_Enter the keypad's.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        CloseButtonClick();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

} // namespace lx
