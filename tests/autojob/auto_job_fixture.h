/*
 * Builds a whole program state in a temporary folder before a test and takes it down afterwards,
 * so that scripts run through the real TAutoJobProcess without a window or device. SetUp points
 * the folder overrides and the global ProgramOptions at that folder, saves the layout and puts its
 * own Printer, Now and Output services into the process. Run writes a script into the watched
 * folder and hands it to ProcessJobFile; a print calls the Output lambda, which copies what
 * CurrentJob, TextList and ProgramOptions hold at that moment into prints. Tests then read prints
 * and the status lines. The state is global, so TearDown has to undo it before the next test.
 */
#pragma once
// An Auto-Job run without windows: folders of its own (jobs, symbols,
// graphics, texts, the watched folder), options, a layout "label.qxf" with
// the fields "Name" and "Code", the test font, and a fake output that
// records every print: the fields' lines, the text list's data rows, the
// copies and the job's printer.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "autojob/auto_job_process.h"
#include "editor_test_job.h"
#include "files/job_file.h"
#include "import/variable_picture.h"
#include "output/variable_objects_painter.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "support/scripted_notifier.h"
#include "text_test_font.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"
#include "i18n/language_text_store.h"

namespace lx::test {

// Copied at output time, because a script goes on to change the job and the list after a print and
// its options are put back at the end. rows leaves out the grid's row 0 and column 0, so
// rows[0].value(2) is column 3 of the first data row.
struct RecordedPrint {
    QStringList name; // lines of field "Name"
    QStringList code;
    std::vector<QStringList> rows; // data rows of TextList, columns 1..
    int copies = 0;
    QString printer;
};

class FakePrinter : public TAutoJobPrinter {
public:
    // SetUp maps K1 to the first of these names and K2 to a name that is not here, so a script can
    // reach both answers of IsInstalled.
    QStringList installed{QStringLiteral("Etiketten A"), QStringLiteral("Etiketten B")};
    int jobPrinterSelections = 0;
    QStringList captured;
    void SelectJobPrinter(TBMJob &) override { ++jobPrinterSelections; }
    bool IsInstalled(const QString &name) override { return installed.contains(name); }
    void UseForJob(TBMJob &job, const QString &name, bool capture) override
    {
        // The Output lambda reads the printer back from the job, so this assignment is what ends
        // up in RecordedPrint::printer.
        job.PrinterName = name;
        if (capture)
            captured.append(name);
    }
};

// Takes the first object of that name whatever its kind, while Field below insists on a data
// header. The lines {a, b} come back as "a|b", so a line that itself holds a bar looks like two.
inline QString FieldText(const char *name)
{
    for (int i = 0; i < CurrentJob->Count(); ++i)
        if ((*CurrentJob)[i].Name == QLatin1String(name))
            return (*CurrentJob)[i].Lines.join(QLatin1Char('|'));
    // A marker instead of an empty text, so that a missing field differs from an emptied one.
    return QStringLiteral("<none>");
}

class AutoJobFixture : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the folders are still there while the other members
    // go.
    QTemporaryDir root;
    std::unique_ptr<TProgramOption> options;
    std::unique_ptr<QTemporaryDir> font;
    ScriptedNotifier notifier;
    FakePrinter printer;
    // Holds a plain pointer to printer and lambdas that capture this; printer is declared before
    // it and therefore outlives it.
    TAutoJobProcess process;
    std::vector<RecordedPrint> prints;
    // What the Output lambda returns. The print is recorded first, so a failed or cancelled one is
    // in prints too.
    OutputResult answer = OutputResult::Done;
    // A fixed clock: filed scripts and protocols carry this time in their names, so tests can
    // expect exact names and two runs always fall into the same minute.
    QDateTime now{QDate(2026, 3, 14), QTime(10, 15)};
    QString jobs, symbols, graphics, texts, watched;
    bool languageFiles = false;

