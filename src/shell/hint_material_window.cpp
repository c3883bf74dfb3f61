/*
 * Puts two bold text lines beside an information icon in a tool window and turns a mouse release
 * on the icon into a dialog. The constructor fills the texts through Translate, which it also
 * hands to the translation registration as a callback. Clicks arrive through the event filter,
 * because a plain QLabel has no clicked signal.
 */
#include "shell/hint_material_window.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "shell/layout_template_dialog.h"

namespace lx {

THintMaterialWin::THintMaterialWin(TLanguagePropertyDialog &store, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , Label1(new QLabel)
    , Label2(new QLabel)
    , Image1(new QLabel)
    , m_store(store)
    , m_translation(store, TranslationSlot::LayoutDatabaseDialog, [this] { Translate(); })
{
    setObjectName(QStringLiteral("HintMaterialWin"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2->setFont(bold);
    auto *texts = new QVBoxLayout;
    texts->addWidget(Label1);
    texts->addWidget(Label2);
    // Passing this makes top the window's own layout. The labels were created without a parent;
    // adding them here makes them children of the window, which then deletes them.
    auto *top = new QHBoxLayout(this);
    top->addWidget(Image1);
    top->addLayout(texts);
    Translate();
}

void THintMaterialWin::Translate()
{
    setWindowTitle(m_store.GetText(93509));
    Label1->setText(m_store.GetText(93507));
    Label2->setText(m_store.GetText(93508));
}

void THintMaterialWin::Image1Click()
{
    if (OpenTemplateDialog)
        OpenTemplateDialog();
    else
        LayoutDatabaseDialog().exec();
}

bool THintMaterialWin::eventFilter(QObject *watched, QEvent *event)
{
    // The button is not checked, so a right click counts too.
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        Image1Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lx
