// Runs nobody watches: no window waits, no script is filed unprinted, the
// open job's unsaved work and earlier PDF files are kept, counts are bounded.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <csignal>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

#include "auto_job_fixture.h"
#include "autojob/auto_job_thread.h"
#include "output/output_dispatcher.h"
#include "platform/notifier.h"
#include "printers/print_run.h"

using namespace lx;
using namespace lx::test;

namespace {

const char *const Head = ":#layoutfile#label.qxf;\n";

QString Layoutless(int n) { return QStringLiteral(":@Name@%1;\n:#print#;\n:#eof#;\n").arg(n); }

QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The PDF printer's files, named below its folder: each job's go into a
// folder named after the job, and a run's job takes the name of its
// protocol after the first print.
QStringList PdfFilesBelowPrinterFolder()
{
    const QString root = QFileInfo(QFileInfo(PdfPrinterFileName(QStringLiteral("x"))).path()).path();
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    files.sort();
    return files;
}

class UnattendedTest : public AutoJobFixture {
protected:
    QStringList jobNames;

    // The PDF printer as the run sees it: the file named by the job's
    // name, refused as the system refuses a name longer than 255 bytes.
    void PrintToPdfFiles()
    {
        process.Services.Output = [this] {
            jobNames.append(CurrentJob->FileName);
            const QString pdf = PdfPrinterFileName(CurrentJob->FileName);
            QFile f(pdf);
            if (QFileInfo(pdf).fileName().toUtf8().size() > 255 || !f.open(QIODevice::WriteOnly)) {
                ShowError(QStringLiteral("Der Drucker ist nicht bereit."));
                return OutputResult::Failed;
            }
            f.write(FieldText("Name").toUtf8());
            return OutputResult::Done;
        };
    }
    ScriptOutcome RunFromFolder(const QString &name, const QString &text)
    {
        WriteScript(name, text);
        return process.ProcessFoundScript(name);
    }
};

} // namespace

// Scripts that name no layout print the open job again and again: its name
// stays the same length (it grew by a stamp per print until the PDF name
// passed 255 bytes and a message box stopped processing), every print has
// its own PDF file, and a later start writes over none of them.
TEST_F(UnattendedTest, LayoutlessScriptsAllPrintUnderNamesThatDoNotGrow)
{
    OpenLabel();
    CurrentJob->Saved = 1;
    PrintToPdfFiles();
    for (int i = 1; i <= 20; ++i)
        ASSERT_EQ(RunFromFolder(QStringLiteral("s%1.lpj").arg(i), Layoutless(i)), ScriptOutcome::Printed)
            << i << " " << Status().toStdString();
    // A new start of the program: a process of its own.
    TAutoJobProcess later;
    later.Services = process.Services;
    for (int i = 21; i <= 25; ++i) {
        WriteScript(QStringLiteral("s%1.lpj").arg(i), Layoutless(i));
        ASSERT_EQ(later.ProcessFoundScript(QStringLiteral("s%1.lpj").arg(i)), ScriptOutcome::Printed);
    }
    EXPECT_EQ(notifier.count(), 0u) << "no window in an unattended run";
    ASSERT_EQ(jobNames.size(), 25);
    for (const QString &name : jobNames.mid(1))
        EXPECT_EQ(QFileInfo(name).fileName().toStdString(), QFileInfo(jobNames[1]).fileName().toStdString());
    EXPECT_EQ(FilesIn(watched + QStringLiteral("/Fehler")).size(), 0);
    // Each print's own file, holding that print's value.
    const QString pdfRoot = QFileInfo(QFileInfo(PdfPrinterFileName(QStringLiteral("x"))).path()).path();
    const QStringList pdfs = PdfFilesBelowPrinterFolder();
    ASSERT_EQ(pdfs.size(), 25) << pdfs.join(QLatin1Char(',')).toStdString();
    std::set<QString> values;
    for (const QString &pdf : pdfs) {
        QFile f(QDir(pdfRoot).filePath(pdf));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        values.insert(QString::fromUtf8(f.readAll()));
    }
    EXPECT_EQ(values.size(), 25u);
}

