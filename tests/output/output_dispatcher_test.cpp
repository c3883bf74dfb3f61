/*
 * Checks what OutputJob does around the device paths: picking the path by output mode, raising and
 * lowering the run's flags, resetting counters and showing the completion message only for a
 * finished output. The paths are replaced by functions that record their call and return a chosen
 * result, while a scripted notifier answers and counts the message boxes. Outcomes are read from
 * shared objects such as OutputState, PaintFlags, options and CurrentJob, so a test sets what it
 * relies on before the call. Two further fixtures cover an engraving split into two files and the
 * numbering of PDF files, the latter with real files and a trash in the test's folder.
 */
#include "output_fixture.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <utility>

#include "output/output_state.h"
#include "render/engraving_font.h"
#include "render/engraving_text_strokes.h"
#include "platform/ini_file.h"
#include "platform/message_texts.h"
#include "settings/program_texts.h"
#include "settings/counter_lock.h"
#include "settings/global_counters.h"

using namespace lx;

namespace {

using Dispatcher = lx::test::OutputFixture;

// path is the key under which the fixture counts the calls of that device path.
struct ModeCase {
    std::uint8_t mode;
    const char *path; // nullptr: no path
};

// Each mode runs with each of the three results. Only Done from a mode with a path brings the
// completion message and the resets asked for in the options: copies from 4 to 1, printed count
// from 17 to 0.
TEST_F(Dispatcher, EachModeCallsExactlyItsPathAndOnlyDoneEndsWithTheCompletionTail)
{
    const ModeCase modes[] = {{0, "engraving"}, {1, "laser"}, {2, "printer"}, {3, "script"},
                              {4, "marker"},    {5, "pdf"},   {6, nullptr}};
    for (const ModeCase &m : modes) {
        for (OutputResult result : {OutputResult::Done, OutputResult::Cancelled, OutputResult::Failed}) {
            SCOPED_TRACE(testing::Message() << "mode " << int(m.mode) << " result " << int(result));
            calls.clear();
            notifier.clear();
            answer = result;
            // Set again in each round, because a completed round has reset them.
            options->CopyCount = 4;
            options->ResetNoOfCopies = true;
            options->ResetPrintCounterOnPrint = true;
            CurrentJob->PrintedCount = 17;
            CurrentJob->OutputMode = m.mode;

            const OutputResult got = OutputJob(true);

            if (m.path) {
                EXPECT_EQ(TotalCalls(), 1);
                EXPECT_EQ(calls[QLatin1String(m.path)], 1);
                EXPECT_EQ(got, result);
            } else {
                EXPECT_EQ(TotalCalls(), 0);
            }
            const bool done = m.path && result == OutputResult::Done;
            EXPECT_EQ(Boxes(27701), done ? 1 : 0);
            // Counts boxes of any number, so a cancelled or failed run is shown to say nothing at
            // all here.
            EXPECT_EQ(notifier.count(), done ? 1u : 0u);
            EXPECT_EQ(options->CopyCount, done ? 1 : 4);
            EXPECT_EQ(CurrentJob->PrintedCount, done ? 0 : 17);
            // The panel gets the job's count after runs that did not complete as well.
            EXPECT_EQ(panel.printed, done ? "0" : "17");
            // The run's flags are down again, whatever happened.
            EXPECT_FALSE(PaintFlags.OutputRunning);
            EXPECT_FALSE(PaintFlags.OutputJobActive);
            EXPECT_FALSE(PaintFlags.PdfOutputActive);
            EXPECT_FALSE(PaintFlags.PrinterOutputActive);
            EXPECT_FALSE(MarkerOutputActive);
            EXPECT_FALSE(OutputState().OutputCancelled);
        }
    }
}

// The message names the first file and counts the others, so three files read as one path and 2
// more. WrittenFiles has to be emptied when a run starts, or the entry put there beforehand would
// be named.
TEST_F(Dispatcher, TheCompletionMessageNamesTheFilesWritten)
{
    // The texts are compared by their words, which the bracketed text numbers would disturb.
    LanguagePropertyDialog().SetShowTextIds(false);
    const QString pdf = root.filePath(QStringLiteral("pdf/job.pdf"));
    const QString shown = QDir::toNativeSeparators(pdf);
    const struct {
        QStringList files;
        const char *german;  // nullptr: no file named
        const char *english;
    } cases[] = {{{}, nullptr, nullptr},
                 {{pdf}, "Geschrieben: %1", "Written: %1"},
                 {{pdf, root.filePath("pdf/job_2.pdf"), root.filePath("pdf/job_3.pdf")},
                  "Geschrieben: %1 und 2 weitere Dateien", "Written: %1 and 2 more files"}};
    CurrentJob->OutputMode = OutputMode::Pdf;
    for (int language : {lx::test::GermanLanguage, EnglishLanguage}) {
        lx::test::UseProgramLanguage(LanguagePropertyDialog(), language);
        const QString done = LanguagePropertyDialog().GetText(27701);
        for (const auto &c : cases) {
            notifier.clear();
            // Files of an earlier run are not this run's.
            OutputState().WrittenFiles = QStringList{QStringLiteral("/earlier/run.pdf")};
            // Appends as a real path would; a plain assignment would hide a list that was not
            // emptied.
            OutputPaths().Pdf = [&c] {
                OutputState().WrittenFiles << c.files;
                return OutputResult::Done;
            };
            OutputJob(true);
            ASSERT_EQ(notifier.count(), 1u);
            const QString text = notifier.last().text;
            EXPECT_TRUE(text.startsWith(done)) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("earlier")));
            if (!c.german) {
                EXPECT_EQ(text, done);
                continue;
            }
            const char *words = language == EnglishLanguage ? c.english : c.german;
            EXPECT_TRUE(text.endsWith(QString::fromUtf8(words).arg(shown))) << text.toStdString();
        }
    }
    // The texts outlive this test, so the language set here is taken back.
    LanguagePropertyDialog().PlainOptions().programFolder.clear();
    ResetMessageTexts();
}

