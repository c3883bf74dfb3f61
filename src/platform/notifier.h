#pragma once
// Every message box of the program goes through one notifier. The program
// with a screen installs the QMessageBox one; without it (tools, tests) the
// headless notifier answers each box with its default button and logs it.
#include <QString>
#include <initializer_list>
#include <memory>

namespace lx {

enum class MessageIcon { None, Information, Warning, Error, Question };

enum class MessageButton : unsigned {
    None = 0,
    Ok = 1u << 0,
    Cancel = 1u << 1,
    Yes = 1u << 2,
    No = 1u << 3,
    Abort = 1u << 4,
    Retry = 1u << 5,
    Ignore = 1u << 6,
};

// A set of buttons.
class MessageButtons {
public:
    constexpr MessageButtons() = default;
    constexpr MessageButtons(MessageButton button) : m_bits(unsigned(button)) {}
    constexpr MessageButtons(std::initializer_list<MessageButton> buttons)
    {
        for (MessageButton b : buttons)
            m_bits |= unsigned(b);
    }
    constexpr bool contains(MessageButton button) const
    {
        return button != MessageButton::None && (m_bits & unsigned(button)) == unsigned(button);
    }
    constexpr bool empty() const { return m_bits == 0; }
    constexpr unsigned bits() const { return m_bits; }
    constexpr MessageButtons operator|(MessageButtons other) const
    {
        MessageButtons out;
        out.m_bits = m_bits | other.m_bits;
        return out;
    }
    friend constexpr bool operator==(MessageButtons, MessageButtons) = default;

private:
    unsigned m_bits = 0;
};

constexpr MessageButtons operator|(MessageButton a, MessageButton b)
{
    return MessageButtons(a) | MessageButtons(b);
}

struct MessageBoxRequest {
    QString text;
    QString caption; // empty: message text 51, the caption of the program's boxes
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButton::Ok;
    MessageButton defaultButton = MessageButton::None; // None: the first button of the set
};

// The button Enter presses: the request's default when it is in the set,
// otherwise the first of the set in the order OK, Yes, Abort, Retry, Ignore,
// No, Cancel (OK for an empty set).
MessageButton DefaultButton(const MessageBoxRequest &request);

// "OK", "Yes", ... for logs and test messages.
const char *ButtonName(MessageButton button);
const char *IconName(MessageIcon icon);

// A window that stays while the program waits for something outside it
// (a counter another workstation holds), with a Cancel button; it closes
// when the object goes.
class WaitWindow {
public:
    virtual ~WaitWindow() = default;
    // Lets the window follow the screen; true once Cancel was pressed.
    virtual bool Cancelled() = 0;
    virtual void SetText(const QString &text) = 0;
};

class Notifier {
public:
    virtual ~Notifier() = default;
    // Shows the box and returns the button pressed, one of the request's
    // buttons. The request arrives complete: caption filled, buttons not empty.
    virtual MessageButton show(const MessageBoxRequest &request) = 0;
    // Opens a wait window for the request, complete as for show(). A
    // notifier without a screen asks the request once as a box: Cancel
    // gives up, any other button waits on without asking again.
    virtual std::unique_ptr<WaitWindow> openWaitWindow(const MessageBoxRequest &request);
};

// Answers with the default button and writes the box to stderr.
class HeadlessNotifier : public Notifier {
public:
    MessageButton show(const MessageBoxRequest &request) override;
};

// The notifier in use; the headless one until another is installed.
Notifier &CurrentNotifier();
// Installs notifier (nullptr: the headless one) and returns the one it
// replaces. The caller keeps ownership and keeps it alive while installed.
Notifier *SetNotifier(Notifier *notifier);

// Installs a notifier for its own lifetime.
class ScopedNotifier {
public:
    explicit ScopedNotifier(Notifier *notifier) : m_previous(SetNotifier(notifier)) {}
    ~ScopedNotifier() { SetNotifier(m_previous); }
    ScopedNotifier(const ScopedNotifier &) = delete;
    ScopedNotifier &operator=(const ScopedNotifier &) = delete;

private:
    Notifier *m_previous;
};

// Completes the request (caption, buttons) and shows it through the current notifier.
MessageButton ShowMessage(MessageBoxRequest request);
// The same for a wait window.
std::unique_ptr<WaitWindow> OpenWaitWindow(MessageBoxRequest request);

void ShowError(const QString &text, const QString &caption = {});
void ShowWarning(const QString &text, const QString &caption = {});
void ShowInfo(const QString &text, const QString &caption = {});
// Yes/No question; true for Yes.
bool AskYesNo(const QString &text, const QString &caption = {},
              MessageButton defaultButton = MessageButton::Yes);
// Yes/No/Cancel question; returns the button pressed.
MessageButton AskYesNoCancel(const QString &text, const QString &caption = {},
                             MessageButton defaultButton = MessageButton::Yes);

} // namespace lx
