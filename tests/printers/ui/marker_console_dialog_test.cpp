// The two-colour console in its modes, its break, proceed, repeat and step
// buttons, and Enter as the foot switch, in German and English.
#include "printers/marker_console_dialog.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "settings/marker_settings.h"
#include "settings/program_option.h"
#include "settings/program_texts.h"

namespace lx::test {
namespace {

// Drives the console dialog by its public buttons, keys and action callbacks and compares its
// flags, button states and status texts, once per language. SetUp builds a new console for each
// test on a text store and a global options object, both of which must outlive it. A test sets the
// options first, then calls SetMode, then where needed OpenConsole, because the mode's buttons and
// status depend on the foot switch option. Expected texts come from the same store by number, so
// the checks hold in either language.
class MarkerConsoleTest : public ::testing::TestWithParam<int> {
protected:
    TLanguagePropertyDialog store;
    std::unique_ptr<TProgramOption> options;
    std::unique_ptr<TZavEdeviConsoleDlg> console;

    void SetUp() override
    {
        UseProgramLanguage(store, GetParam());
        options = std::make_unique<TProgramOption>();
        options->MarkerGen2 = DefaultMarkerGen2();
        // Off unless a test turns it on, as it changes the proceed button and the status in mode
        // 2.
        options->MarkerGen2.USEFOOTSWITCH = false;
        // The global has to point at the options before the console is built and used; TearDown
        // clears it only once the console is gone.
        ProgramOptions = options.get();
        console = std::make_unique<TZavEdeviConsoleDlg>(store);
    }
    void TearDown() override
    {
        console.reset();
        ProgramOptions = nullptr;
    }
    QString T(int n) const { return store.GetText(n); }
    // Saves a picture only if LUDEX_SHOT_DIR is set, for instance marker-console-paused-de.png;
    // otherwise it returns before it shows or waits for anything.
    void Shot(const QString &name) const
    {
        const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
        if (shots.isEmpty())
            return;
        console->show();
        QTest::qWait(20);
        console->grab().save(QDir(shots).filePath(
            QStringLiteral("marker-console-%1-%2.png").arg(name, GetParam() == GermanLanguage ? "de" : "en")));
    }
    static QImage Label()
    {
        QImage image(600, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 4));
        // The pen is 4 wide and centred on the rectangle's edge, so the frame covers 0 to 4 on the
        // left and 596 to 600 on the right and just fills the image.
        p.drawRect(2, 2, 596, 196);
        QFont f = p.font();
        f.setPixelSize(80);
        p.setFont(f);
        p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("K1 - 10"));
        return image;
    }
};

TEST_P(MarkerConsoleTest, ModesSetSizeButtonsAndStatus)
{
    struct Case {
        const char *name;
        int mode;
        bool footSwitch;
        QSize size;
        bool preview;
        bool stopEnabled;
        bool proceedEnabled;
        int proceedCaption; // 0: none
        int status;
    };
    const Case cases[] = {
        {"print", 1, false, {550, 150}, false, true, false, 0, 89726},
        {"rolam", 2, false, {821, 322}, true, false, false, 0, 89728},
        {"rolam-footswitch", 2, true, {821, 322}, true, false, true, 89730, 89727},
        {"measuring", 10, false, {550, 150}, false, true, false, 0, 89728},
        {"connecting", 20, false, {400, 150}, false, false, false, 0, 89729},
    };
    // One console goes through all the modes in turn, so each case also checks that SetMode undoes
    // the one before: measuring has to shrink the window from 821 x 322 back to 550 x 150 and hide
    // the preview.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        options->MarkerGen2.USEFOOTSWITCH = c.footSwitch;
        // All three are set beforehand, so the check below proves that SetMode clears them and not
        // that they were never set.
        console->StopRequested = console->ErrorState = console->Paused = true;
        console->SetMode(c.mode);
        console->show();
        EXPECT_FALSE(console->StopRequested || console->ErrorState || console->Paused);
        EXPECT_EQ(console->size(), c.size);
        // Asks for the panel's own state relative to the console, whatever the visibility of the
        // console itself.
        EXPECT_EQ(console->PreviewPanel->isVisibleTo(console.get()), c.preview);
        EXPECT_EQ(console->StopMeassureButton->isEnabled(), c.stopEnabled);
        EXPECT_EQ(console->Status(), T(c.status));
        EXPECT_EQ(console->windowTitle(), T(89716));
        // The other modes make no promise about these buttons. In mode 2 the foot switch decides
        // whether proceed starts enabled with a caption or disabled without one.
        if (c.mode == 2) {
            EXPECT_EQ(console->ProceedRolamButton->isEnabled(), c.proceedEnabled);
            EXPECT_EQ(console->ProceedRolamButton->text(), c.proceedCaption ? T(c.proceedCaption) : QString());
            EXPECT_TRUE(console->BreakRolamButton->isEnabled());
            EXPECT_TRUE(console->CancelRolamPrintButton->isEnabled());
            for (QPushButton *b : {console->RepeatRolamButton, console->StepBackButton, console->StepForwardButton})
                EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
            console->SetPreview(Label());
        }
        Shot(QLatin1String(c.name));
    }
}