// A message, a question or a save dialog in the output of a script from the
// watched folder: nothing waits for a user. Messages go to the protocol,
// questions get the answer that changes nothing, a machine that writes
// files takes its folder and the job's name, numbered when taken.
TEST_F(UnattendedTest, NoWindowWaitsInAnUnattendedRun)
{
    options->AutoJobHaltOnError = false;
    const QString sendFolder = Dir("send");
    bool overwrite = true;
    process.Services.Output = [&] {
        overwrite = AskYesNo(QStringLiteral("Datei überschreiben?"));
        ShowError(QStringLiteral("Das Gerät antwortet nicht."));
        return OutputResult::Failed;
    };
    EXPECT_EQ(RunFromFolder(QStringLiteral("fehler.lpj"), QString(Head) + ":#print#;\n:#eof#;\n"),
              ScriptOutcome::Failed);
    EXPECT_EQ(notifier.count(), 0u);
    EXPECT_FALSE(overwrite);
    EXPECT_TRUE(StatusHas(QStringLiteral("(88401) Datei überschreiben?"))) << Status().toStdString();
    EXPECT_TRUE(StatusHas(QStringLiteral("(88401) Das Gerät antwortet nicht.")));
    EXPECT_EQ(FilesIn(watched + QStringLiteral("/Fehler")), QStringList{"14-03-2026 10-15 fehler.lpj"});

    QStringList written;
    process.Services.Output = [&] {
        const std::optional<QString> name =
            OutputServices().SaveFileName({QStringLiteral("dat"), sendFolder, QStringLiteral("PlotFile|*.plt")});
        if (!name)
            return OutputResult::Cancelled;
        QFile f(*name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return OutputResult::Failed;
        written.append(*name);
        return OutputResult::Done;
    };
    for (const char *name : {"a.lpj", "b.lpj"})
        EXPECT_EQ(RunFromFolder(QLatin1String(name), QString(Head) + ":#print#;\n:#eof#;\n"), ScriptOutcome::Printed)
            << Status().toStdString();
    EXPECT_EQ(written, (QStringList{sendFolder + "/label.plt", sendFolder + "/label 2.plt"}));
    EXPECT_TRUE(StatusHas(QStringLiteral("(88403) ") + sendFolder + "/label 2.plt"));
    EXPECT_EQ(notifier.count(), 0u);
    // A script run from the user's windows still asks.
    EXPECT_EQ(process.RunUserScript((QString(Head) + ":#print#;\n:#eof#;\n").toUtf8(), QStringLiteral("u.lpj")),
              ScriptOutcome::Failed);
    EXPECT_FALSE(OutputServices().ChooseSaveFile) << "the save dialog is the program's again";
}

// Copies and table passes have an upper bound: a typing error no longer
// prints without end.
TEST_F(UnattendedTest, CountsHaveAnUpperBound)
{
    struct Case {
        const char *script;
        bool ok;
        int copies;
    };
    const Case cases[] = {
        {":#beginheader#;\n#tablecopies#2147483647;\n:#endheader#;\n:#layoutfile#label.qxf;\n:#print#;\n:#eof#;\n",
         false, 0},
        {":#beginheader#;\n#tablecopies#-3;\n:#endheader#;\n:#layoutfile#label.qxf;\n:#print#;\n:#eof#;\n", false, 0},
        {":#layoutfile#label.qxf;\n:#copies#10001;\n:#print#;\n:#eof#;\n", false, 0},
        {":#layoutfile#label.qxf;\n:#copies#10000;\n:#print#;\n:#eof#;\n", true, 10000},
        {":#beginheader#;\n#tablecopies#3;\n:#endheader#;\n:#layoutfile#label.qxf;\n:#print#;\n:#eof#;\n", true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        prints.clear();
        process.ClearStatus();
        EXPECT_EQ(Run(QString::fromUtf8(c.script)), c.ok);
        if (!c.ok) {
            EXPECT_TRUE(prints.empty());
            EXPECT_TRUE(StatusHas(QStringLiteral("(88400)"))) << Status().toStdString();
        } else {
            ASSERT_FALSE(prints.empty());
            EXPECT_EQ(prints[0].copies, c.copies);
        }
    }
    EXPECT_EQ(prints.size(), 3u) << "three table passes";
}

// A script's layout replaces the open job: unsaved changes are kept first
// as a recovery copy in the data folder, named in the protocol; a saved job
// leaves no copy.
TEST_F(UnattendedTest, AnUnsavedOpenJobIsKept)
{
    const QString recovery = Dir("data") + QStringLiteral("/Wiederherstellung");
    for (const bool unsaved : {false, true}) {
        SCOPED_TRACE(unsaved);
        OpenLabel();
        SetField("Name", QStringLiteral("Ungespeichert"));
        CurrentJob->Saved = unsaved ? 0 : 1;
        process.ClearStatus();
        EXPECT_EQ(RunFromFolder(QStringLiteral("r.lpj"), QString(Head) + ":@Name@neu;\n:#print#;\n:#eof#;\n"),
                  ScriptOutcome::Printed);
        EXPECT_EQ(FilesIn(recovery).size(), unsaved ? 1 : 0);
        EXPECT_EQ(StatusHas(QStringLiteral("(88402) ") + recovery), unsaved) << Status().toStdString();
    }
    const QStringList kept = FilesIn(recovery);
    ASSERT_EQ(kept.size(), 1);
    CurrentJob->Clear();
    CurrentJob->FileName = recovery + u'/' + kept[0];
    QString error;
    ASSERT_TRUE(LoadFromFile(*CurrentJob, &error)) << error.toStdString();
    EXPECT_EQ(Field("Name").Placeholder, QStringLiteral("Ungespeichert"));
}

// Scripts that each name a layout fill the job one after another: the job a
// script loaded is never the user's work, so only what the user had open
// before them is kept, once, under one date stamp (each script left a copy,
// named after the previous script's protocol, stamp upon stamp).
TEST_F(UnattendedTest, OnlyTheUsersUnsavedJobIsKeptBeforeScriptsThatNameLayouts)
{
    const QString recovery = Dir("data") + QStringLiteral("/Wiederherstellung");
    for (const bool userWork : {false, true}) {
        SCOPED_TRACE(userWork);
        QDir(recovery).removeRecursively();
        OpenLabel();
        CurrentJob->Saved = 1;
        if (userWork) {
            CurrentJob->FileName = jobs + QStringLiteral("/meine Arbeit.qxf");
            SetField("Name", QStringLiteral("Ungespeichert"));
            CurrentJob->Saved = 0;
        }
        for (int i = 1; i <= 10; ++i) {
            now = now.addSecs(60);
            ASSERT_EQ(RunFromFolder(QStringLiteral("l%1.lpj").arg(i),
                                    QString(Head) + QStringLiteral(":@Name@Wert %1;\n:#print#;\n:#eof#;\n").arg(i)),
                      ScriptOutcome::Printed)
                << i << " " << Status().toStdString();
            EXPECT_EQ(CurrentJob->Saved, 0) << "the script's job stays unsaved, as the script left it";
        }
        const QStringList kept = FilesIn(recovery);
        if (!userWork) {
            EXPECT_TRUE(kept.isEmpty()) << kept.join(QLatin1Char(',')).toStdString();
            continue;
        }
        ASSERT_EQ(kept.size(), 1) << kept.join(QLatin1Char(',')).toStdString();
        static const QRegularExpression oneStamp(QStringLiteral("^\\d\\d-\\d\\d-\\d{4} \\d\\d-\\d\\d meine Arbeit\\.qxf$"));
        EXPECT_TRUE(oneStamp.match(kept[0]).hasMatch()) << kept[0].toStdString();
    }
}

// A job the user opened from the protocol folder is kept under one stamp too.
TEST_F(UnattendedTest, AKeptJobFromThePrintedFolderIsNamedWithOneStamp)
{
    const QString recovery = Dir("data") + QStringLiteral("/Wiederherstellung");
    OpenLabel();
    CurrentJob->FileName = watched + QStringLiteral("/Printed/14-03-2026 10-15 label.qxf");
    SetField("Name", QStringLiteral("Ungespeichert"));
    CurrentJob->Saved = 0;
    now = now.addSecs(3600);
    ASSERT_EQ(RunFromFolder(QStringLiteral("r.lpj"), QString(Head) + ":#print#;\n:#eof#;\n"), ScriptOutcome::Printed);
    EXPECT_EQ(FilesIn(recovery), QStringList{QStringLiteral("14-03-2026 11-15 label.qxf")});
}

namespace {

// One start of the program in a child process: scripts left in
// "Processing/" put back, then every script of the folder run, oldest
// first. The output takes deviceMs and notes each print in printed.log.
[[noreturn]] void ProcessFolderInChild(TAutoJobProcess &process, const QString &watched, const QString &log,
                                       int deviceMs)
{
    try {
        process.Services.Output = [&] {
            ::usleep(useconds_t(deviceMs) * 1000);
            QFile f(log);
            if (f.open(QIODevice::Append))
                f.write((FieldText("Name") + u'\n').toUtf8());
            return OutputResult::Done;
        };
        process.RecoverClaimedScripts();
        for (QString name = FindReadyJobFile(watched, 0); !name.isEmpty(); name = FindReadyJobFile(watched, 0))
            process.ProcessFoundScript(name);
    } catch (...) {
        ::_exit(2);
    }
    ::_exit(0);
}

} // namespace

// The program killed again and again while it prints: every script is
// printed at least once and none is filed unprinted.
TEST_F(UnattendedTest, ScriptsKilledMidRunArePrintedNeverFiledUnprinted)
{
    options->AutoJobHaltOnError = false;
    const QString log = Dir("printed.log");
    constexpr int Scripts = 40;
    for (int i = 1; i <= Scripts; ++i)
        WriteScript(QStringLiteral("k%1.lpj").arg(i, 2, 10, QLatin1Char('0')),
                    QString(Head) + QStringLiteral(":@Name@k%1;\n:#print#;\n:#eof#;\n").arg(i));
    QRandomGenerator random(75);
    int kills = 0;
    for (int start = 0; start < 200; ++start) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            ProcessFolderInChild(process, watched, log, 30);
        int status = 0;
        if (kills < 30) {
            ::usleep(useconds_t(random.bounded(20, 120)) * 1000);
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            if (WIFSIGNALED(status)) {
                ++kills;
                continue;
            }
            // It ran the whole folder before the kill came.
        } else {
            ::waitpid(child, &status, 0);
        }
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        break;
    }
    // How many kills land before the folder is done depends on the machine's pace.
    EXPECT_GE(kills, 10);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    std::set<QString> printed;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.isEmpty())
            printed.insert(QString::fromUtf8(line));
    EXPECT_EQ(printed.size(), size_t(Scripts));
    EXPECT_EQ(FilesIn(watched + QStringLiteral("/Fehler")), QStringList());
    EXPECT_EQ(FilesIn(watched + QStringLiteral("/Printed")).size(), Scripts);
    EXPECT_EQ(FilesIn(watched + QStringLiteral("/Processing")), QStringList());
}

