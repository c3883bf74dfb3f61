#pragma once
// The base of the program's dialogs. Controls are built in code and carry the
// component names as member and objectName ("OKButton", "CancelButton"), so
// that language files and tests find them. Every opening refills the
// controls from the options (LoadFromOptions); OK writes them back
// (StoreToOptions) and closes; Cancel, Escape and the window's close button
// close without storing.
#include <QDialog>
#include <QString>
#include <functional>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace lx {

// Checks a field's text when the user leaves the field. Returns false to
// refuse the text; it has then told the user (through the notifier) and may
// have replaced the text, e.g. by a default.
using LeaveCheck = std::function<bool(QString &text)>;
// A check that only finds fault: a non-empty result is the error message.
using LeaveMessageCheck = std::function<QString(const QString &text)>;

// Attaches a leave check to an edit field (replacing an earlier one). It runs
// when the field loses the focus to another control of its window; not when
// the window itself loses the focus or closes, nor when the focus goes to a
// widget marked with SkipLeaveChecks (a dialog's Cancel button). A refused
// text gets the focus back into the field, selected, and the mouse click that
// took the focus away is dropped. While one check runs (its box open, focus
// moving back) no other leave check starts, so refused fields never send the
// focus back and forth.
void SetLeaveCheck(QLineEdit *edit, LeaveCheck check);
// Refusal shows the message in an error box.
void SetLeaveCheck(QLineEdit *edit, LeaveMessageCheck check);
// Runs the field's check now; true when it has none or the text passes.
bool RunLeaveCheck(QLineEdit *edit);
// Moving the focus to widget runs no leave check.
void SkipLeaveChecks(QWidget *widget);

// The width a window needs to show its whole title beside the frame's icon
// and buttons (the title measured in the bold application font).
int WindowTitleWidth(const QString &title);
// Keeps the window at least as wide as its title and its layout need; run
// again after each change of the title.
void FitWidthToTitle(QWidget *window);

class BaseDialog : public QDialog {
    Q_OBJECT

public:
    explicit BaseDialog(QWidget *parent = nullptr);

    // Opening (show, open, exec) refills the controls first.
    void setVisible(bool visible) override;
    // OK: the focused field's leave check, then StoreToOptions; either one
    // refusing keeps the dialog open.
    void accept() override;

    QPushButton *const OKButton;
    QPushButton *const CancelButton;

protected:
    // Fills every control from the options.
    virtual void LoadFromOptions() {}
    // Writes the controls back; false (after telling the user) keeps the dialog open.
    virtual bool StoreToOptions() { return true; }

    // The dialog's own controls go here; the OK/Cancel row sits below.
    QWidget *contentArea() const { return m_content; }
    // The row of OK and Cancel, right-aligned, for further buttons.
    QHBoxLayout *buttonRow() const { return m_buttonRow; }

private:
    QWidget *m_content;
    QHBoxLayout *m_buttonRow;
};

} // namespace lx
