/*
 * Raises message boxes through the free functions such as ShowError and AskYesNo and checks what
 * reaches the installed notifier and what comes back. A ScriptedNotifier makes itself current when
 * built, records the requests and answers them from a queue, then with the box's default button.
 * The installed notifier and the message texts are shared by the whole process, so the tests have
 * to put both back. The last test runs with no notifier installed and reads the answers from
 * stderr.
 */
#include "platform/notifier.h"

#include <gtest/gtest.h>

#include "platform/message_texts.h"
#include "support/scripted_notifier.h"

using lx::MessageBoxRequest;
using lx::MessageButton;
using lx::MessageButtons;
using lx::MessageIcon;
using lx::test::ScriptedNotifier;

namespace {

class NotifierTest : public ::testing::Test {
protected:
    // Message text 51 is the caption of a box whose call gives none, so the tests can tell a
    // default caption from one passed in.
    void SetUp() override { lx::SetMessageText(51, QStringLiteral("Ludex caption")); }
    void TearDown() override { lx::ResetMessageTexts(); }
};

} // namespace

TEST_F(NotifierTest, ConvenienceCallsRecordIconButtonsAndCaption)
{
    // Has to be built before the first call, since it catches the requests from its construction
    // on.
    ScriptedNotifier boxes;
    lx::ShowError(QStringLiteral("disk full"));
    lx::ShowWarning(QStringLiteral("careful"), QStringLiteral("Own caption"));
    lx::ShowInfo(QStringLiteral("saved"));
    lx::AskYesNo(QStringLiteral("save?"));
    lx::AskYesNoCancel(QStringLiteral("save changes?"));

    struct Expected { const char *text; const char *caption; MessageIcon icon; MessageButtons buttons; };
    // The rows stand in the order of the calls above, because box i is compared with row i.
    const Expected expected[] = {
        {"disk full", "Ludex caption", MessageIcon::Error, MessageButton::Ok},
        {"careful", "Own caption", MessageIcon::Warning, MessageButton::Ok},
        {"saved", "Ludex caption", MessageIcon::Information, MessageButton::Ok},
        {"save?", "Ludex caption", MessageIcon::Question, MessageButton::Yes | MessageButton::No},
        {"save changes?", "Ludex caption", MessageIcon::Question,
         {MessageButton::Yes, MessageButton::No, MessageButton::Cancel}},
    };
    // Stops the test on a mismatch: the loop runs to the number of boxes and would read past the
    // table if there were more boxes than rows.
    ASSERT_EQ(boxes.count(), std::size(expected));
    for (std::size_t i = 0; i < boxes.count(); ++i) {
        const MessageBoxRequest &box = boxes.boxes()[i];
        EXPECT_EQ(box.text, QLatin1String(expected[i].text));
        EXPECT_EQ(box.caption, QLatin1String(expected[i].caption));
        EXPECT_EQ(box.icon, expected[i].icon) << i;
        EXPECT_EQ(box.buttons, expected[i].buttons) << i;
    }
}

TEST_F(NotifierTest, ScriptedAnswersInOrderThenDefaults)
{
    ScriptedNotifier boxes;
    // Answers are used first in, first out: No goes to box a, which makes AskYesNo false, and
    // Cancel goes to box b.
    boxes.answer(MessageButton::No);
    boxes.answer(MessageButton::Cancel);
    EXPECT_FALSE(lx::AskYesNo(QStringLiteral("a")));
    EXPECT_EQ(lx::AskYesNoCancel(QStringLiteral("b")), MessageButton::Cancel);
    EXPECT_EQ(boxes.unusedAnswers(), 0u);
    // Queue empty: the box's default button.
    EXPECT_TRUE(lx::AskYesNo(QStringLiteral("c")));
    // With No as the default the same call gives false, where box c gave true with the default
    // left out.
    EXPECT_FALSE(lx::AskYesNo(QStringLiteral("d"), {}, MessageButton::No));
    EXPECT_EQ(lx::AskYesNoCancel(QStringLiteral("e"), {}, MessageButton::Cancel), MessageButton::Cancel);
    // Boxes a to e are all recorded, whether a queued answer or the default button closed them.
    EXPECT_EQ(boxes.count(), 5u);
}

TEST_F(NotifierTest, ScriptedNotifierRestoresThePreviousOne)
{
    // The address is kept, as the test asks for the very same object and not for an equal one.
    lx::Notifier *before = &lx::CurrentNotifier();
    {
        ScriptedNotifier outer;
        {
            ScriptedNotifier inner;
            lx::ShowInfo(QStringLiteral("to inner"));
            EXPECT_EQ(inner.count(), 1u);
        }
        lx::ShowInfo(QStringLiteral("to outer"));
        // A count of 1 also shows that the message to the inner notifier was not passed on to the
        // outer one.
        ASSERT_EQ(outer.count(), 1u);
        EXPECT_EQ(outer.last().text, QStringLiteral("to outer"));
    }
    EXPECT_EQ(&lx::CurrentNotifier(), before);
}

TEST(Notifier, DefaultButtonIsTheGivenOneOrTheFirstOfTheSet)
{
    // None as the given button means no choice was made. A given button counts if it is in the
    // set, otherwise the first of the set is taken: Yes and No with Cancel given yields Yes. An
    // empty set yields Ok.
    struct Case { MessageButtons buttons; MessageButton given; MessageButton expected; };
    const Case cases[] = {
        {MessageButton::Ok | MessageButton::Cancel, MessageButton::None, MessageButton::Ok},
        {{MessageButton::Yes, MessageButton::No, MessageButton::Cancel}, MessageButton::None, MessageButton::Yes},
        {{MessageButton::Abort, MessageButton::Retry, MessageButton::Ignore}, MessageButton::None, MessageButton::Abort},
        {MessageButton::Retry | MessageButton::Cancel, MessageButton::None, MessageButton::Retry},
        {MessageButton::Yes | MessageButton::No, MessageButton::No, MessageButton::No},
        {MessageButton::Yes | MessageButton::No, MessageButton::Cancel, MessageButton::Yes}, // not in the set
        {MessageButtons(), MessageButton::None, MessageButton::Ok},
    };
    for (const Case &c : cases) {
        MessageBoxRequest request;
        request.buttons = c.buttons;
        request.defaultButton = c.given;
        EXPECT_EQ(lx::DefaultButton(request), c.expected) << c.buttons.bits();
    }
}

TEST_F(NotifierTest, HeadlessNotifierAnswersTheDefaultAndLogs)
{
    // SetNotifier hands back the one installed before, so null here proves that the earlier tests
    // cleaned up.
    ASSERT_EQ(lx::SetNotifier(nullptr), nullptr) << "a test left a notifier installed";
    ::testing::internal::CaptureStderr();
    // Cancel is the default although Retry comes first in the set, so the answer shows which of
    // the two rules was used.
    const MessageButton answer = lx::ShowMessage(
        {QStringLiteral("Retry the port?"), {}, MessageIcon::Warning,
         MessageButton::Retry | MessageButton::Cancel, MessageButton::Cancel});
    const bool yes = lx::AskYesNo(QStringLiteral("Overwrite?"), {}, MessageButton::No);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, MessageButton::Cancel);
    EXPECT_FALSE(yes);
    EXPECT_NE(log.find("Ludex caption: Retry the port? -> Cancel"), std::string::npos) << log;
    EXPECT_NE(log.find("[question] Ludex caption: Overwrite? -> No"), std::string::npos) << log;
}