// A script whose run crashes the program is noted as it dies: the next
// start files it into Fehler/ instead of crashing again. A script of a run
// that was killed from outside is put back, however often that happens.
TEST_F(UnattendedTest, OnlyAScriptThatCrashedTheProgramGoesToFehler)
{
    const QString processing = watched + QStringLiteral("/Processing");
    WriteScript(QStringLiteral("absturz.lpj"), QString(Head) + ":@Name@crash;\n:#print#;\n:#eof#;\n");
    WriteScript(QStringLiteral("normal.lpj"), QString(Head) + ":@Name@ok;\n:#print#;\n:#eof#;\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        process.Services.Output = [] {
            if (FieldText("Name") == QLatin1String("crash"))
                std::raise(SIGSEGV);
            return OutputResult::Done;
        };
        process.ProcessFoundScript(QStringLiteral("absturz.lpj"));
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Died of it (a sanitizer reports the signal and exits instead).
    ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // "normal" claimed by a run killed from outside, three times over.
    for (int kill = 0; kill < 3; ++kill) {
        ASSERT_TRUE(QFile::rename(watched + QStringLiteral("/normal.lpj"), processing + QStringLiteral("/normal.lpj")));
        QStringList putBack;
        process.ClearStatus();
        EXPECT_EQ(process.RecoverClaimedScripts(&putBack), 1);
        EXPECT_EQ(putBack, QStringList{"normal.lpj"});
        if (kill == 0) {
            EXPECT_EQ(FilesIn(watched + QStringLiteral("/Fehler")), QStringList{"14-03-2026 10-15 absturz.lpj"});
            EXPECT_TRUE(StatusHas(QStringLiteral("(88404) absturz.lpj"))) << Status().toStdString();
        }
    }
    EXPECT_EQ(FilesIn(processing), QStringList());
    EXPECT_EQ(process.ProcessFoundScript(QStringLiteral("normal.lpj")), ScriptOutcome::Printed);
}

