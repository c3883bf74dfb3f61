#include "settings/progress_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace lx {

TSendProgressWin::TSendProgressWin(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , Label1(new QLabel(QStringLiteral("Handlung")))
    , Label2(new QLabel(QStringLiteral("Fortschritt")))
    , ProgressBar(new QProgressBar)
    , CancelButton(new QPushButton(QStringLiteral("&Abbrechen")))
    , m_store(store)
    , m_translation(store, TranslationSlot::SendProgressWin, [this] { Translate(); })
    , m_beforeMessage([this] {
        if (isVisible()) {
            hide();
            m_hiddenForMessage = true;
        }
    })
{
    setObjectName(QStringLiteral("SendProgressWin"));
    setWindowTitle(QStringLiteral("Progress"));
    setModal(false);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    // Long file names and action texts must not widen the window.
    for (QLabel *label : {Label1, Label2}) {
        label->setMinimumWidth(360);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(ProgressBar);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(CancelButton);
    row->addStretch(1);
    layout->addLayout(row);
    setFixedSize(sizeHint().expandedTo(QSize(400, 0)));

    connect(CancelButton, &QPushButton::clicked, this, &TSendProgressWin::CancelButtonClick);
    // Made after the language was chosen: in that language from the start.
    Translate();
}

void TSendProgressWin::CancelButtonClick()
{
    CancelRequested = true;
    m_hiddenForMessage = false;
    hide();
}

void TSendProgressWin::ShowAgainAfterMessage()
{
    if (!m_hiddenForMessage)
        return;
    m_hiddenForMessage = false;
    show();
    raise();
}

void TSendProgressWin::reject()
{
    // Work that cannot be interrupted hid the button; Escape waits as well.
    if (!CancelButton->isHidden())
        CancelButtonClick();
}

void TSendProgressWin::closeEvent(QCloseEvent *event)
{
    // The user closing the window cancels; the working code closing it
    // at the end does not.
    if (event->spontaneous()) {
        if (CancelButton->isHidden()) {
            event->ignore();
            return;
        }
        CancelRequested = true;
    }
    event->accept();
    hide();
}

void TSendProgressWin::Translate()
{
    CancelButton->setText(m_store.GetText(179));
    setWindowTitle(m_store.GetText(2501));
    Label1->setText(m_store.GetText(2502));
    Label2->setText(m_store.GetText(2503));
}

void TSendProgressWin::Begin(const QString &action, const QString &progress, int maximum)
{
    CancelRequested = false;
    m_hiddenForMessage = false;
    Label1->setText(action);
    Label2->setText(progress);
    ProgressBar->setRange(0, std::max(maximum, 0));
    ProgressBar->setValue(0);
    show();
    raise();
    QCoreApplication::processEvents();
}

void TSendProgressWin::SetAction(const QString &action)
{
    Label1->setText(action);
}

void TSendProgressWin::SetProgressText(const QString &progress)
{
    Label2->setText(progress);
}

void TSendProgressWin::SetPosition(int position)
{
    ShowAgainAfterMessage();
    ProgressBar->setValue(std::clamp(position, ProgressBar->minimum(), ProgressBar->maximum()));
}

void TSendProgressWin::SetCancelAllowed(bool allowed)
{
    CancelButton->setVisible(allowed);
}

bool TSendProgressWin::PollCancel()
{
    ShowAgainAfterMessage();
    QCoreApplication::processEvents();
    return CancelRequested;
}

void TSendProgressWin::End()
{
    m_hiddenForMessage = false;
    hide();
    CancelButton->setVisible(true);
}

namespace {

// The shared window behind the current reporter, made when first shown.
class SharedProgress final : public ProgressReporter {
public:
    SharedProgress() { m_clock.start(); }
    TSendProgressWin *Window() const { return m_window; }
    ProgressReporter *Previous = nullptr;

    TSendProgressWin &Made()
    {
        if (!m_window) {
            // A window of its own, not a child: a disabled main window would
            // disable its Cancel. Modal while shown, so no command starts
            // while the pending messages run; the other windows still paint.
            m_window = new TSendProgressWin(LanguagePropertyDialog());
            m_window->setWindowModality(Qt::ApplicationModal);
            // Its activation may arrive after it was hidden again (asked for
            // while no messages ran, or granted late by the window manager):
            // the keys go back at once.
            QObject::connect(qApp, &QGuiApplication::focusWindowChanged, m_window, [this](QWindow *focus) {
                if (focus && focus == m_window->windowHandle() && !m_window->isVisible())
                    ReturnTheKeys();
            });
        }
        return *m_window;
    }

    void Begin(const QString &action, const QString &progress, int maximum) override
    {
        Made();
        if (QWidget *active = QApplication::activeWindow(); !m_window->isVisible() && active != m_window)
            m_previous = active;
        m_window->Begin(action, progress, maximum);
        // Escape reaches the window that has the focus.
        m_window->activateWindow();
        m_clock.start();
        m_nextPosition = m_nextPoll = kProgressStepMs;
    }
    void SetAction(const QString &action) override
    {
        if (m_window)
            m_window->SetAction(action);
    }
    void SetProgressText(const QString &progress) override
    {
        if (m_window)
            m_window->SetProgressText(progress);
    }
    // The bar repaints at once on a new value, and the pending messages
    // may take a while: both wait for some work to have passed, so that a
    // caller may report every step it makes.
    void SetPosition(int position) override
    {
        if (!m_window || m_clock.elapsed() < m_nextPosition)
            return;
        m_window->SetPosition(position);
        m_nextPosition = m_clock.elapsed() + kProgressStepMs;
    }
    // Work that cannot be interrupted says so before the window shows.
    void SetCancelAllowed(bool allowed) override { Made().SetCancelAllowed(allowed); }
    bool PollCancel() override
    {
        if (!m_window)
            return false;
        if (m_clock.elapsed() < m_nextPoll)
            return m_window->CancelRequested;
        const bool cancelled = m_window->PollCancel();
        m_nextPoll = m_clock.elapsed() + kProgressStepMs;
        return cancelled;
    }
    void End() override
    {
        if (!m_window)
            return;
        m_window->End();
        // Work may end without having let a message run since the window
        // asked for the keys: that request is handled first, then the keys
        // go back, so that they are where they were when End returns.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        ReturnTheKeys();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    void Delete()
    {
        delete m_window.data();
        m_previous = nullptr;
    }

private:
    // The window that had the keys before the work has them again.
    void ReturnTheKeys()
    {
        if (m_previous && m_previous->isVisible() && QApplication::activeWindow() != m_previous)
            m_previous->activateWindow();
    }

    QPointer<TSendProgressWin> m_window;
    QPointer<QWidget> m_previous; // kept after End for a late activation
    QElapsedTimer m_clock; // since Begin
    qint64 m_nextPosition = 0, m_nextPoll = 0;
};

SharedProgress &Shared()
{
    static SharedProgress shared;
    return shared;
}

bool gInstalled = false;

} // namespace

void InstallProgressWindow()
{
    if (gInstalled)
        return;
    gInstalled = true;
    Shared().Previous = SetProgressReporter(&Shared());
}

void UninstallProgressWindow()
{
    if (!gInstalled)
        return;
    gInstalled = false;
    if (&CurrentProgress() == &Shared())
        SetProgressReporter(Shared().Previous);
    Shared().Previous = nullptr;
    Shared().Delete();
}

TSendProgressWin *ProgressWindow()
{
    return Shared().Window();
}

} // namespace lx