TEST_P(MarkerConsoleTest, BreakProceedRepeatAndStepsChangeTheButtons)
{
    // Back is clicked once and forward twice, so callbacks that were swapped would show in the
    // counts.
    int repeats = 0, back = 0, forward = 0;
    console->RepeatAction = [&] { ++repeats; };
    console->StepBackAction = [&] { ++back; };
    console->StepForwardAction = [&] { ++forward; };
    console->SetMode(2);
    console->OpenConsole(false);
    EXPECT_TRUE(console->Working());
    // These four go on and off together with the break, while the break button does the opposite.
    const auto pausedButtons = {console->ProceedRolamButton, console->RepeatRolamButton, console->StepBackButton,
                                console->StepForwardButton};

    console->BreakRolamButton->click();
    EXPECT_TRUE(console->Paused);
    EXPECT_FALSE(console->Working());
    EXPECT_EQ(console->Status(), T(89733));
    for (QPushButton *b : pausedButtons)
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(console->BreakRolamButton->isEnabled());
    EXPECT_EQ(console->ProceedRolamButton->text(), T(89722));
    Shot(QStringLiteral("paused"));

    // Qt ignores click() on a disabled button, so the counts also show that the buttons really
    // work during the break.
    console->StepBackButton->click();
    console->StepForwardButton->click();
    console->StepForwardButton->click();
    EXPECT_EQ(back, 1);
    EXPECT_EQ(forward, 2);
    EXPECT_TRUE(console->Paused) << "stepping keeps the break";

    console->ProceedRolamButton->click();
    EXPECT_FALSE(console->Paused);
    EXPECT_TRUE(console->Working());
    EXPECT_EQ(console->Status(), T(89728));
    for (QPushButton *b : pausedButtons)
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(console->BreakRolamButton->isEnabled());

    // Repeat is the second way out of a break: it calls its action and also resumes, without a
    // click on proceed.
    console->BreakRolamButton->click();
    console->RepeatRolamButton->click();
    EXPECT_EQ(repeats, 1);
    EXPECT_FALSE(console->Paused);
    EXPECT_TRUE(console->BreakRolamButton->isEnabled());
    EXPECT_FALSE(console->RepeatRolamButton->isEnabled());
}

TEST_P(MarkerConsoleTest, EnterIsTheFootSwitchOnlyWhenSetSo)
{
    struct Case {
        bool footSwitch, enterKey;
        int presses;
    };
    const Case cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.footSwitch << c.enterKey);
        // Both options are set before SetMode, so that the console enters the mode with the case's
        // values.
        options->MarkerGen2.USEFOOTSWITCH = c.footSwitch;
        options->MarkerGen2.USFSENTER = c.enterKey;
        int presses = 0;
        // Set anew in each round, because the callback holds a reference to this round's counter.
        console->FootSwitchAction = [&] { ++presses; };
        console->SetMode(2);
        console->OpenConsole(false);
        QTest::keyClick(console.get(), Qt::Key_Return);
        EXPECT_EQ(presses, c.presses);
        // A QDialog normally passes Enter to its default button, which could end the dialog in the
        // middle of a run.
        EXPECT_TRUE(console->isVisible()) << "Enter closes nothing";
    }
}

TEST_P(MarkerConsoleTest, StopAndCancelSetTheStopAndCallTheRun)
{
    console->SetMode(1);
    console->OpenConsole(false);
    // No CancelAction is set yet, so this also covers a stop without a callback.
    console->StopMeassureButton->click();
    EXPECT_TRUE(console->StopRequested);
    EXPECT_EQ(console->Status(), T(89731));

    int cancels = 0;
    console->CancelAction = [&] { ++cancels; };
    // SetMode clears StopRequested, so the check after the click sees the cancel button's own
    // effect and not the stop from mode 1.
    console->SetMode(2);
    // Started by hand, so that there is a running timer for cancel to stop.
    console->RolamTimer().start();
    console->CancelRolamPrintButton->click();
    EXPECT_TRUE(console->StopRequested);
    EXPECT_FALSE(console->RolamTimer().isActive());
    EXPECT_EQ(cancels, 1);
    // Closing the window during a run is cancel too.
    console->close();
    EXPECT_EQ(cancels, 2);

    console->SetMode(10);
    // In mode 10 the stop button calls the cancel action as well, the third call after the button
    // and the window, and shows a different status than in mode 1.
    console->StopMeassureButton->click();
    EXPECT_EQ(console->Status(), T(89732));
    EXPECT_EQ(cancels, 3);
}

INSTANTIATE_TEST_SUITE_P(Languages, MarkerConsoleTest, ::testing::Values(0, GermanLanguage));

} // namespace
} // namespace lx::test
