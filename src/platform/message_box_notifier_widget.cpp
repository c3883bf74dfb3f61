#include "platform/message_box_notifier_widget.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace lx {

namespace {

struct ButtonPair {
    MessageButton ours;
    QMessageBox::StandardButton qt;
};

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
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();

    QMessageBox::StandardButtons buttons;
    for (const ButtonPair &p : kButtons)
        if (request.buttons.contains(p.ours))
            buttons |= p.qt;
    if (!buttons)
        buttons = QMessageBox::Ok;

    QMessageBox box(QtIcon(request.icon),
                    request.caption.isEmpty() ? QApplication::applicationDisplayName() : request.caption,
                    request.text, buttons, parent);
    // Texts come from language files and users; never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QtButton(DefaultButton(request)));
    box.exec();

    const MessageButton pressed = OurButton(box.standardButton(box.clickedButton()));
    if (pressed != MessageButton::None)
        return pressed;
    // Closed without a button (window closed while no escape button exists).
    for (MessageButton b : {MessageButton::Cancel, MessageButton::No, MessageButton::Abort})
        if (request.buttons.contains(b))
            return b;
    return DefaultButton(request);
}

void InstallMessageBoxNotifier()
{
    static MessageBoxNotifier notifier;
    SetNotifier(&notifier);
}

} // namespace lx
