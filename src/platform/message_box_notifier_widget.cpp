/*
 * Puts message requests on screen as Qt boxes. show() turns the request's buttons and icon into
 * Qt's, blocks in the box's own event loop and turns the clicked button back into a MessageButton.
 * openWaitWindow does not block: it returns a box with a Cancel button that stays up while the
 * caller works, and the caller has to keep polling Cancelled(), which also runs the box's events.
 */
#include "platform/message_box_notifier_widget.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace lx {

namespace {

struct ButtonPair {
    MessageButton ours;
    QMessageBox::StandardButton qt;
};

// Read in both directions and walked by show() to build the button set, so a button without a row
// here is neither shown nor reported.
constexpr ButtonPair kButtons[] = {
    {MessageButton::Ok, QMessageBox::Ok},       {MessageButton::Cancel, QMessageBox::Cancel},
    {MessageButton::Yes, QMessageBox::Yes},     {MessageButton::No, QMessageBox::No},
    {MessageButton::Abort, QMessageBox::Abort}, {MessageButton::Retry, QMessageBox::Retry},
    {MessageButton::Ignore, QMessageBox::Ignore},
};

QMessageBox::Icon QtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::None: break;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton QtButton(MessageButton button)
{
    for (const ButtonPair &p : kButtons)
        if (p.ours == button)
            return p.qt;
    return QMessageBox::NoButton;
}

MessageButton OurButton(QMessageBox::StandardButton button)
{
    for (const ButtonPair &p : kButtons)
        if (p.qt == button)
            return p.ours;
    return MessageButton::None;
}

} // namespace

MessageButton MessageBoxNotifier::show(const MessageBoxRequest &request)
{
    // An open modal dialog comes first, so that the box lies over it and not over the window it
    // blocks.
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();

    QMessageBox::StandardButtons buttons;
    for (const ButtonPair &p : kButtons)
        if (request.buttons.contains(p.ours))
            buttons |= p.qt;
    // A request that names no button from the table still gets OK, and the caller then receives
    // MessageButton::Ok without having asked for it.
    if (!buttons)
        buttons = QMessageBox::Ok;

    QMessageBox box(QtIcon(request.icon),
                    request.caption.isEmpty() ? QApplication::applicationDisplayName() : request.caption,
                    request.text, buttons, parent);
    // Texts come from language files and users; never read them as markup.
    box.setTextFormat(Qt::PlainText);
    // Set after the buttons exist, because Qt looks the default up among the box's own buttons.
    box.setDefaultButton(QtButton(DefaultButton(request)));
    box.exec();

    // With no clicked button Qt reports NoButton, which has no row in kButtons and so becomes
    // None.
    const MessageButton pressed = OurButton(box.standardButton(box.clickedButton()));
    if (pressed != MessageButton::None)
        return pressed;
    // Closed without a button (window closed while no escape button exists).
    for (MessageButton b : {MessageButton::Cancel, MessageButton::No, MessageButton::Abort})
        if (request.buttons.contains(b))
            return b;
    // Reached when Cancel, No and Abort were not offered, as with Yes and Retry: closing then
    // counts as the default answer.
    return DefaultButton(request);
}

namespace {

class MessageBoxWaitWindow final : public WaitWindow {
public:
    explicit MessageBoxWaitWindow(const MessageBoxRequest &request)
    {
        QWidget *parent = QApplication::activeModalWidget();
        if (!parent)
            parent = QApplication::activeWindow();
        m_box = new QMessageBox(QtIcon(request.icon),
                                request.caption.isEmpty() ? QApplication::applicationDisplayName() : request.caption,
                                request.text, QMessageBox::Cancel, parent);
        m_box->setTextFormat(Qt::PlainText);
        // The output waits under it: nothing else of the program may start.
        m_box->setWindowModality(Qt::ApplicationModal);
        // Cancel, Escape and the window's close button alike give up.
        QObject::connect(m_box, &QDialog::finished, m_box, [this] { m_cancelled = true; });
        m_box->show();
        // Gives the box a chance to appear before the caller starts its work.
        QCoreApplication::processEvents();
    }
    // If the parent window has already deleted the box, the QPointer is null and the delete does
    // nothing.
    ~MessageBoxWaitWindow() override { delete m_box.data(); }

    bool Cancelled() override
    {
        // Events run before the flag is read, so a click waiting in the queue counts in this very
        // call. A box deleted with its parent counts as cancelled too.
        QCoreApplication::processEvents();
        return m_cancelled || !m_box;
    }
    void SetText(const QString &text) override
    {
        // An unchanged text is skipped, so a caller may pass it in every round without a new
        // layout.
        if (m_box && m_box->text() != text)
            m_box->setText(text);
    }

private:
    QPointer<QMessageBox> m_box;
    bool m_cancelled = false;
};

} // namespace

std::unique_ptr<WaitWindow> MessageBoxNotifier::openWaitWindow(const MessageBoxRequest &request)
{
    return std::make_unique<MessageBoxWaitWindow>(request);
}

void InstallMessageBoxNotifier()
{
    // Static, so the pointer given to SetNotifier outlives this call; a second call passes the
    // same object again.
    static MessageBoxNotifier notifier;
    SetNotifier(&notifier);
}

} // namespace lx
