/*
 * Gives each output test a fresh program state and replaces what would reach devices with
 * recorders. SetUp points the program's global options, job, services and output paths at members
 * of the fixture, so code under test runs through its usual globals and lands in the fakes. Tests
 * steer the run by changing members such as the date or the shared answer, then read back calls,
 * sent documents and message boxes. Since the globals refer into the fixture object, TearDown has
 * to detach them before it is destroyed.
 */
#pragma once
// A headless output run: folders of its own, options, a job with a plate,
// an in-memory print panel, recording notifier and fake device paths. The
// language store shows text numbers, so boxes can be told apart.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "i18n/language_text_store.h"
#include "settings/program_texts.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "output/control_lines.h"
#include "output/output_dispatcher.h"
#include "output/output_services.h"
#include "output/output_state.h"
#include "render/paint_flags.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "support/scripted_notifier.h"
#include "texts/cell_counters.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"
#include "texts/variable_fields.h"

namespace lx::test {

// A raw sink that records what it is given; every printer is an LSOffice one.
class RecordingRawSink : public TRawPrinterSink {
public:
    // Returned whatever printer name is asked about, so false turns every printer into a
    // non-LSOffice one.
    bool lsOffice = true;
    std::vector<std::pair<QString, TRawDocument>> sent;
    int spoolerClears = 0;
    int lsLoads = 0;

    bool IsLSOfficePrinter(const QString &) override { return lsOffice; }
    // The document is recorded before this is returned, so a send that reports failure still shows
    // up in sent.
    bool sendResult = true;
    bool SendLinesToPrinterRaw(const QString &printer, const TRawDocument &document) override
    {
        sent.emplace_back(printer, document);
        return sendResult;
    }
    void LoadMaterialColorLS() override { ++lsLoads; }
    void ClearSpooler() override { ++spoolerClears; }
};

class OutputFixture : public ::testing::Test {
protected:
    // Removed with its contents when the fixture object is destroyed, which comes after TearDown.
    QTemporaryDir root;
    // Owns the object that the global ProgramOptions points to between SetUp and TearDown.
    std::unique_ptr<TProgramOption> options;
    ScriptedNotifier notifier;
    TMemoryPrintPanel panel;
    RecordingRawSink sink;
    // Read at each call of the Today service, so a test can change the date in the middle of a
    // run.
    QDate today{2026, 3, 14};
    // Calls of each fake path, by name, and what each call returns.
    std::map<QString, int> calls;
    // Shared by all fake paths and read when one is called, so a change also affects paths already
    // installed.
    OutputResult answer = OutputResult::Done;

    void SetUp() override
    {
        // A failed assertion here ends SetUp early; the test body is then skipped, but TearDown
        // still runs.
        ASSERT_TRUE(root.isValid());
        SetProgramDirOverride(root.filePath(QStringLiteral("program")));
        SetUserConfigDirOverride(root.filePath(QStringLiteral("config")));
        SetUserDataDirOverride(root.filePath(QStringLiteral("data")));
        QDir().mkpath(root.filePath(QStringLiteral("program")));
        options = std::make_unique<TProgramOption>();
        ProgramOptions = options.get();
        options->CopyCount = 1;
        options->PdfOptions.OUTPUTFILENAME = QStringLiteral("unbenannt.pdf");
        options->PdfOptions.OutputDir = root.filePath(QStringLiteral("pdf"));

        CurrentJob = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        plate->Width = plate->XR = 30000;
        plate->Height = plate->YR = 20000;
        CurrentJob->AddObject(std::move(plate));

        PaintFlags = TPaintFlags();
        // The resets come before the services and paths are filled in below, so that they do not
        // undo that setup.
        ResetOutputState();
        ResetOutputServices();
        LabelEndState() = TLabelEndState();
        OutputDeviceMask = 30;
        CellCounterData().clear();
        FieldContext() = TFieldContext();
        ResetTextList(TextList(), {});
        ResetTextList(TLSaveList(), {});
        // A test before this one in the program may have opened a language.
        ForgetProgramLanguage(LanguagePropertyDialog());
        LanguagePropertyDialog().SetShowTextIds(true);

        // From here the services hold pointers to fixture members and lambdas that capture this.
        // They must not be called once the fixture is gone, which is why TearDown resets them.
        TOutputServices &s = OutputServices();
        s.Today = [this] { return today; };
        s.Panel = &panel;
        s.RawSink = &sink;
        s.PumpMessages = [] {};
        TOutputPaths &p = OutputPaths();
        p.EngravingData = Fake("engraving");
        p.Laser = Fake("laser");
        p.PrintJobToPrinter = Fake("printer");
        p.ScriptPrinter = Fake("script");
        p.MarkerJob = Fake("marker");
        p.MarkerWithRolam = Fake("rolam");
        p.Pdf = Fake("pdf");
    }