// A character the engraving font lacks is drawn as nothing; the completion
// message names it once, whether it was built before the run (and kept its
// points) or during it, and blanks are no missing characters.
TEST_F(Dispatcher, TheCompletionMessageNamesCharactersTheFontLacks)
{
    const auto character = [this](QChar c, std::int32_t x, bool built) -> TBMObject & {
        TBMObject &o = AddObject(ObjectKind::Character, x, x + 300, 0);
        o.TrueType = 0; // an engraving-font character
        o.Lines = {QString(c)};
        if (built) { // as the painter leaves a character whose glyph is missing
            // Both points carry 0, so there is no stroke. The drawn A further down has a point
            // with 1, which is what tells a real character from a missing one.
            o.AddPoint({o.XL, o.YR}, 0);
            o.AddPoint({o.XR, o.YR}, 0);
        }
        return o;
    };
    character(u'Z', 0, false);
    character(u'\u00EB', 300, true); // e with diaeresis, drawn on screen before the run
    character(u' ', 600, true);
    character(u'\u00EB', 900, true);
    TBMObject &late = character(u'\u0151', 1200, false); // o with double acute, built by the output
    TEngravingFontV2 font; // has no glyph at all
    font.UnitsPerEm = 1000;
    CurrentJob->OutputMode = OutputMode::Pdf;
    // The strokes are built while the run is on. The message must therefore also gather characters
    // found missing after the start, not only those known before it.
    OutputPaths().Pdf = [&] {
        EngravingText().BuildCharStrokes(late, font);
        return OutputResult::Done;
    };
    OutputJob(true);
    ASSERT_EQ(Boxes(27701), 1);
    const QString text = notifier.last().text;
    const QString note = QStringLiteral("(99480)");
    ASSERT_TRUE(text.contains(note)) << text.toStdString();
    const QString named = text.mid(text.indexOf(note));
    EXPECT_TRUE(named.contains(QStringLiteral("\u00EB (U+00EB), \u0151 (U+0151)"))) << named.toStdString();
    EXPECT_EQ(named.count(QChar(0xEB)), 1);
    EXPECT_EQ(MissingCharactersNote(QStringLiteral("ab")).count(QStringLiteral("(99480)")), 1);
    // Each also by its code point, which stays readable where the message's
    // own font lacks the character too.
    const std::pair<QString, QString> notes[] = {
        {QStringLiteral("\u6F22"), QStringLiteral("\u6F22 (U+6F22)")},
        {QStringLiteral("\U0001F600"), QStringLiteral("\U0001F600 (U+1F600)")},
        {QStringLiteral("a\u6F22"), QStringLiteral("a (U+0061), \u6F22 (U+6F22)")},
    };
    // U+1F600 takes two UTF-16 units in a QString and still has to come out as one character with
    // one code point.
    for (const auto &[characters, shown] : notes)
        EXPECT_TRUE(MissingCharactersNote(characters).endsWith(shown)) << MissingCharactersNote(characters).toStdString();

    // A job whose characters are all there: no note.
    while (CurrentJob->Count() > 1)
        CurrentJob->DeleteObject(CurrentJob->Count() - 1);
    TBMObject &drawn = character(u'A', 0, false);
    drawn.AddPoint({0, 2000}, 0);
    drawn.AddPoint({150, 1000}, 1);
    OutputPaths().Pdf = [] { return OutputResult::Done; };
    // The message of the first run would otherwise still count in Boxes.
    notifier.clear();
    OutputJob(true);
    ASSERT_EQ(Boxes(27701), 1);
    EXPECT_FALSE(notifier.last().text.contains(note)) << notifier.last().text.toStdString();
    EXPECT_TRUE(MissingCharactersNote({}).isEmpty());
}

// The first run does not ask for the message; the second asks but falls into the usage
// calculation. The path runs both times, hence two laser calls.
TEST_F(Dispatcher, NoCompletionMessageWithoutTheAskOrDuringTheUsageCalculation)
{
    CurrentJob->OutputMode = OutputMode::Laser;
    OutputJob(false);
    EXPECT_EQ(Boxes(27701), 0);
    PaintFlags.UsageCalcActive = true;
    OutputJob(true);
    EXPECT_EQ(Boxes(27701), 0);
    EXPECT_EQ(calls["laser"], 2);
}

// The mask is checked ahead of the path, so engraver and laser end as cancelled without a call,
// while the printer's own bit lets it through.
TEST_F(Dispatcher, DevicesOutsideTheMaskAreNotDriven)
{
    OutputDeviceMask = OutputDevice::LabelPrinter;
    for (std::uint8_t mode : {OutputMode::Engraving, OutputMode::Laser}) {
        CurrentJob->OutputMode = mode;
        EXPECT_EQ(OutputJob(true), OutputResult::Cancelled);
    }
    EXPECT_EQ(TotalCalls(), 0);
    CurrentJob->OutputMode = OutputMode::Printers;
    OutputJob(true);
    EXPECT_EQ(calls["printer"], 1);
}

// One OutputJob calls the printer path twice, first for the normal print and then with
// ControlPrintRun set. The flag must be down afterwards, or the next job would start as a control
// print.
TEST_F(Dispatcher, ControlPrintRunsThePrinterASecondTimeWithItsFlag)
{
    options->UseControlPrint = true;
    CurrentJob->OutputMode = OutputMode::Printers;
    std::vector<std::pair<bool, bool>> seen;
    OutputPaths().PrintJobToPrinter = [&] {
        // Read inside the call, because the run lowers both flags before OutputJob returns.
        seen.emplace_back(OutputState().ControlPrintRun, PaintFlags.PrinterOutputActive);
        return OutputResult::Done;
    };
    OutputJob(true);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(false, true));
    EXPECT_EQ(seen[1], std::make_pair(true, true));
    EXPECT_FALSE(OutputState().ControlPrintRun);
}

