/*
 * Shows the modal prompt that holds the program locked until CheckAppPassword accepts the typed
 * text. AskPassword runs the prompt in a loop: the OK button ends it with success, the close
 * button asks the main window to close, and a window that stays open brings the prompt back. A
 * wrong password keeps the prompt open with a warning, which the next key press in the field
 * removes. The texts come from the language store and are set again through the registered
 * Translate step.
 */
#include "settings/app_password_dialog.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "settings/app_password.h"

namespace lx {

namespace {

// A padlock, drawn in code; the program ships no picture for it.
QPixmap LockPixmap()
{
    constexpr int size = 64;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 100), 6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is a half circle, here the upper
    // half of the rectangle. Its ends lie at y = 6 + 32 / 2 = 22, where the two straight legs
    // begin.
    p.drawArc(QRectF(18, 6, 28, 32), 0, 180 * 16);
    p.drawLine(QPointF(18, 22), QPointF(18, 30));
    p.drawLine(QPointF(46, 22), QPointF(46, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 160, 40));
    // Painted after the shackle on purpose: the body starts at y = 28 and covers the ends of the
    // legs, which reach down to 30.
    p.drawRoundedRect(QRectF(10, 28, 44, 32), 5, 5);
    p.setBrush(QColor(70, 50, 20));
    p.drawEllipse(QPointF(32, 40), 4.5, 4.5);
    p.drawRect(QRectF(30, 42, 4, 10));
    return pixmap;
}

} // namespace

// Keeps a reference to the password record, not a copy, so the record must outlive the dialog, and
// a password changed later counts at the next check.
TAppPasswordDlg::TAppPasswordDlg(const TAppPassword &password, QWidget *parent, TLanguagePropertyDialog &store)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , Image1(new QLabel)
    , Label1(new QLabel)
    , PasswordEdit(new QLineEdit)
    , AppPasswortStatusLabel(new QLabel)
    , MasterPasswordHintLabel(new QLabel)
    , OKButton(new QPushButton)
    , CloseLudexButton(new QPushButton)
    , m_password(password)
    , m_store(store)
    , m_translation(store, TranslationSlot::PrgConfigDialog, [this] { Translate(); })
{
    setObjectName(QStringLiteral("AppPasswordDlg"));
    setWindowTitle(QStringLiteral("Ludex"));
    setModal(true);
    Image1->setObjectName(QStringLiteral("Image1"));
    Label1->setObjectName(QStringLiteral("Label1"));
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    AppPasswortStatusLabel->setObjectName(QStringLiteral("AppPasswortStatusLabel"));
    OKButton->setObjectName(QStringLiteral("OKButton"));
    CloseLudexButton->setObjectName(QStringLiteral("CloseLudexButton"));
    MasterPasswordHintLabel->setObjectName(QStringLiteral("MasterPasswordHintLabel"));
    MasterPasswordHintLabel->setWordWrap(true);
    MasterPasswordHintLabel->setMaximumWidth(320);

    Image1->setPixmap(LockPixmap());
    PasswordEdit->setEchoMode(QLineEdit::Password);
    PasswordEdit->setMinimumWidth(180);
    Label1->setBuddy(PasswordEdit);
    QPalette warning = AppPasswortStatusLabel->palette();
    warning.setColor(QPalette::WindowText, QColor(192, 0, 0));
    AppPasswortStatusLabel->setPalette(warning);
    // The label is empty until a wrong password is given. Reserving one text line keeps the window
    // from changing its height when the warning appears.
    AppPasswortStatusLabel->setMinimumHeight(AppPasswortStatusLabel->fontMetrics().height());
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    CloseLudexButton->setAutoDefault(false);

    // Without a title bar the window draws its own edge.
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("Panel1"));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Raised);
    frame->setLineWidth(1);
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(12);
    grid->addWidget(Image1, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(Label1, 0, 1);
    grid->addWidget(PasswordEdit, 1, 1);
    grid->addWidget(AppPasswortStatusLabel, 2, 1);
    grid->addWidget(MasterPasswordHintLabel, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CloseLudexButton);
    grid->addLayout(buttons, 4, 0, 1, 2);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    // The window follows the size its layout asks for, so longer texts after a language change
    // still fit and the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    PasswordEdit->installEventFilter(this);
    connect(OKButton, &QPushButton::clicked, this, &TAppPasswordDlg::OKButtonClick);
    // Calls done() directly because reject() is overridden to do nothing; connected to reject(),
    // this button would have no effect.
    connect(CloseLudexButton, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    Translate();
}

void TAppPasswordDlg::Translate()
{
    Label1->setText(m_store.GetText(91500));
    OKButton->setText(m_store.GetText(178));
    CloseLudexButton->setText(m_store.GetText(91502));
    MasterPasswordHintLabel->setText(m_store.GetText(91503));
    // The warning is translated only while it is showing; setting it regardless would make a
    // language change display an error nobody caused.
    if (!AppPasswortStatusLabel->text().isEmpty())
        AppPasswortStatusLabel->setText(m_store.GetText(91501));
}

bool TAppPasswordDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Only the warning is cleared here. The event is passed on below, so the field still receives
    // the key. Enter clears an old warning too, and OKButtonClick sets it again if the text is
    // still wrong.
    if (watched == PasswordEdit && event->type() == QEvent::KeyPress)
        AppPasswortStatusLabel->clear();
    return QDialog::eventFilter(watched, event);
}

void TAppPasswordDlg::OKButtonClick()
{
    if (CheckAppPassword(m_password, PasswordEdit->text())) {
        // Emptied before closing, so the password does not stay in the hidden field; the dialog
        // object can be used again.
        PasswordEdit->clear();
        accept();
        return;
    }
    AppPasswortStatusLabel->setText(m_store.GetText(91501));
    PasswordEdit->clear();
    PasswordEdit->setFocus();
}

bool TAppPasswordDlg::AskPassword(QWidget *mainWindow)
{
    // Each round starts with an empty field and no warning. The loop is left only by the right
    // password, by a missing main window, or by a main window that has really closed.
    for (;;) {
        PasswordEdit->clear();
        AppPasswortStatusLabel->clear();
        adjustSize();
        // Centres on the screen that shows the main window, or on the dialog's own screen without
        // one. adjustSize() has to come first, since the position is worked out from the final
        // size.
        if (QScreen *screen = mainWindow ? mainWindow->screen() : this->screen()) {
            QRect frame = rect();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        PasswordEdit->setFocus();
        if (exec() == QDialog::Accepted)
            return true;
        // With no main window there is nothing to close, so the caller just gets false.
        if (!mainWindow)
            return false;
        // The window's own close asks to save a changed job; when the user
        // cancels that, the program stays, and so does the lock.
        mainWindow->close();
        // A window that is still visible has refused to close, and the next round asks for the
        // password again.
        if (!mainWindow->isVisible())
            return false;
    }
}

} // namespace lx
