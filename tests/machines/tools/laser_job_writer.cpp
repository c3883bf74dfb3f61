// Writes laser job files of small jobs for tests/tools/laser_job_reader.py:
// the program's shipped settings (factory file and settings seed), a job of
// drawn rectangles, one laser send per case. Beside each job file
// "<case>.json" holds what went in, and "<case>.vector" the machine output
// of the same page (QXF2 to a file), which the vector part must equal.
//   laser_job_writer <shipped program folder> <output folder>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "i18n/language_text_store.h"
#include "machines/laser_send.h"
#include "machines/laser_spool_list.h"
#include "machines/machine_send.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"
#include "output/output_services.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "render/paint_flags.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"

using namespace lx;

namespace {

// Top left corner and size; the right and bottom edges are worked out as x + w and y + h.
struct Rect {
    std::int32_t x, y, w, h;
};

struct Case {
    // Names the job and also every file written for the case, so it has to be unique.
    const char *name;
    std::uint8_t colorMode;
    bool raster;
    std::int32_t spoolSize;
    std::uint8_t powerCorrection;
    std::int32_t xOrigin, yOrigin; // the options' machine origin (start move when not both 0)
    std::int32_t sheetW, sheetH;   // model units
    std::vector<Rect> rects;       // filled rectangles, engraving mode 1
};

// QFile::copy refuses to overwrite, so an earlier copy is removed first. The result is false when
// the source cannot be copied.
bool Copy(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

// Replaces the global job with a plate and the case's rectangles. ProgramOptions must already
// point to loaded settings, because the laser parameters are copied from there.
void SetUpJob(const Case &c)
{
    CurrentJob = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    plate->Width = plate->XR = c.sheetW;
    plate->Height = plate->YR = c.sheetH;
    TEngraveParameters p;
    p.TOOLWIDTH = 50;
    p.SPEED = 1000;
    p.DOWNSPEED = 300;
    p.HEIGHT = 500;
    p.DEPTH = 20;
    p.DELAY = 5;
    // The plate has the same parameters as the rectangles; main also builds the expected machine
    // file header from them.
    plate->EngraveParams = p;
    CurrentJob->AddObject(std::move(plate));
    for (const Rect &r : c.rects) {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::Polyline;
        o->XL = r.x;
        o->YL = r.y;
        o->XR = r.x + r.w;
        o->YR = r.y + r.h;
        o->Width = r.w;
        o->Height = r.h;
        o->EngraveMode = 1;
        o->FilledBox = 1;
        o->LineColor = 0;
        o->FillColor = 0;
        // A closed path: {300, 200, 800, 500} runs from (300, 200) over (1100, 200), (1100, 700)
        // and (300, 700) back to its start.
        o->Points = {{r.x, r.y, 0}, {r.x + r.w, r.y, 1}, {r.x + r.w, r.y + r.h, 1}, {r.x, r.y + r.h, 1}, {r.x, r.y, 1}};
        o->EngraveParams = p;
        CurrentJob->AddObject(std::move(o));
    }
    CurrentJob->PrinterLayout.MaterialWidth = c.sheetW;
    CurrentJob->PrinterLayout.MaterialLength = c.sheetH;
    CurrentJob->FileName = QStringLiteral("/jobs/%1.lxj").arg(QLatin1String(c.name));
    CurrentJob->XOrigin = c.xOrigin;
    CurrentJob->YOrigin = c.yOrigin;
    // The job takes the options' laser parameters, as a new job does.
    CurrentJob->LaserParameters = ProgramOptions->LaserParameters;
    // Bound to the job's own set, so the case's values do not reach the options. They have to be
    // written after the copy above, which would otherwise replace them.
    TLaserParameterSet &l = CurrentJob->LaserParameters;
    l.ColorMode = c.colorMode;
    l.RasterOn = c.raster;
    l.SpoolSize = c.spoolSize;
    l.PowerCorrection = c.powerCorrection;
    l.Copies = 1;
    // The raster and vector values below all differ from one another, so two swapped fields show
    // up in the job file.
    l.RasterFrequency = 33;
    l.RasterPower = 70;
    l.RasterSpeed = 80;
    l.VectorFrequency = 12;
    l.VectorSpeed = 40;
    l.RasterFocusCorrection = 3;
    l.VectorFocusCorrection = 2;
    l.AutoFocus = c.colorMode == 1;
}

// A file that cannot be opened reads as empty, which the header check in main then counts as a
// failure.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is created, so this must come
    // first. With "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: laser_job_writer <shipped program folder> <output folder>\n");
        // Wrong usage ends with 2, a failed case with 1.
        return 2;
    }
    const QDir shipped(QString::fromLocal8Bit(argv[1]));
    const QDir outDir(QString::fromLocal8Bit(argv[2]));
    // The settings are copied into a folder that is deleted when main ends, so the shipped folder
    // is only read.
    QTemporaryDir root;
    const QDir r(root.path());
    // Creates the parent folders too; the copies below need them, since QFile::copy makes none.
    r.mkpath(QStringLiteral("program/Default/Settings"));
    Copy(shipped.filePath(QStringLiteral("LudexSettings.ini")), r.filePath(QStringLiteral("program/LudexSettings.ini")));
    const QDir seed(shipped.filePath(QStringLiteral("Default/Settings")));
    for (const QString &f : seed.entryList(QDir::Files))
        Copy(seed.filePath(f), r.filePath(QStringLiteral("program/Default/Settings/") + f));
    // The three overrides come before the settings are prepared and loaded, so that both work
    // inside the temporary folder.
    SetProgramDirOverride(r.filePath(QStringLiteral("program")));
    SetUserConfigDirOverride(r.filePath(QStringLiteral("config")));
    SetUserDataDirOverride(r.filePath(QStringLiteral("data")));
    PrepareSettingsFolder(r.filePath(QStringLiteral("config")));
    TProgramOption options;
    options.LoadSettings();
    ProgramOptions = &options;
    QDir().mkpath(options.DirSend);
    // No event loop runs here, so the hook gets a function that does nothing.
    OutputServices().PumpMessages = [] {};