// The same with the program's own output from the shipped settings: a
// script prints the label on the PDF printer, then scripts without a layout
// print it again; each print is a PDF file of its own, and a second start
// writes over none of them.
TEST_F(UnattendedTest, ShippedSettingsPrintEveryScriptIntoAPdfOfItsOwn)
{
    OpenLabel();
    LoadShippedSettings();
    // The label laid out as a new job is: one plate on a sheet of its size.
    TPrinterLayout &layout = CurrentJob->PrinterLayout;
    layout = TPrinterLayout();
    layout.MaterialWidth = layout.MultiMatrixWidth = CurrentJob->Plate().Width;
    layout.MaterialLength = layout.MultiMatrixLength = CurrentJob->Plate().Height;
    layout.MultiMatrixPos = layout.MatrixPerPageX = layout.MatrixPerPageY = 1;
    CurrentJob->FileName = jobs + QStringLiteral("/label.qxf");
    QString error;
    ASSERT_TRUE(SaveToFile(*CurrentJob, QString(), &error)) << error.toStdString();
    CurrentJob->Saved = 1;
    ResetOutputServices();
    InstallPrinterOutput();
    process.Services.Output = {};
    process.Services.Printer = nullptr;
    options->AutoJobPrinterTab[2] = {QStringLiteral("PDF"), QStringLiteral("Ludex PDF")};
    const QString first = QString(Head) + ":#printer#PDF;\n:@Name@1;\n:#print#;\n:#eof#;\n";
    for (int start = 0; start < 2; ++start) {
        TAutoJobProcess run;
        run.Services = process.Services;
        for (int i = 1; i <= 8; ++i) {
            const QString name = QStringLiteral("p%1-%2.lpj").arg(start).arg(i);
            WriteScript(name, i == 1 ? first : Layoutless(i));
            ASSERT_EQ(run.ProcessFoundScript(name), ScriptOutcome::Printed)
                << name.toStdString() << "\n" << run.StatusLines().join(u'\n').toStdString();
        }
    }
    EXPECT_EQ(notifier.count(), 0u);
    const QStringList pdfs = PdfFilesBelowPrinterFolder();
    EXPECT_EQ(pdfs.size(), 16) << pdfs.join(u',').toStdString();
    for (const QString &pdf : pdfs)
        EXPECT_LT(QFileInfo(pdf).fileName().toUtf8().size(), 60) << pdf.toStdString();
    ResetOutputServices();
    OutputPaths().PrintJobToPrinter = {};
}
