// What the main window's toolbars show, in English and in German: a button
// named after a menu caption, and every tooltip and status tip, shows the
// caption's words without its "&".
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>

#include "shell/main_window_texts.h"
#include "shell_fixture.h"

using namespace lx;
using lx::test::ShellTest;

namespace {

// A mnemonic as a menu caption writes it: "&" before a letter or digit, or "&&".
bool HasMnemonic(const QString &text)
{
    static const QRegularExpression mnemonic(QStringLiteral("&(&|[\\p{L}\\p{N}])"));
    return mnemonic.match(text).hasMatch();
}

// Whether the action is only a toolbar's: its text is then what the button shows.
bool OnlyOnToolbars(const QAction *action)
{
    for (const QObject *o : action->associatedObjects())
        if (!qobject_cast<const QToolBar *>(o) && !qobject_cast<const QToolButton *>(o))
            return false;
    return true;
}

class ToolbarTexts : public ShellTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        settings = "[PROGRAM]\r\nNEWDLG=0\r\nLANGUAGE=" + QByteArray::number(GetParam()) + "\r\n";
    }
};

TEST_P(ToolbarTexts, NoToolbarShowsTheAmpersandOfACaption)
{
    auto form = Start();
    ASSERT_TRUE(form);
    // The Kerning button is named after the menu item "&Kerning".
    ASSERT_TRUE(HasMnemonic(Text(635))) << Text(635).toStdString();

    int buttons = 0;
    for (QToolBar *bar : form->findChildren<QToolBar *>()) {
        // A toolbar hidden at start gets its buttons when first shown.
        bar->show();
        const std::string where = bar->objectName().toStdString();
        for (QAction *action : bar->actions()) {
            if (action->isSeparator())
                continue;
            const std::string name = where + "/" + action->objectName().toStdString();
            QStringList shown{action->iconText(), action->toolTip(), action->statusTip()};
            if (OnlyOnToolbars(action))
                shown << action->text();
            QWidget *widget = bar->widgetForAction(action);
            if (auto *button = qobject_cast<QToolButton *>(widget)) {
                shown << button->text() << button->toolTip();
                ++buttons;
            } else if (auto *label = qobject_cast<QLabel *>(widget)) {
                shown << label->text() << label->toolTip();
            } else if (widget) {
                shown << widget->toolTip();
            }
            for (const QString &text : shown)
                EXPECT_FALSE(HasMnemonic(text)) << name << ": " << text.toStdString();
        }
    }
    EXPECT_GT(buttons, 100);

    QAction *kerning = form->Action(QStringLiteral("KerningTBXItem"));
    ASSERT_TRUE(kerning);
    EXPECT_EQ(kerning->toolTip(), WithoutMnemonics(Text(635)));
    EXPECT_EQ(kerning->text(), WithoutMnemonics(Text(635)));
}

INSTANTIATE_TEST_SUITE_P(Languages, ToolbarTexts, ::testing::Values(1, 2),
                         [](const auto &info) { return info.param == 2 ? "German" : "English"; });

} // namespace