    // One case has no rectangles at all, one has raster switched off, and the last has a spool
    // size of 1000 where the others have 10000000.
    const std::vector<Case> cases = {
        {"bits", 0, true, 10000000, 0, 0, 0, 3000, 2000, {{300, 200, 800, 500}, {1500, 900, 1000, 700}}},
        {"grey", 1, true, 10000000, 120, 250, 400, 2500, 1500, {{100, 100, 600, 300}, {1200, 700, 900, 500}}},
        {"empty", 0, true, 10000000, 0, 0, 0, 1000, 500, {}},
        {"vector_only", 1, false, 10000000, 0, 0, 0, 2000, 1000, {{200, 200, 500, 300}}},
        {"spool", 1, true, 1000, 0, 0, 0, 500, 500, {{10, 10, 470, 470}}},
    };
    int failures = 0;
    for (const Case &c : cases) {
        SetUpJob(c);
        // The origin is set in the options as well as in the job, and before the send settings are
        // derived from the options.
        options.XOrigin = c.xOrigin;
        options.YOrigin = c.yOrigin;
        // The composer and the matrix are global, so both are reset to keep one case's sheet out
        // of the next.
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        LoadLayout(SheetMatrix);
        // Set after LoadLayout so that the loaded layout cannot change it: exactly one copy is
        // sent.
        SheetMatrix.FirstCopy = 1;
        SheetMatrix.LastCopy = 1;

        // The machine output of the same page, QXF2 to a file.
        LaserSendSettings s = LaserSendSettingsFromOptions(options);
        const QString vectorFile = outDir.filePath(QLatin1String(c.name) + QStringLiteral(".vector"));
        {
            // A copy, so s.Machine keeps its values for the header and the laser send below.
            MachineSendSettings m = s.Machine;
            m.Protocol = ProtocolQxf2;
            m.SendToFile = true;
            m.UseNetwork = false;
            options.MachineProtocol = ProtocolQxf2;
            // Removed first, so a failed send cannot leave an earlier run's file to be taken for
            // this one's.
            QFile::remove(vectorFile);
            OutputState().ForcedOutputFileName = vectorFile;
            if (SendJobToMachine(m, 1) != OutputResult::Done) {
                std::fprintf(stderr, "%s: machine send failed\n", c.name);
                ++failures;
            }
            // Cleared whether or not the send worked; the laser send that follows must not find
            // the forced name. The protocol is put back for the same reason.
            OutputState().ForcedOutputFileName.clear();
            options.MachineProtocol = 0;
        }
        // The machine file starts with its own header, which the laser leaves out.
        QByteArray machine = ReadAll(vectorFile);
        const QByteArray header = ":" + QxfNativeLine(s.Machine, CurrentJob->Plate().EngraveParams);
        if (!machine.startsWith(header)) {
            std::fprintf(stderr, "%s: machine file without its header\n", c.name);
            ++failures;
        }
        // Cuts by length alone; a file that does not start with the header has been counted as a
        // failure above.
        machine = machine.mid(header.size());
        QFile vf(vectorFile);
        // The file is written again in place, now without the header, which leaves what the vector
        // part of the laser job has to equal.
        vf.open(QIODevice::WriteOnly | QIODevice::Truncate);
        vf.write(machine);
        vf.close();

        // A fixed time of 14:30:05 keeps whatever the send takes from this clock the same in every
        // run.
        LaserSendHooksRef().Now = [] { return QTime(14, 30, 5); };
        // All cases share one send folder, so the number of entries grows from case to case and
        // only the difference says whether this send added one.
        const int before = TLaserSpoolList(options.DirSend).EntryCount();
        if (SendJobToLaser(s, 1) != OutputResult::Done) {
            std::fprintf(stderr, "%s: laser send failed\n", c.name);
            ++failures;
            // Without a laser job there is nothing to copy or describe; the remaining cases still
            // run.
            continue;
        }
        TLaserSpoolList spool(options.DirSend);
        // Entry 1 is taken as the job just sent, although older entries stay in the list, so this
        // relies on the newest one coming first.
        const LaserSpoolEntry e = spool.Entry(1, QString());
        if (spool.EntryCount() != before + 1) {
            std::fprintf(stderr, "%s: no spool entry\n", c.name);
            ++failures;
        }
        // Everything before the first dot; the paths of the job file and its continuations are
        // built from this name.
        const QString spoolName = e.FileName.section(QLatin1Char('.'), 0, 0);
        // The job file and its continuation files, under the case's name.
        QFile::remove(outDir.filePath(QLatin1String(c.name) + QStringLiteral(".plt")));
        QFile::copy(LaserJobFilePath(options.DirSend, spoolName), outDir.filePath(QLatin1String(c.name) + QStringLiteral(".plt")));
        int continuations = 0;
        // The job file itself counts as the first, so continuations start at 2 and the search ends
        // at the first number without a file. With files 2 and 3 present, continuations is 2.
        for (int k = 2; QFile::exists(LaserContinuationPath(options.DirSend, spoolName, k)); ++k) {
            const QString to = outDir.filePath(QLatin1String(c.name) + QStringLiteral(".%1").arg(k));
            QFile::remove(to);
            QFile::copy(LaserContinuationPath(options.DirSend, spoolName, k), to);
            ++continuations;
        }
        // Read from the job after the send, so the JSON holds the job's own parameters and not
        // those listed in the case.
        const TLaserParameterSet &l = CurrentJob->LaserParameters;
        QJsonArray rects;
        for (const Rect &rc : c.rects)
            rects.append(QJsonArray{rc.x, rc.y, rc.w, rc.h});
        // start_move is false only if both origins and the plate's START are 0; the grey case,
        // with its origin at 250, 400, has one. The upper-case keys are spelled as the reader
        // looks them up.
        QJsonObject in{
            {QStringLiteral("spool_name"), spoolName},
            {QStringLiteral("continuations"), continuations},
            {QStringLiteral("resolution"), LaserJobResolution(s)},
            {QStringLiteral("sheet"), QJsonArray{c.sheetW, c.sheetH}},
            {QStringLiteral("start_move"), !(c.xOrigin == 0 && c.yOrigin == 0 && CurrentJob->Plate().EngraveParams.START == 0)},
            {QStringLiteral("start"), QJsonArray{c.xOrigin, c.yOrigin}},
            {QStringLiteral("rects"), rects},
            {QStringLiteral("COLORMODE"), l.ColorMode},
            {QStringLiteral("DORASTER"), l.RasterOn},
            {QStringLiteral("DOFOCUS"), l.AutoFocus},
            {QStringLiteral("SPOOLSIZE"), l.SpoolSize},
            {QStringLiteral("POWERKORR"), l.PowerCorrection},
            {QStringLiteral("RASTERFREQ"), l.RasterFrequency},
            {QStringLiteral("RASTERPOWER"), l.RasterPower},
            {QStringLiteral("RASTERSPEED"), l.RasterSpeed},
            {QStringLiteral("VEKTORFREQ"), l.VectorFrequency},
            {QStringLiteral("VEKTORSPEED"), l.VectorSpeed},
            {QStringLiteral("RASTERFOCUSKORR"), l.RasterFocusCorrection},
            {QStringLiteral("VEKTORFOCUSKORR"), l.VectorFocusCorrection},
        };
        QFile json(outDir.filePath(QLatin1String(c.name) + QStringLiteral(".json")));
        json.open(QIODevice::WriteOnly | QIODevice::Truncate);
        json.write(QJsonDocument(in).toJson());
    }
    // The pointer refers to a local of main, so it is cleared before that goes. The job is freed
    // here as well, while the application object still exists.
    ProgramOptions = nullptr;
    CurrentJob.reset();
    return failures == 0 ? 0 : 1;
}