// An output started from within a running one has to be refused before it touches the shared
// flags. Clearing OutputCancelled at its start, for example, would lose the user's cancel of the
// outer run.
TEST_F(Dispatcher, ANestedOutputTouchesNothingOfTheRunningOne)
{
    CurrentJob->OutputMode = OutputMode::Laser;
    OutputResult nested = OutputResult::Done;
    OutputPaths().Laser = [&] {
        ++calls["laser"];
        OutputState().OutputCancelled = true; // the user cancelled the running output
        nested = OutputJob(true);
        EXPECT_TRUE(OutputState().OutputCancelled);
        EXPECT_TRUE(PaintFlags.OutputJobActive);
        EXPECT_TRUE(PaintFlags.OutputRunning);
        // Done on purpose: this way only OutputCancelled can hold the message back.
        return OutputResult::Done;
    };
    OutputJob(true);
    EXPECT_EQ(nested, OutputResult::Cancelled);
    EXPECT_EQ(calls["laser"], 1);
    // The cancel of the running output held: no completion message.
    EXPECT_EQ(Boxes(27701), 0);
}

// The count is reset before the first output of a day, not after it: 42 becomes 0, the path adds
// 3, and the second output of that day starts at 3 and ends at 6.
TEST_F(Dispatcher, DailyResetOnceADayWithTheDateInTheSettings)
{
    options->ResetPrintCounterOnDateChange = true;
    options->ResetPrintCounterLastDate = QStringLiteral("13-03-2026");
    CurrentJob->OutputMode = OutputMode::Laser;
    CurrentJob->PrintedCount = 42;
    std::vector<std::int32_t> countsSeen;
    OutputPaths().Laser = [&] {
        countsSeen.push_back(CurrentJob->PrintedCount);
        CurrentJob->PrintedCount += 3; // the path counts its labels
        return OutputResult::Done;
    };

    OutputJob(false);
    OutputJob(false);
    ASSERT_EQ(countsSeen.size(), 2u);
    EXPECT_EQ(countsSeen[0], 0);
    EXPECT_EQ(countsSeen[1], 3);
    EXPECT_EQ(panel.printed, "6");
    // Read from the file itself. A date held only in memory would let the count be reset again
    // after a restart on the same day.
    const IniFile ini(options->Settings().fileName());
    EXPECT_EQ(ini.ReadString(QStringLiteral("PROGRAM"), QStringLiteral("RESETPRINTCOUNTERLASTDATE"), {}),
              "14-03-2026");

    // One day on, the stored date no longer matches and the count starts from 0 again.
    today = today.addDays(1);
    OutputJob(false);
    EXPECT_EQ(countsSeen.back(), 0);
    EXPECT_EQ(options->ResetPrintCounterLastDate, "15-03-2026");
}

// The reset does not depend on saving the date: message 96001 comes once, the count still goes
// from 9 to 0 and the laser path is called.
TEST_F(Dispatcher, AFailedDateWriteIsReportedAndTheOutputGoesOn)
{
    options->ResetPrintCounterOnDateChange = true;
    options->ResetPrintCounterLastDate = QStringLiteral("13-03-2026");
    // A folder where the settings file should be: the write is refused.
    const QString blocked = root.filePath(QStringLiteral("blocked.ini"));
    QDir().mkpath(blocked);
    options->ReopenSettingsIni(blocked);
    CurrentJob->OutputMode = OutputMode::Laser;
    CurrentJob->PrintedCount = 9;
    EXPECT_EQ(OutputJob(false), OutputResult::Done);
    EXPECT_EQ(Boxes(96001), 1);
    EXPECT_EQ(calls["laser"], 1);
    EXPECT_EQ(CurrentJob->PrintedCount, 0);
}

// The flag is noted at the moment the completion message is shown. That message belongs to the
// run, so the output must still count as running.
TEST_F(Dispatcher, MarkerOutputKeepsTheBusyByteUntilTheTail)
{
    class BusyNotifier : public Notifier {
    public:
        std::vector<bool> busy;
        MessageButton show(const MessageBoxRequest &request) override
        {
            busy.push_back(PaintFlags.OutputRunning);
            return DefaultButton(request);
        }
    } busyNotifier;
    ScopedNotifier scope(&busyNotifier);
    CurrentJob->OutputMode = OutputMode::Marker;
    // The user's entries. The path overwrites the start value during the run, and both have to be
    // back afterwards.
    panel.startValue = QStringLiteral("3");
    panel.lastValue = QStringLiteral("8");
    OutputPaths().MarkerJob = [&] {
        EXPECT_TRUE(OutputState().MarkerPrintActive);
        EXPECT_TRUE(MarkerOutputActive);
        panel.startValue = QStringLiteral("1");
        return OutputResult::Done;
    };
    OutputJob(true);
    ASSERT_EQ(busyNotifier.busy.size(), 1u);
    EXPECT_TRUE(busyNotifier.busy[0]);
    EXPECT_EQ(panel.startValue, "3");
    EXPECT_EQ(panel.lastValue, "8");
    EXPECT_EQ(panel.signNumber, 1);
    EXPECT_FALSE(OutputState().MarkerPrintActive);
}

// Without the main window no device path is installed: every mode outputs
// nothing, counts nothing and says nothing (no completion message).
TEST_F(Dispatcher, ModesWithoutAnInstalledPathCancelQuietly)
{
    for (const std::uint8_t mode : {OutputMode::Engraving, OutputMode::Laser, OutputMode::Printers,
                                    OutputMode::PrinterScript, OutputMode::Marker, OutputMode::Pdf}) {
        SCOPED_TRACE(int(mode));
        ResetOutputServices();
        // The panel is one of the services just reset and has to be set again before OutputJob.
        OutputServices().Panel = &panel;
        CurrentJob->OutputMode = mode;
        CurrentJob->PrintedCount = 7;
        notifier.clear();
        EXPECT_EQ(OutputJob(true), OutputResult::Cancelled);
        EXPECT_EQ(notifier.count(), 0u);
        EXPECT_EQ(CurrentJob->PrintedCount, 7);
    }
}

// ---------------------------------------------------------------------------
// Two-part engraving