    QString Dir(const char *name) const { return root.filePath(QLatin1String(name)); }

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char *d : {"program", "config", "data", "jobs", "symbols", "graphics", "texts", "autojob"})
            QDir().mkpath(Dir(d));
        // Set before the options are made, so that folder lookups from here on end in the
        // temporary folder and not in the user's own.
        SetProgramDirOverride(Dir("program"));
        SetUserConfigDirOverride(Dir("config"));
        SetUserDataDirOverride(Dir("data"));
        options = std::make_unique<TProgramOption>();
        ProgramOptions = options.get();
        // The option and the test's own copy are set together here; whoever changes the option
        // later must refresh the copy, as LoadShippedSettings does.
        jobs = options->DirJobs = Dir("jobs");
        symbols = options->DirSymbol = Dir("symbols");
        graphics = options->DirGraphics = Dir("graphics");
        texts = options->DirText = Dir("texts");
        watched = options->DirAutoJob = Dir("autojob");
        options->DivString = QStringLiteral(" | ");
        options->VarTextDiv = QStringLiteral("#");
        options->AutoJobUseTabComment = true;
        options->AutoJobCreateProtocolFile = false;
        options->AutoJobCreateJobFile = false;
        options->AutoJobDeleteJobFile = false;
        options->AutoJobHaltOnError = true;
        options->SaveJobOnPrinting = false;
        options->CopyCount = 1;
        options->AutoJobPrinterTab[0] = {QStringLiteral("K1"), QStringLiteral("Etiketten A")};
        options->AutoJobPrinterTab[1] = {QStringLiteral("K2"), QStringLiteral("Nicht da")};
        // Messages then show as their number and arguments, such as "(99003) x", so tests need no
        // language files and do not depend on wording.
        LanguagePropertyDialog().SetShowTextIds(true);

        font = InstallTestFont();
        NewEditor();
        TextSpec name;
        name.Group = 1;
        name.Lines = {QStringLiteral("A")};
        name.Left = 100;
        name.Top = 100;
        name.Right = 3000;
        name.Bottom = 1100;
        TBMObject &n = AddText(name);
        n.Name = QStringLiteral("Name");
        n.Placeholder = QStringLiteral("A");
        // A copy of the first spec: same letter, left and right edge, only another group and a
        // lower band. Both boxes are 2900 wide and 1000 high.
        TextSpec code = name;
        code.Group = 2;
        code.Top = 2000;
        code.Bottom = 3000;
        TBMObject &c = AddText(code);
        c.Name = QStringLiteral("Code");
        c.Placeholder = QStringLiteral("A");
        CurrentJob->FileName = jobs + QStringLiteral("/label.qxf");
        QString error;
        ASSERT_TRUE(SaveToFile(*CurrentJob, QString(), &error)) << error.toStdString();
        // Leaves the layout on disk only, so a script has to load it itself.
        CurrentJob->Clear();

        ResetTextList(TextList(), {});
        ResetTextList(TLSaveList(), {});
        VariableObjectServices.LoadVariableFieldPicture = [](const QString &name, QImage &bitmap) {
            return LoadVariableFieldPicture(name, bitmap);
        };
        process.Services.Printer = &printer;
        process.Services.Now = [this] { return now; };
        process.Services.Output = [this] {
            RecordedPrint p;
            p.name = FieldText("Name").split(QLatin1Char('|'));
            p.code = FieldText("Code").split(QLatin1Char('|'));
            const TTextListGrid &g = TextList();
            // Starts at 1 in both directions: column 0 holds the row number, not data.
            for (int r = 1; r < g.RowCount(); ++r) {
                QStringList row;
                for (int c = 1; c < g.ColCount(); ++c)
                    row.append(g.Cell(c, r));
                p.rows.push_back(row);
            }
            p.copies = ProgramOptions->CopyCount;
            p.printer = CurrentJob->PrinterName;
            prints.push_back(p);
            return answer;
        };
    }

    // The layout as the user has it open, its fields given values.
    void OpenLabel()
    {
        CurrentJob->Clear();
        CurrentJob->FileName = jobs + QStringLiteral("/label.qxf");
        QString error;
        ASSERT_TRUE(LoadFromFile(*CurrentJob, &error)) << error.toStdString();
        // SetField writes the Placeholder only; the header's lines and letters stay as they were
        // loaded.
        SetField("Name", QStringLiteral("Hallo"));
        SetField("Code", QStringLiteral("4711"));
    }
    // Throws instead of returning a bad reference, which ends the test as failed. The reference
    // points into CurrentJob and must not be used after the job is cleared or loaded again.
    static TBMObject &Field(const char *name)
    {
        for (int i = 0; i < CurrentJob->Count(); ++i)
            if ((*CurrentJob)[i].Name == QLatin1String(name) && (*CurrentJob)[i].Kind == ObjectKind::DataHeader)
                return (*CurrentJob)[i];
        throw std::runtime_error("no field");
    }
    static void SetField(const char *name, const QString &content) { Field(name).Placeholder = content; }

    // The shipped settings of the program folder, as a new user's first
    // start makes them, loaded into the options: the folders are the seed's
    // below this test's data folder.
    void LoadShippedSettings()
    {
        const QDir shipped(QStringLiteral(LUDEX_PROGRAM_DIR));
        const QDir program(Dir("program"));
        ASSERT_TRUE(program.mkpath(QStringLiteral("Default/Settings")));
        ASSERT_TRUE(QFile::copy(shipped.filePath(QStringLiteral("LudexSettings.ini")),
                                program.filePath(QStringLiteral("LudexSettings.ini"))));
        const QDir seed(shipped.filePath(QStringLiteral("Default/Settings")));
        // QFile::copy does not overwrite, so a second call within one test fails here.
        for (const QString &f : seed.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(seed.filePath(f), program.filePath(QStringLiteral("Default/Settings/") + f)));
        ASSERT_TRUE(PrepareSettingsFolder(UserConfigDir()));
        options->LoadSettings();
        // The loaded settings name other folders, so the copies are read again. The label.qxf
        // written by SetUp stays in the old jobs folder; a test that needs it must save it to the
        // new one.
        jobs = options->DirJobs;
        symbols = options->DirSymbol;
        graphics = options->DirGraphics;
        texts = options->DirText;
        watched = options->DirAutoJob;
    }

    // The program's texts of the shipped language files (1 German, else
    // English), without numbers, for this test.
    void UseLanguageFiles(int languageIndex)
    {
        TLanguagePropertyDialog &store = LanguagePropertyDialog();
        store.SetShowTextIds(false);
        store.PlainOptions().programFolder = QStringLiteral(LUDEX_PROGRAM_DIR);
        store.PlainOptions().languageIndex = languageIndex;
        store.OpenLanguageFiles();
        languageFiles = true;
    }

    void TearDown() override
    {
        if (languageFiles) {
            // Back to no texts: the other tests compare text numbers.
            LanguagePropertyDialog().PlainOptions().programFolder = root.filePath(QStringLiteral("none"));
            LanguagePropertyDialog().OpenLanguageFiles();
            LanguagePropertyDialog().PlainOptions().programFolder.clear();
        }
        LanguagePropertyDialog().SetShowTextIds(false);
        VariableObjectServices.LoadVariableFieldPicture = {};
        ResetTextList(TextList(), {});
        ResetTextList(TLSaveList(), {});
        ResetEditor();
        ResetTextMeasuring();
        // Cleared before the object it points to is freed, so the global never dangles.
        ProgramOptions = nullptr;
        options.reset();
        SetProgramDirOverride(QString());
        SetUserConfigDirOverride(QString());
        SetUserDataDirOverride(QString());
    }

    // Writes the bytes as given, replacing a file of the same name, so a test can choose the
    // encoding. An empty folder means the watched one.
    QString WriteScript(const QString &name, const QByteArray &bytes, const QString &folder = {})
    {
        const QString path = (folder.isEmpty() ? watched : folder) + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    QString WriteScript(const QString &name, const QString &text) { return WriteScript(name, text.toUtf8()); }

    // Runs a script text; its result.
    bool Run(const QString &text, bool suppressProtocol = true)
    {
        // Goes straight to ProcessJobFile, without the claiming and filing away that
        // ProcessNextJob does.
        return process.ProcessJobFile(WriteScript(QStringLiteral("t.lpj"), text), suppressProtocol);
    }

    // A part matches only within a single status line; text spread over two lines is not found.
    bool StatusHas(const QString &part) const
    {
        // Texts shown with their numbers: "(n) " and the text, so blanks are
        // compared loosely.
        for (const QString &l : process.StatusLines())
            if (l.simplified().contains(part.simplified()))
                return true;
        return false;
    }
    QString Status() const { return process.StatusLines().join(QLatin1Char('\n')); }
};

} // namespace lx::test
