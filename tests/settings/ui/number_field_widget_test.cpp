/*
 * Tests the helpers that check number fields: ValidateFloatEdit with a range, CheckFloatEdit
 * without one, and SetFloatLeaveCheck, which runs the check when a field loses the focus. A
 * refused text brings one message, is replaced by a given value, and the focus returns to the
 * field. Focus is therefore part of nearly every check, and each test opens an active window
 * first.
 */
#include "settings/number_field_widget.h"

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include "model/program_state.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"

namespace lx {
namespace {

using test::ScriptedNotifier;

// Makes contentArea accessible to the fixture, which puts its form there.
struct FieldDialog : BaseDialog {
    using BaseDialog::contentArea;
};

// Two number fields and a plain one, as option dialogs have them.
class NumberFieldTest : public ::testing::Test {
protected:
    TLanguagePropertyDialog store;
    ScriptedNotifier boxes;
    FieldDialog dialog;
    // Created without a parent. Adding them to the form on the content area hands them to the
    // dialog, which deletes them.
    QLineEdit *depth = new QLineEdit;
    QLineEdit *width = new QLineEdit;
    QLineEdit *name = new QLineEdit;

    NumberFieldTest()
    {
        // Fixes the decimal point, so the expected texts do not depend on the machine running the
        // test.
        QLocale::setDefault(QLocale::c());
        auto *form = new QFormLayout(dialog.contentArea());
        form->addRow(QStringLiteral("Depth"), depth);
        form->addRow(QStringLiteral("Width"), width);
        form->addRow(QStringLiteral("Name"), name);
    }
    ~NumberFieldTest() override
    {
        // Locale, message texts and program state are global and would otherwise carry over into
        // later tests.
        QLocale::setDefault(QLocale::system());
        ResetMessageTexts();
        ResetProgramState();
    }
    void Open()
    {
        dialog.show();
        dialog.activateWindow();
        // A widget receives the focus only in the active window, so this has to succeed before
        // Focus can work.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    void Focus(QLineEdit *edit)
    {
        edit->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), edit);
    }
};

TEST_F(NumberFieldTest, ValidateFloatEditShowsTheRangeAndGivesTheFocusBack)
{
    const std::pair<int, const char *> languages[] = {
        {test::GermanLanguage, "Gültige Werte liegen zwischen 0.00 und 100.00 !"},
        {EnglishLanguage, "Valid values are between 0.00 and 100.00."},
    };
    Open();
    for (const auto &[language, expected] : languages) {
        test::UseProgramLanguage(store, language);
        boxes.clear();
        // Starts from another field, so that finding the focus on depth afterwards proves that the
        // check moved it.
        Focus(name);
        depth->setText(QStringLiteral("150"));
        // 150 is above 100, so the text becomes the fallback 12.5 in the format "0.00", selected
        // for retyping.
        EXPECT_FALSE(ValidateFloatEdit(depth, QStringLiteral("0.00"), 12.5, 0, 100));
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(expected));
        EXPECT_EQ(boxes.last().icon, MessageIcon::Error);
        EXPECT_EQ(depth->text(), QStringLiteral("12.50"));
        EXPECT_EQ(QApplication::focusWidget(), depth);
        EXPECT_EQ(depth->selectedText(), QStringLiteral("12.50"));

        // An accepted text stays as typed: "99" is not reformatted to "99.00".
        depth->setText(QStringLiteral("99"));
        EXPECT_TRUE(ValidateFloatEdit(depth, QStringLiteral("0.00"), 12.5, 0, 100));
        EXPECT_EQ(depth->text(), QStringLiteral("99"));
        EXPECT_EQ(boxes.count(), 1u);
    }
}

TEST_F(NumberFieldTest, LeaveChecksDoNotTriggerEachOther)
{
    test::UseProgramLanguage(store, EnglishLanguage);
    SetFloatLeaveCheck(depth, QStringLiteral("0.00"), 1, 0, 100);
    SetFloatLeaveCheck(width, QStringLiteral("0.0"), 2, 0, 10);
    Open();
    // Setting the text without focus runs no check. 99 is above this field's limit of 10, so a
    // check of it would show up as a second box.
    width->setText(QStringLiteral("99")); // refused too, once it is left
    Focus(depth);
    depth->setText(QStringLiteral("x"));
    // Tab moves on to width, but the refused "x" pulls the focus back to depth. That return must
    // not count as leaving width.
    QTest::keyClick(depth, Qt::Key_Tab); // to width
    ASSERT_EQ(boxes.count(), 1u) << "only the field left is checked";
    EXPECT_EQ(boxes.last().text, MessageText(1));
    EXPECT_EQ(depth->text(), QStringLiteral("1.00"));
    EXPECT_EQ(QApplication::focusWidget(), depth);
    EXPECT_EQ(width->text(), QStringLiteral("99")) << "width never had the focus to lose";

    // Leaves depth once more, now holding 1.00, which lies between 0 and 100, so the focus may
    // move on.
    QTest::mouseClick(name, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 1u) << "the reset text passes";
    EXPECT_EQ(QApplication::focusWidget(), name);
}

TEST_F(NumberFieldTest, CheckFloatEditRestoresOnlyMalformedText)
{
    test::UseProgramLanguage(store, EnglishLanguage);
    Open();
    Focus(name);
    // Returns false for the empty field, but without a message, a replacement text or a change of
    // focus.
    EXPECT_FALSE(CheckFloatEdit(depth, QStringLiteral("3")));
    EXPECT_EQ(boxes.count(), 0u) << "an empty field is no error";
    EXPECT_EQ(QApplication::focusWidget(), name);

    depth->setText(QStringLiteral("1e5"));
    EXPECT_TRUE(CheckFloatEdit(depth, QStringLiteral("3"))) << "no range here";

    // The trailing comma makes this malformed. The field gets the given text "3" exactly as
    // passed, without formatting.
    depth->setText(QStringLiteral("1,5,"));
    EXPECT_FALSE(CheckFloatEdit(depth, QStringLiteral("3")));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, MessageText(1));
    EXPECT_EQ(depth->text(), QStringLiteral("3"));
    EXPECT_EQ(QApplication::focusWidget(), depth);
}

} // namespace
} // namespace lx