class SplitEngraving : public Dispatcher {
protected:
    // A picture of the job taken inside the path, since the run changes these values between the
    // two parts and once more at the end.
    struct Call {
        QString file;
        QStringList names;
        std::int16_t start = 0;
        std::int32_t x = 0, y = 0;
        std::uint8_t transform = 0, layoutKind = 0;
    };
    std::vector<Call> seen;
    // By object index, taken before the run, to prove that no object is left with another mode.
    std::vector<std::uint8_t> modesBefore;
    QString chosen;

    void SetUp() override
    {
        Dispatcher::SetUp();
        options->SplitEngravingOutput = true;
        options->DirSend = root.filePath(QStringLiteral("send"));
        CurrentJob->OutputMode = OutputMode::Engraving;
        // START 7 and the origin 111, 222 differ from the values the run sets, so an untouched job
        // can be told from a changed one.
        CurrentJob->Plate().EngraveParams.START = 7;
        CurrentJob->XOrigin = 111;
        CurrentJob->YOrigin = 222;
        // The numbers are left edge, right edge and engraving mode. The frame ending at 14000 goes
        // to the left part, the line from 13000 to 16000 to the right one. The data header is in
        // both, the circle with mode 0 in neither.
        AddObject(ObjectKind::Rectangle, 1000, 5000, 1, QStringLiteral("left"));
        AddObject(ObjectKind::Rectangle, 2000, 14000, 2, QStringLiteral("left frame"));
        AddObject(ObjectKind::Circle, 500, 900, 0, QStringLiteral("left unengraved"));
        AddObject(ObjectKind::Rectangle, 15000, 20000, 3, QStringLiteral("right cut-out"));
        AddObject(ObjectKind::Polyline, 13000, 16000, 1, QStringLiteral("straddling"));
        AddObject(ObjectKind::DataHeader, 0, 30000, 1, QStringLiteral("header"));
        for (int i = 0; i < CurrentJob->Count(); ++i)
            modesBefore.push_back(CurrentJob->Items(i).EngraveMode);
        chosen = root.filePath(QStringLiteral("out/plate.plt"));
        // No value means that the user cancelled the dialog; a test gets this by emptying chosen.
        OutputServices().ChooseSaveFile = [this](const TSaveFileRequest &request) -> std::optional<QString> {
            EXPECT_EQ(request.DefaultSuffix, "plt");
            EXPECT_EQ(request.Folder, options->DirSend);
            EXPECT_EQ(request.Filter, "PlotFile|*.plt");
            if (chosen.isEmpty())
                return std::nullopt;
            return chosen;
        };
        OutputPaths().EngravingData = [this] {
            Call c;
            // The path takes no arguments, so this shared name is how the run tells it where each
            // part goes.
            c.file = OutputState().ForcedOutputFileName;
            const TBMJob &job = *CurrentJob;
            // Object 0 is passed over because it is none of those added above.
            for (int i = 1; i < job.Count(); ++i) {
                const TBMObject &o = job.Items(i);
                // Each object is written in its own engraving mode.
                if (ObjectInOutput(o) && o.EngraveMode != 0)
                    c.names << QStringLiteral("%1:%2").arg(o.Name).arg(o.EngraveMode);
            }
            c.start = job.Plate().EngraveParams.START;
            c.x = job.XOrigin;
            c.y = job.YOrigin;
            c.transform = job.SendOrientation;
            c.layoutKind = job.PrinterLayout.Orientation;
            seen.push_back(c);
            return answer;
        };
    }

    // Holds after success, cancel and exception alike: no object stays held out of the output, and
    // no forced name is left to redirect the next one.
    void ExpectModesAsBefore()
    {
        for (int i = 0; i < CurrentJob->Count(); ++i) {
            EXPECT_EQ(CurrentJob->Items(i).EngraveMode, modesBefore[std::size_t(i)]) << i;
            EXPECT_EQ(CurrentJob->Items(i).OutputSelected, 0) << i;
            EXPECT_TRUE(ObjectInOutput(CurrentJob->Items(i)));
        }
        EXPECT_TRUE(OutputState().ForcedOutputFileName.isEmpty());
    }
};

// The chosen plate.plt becomes plate - 1.plt and plate - 2.plt. The left part goes out with
// orientation 4, a turn of 180 degrees, the right part unturned; both use START 5 and the same x
// origin.
TEST_F(SplitEngraving, TwoFilesLeftTurnedAndRightThenTheFixedPlacement)
{
    EXPECT_EQ(OutputJob(true), OutputResult::Done);
    ASSERT_EQ(seen.size(), 2u);
    const QString base = root.filePath(QStringLiteral("out/plate"));
    EXPECT_EQ(seen[0].file, base + " - 1.plt");
    EXPECT_EQ(seen[0].names, QStringList({"left:1", "left frame:2", "header:1"}));
    EXPECT_EQ(seen[0].start, 5);
    EXPECT_EQ(seen[0].x, 14000);
    EXPECT_EQ(seen[0].y, 5000);
    EXPECT_EQ(seen[0].transform, 4);
    EXPECT_EQ(seen[0].layoutKind, 4);

    EXPECT_EQ(seen[1].file, base + " - 2.plt");
    EXPECT_EQ(seen[1].names, QStringList({"right cut-out:3", "straddling:1", "header:1"}));
    EXPECT_EQ(seen[1].start, 5);
    EXPECT_EQ(seen[1].x, 14000);
    EXPECT_EQ(seen[1].transform, 0);
    EXPECT_EQ(seen[1].layoutKind, 0);

    const TBMJob &job = *CurrentJob;
    // Not the 7, 111 and 222 from before: a completed split leaves the job with a placement of its
    // own, while orientation and objects go back.
    EXPECT_EQ(job.Plate().EngraveParams.START, 2);
    EXPECT_EQ(job.XOrigin, 7000);
    EXPECT_EQ(job.YOrigin, 5000);
    EXPECT_EQ(job.SendOrientation, 0);
    ExpectModesAsBefore();
    // Comes once for the two files together, in addition to the completion message.
    EXPECT_EQ(Boxes(96002), 1);
    EXPECT_EQ(Boxes(27701), 1);
}

