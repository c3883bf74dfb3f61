/*
 * Shows the progress of a serial send and keeps the program's other windows from taking input
 * meanwhile. InstallSerialSendWindow puts four callbacks into the machine send's hooks. The start
 * callback makes or reuses the window and disables the program, and the end callback enables it
 * again, so a start needs its end. Cancel is a flag in the window that the send polls.
 */
#include "machines/serial_send_window.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <climits>

#include "editor/properties/object_properties_window.h"
#include "i18n/language_text_store.h"
#include "machines/machine_send.h"
#include "settings/progress_window.h"

namespace lx {
namespace {

// QPointer turns null when the widget is deleted, so the callbacks test it and a later start makes
// a new window.
QPointer<TSendProgressWin> &Window()
{
    static QPointer<TSendProgressWin> window;
    return window;
}

QPointer<QWidget> &MainWindow()
{
    static QPointer<QWidget> main;
    return main;
}

void SetProgramEnabled(bool on)
{
    if (QWidget *main = MainWindow()) {
        main->setEnabled(on);
        if (on) {
            main->raise();
            main->activateWindow();
        }
    }
    if (QWidget *properties = ObjectPropertiesWindow())
        properties->setEnabled(on);
}

} // namespace

void InstallSerialSendWindow(QWidget *mainWindow)
{
    MainWindow() = mainWindow;
    MachineSendHooks &h = MachineSendHooksRef();
    h.SerialSendStarted = [](qint64 size, const QString &port) {
        // A window of its own, not a child: disabling the main window must not disable it.
        if (!Window())
            Window() = new TSendProgressWin(LanguagePropertyDialog());
        TSendProgressWin &w = *Window();
        const TLanguagePropertyDialog &t = LanguagePropertyDialog();
        // Size and position are capped alike, so a file above INT_MAX bytes ends at a full bar.
        w.Begin(port.isEmpty() ? t.GetText(153) : t.GetText(88251).arg(port), QString(),
                int(std::min<qint64>(size, INT_MAX)));
        w.setWindowTitle(t.GetText(152));
        w.SetCancelAllowed(true);
        SetProgramEnabled(false);
    };
    h.SerialProgress = [](qint64 sent) {
        if (Window())
            Window()->SetPosition(int(std::min<qint64>(sent, INT_MAX)));
    };
    h.SerialCancelled = [] { return Window() && Window()->CancelRequested; };
    h.SerialSendEnded = [] {
        if (Window())
            Window()->End();
        SetProgramEnabled(true);
    };
}

void UninstallSerialSendWindow()
{
    // The hooks go first, so that no callback can make the window again after its deletion.
    MachineSendHooks &h = MachineSendHooksRef();
    h.SerialSendStarted = nullptr;
    h.SerialProgress = nullptr;
    h.SerialCancelled = nullptr;
    h.SerialSendEnded = nullptr;
    delete Window().data();
    MainWindow() = nullptr;
}

TSendProgressWin *SerialSendWindow()
{
    return Window();
}

} // namespace lx
