// Where a counter starts for an output, and the wait box's words.
#include <gtest/gtest.h>

#include "settings/global_counters.h"
#include "settings/program_option.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"

namespace lx {
namespace {

TEST(CounterStartTest, SortedCopiesStartOneAhead)
{
    // Both forms of CounterStartsAhead, the one with two numbers and the one with the options,
    // must agree on each case.
    struct Case {
        std::uint8_t sortMode;
        std::int32_t copies;
        bool ahead;
    };
    // Being ahead takes a sort mode other than 0 and at least two copies: {1, 2} and {2, 3} have
    // both, {0, 5} lacks the mode, {1, 1} and {1, -4} lack the copies.
    const Case cases[] = {{0, 1, false}, {0, 5, false}, {1, 1, false}, {1, 2, true}, {2, 3, true}, {1, 0, false},
                          {1, -4, false}};
    for (const Case &c : cases) {
        EXPECT_EQ(CounterStartsAhead(c.sortMode, c.copies), c.ahead) << int(c.sortMode) << " " << c.copies;
        TProgramOption options;
        options.PrintSortMode = c.sortMode;
        options.CopyCount = c.copies;
        EXPECT_EQ(CounterStartsAhead(options), c.ahead);
    }
}

TEST(CounterStartTest, TheWaitBoxSpeaksTheProgramLanguage)
{
    for (const int language : {EnglishLanguage, test::GermanLanguage}) {
        TLanguagePropertyDialog store;
        test::UseProgramLanguage(store, language);
        // Guards the checks below, since startsWith accepts an empty text for whatever message is
        // shown.
        ASSERT_FALSE(store.GetText(45069).isEmpty());
        ASSERT_FALSE(store.GetText(45025).isEmpty());
        test::ScriptedNotifier notifier;
        auto keepWaiting = CounterWaitBox(store, std::chrono::milliseconds(0));
        CounterLockWait wait;
        wait.waited = std::chrono::milliseconds(10);
        // The answer is queued before the call that shows the box; Cancel then comes back as
        // false, which tells the waiter to give up.
        notifier.answer(MessageButton::Cancel);
        EXPECT_FALSE(keepWaiting(wait));
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_TRUE(notifier.last().text.startsWith(store.GetText(45069)));
        EXPECT_EQ(notifier.last().caption, store.GetText(45025));
    }
    ResetMessageTexts();
}

} // namespace
} // namespace lx