// The file is asked for before the job is altered, so leaving the dialog needs no undoing.
TEST_F(SplitEngraving, ACancelledDialogOutputsNothingAndChangesNothing)
{
    chosen.clear();
    EXPECT_EQ(OutputJob(true), OutputResult::Cancelled);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(CurrentJob->Plate().EngraveParams.START, 7);
    EXPECT_EQ(CurrentJob->XOrigin, 111);
    ExpectModesAsBefore();
    EXPECT_EQ(notifier.count(), 0u);
}

// One call is seen: the second part is not tried after the first was cancelled. The objects held
// out of the first part are put back all the same.
TEST_F(SplitEngraving, ACancelledFirstPartSkipsTheSecondAndRestoresEveryMode)
{
    answer = OutputResult::Cancelled;
    EXPECT_EQ(OutputJob(true), OutputResult::Cancelled);
    EXPECT_EQ(seen.size(), 1u);
    ExpectModesAsBefore();
    EXPECT_EQ(Boxes(27701), 0);
}

TEST_F(SplitEngraving, AThrowingPathStillLeavesTheModesAndNoForcedName)
{
    OutputPaths().EngravingData = [] () -> OutputResult { throw std::runtime_error("port gone"); };
    // Called directly so that the exception arrives here. The restoring must therefore happen on
    // the way out of the function and not in a line after the path's return.
    EXPECT_THROW(OutputSplitEngraving(), std::runtime_error);
    ExpectModesAsBefore();
}

// ---------------------------------------------------------------------------
// PDF numbering

class PdfNumbering : public Dispatcher {
protected:
    // The output folder plus the job's name, because CREATESUBFOLDER is on.
    QString folder;
    // The environment outlives the test, so the former value is kept for TearDown. A null array
    // means that the variable was not set, which differs from set but empty.
    QByteArray oldXdg;