    void TearDown() override
    {
        LanguagePropertyDialog().SetShowTextIds(false);
        ForgetProgramLanguage(LanguagePropertyDialog());
        ResetOutputServices();
        ResetOutputState();
        PaintFlags = TPaintFlags();
        FieldContext() = TFieldContext();
        ResetTextList(TextList(), {});
        ResetTextList(TLSaveList(), {});
        // Cleared before the owner frees the options, so the global never points to a deleted
        // object.
        ProgramOptions = nullptr;
        options.reset();
        CurrentJob.reset();
        SetProgramDirOverride(QString());
        SetUserConfigDirOverride(QString());
        SetUserDataDirOverride(QString());
    }

    // The shipped settings of sourceDir, as a new user's first start makes
    // them, loaded into the options.
    void LoadShippedSettings(const QString &sourceDir)
    {
        // Call this at most once per test: QFile::copy does not overwrite, so a second call fails
        // at the first copy. A failed assertion returns only from this helper, and the calling
        // test goes on unless it checks for fatal failures itself.
        const QDir program(root.filePath(QStringLiteral("program")));
        ASSERT_TRUE(program.mkpath(QStringLiteral("Default/Settings")));
        ASSERT_TRUE(QFile::copy(QDir(sourceDir).filePath(QStringLiteral("data/LudexSettings.ini")),
                                program.filePath(QStringLiteral("LudexSettings.ini"))));
        const QDir shipped(QDir(sourceDir).filePath(QStringLiteral("data/Default/Settings")));
        for (const QString &f : shipped.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped.filePath(f), program.filePath(QStringLiteral("Default/Settings/") + f)));
        // The files have to be in the program folder by now, and the settings folder prepared
        // before the options load from it.
        ASSERT_TRUE(PrepareSettingsFolder(UserConfigDir()));
        options->LoadSettings();
    }

    OutputPath Fake(const QString &name)
    {
        // The closure keeps its own copy of name but reaches calls and answer through this. A
        // first call creates the counter at zero and raises it to 1.
        return [this, name] {
            ++calls[name];
            return answer;
        };
    }

    int TotalCalls() const
    {
        // Sums over all names: two pdf calls and one laser call give 3, and no calls give 0.
        int n = 0;
        for (const auto &c : calls)
            n += c.second;
        return n;
    }

    // Boxes whose text begins with the text number.
    int Boxes(int textNumber) const
    {
        int n = 0;
        // The closing bracket is part of the match, so 12 gives "(12)" and does not count a box
        // that starts with "(123)".
        const QString id = QStringLiteral("(%1)").arg(textNumber);
        for (const MessageBoxRequest &r : notifier.boxes())
            if (r.text.startsWith(id))
                ++n;
        return n;
    }

    // Adds an object to CurrentJob with a fixed vertical span of 1000 to 2000. Width follows from
    // the edges: xl 5000 and xr 8000 give 3000, so xr should not be less than xl.
    TBMObject &AddObject(std::uint8_t kind, std::int32_t xl, std::int32_t xr, std::uint8_t mode,
                         const QString &name = {})
    {
        auto o = std::make_unique<TBMObject>();
        o->Kind = kind;
        o->XL = xl;
        o->XR = xr;
        o->YL = 1000;
        o->YR = 2000;
        o->Width = xr - xl;
        o->EngraveMode = mode;
        o->Name = name;
        // Taken before the move empties o. The object itself stays where it is on the heap, so the
        // reference holds for as long as the job keeps the object.
        TBMObject &ref = *o;
        CurrentJob->AddObject(std::move(o));
        return ref;
    }

    // Rows of data (column 0 the row header, then the cells), into both grids.
    static void FillList(const std::vector<QStringList> &rows)
    {
        // Starts at 1 so that an empty list still gives a grid of one column and one row.
        int cols = 1;
        for (const QStringList &r : rows)
            cols = std::max(cols, int(r.size()));
        TTextListGrid &g = TextList();
        // The extra row is grid row 0, which is not written here; data row r goes to grid row r +
        // 1. Two rows of 3 and 4 strings make a grid of 4 columns and 3 rows, where the shorter
        // row leaves its last cell unset.
        g.SetSize(cols, int(rows.size()) + 1);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                g.SetCell(c, int(r) + 1, rows[r].at(c));
        // Assigned only after the cells are filled, so that both grids start with the same rows.
        TLSaveList() = g;
    }
};

} // namespace lx::test
