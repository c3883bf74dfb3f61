/*
 * Feeds hand-made key events straight into the arrow key filter and checks two things: whether it
 * swallows them, and which moves or other keys it reports. A recorder takes the program's place by
 * supplying the callbacks of the filter's context and noting what arrives. No application object
 * or event loop is involved.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QObject>

#include <vector>

#include "shell/arrow_key_filter.h"

using namespace lx;

namespace {

struct Recorder {
    bool active = true;
    bool busy = false;
    std::vector<TNudgeMove> moves;
    std::vector<int> otherKeys;

    // The callbacks hold this recorder's address, so it must outlive the filter and stay where it
    // is. They read active and busy at the time of the call, so a test can change them after the
    // filter was built.
    ArrowKeyFilter::Context Context()
    {
        ArrowKeyFilter::Context c;
        c.arrowKeysActive = [this] { return active; };
        c.mainWindowActive = [] { return true; };
        c.isFirstReceiver = [](QObject *) { return true; };
        c.outputRunning = [this] { return busy; };
        // Four different numbers, small x and y and then large x and y, so a mixed-up axis or step
        // size shows in the result.
        c.steps = [] { return TNudgeSteps{100, 150, 500, 700}; };
        c.move = [this](std::int32_t dx, std::int32_t dy) { moves.push_back({dx, dy}); };
        c.otherKey = [this](QKeyEvent &e) {
            otherKeys.push_back(e.key());
            return false;
        };
        return c;
    }
};

// The return value is the filter's verdict: true means swallowed, false means the event goes on to
// its receiver.
bool Send(ArrowKeyFilter &filter, QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QObject target;
    QKeyEvent event(type, key, mods);
    return filter.eventFilter(&target, &event);
}

} // namespace

TEST(ArrowKeyFilter, ArrowsMoveBySmallStepsAndWithAltByLargeOnes)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        std::int32_t dx, dy;
    };
    const Case cases[] = {
        {Qt::Key_Left, Qt::NoModifier, -100, 0},   {Qt::Key_Up, Qt::NoModifier, 0, -150},
        {Qt::Key_Right, Qt::NoModifier, 100, 0},   {Qt::Key_Down, Qt::NoModifier, 0, 150},
        {Qt::Key_Left, Qt::AltModifier, -500, 0},  {Qt::Key_Up, Qt::AltModifier, 0, -700},
        {Qt::Key_Right, Qt::AltModifier, 500, 0},  {Qt::Key_Down, Qt::AltModifier, 0, 700},
        // Shift or Ctrl change nothing; only Alt takes the large steps.
        {Qt::Key_Left, Qt::ShiftModifier, -100, 0}, {Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier, 0, 700},
    };
    for (const Case &c : cases) {
        Recorder r;
        ArrowKeyFilter filter(r.Context());
        EXPECT_TRUE(Send(filter, QEvent::KeyPress, c.key, c.mods)) << c.key;
        EXPECT_TRUE(Send(filter, QEvent::KeyRelease, c.key, c.mods)) << "release is swallowed";
        // Counted after press and release together, so a release that moved again would give 2.
        ASSERT_EQ(r.moves.size(), 1u) << c.key;
        EXPECT_EQ(r.moves[0].dx, c.dx) << c.key;
        EXPECT_EQ(r.moves[0].dy, c.dy) << c.key;
        EXPECT_TRUE(r.otherKeys.empty());
    }
}

TEST(ArrowKeyFilter, WhileAnOutputRunsArrowsAreSwallowedWithoutAMove)
{
    Recorder r;
    r.busy = true;
    ArrowKeyFilter filter(r.Context());
    EXPECT_TRUE(Send(filter, QEvent::KeyPress, Qt::Key_Left));
    EXPECT_TRUE(Send(filter, QEvent::KeyPress, Qt::Key_Up, Qt::AltModifier));
    EXPECT_TRUE(r.moves.empty());
}

TEST(ArrowKeyFilter, OtherKeysAndInactiveArrowsPassOn)
{
    Recorder r;
    ArrowKeyFilter filter(r.Context());
    EXPECT_FALSE(Send(filter, QEvent::KeyPress, Qt::Key_A));
    EXPECT_FALSE(Send(filter, QEvent::KeyRelease, Qt::Key_A));
    // The text list has the keys: the arrows reach its grid.
    r.active = false;
    EXPECT_FALSE(Send(filter, QEvent::KeyPress, Qt::Key_Down));
    EXPECT_TRUE(r.moves.empty());
    // A was pressed and released but is listed once: only presses are reported as other keys. An
    // arrow counts as one while the arrow keys are inactive.
    EXPECT_EQ(r.otherKeys, (std::vector<int>{Qt::Key_A, Qt::Key_Down}));
}

TEST(ArrowKeyFilter, AKeyIsLookedAtOnlyAtItsFirstReceiver)
{
    Recorder r;
    ArrowKeyFilter::Context c = r.Context();
    // Has to be replaced before the context is moved into the filter. With false, a key passes on
    // without even reaching otherKey.
    c.isFirstReceiver = [](QObject *) { return false; };
    ArrowKeyFilter filter(std::move(c));
    EXPECT_FALSE(Send(filter, QEvent::KeyPress, Qt::Key_Left));
    EXPECT_TRUE(r.moves.empty());
    EXPECT_TRUE(r.otherKeys.empty());
}
