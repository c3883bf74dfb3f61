#pragma once
// The Auto-Job windows of the main window's menu: the job editor, the
// manual and scanner entry, the list tool and the order-label commands.
#include <QObject>
#include <QPointer>

namespace lx {

class TAJToolDlg;
class TAutoJobManualDlg;
class TForm1;

class TAutoJobWindows : public QObject {
    Q_OBJECT

public:
    explicit TAutoJobWindows(TForm1 &form);

    void JobEditor();
    // The manual window; with scanner on its scanner page, the standard
    // script as the job of a new scan sequence.
    void Manual(bool scanner);
    // The scanner gives a script name; its layout and data are loaded, or
    // with print also output.
    void OrderLabel(bool print);
    void ListTool();

private:
    void AfterRun();

    TForm1 &m_form;
    // Kept: the scan sequence's job outlives a closing of the window.
    QPointer<TAutoJobManualDlg> m_manual;
    // Kept: its tree lives as long as the program.
    QPointer<TAJToolDlg> m_listTool;
};

// The save or open dialog of the Auto-Job windows: the path chosen, empty
// when cancelled.
QString AskAutoJobFile(bool save, const QString &folder, const QString &filter);

} // namespace lx
