// libFuzzer target: the Auto-Job interpreter on arbitrary scripts, with a
// fake device and a fake scanner, run the way the watched folder runs them
// (claimed into "Processing/", filed away afterwards). Whatever a script
// holds: the run ends (the timeout catches a stall), nothing prints unless
// the script has its ":#eof" line, the text list stays within its limits,
// and the script does not stay in "Processing/".
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include "autojob/auto_job_process.h"
#include "files/job_file.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"

#include "fuzz_seeds.h"

using namespace lx;

namespace {

// Builds one small program world at start and then runs each input through it as a claimed script.
// LLVMFuzzerInitialize makes the folders, options, layout and fake services;
// LLVMFuzzerTestOneInput writes the bytes to a file, lets the process run it, and aborts if a rule
// is broken. The world, the options and both text lists live on from input to input, so counters
// are reset before a run and lists and filed scripts are cleared after it.
class NoPrinters final : public TAutoJobPrinter {
public:
    void SelectJobPrinter(TBMJob &) override {}
    bool IsInstalled(const QString &name) override { return name == QLatin1String("Etiketten A"); }
    void UseForJob(TBMJob &job, const QString &name, bool) override { job.PrinterName = name; }
};

// Owns what the process uses. It is allocated once and not freed, because the service callbacks
// keep its address and ProgramOptions points into it.
struct World {
    QString root, watched, processing;
    std::unique_ptr<TProgramOption> options;
    NoPrinters printers;
    TAutoJobProcess process;
    int prints = 0;
    int scans = 0;
};

World *gWorld = nullptr;

QString Sub(const QString &root, const char *name)
{
    const QString d = QDir(root).filePath(QLatin1String(name));
    QDir().mkpath(d);
    return d;
}

// Builds the layout in the global CurrentJob, which still holds it after the save.
void SaveLayout(const QString &path)
{
    CurrentJob = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    // The plate is added first, ahead of the fields placed on it.
    plate->Kind = ObjectKind::Plate;
    plate->Width = plate->XR = 5000;
    plate->Height = plate->YR = 3000;
    CurrentJob->AddObject(std::move(plate));
    // The seeds address these two names, as in ":@Name@" and ":@Code@", so scripts derived from
    // them reach real fields.
    for (const char *name : {"Name", "Code"}) {
        auto field = std::make_unique<TBMObject>();
        field->Kind = ObjectKind::DataHeader;
        field->Name = QLatin1String(name);
        field->Placeholder = QStringLiteral("A");
        field->XL = 100;
        field->YL = 100;
        field->XR = 3000;
        field->YR = 1100;
        CurrentJob->AddObject(std::move(field));
    }
    CurrentJob->FileName = path;
    QString error;
    SaveToFile(*CurrentJob, QString(), &error);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Static, because Qt needs the application object for as long as inputs are run.
    static QGuiApplication app(*argc, *argv);
    auto *w = new World;
    gWorld = w;
    w->root = Sub(fuzz::ScratchDir(), "autojob-world");
    // The overrides precede the option object, so program, config and data folders already point
    // into the scratch folder when it is made.
    SetProgramDirOverride(Sub(w->root, "program"));
    SetUserConfigDirOverride(Sub(w->root, "config"));
    SetUserDataDirOverride(Sub(w->root, "data"));
    w->options = std::make_unique<TProgramOption>();
    ProgramOptions = w->options.get();
    TProgramOption &o = *w->options;
    o.DirJobs = Sub(w->root, "jobs");
    o.DirSymbol = Sub(w->root, "symbols");
    o.DirGraphics = Sub(w->root, "graphics");
    o.DirText = Sub(w->root, "texts");
    o.DirAutoJob = w->watched = Sub(w->root, "autojob");
    w->processing = Sub(w->watched, "Processing");
    // The check after each run compares with this same text, so change both together. The scan
    // result and the first seed use it to divide their values.
    o.DivString = QStringLiteral(" | ");
    o.VarTextDiv = QStringLiteral("#");
    o.AutoJobUseTabComment = true;
    o.AutoJobCreateProtocolFile = false;
    o.AutoJobCreateJobFile = false;
    o.AutoJobDeleteJobFile = true;
    o.AutoJobHaltOnError = false;
    o.SaveJobOnPrinting = false;
    // Gives K1 the one name that IsInstalled accepts, so a script choosing K1 gets a printer.
    o.AutoJobPrinterTab[0] = {QStringLiteral("K1"), QStringLiteral("Etiketten A")};
    SaveLayout(QDir(o.DirJobs).filePath(QStringLiteral("label.qxf")));

    w->process.Services.Printer = &w->printers;
    // A fixed time keeps a run repeatable for the same input.
    w->process.Services.Now = [] { return QDateTime(QDate(2026, 3, 14), QTime(10, 15)); };
    w->process.Services.Output = [w] {
        ++w->prints;
        return OutputResult::Done;
    };
    w->process.Services.Scan = [w](const QString &, bool &stopped) {
        // Scans 1 to 3 deliver a value and the 4th reports a stop; without it a scan loop in a
        // script would have no end.
        stopped = ++w->scans > 3;
        return QStringLiteral("4711 | 12");
    };

    // The seeds cover fields, text data, a header block, scanning and comments. The cut one prints
    // without an end line, and the far one asks for column 16384, close to the column limit
    // checked after a run.
    fuzz::WriteSeeds({
        {"fields.lpj", ":#layoutfile#label.qxf;\r\n:#printer#K1;\r\n:@Name@Müller | Meier;\r\n:@Code@A-1;\r\n"
                       ":#copies#2;\r\n:#print#;\r\n:#nextlabel#;\r\nCode@frei text;\r\n:#print#;\r\n:#eof#;\r\n"},
        {"data.lpj", ":#layoutfile#label.qxf;\n:#separator#,;\n:#textdata#;\na,1\n:#? b,2\nc,3\n:#enddata#;\n"
                     ":#mcolorder#2,3;\n:#exttextCol#2,3;\nx,1\ny,2\n:#enddata#;\n:#print#;\n:#eof#;\n"},
        {"header.lpj", ":#beginheader#;\n#tablecopies#2;\n#texttable#fehlt.xlsx;\n:#endheader#;\n"
                       ":#layoutfile#label.qxf;\n:@Name@h;\n:#print#;\n:#eof#;\n"},
        {"scan.lpj", ":#layoutfile#label.qxf;\n:#scanloop#Name;\n:#print#;\n:#eof#;\n"},
        {"comments.lpj", "/ comment\n:#layoutfile#label.qxf;\n //note//:#print#;\n:$Code$../x.png;\n:%Code%sym;\n"
                         ":#lfseparator#\t;\n:#eof#;\n"},
        {"cut.lpj", ":#layoutfile#label.qxf;\n:@Name@1;\n:#print#;\n:#nextlabel#;\n:@Name@2;\n"},
        {"far.lpj", ":#exttextCol#16384;\nx\nx\nx\n:#enddata#;\n:#print#;\n:#eof#;\n"},
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    World &w = *gWorld;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString claimed = QDir(w.processing).filePath(QStringLiteral("fuzz.lpj"));
    {
        QFile f(claimed);
        // Failing to write the script aborts too, or the run would test something other than the
        // input. The block closes the file before the process takes it over.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            std::abort();
    }
    w.prints = 0;
    w.scans = 0;
    w.process.ClearStatus();
    w.process.RunClaimedScript(claimed);
    // Works one way only: the bytes may stand anywhere, even in a comment, and a script that has
    // them need not print.
    if (w.prints > 0 && !bytes.contains(":#eof"))
        std::abort(); // a script without its end printed
    if (QFile::exists(claimed))
        std::abort(); // left in Processing/
    const TTextListGrid &grid = TextList();
    // The limits themselves are still allowed; only a larger grid aborts.
    if (grid.RowCount() > 65537 || grid.ColCount() > 16386)
        std::abort();
    // Seeds change the separator and the copies, and a value left over would alter how the next
    // input behaves.
    if (ProgramOptions->DivString != QLatin1String(" | ") || ProgramOptions->CopyCount != 1)
        std::abort(); // what a script changes comes back after the run
    // Keep the folders small: what was filed away goes.
    for (const char *sub : {"Fehler", "Printed"}) {
        QDir d(QDir(w.watched).filePath(QLatin1String(sub)));
        for (const QString &name : d.entryList(QDir::Files | QDir::Hidden | QDir::System))
            d.remove(name);
    }
    // Cleared only after the size check above, which needs the list as the script left it; the
    // saved list is global as well.
    ResetTextList(TextList(), {});
    ResetTextList(TLSaveList(), {});
    return 0;
}