    void SetUp() override
    {
        Dispatcher::SetUp();
        oldXdg = qgetenv("XDG_DATA_HOME");
        // The trash lands in the test's folder.
        QDir().mkpath(root.filePath(QStringLiteral("xdg")));
        qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("xdg")).toUtf8());
        options->PdfOptions.OUTPUTFILENAME = QStringLiteral("unbenannt.pdf");
        options->PdfOptions.CREATESUBFOLDER = true;
        options->PdfOptions.OutputDir = root.filePath(QStringLiteral("pdf"));
        // A saved job: the files and their folder take its name.
        CurrentJob->FileName = root.filePath(QStringLiteral("Schild.qxf"));
        folder = root.filePath(QStringLiteral("pdf/Schild"));
        QDir().mkpath(folder);
        // Two files carry a number behind the base name. The third only shares the beginning of
        // the name and must not be taken for one of them.
        for (const char *name : {"Schild - 001.pdf", "Schild - 002.pdf", "Schild-Notes.pdf"})
            Touch(name);
        CurrentJob->OutputMode = OutputMode::Pdf;
    }

    void TearDown() override
    {
        if (oldXdg.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", oldXdg);
        Dispatcher::TearDown();
    }

    void Touch(const char *name)
    {
        QFile f(QDir(folder).filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }

    bool Exists(const char *name) const { return QFileInfo::exists(QDir(folder).filePath(QLatin1String(name))); }
};

// Yes moves the two numbered files to the trash and starts the numbering at 1, written with three
// digits.
TEST_F(PdfNumbering, YesTrashesOnlyTheNumberedFilesAndStartsAtOne)
{
    notifier.answer(MessageButton::Yes);
    // A leftover from an earlier output, to show that the number is worked out anew.
    OutputState().PdfOutputNumber = 9;
    EXPECT_EQ(OutputJob(false), OutputResult::Done);
    EXPECT_EQ(Boxes(45016), 1);
    EXPECT_FALSE(Exists("Schild - 001.pdf"));
    EXPECT_FALSE(Exists("Schild - 002.pdf"));
    EXPECT_TRUE(Exists("Schild-Notes.pdf"));
    // In the trash, not deleted.
    EXPECT_EQ(QDir(root.filePath(QStringLiteral("xdg/Trash/files"))).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(calls["pdf"], 1);
    EXPECT_EQ(OutputState().PdfOutputNumber, 1);
    EXPECT_EQ(OutputState().PdfOutputNumberText, "001");
}

// Enter on the numbering question presses its default button, which moves
// nothing: the numbering goes on after the earlier files, which stay.
TEST_F(PdfNumbering, EnterOnTheQuestionKeepsTheEarlierFiles)
{
    // No scripted answer: the box is answered with its default, as Enter does.
    EXPECT_EQ(OutputJob(false), OutputResult::Done);
    ASSERT_EQ(Boxes(45016), 1);
    // No is the one answer that neither moves files nor stops the output, which is why it has to
    // be the default.
    EXPECT_EQ(DefaultButton(notifier.boxes().front()), MessageButton::No);
    EXPECT_EQ(notifier.boxes().front().buttons, MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
    EXPECT_TRUE(Exists("Schild - 001.pdf"));
    EXPECT_TRUE(Exists("Schild - 002.pdf"));
    EXPECT_EQ(QDir(root.filePath(QStringLiteral("xdg/Trash/files"))).entryList(QDir::Files), QStringList());
    // The highest earlier number is 2.
    EXPECT_EQ(OutputState().PdfOutputNumberText, "003");
    EXPECT_EQ(calls["pdf"], 1);
}

// Yes, then an output that ends without a file of its own, failed or
// cancelled: the earlier files come back under their names with their
// bytes, and a message says so. One that failed after placing a file
// leaves only the earlier file of that name in the trash, brings the
// others back and says where each is; a completed one leaves them all in
// the trash.
TEST_F(PdfNumbering, YesThenAnOutputThatWroteNothingGivesTheFilesBack)
{
    // With wrote set, the path reports Schild - 001.pdf, the name of an earlier file that is in
    // the trash by then.
    struct Case {
        const char *what;
        OutputResult result;
        bool wrote;
    } const cases[] = {
        {"failed", OutputResult::Failed, false},
        {"cancelled", OutputResult::Cancelled, false},
        {"failed after a file", OutputResult::Failed, true},
        {"done", OutputResult::Done, true},
    };
    const QString trash = root.filePath(QStringLiteral("xdg/Trash"));
    const QStringList earlier{QStringLiteral("Schild - 001.pdf"), QStringLiteral("Schild - 002.pdf")};
    const auto bytes = [this](const QString &name) {
        QFile f(QDir(folder).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A round may leave files in the trash or missing from the folder, so each one starts with
        // an empty trash and newly written files.
        QDir(trash).removeRecursively();
        for (const QString &name : earlier) {
            QFile f(QDir(folder).filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The content holds the file's own name, so two files given back under each other's
            // names would show.
            f.write("%PDF-1.4\n% earlier " + name.toUtf8());
        }
        OutputPaths().Pdf = [&] {
            // The entry in WrittenFiles is what tells the run that a file was placed; none is made
            // on disk here.
            if (c.wrote)
                OutputState().WrittenFiles << QDir(folder).filePath(QStringLiteral("Schild - 001.pdf"));
            return c.result;
        };
        notifier.clear();
        notifier.answer(MessageButton::Yes);
        EXPECT_EQ(OutputJob(false), c.result);
        const QStringList inTrash = QDir(trash + QStringLiteral("/files")).entryList(QDir::Files);
        if (c.result == OutputResult::Done) {
            EXPECT_EQ(inTrash, earlier);
            EXPECT_EQ(Boxes(98008), 0);
            EXPECT_EQ(notifier.count(), 1u) << "the question only";
            continue;
        }
        if (c.wrote) {
            // The first file stays in the trash because the new output took its name, and giving
            // it back would overwrite the new file. The second has no such conflict and returns.
            EXPECT_EQ(inTrash, earlier.mid(0, 1)) << "the name this output's file took";
            EXPECT_EQ(bytes(earlier.at(1)), "%PDF-1.4\n% earlier " + earlier.at(1).toUtf8());
            EXPECT_EQ(Boxes(98008), 0);
            // Takes the place of 98008 when not every file came back. It names the folder and,
            // under 98012, the file still in the trash, but not the one already returned.
            ASSERT_EQ(Boxes(98011), 1);
            const QString where = notifier.last().text;
            EXPECT_TRUE(where.contains(QDir::toNativeSeparators(folder))) << where.toStdString();
            EXPECT_TRUE(where.contains(QStringLiteral("(98012)")) && where.contains(earlier.at(0))) << where.toStdString();
            EXPECT_FALSE(where.contains(earlier.at(1))) << where.toStdString();
            continue;
        }
        for (const QString &name : earlier)
            EXPECT_EQ(bytes(name), "%PDF-1.4\n% earlier " + name.toUtf8()) << name.toStdString();
        EXPECT_EQ(inTrash, QStringList());
        // The trash keeps an info entry beside each file; one left behind would point to a file
        // that is no longer there.
        EXPECT_EQ(QDir(trash + QStringLiteral("/info")).entryList(QDir::Files), QStringList());
        EXPECT_EQ(Boxes(98008), 1);
        EXPECT_EQ(notifier.count(), 2u) << "the question and what came back";
    }
}

// The highest number counts, also from a name with CUT in it: 007 makes the next one 8, and the
// gap behind 002 is not filled.
TEST_F(PdfNumbering, NoContinuesAfterTheHighestNumber)
{
    Touch("Schild CUT - 007.pdf");
    notifier.answer(MessageButton::No);
    OutputJob(false);
    EXPECT_EQ(OutputState().PdfOutputNumber, 8);
    EXPECT_EQ(OutputState().PdfOutputNumberText, "008");
    EXPECT_TRUE(Exists("Schild - 001.pdf"));
    EXPECT_EQ(calls["pdf"], 1);

    QFile::remove(QDir(folder).filePath(QStringLiteral("Schild CUT - 007.pdf")));
    // With the 007 gone the next number is 3: it is read from the folder for each run and not
    // carried on from the 8.
    notifier.answer(MessageButton::No);
    OutputJob(false);
    EXPECT_EQ(OutputState().PdfOutputNumberText, "003");
}

// Nobody at the screen: no box, the numbering goes on and the number used
// is told for the protocol; the earlier files stay.
TEST_F(PdfNumbering, AnUnattendedOutputNumbersOnWithoutAsking)
{
    QStringList notes;
    // Setting this function is what makes the output unattended here; the note is passed to it.
    OutputServices().UnattendedNote = [&notes](const QString &line) { notes << line; };
    // If a box came up after all, Cancel would end the run and the expectation of Done would fail.
    notifier.answer(MessageButton::Cancel);
    EXPECT_EQ(OutputJob(false), OutputResult::Done);
    EXPECT_EQ(Boxes(45016), 0);
    EXPECT_EQ(calls["pdf"], 1);
    EXPECT_EQ(OutputState().PdfOutputNumberText, "003");
    EXPECT_EQ(notes, QStringList{LanguagePropertyDialog().GetText(88405) + QStringLiteral(" 003")});
    EXPECT_TRUE(Exists("Schild - 001.pdf"));
    EXPECT_TRUE(Exists("Schild - 002.pdf"));
}

// The question comes before the path is called, so Cancel leaves the earlier files in place and
// produces no PDF and no completion message.
TEST_F(PdfNumbering, CancelWritesNothing)
{
    notifier.answer(MessageButton::Cancel);
    EXPECT_EQ(OutputJob(true), OutputResult::Cancelled);
    EXPECT_EQ(calls["pdf"], 0);
    EXPECT_TRUE(Exists("Schild - 001.pdf"));
    EXPECT_EQ(Boxes(27701), 0);
}

TEST_F(PdfNumbering, NoEarlierFilesNoQuestionAndWithoutSubfolderTheOutputFolderIsSearched)
{
    // A name chosen by the user goes before the job's name, and no earlier numbered file bears it,
    // so there is nothing to ask.
    options->PdfOptions.OUTPUTFILENAME = QStringLiteral("andere.pdf");
    EXPECT_TRUE(PreparePdfNumbering());
    EXPECT_EQ(notifier.count(), 0u);

    // Without the subfolder the search looks straight into OutputDir. This now points at the
    // folder with 001 and 002, hence the 3.
    options->PdfOptions.CREATESUBFOLDER = false;
    options->PdfOptions.OutputDir = folder;
    options->PdfOptions.OUTPUTFILENAME = QStringLiteral("unbenannt.pdf");
    notifier.answer(MessageButton::No);
    EXPECT_TRUE(PreparePdfNumbering());
    EXPECT_EQ(OutputState().PdfOutputNumber, 3);
}

TEST_F(PdfNumbering, AnEmptyNameIsRefusedAndAFileThatStaysStopsTheRun)
{
    // Nothing stands in front of the suffix to name the files by, so the preparation refuses with
    // message 96004.
    options->PdfOptions.OUTPUTFILENAME = QStringLiteral(".pdf");
    EXPECT_FALSE(PreparePdfNumbering());
    EXPECT_EQ(Boxes(96004), 1);

    options->PdfOptions.OUTPUTFILENAME = QStringLiteral("unbenannt.pdf");
    int tries = 0;
    // Refuses every file. The run gives up at the first one, so tries stays at 1 although two
    // files are numbered, and the PDF path is not called.
    OutputServices().MoveToTrash = [&](const QString &) {
        ++tries;
        return false;
    };
    notifier.answer(MessageButton::Yes);
    EXPECT_EQ(OutputJob(true), OutputResult::Cancelled);
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(Boxes(96005), 1);
    EXPECT_EQ(calls["pdf"], 0);
}

// Yes to the numbering question moves the earlier files only when the
// output can go on: a counter file that cannot be read stops it before the
// question, and an account whose data folder cannot be made has no trash,
// so nothing moves and nothing is made in the working folder.
TEST_F(PdfNumbering, ARefusedOutputLeavesTheEarlierFilesWhereTheyWere)
{
    const QString counterFile = root.filePath(QStringLiteral("counters/GLOBAL.ini"));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("counters"))));
    // A link to a target that does not exist: the counter file's name is there, but reading it
    // fails.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("gone/GLOBAL.ini")), counterFile));
    // A plain file where a folder would be needed, so no data folder can be made below it.
    const QString blocker = root.filePath(QStringLiteral("blocker"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Names and bytes together, so one comparison shows a file that is missing, renamed or
    // rewritten.
    const auto contents = [this] {
        std::map<QString, QByteArray> files;
        for (const QString &name : QDir(folder).entryList(QDir::Files)) {
            QFile f(QDir(folder).filePath(name));
            files[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
        }
        return files;
    };

    struct Case {
        const char *what;
        bool counter;       // the job prints the global counter
        bool noDataFolder;  // XDG_DATA_HOME below a file
        OutputResult result;
        int question;
    };
    const Case cases[] = {
        {"unreadable counter file", true, false, OutputResult::Failed, 0},
        {"no data folder", false, true, OutputResult::Cancelled, 1},
    };
    // HOME and the working folder belong to the whole process. Both are put back right after the
    // run; XDG_DATA_HOME is left to TearDown.
    const QByteArray home = qgetenv("HOME");
    const QString workingFolder = QDir::currentPath();
    const QString cwd = root.filePath(QStringLiteral("cwd"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case from three earlier numbered files of their own bytes, an
        // empty trash and an empty working folder.
        for (const QString &dir : {folder, cwd, root.filePath(QStringLiteral("xdg/Trash"))})
            QDir(dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(cwd));
        for (const char *name : {"Schild - 001.pdf", "Schild - 002.pdf", "Schild - 003.pdf", "Schild-Notes.pdf"}) {
            QFile f(QDir(folder).filePath(QLatin1String(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("%PDF-1.4\n% ") + name);
        }
        const std::map<QString, QByteArray> before = contents();
        notifier.clear();
        calls.clear();
        // The counter is set up in both cases, but only a job with the text @#GLOBAL#@ in one of
        // its objects makes use of it.
        options->GlobalCounters[0].Name = QStringLiteral("GLOBAL");
        options->GlobalCounters[0].Folder = root.filePath(QStringLiteral("counters"));
        if (c.counter)
            AddObject(ObjectKind::DataHeader, 1000, 2000, 1).Lines = QStringList{QStringLiteral("@#GLOBAL#@")};
        // The home trash only: the files are on the home's file system.
        qputenv("HOME", root.path().toUtf8());
        qputenv("XDG_DATA_HOME",
                (c.noDataFolder ? blocker + QStringLiteral("/share") : root.filePath(QStringLiteral("xdg"))).toUtf8());
        // An empty working folder of its own makes it visible if something is created under a
        // relative path.
        ASSERT_TRUE(QDir::setCurrent(cwd));
        // Yes to the numbering question where it comes.
        if (c.question)
            notifier.answer(MessageButton::Yes);
        const OutputResult result = OutputJob(true);
        QDir::setCurrent(workingFolder);
        qputenv("HOME", home);

        EXPECT_EQ(result, c.result);
        EXPECT_EQ(calls["pdf"], 0);
        EXPECT_EQ(Boxes(45016), c.question);
        EXPECT_EQ(Boxes(27701), 0);
        if (c.counter)
            notifier.expectOneNaming(counterFile);
        else
            EXPECT_EQ(Boxes(96005), 1);
        EXPECT_EQ(contents(), before) << "the earlier files, names and bytes";
        EXPECT_EQ(QDir(cwd).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        EXPECT_EQ(QDir(root.filePath(QStringLiteral("xdg/Trash/files"))).entryList(QDir::Files), QStringList());
        // The object added for this case is the last one; without it the next case prints no
        // counter.
        if (c.counter)
            CurrentJob->DeleteObject(CurrentJob->Count() - 1);
    }
}

// The numbering question decides whether the output runs: while it is up
// the global counter the job prints is neither locked nor has numbers
// reserved in its file (other workstations would wait on it).
TEST_F(PdfNumbering, NoCounterIsHeldWhileTheQuestionIsUp)
{
    // Runs whileShown while the box is up and then answers as scripted. A look after OutputJob
    // would miss a lock that was taken before the question and released later.
    struct Watching : lx::test::ScriptedNotifier {
        std::function<void()> whileShown;
        MessageButton show(const MessageBoxRequest &request) override
        {
            if (whileShown)
                whileShown();
            return ScriptedNotifier::show(request);
        }
    };
    const QString counters = root.filePath(QStringLiteral("counters"));
    ASSERT_TRUE(QDir().mkpath(counters));
    options->GlobalCounters[0].Name = QStringLiteral("GLOBAL");
    options->GlobalCounters[0].Folder = counters;
    // Written with the stored value 100 as a starting file, so a reservation of numbers would
    // change its bytes.
    TGlobalCounterValues counter = options->GlobalCounters[0];
    counter.StoredValue = 100;
    WriteGlobalCounterFile(counter);
    const QString counterFile = GlobalCounterFileName(counter);
    const auto bytes = [&counterFile] {
        QFile f(counterFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
    };
    const QByteArray before = bytes();
    AddObject(ObjectKind::DataHeader, 1000, 2000, 1).Lines = QStringList{QStringLiteral("@#GLOBAL#@")};
    // No lets the output go on, Cancel ends it. In both cases the lock file must also be gone
    // after the run.
    for (const MessageButton answer : {MessageButton::No, MessageButton::Cancel}) {
        SCOPED_TRACE(ButtonName(answer));
        Watching watching;
        int looked = 0;
        watching.whileShown = [&] {
            ++looked;
            EXPECT_FALSE(QFileInfo::exists(CounterFileLock::LockFileName(counterFile)));
            EXPECT_EQ(bytes(), before);
        };
        watching.answer(answer);
        EXPECT_EQ(OutputJob(false),
                  answer == MessageButton::No ? OutputResult::Done : OutputResult::Cancelled);
        // Without this count the test would pass even if the question never came up.
        EXPECT_EQ(looked, 1);
        EXPECT_FALSE(QFileInfo::exists(CounterFileLock::LockFileName(counterFile)));
    }
}

TEST_F(PdfNumbering, WithoutAFullOutputFolderNothingIsWritten)
{
    // An empty folder and a relative one are both refused with message 98620; otherwise the files
    // would land wherever the working folder happens to be.
    for (const char *dir : {"", "pdf"}) {
        options->PdfOptions.OutputDir = QString::fromLatin1(dir);
        EXPECT_EQ(OutputJob(true), OutputResult::Failed) << dir;
    }
    EXPECT_EQ(Boxes(98620), 2);
    EXPECT_EQ(calls["pdf"], 0);
}

// The PDF output's files and folder take the job's name while the output
// name is the factory one; a job never saved is untitled in the user's
// language; a name chosen in the PDF options stays.
TEST_F(PdfNumbering, TheOutputIsNamedAfterTheJob)
{
    struct Case {
        const char *what;
        QString job;        // empty: never saved
        QString untitled;   // the untitled name of the language
        QString chosen;     // OUTPUTFILENAME
        QString file;
    };
    const QString german = QStringLiteral("Unbenannt.qxf"), english = QStringLiteral("Untitled.qxf");
    const QString factory = QStringLiteral("unbenannt.pdf");
    // An empty output name counts like the factory one and gives way to the job's name: sign1.qxf
    // gives sign1.pdf. Auftrag.pdf is kept although the job is saved as sign1.
    const Case cases[] = {
        {"saved job", root.filePath(QStringLiteral("sign1.qxf")), german, factory, "sign1.pdf"},
        {"saved job, English", root.filePath(QStringLiteral("sign1.qxf")), english, factory, "sign1.pdf"},
        {"saved job, no output name", root.filePath(QStringLiteral("sign1.qxf")), german, QString(), "sign1.pdf"},
        {"never saved, German", german, german, factory, "Unbenannt.pdf"},
        {"never saved, English", english, english, factory, "Untitled.pdf"},
        {"no file name", QString(), english, factory, "Untitled.pdf"},
        {"a name of the user's", root.filePath(QStringLiteral("sign1.qxf")), german, QStringLiteral("Auftrag.pdf"),
         "Auftrag.pdf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Text 90 supplies the name of a job without a file name: Untitled.qxf leads to
        // Untitled.pdf. Setting it here replaces a change of the language.
        SetMessageText(90, c.untitled);
        CurrentJob->FileName = c.job;
        options->PdfOptions.OUTPUTFILENAME = c.chosen;
        EXPECT_EQ(PdfOutputFileName(), c.file);
        // Takes off the four characters of .pdf: sign1.pdf has the base name sign1 and goes to the
        // folder pdf/sign1.
        const QString base = c.file.left(c.file.size() - 4);
        EXPECT_EQ(PdfOutputBaseName(), base);
        EXPECT_EQ(PdfOutputFolder(), root.filePath(QStringLiteral("pdf/") + base));
    }
    ResetMessageTexts();
}

// ---------------------------------------------------------------------------
// Device buttons

TEST_F(Dispatcher, DeviceButtonsSetTheModeAndUpdateThePanelUnlessItIsFilled)
{
    // The border survives the choice of the engraver and is set to 0 when the printers are chosen.
    CurrentJob->Plate().EngraveBorder = 1;
    SelectOutputDevice(OutputMode::Engraving);
    EXPECT_EQ(CurrentJob->OutputMode, OutputMode::Engraving);
    EXPECT_EQ(CurrentJob->Plate().EngraveBorder, 1);
    EXPECT_EQ(panel.singleLabelViews, 1);
    EXPECT_EQ(panel.modeChanges, 1);

    SelectOutputDevice(OutputMode::Printers);
    EXPECT_EQ(CurrentJob->Plate().EngraveBorder, 0);
    EXPECT_EQ(panel.singleLabelViews, 2);

    // While the panel is being filled the job still takes the new mode, but the panel is not
    // updated in turn: both of its counts stay at 2.
    panel.updating = true;
    SelectOutputDevice(OutputMode::Marker);
    EXPECT_EQ(CurrentJob->OutputMode, OutputMode::Marker);
    EXPECT_EQ(panel.singleLabelViews, 2);
    EXPECT_EQ(panel.modeChanges, 2);
}

} // namespace
