// Writes a whole one-page send of the program for one job of the golden
// tests (tests/tools/machine_goldens.py, jobs with a "send" member):
// machine_send_golden_writer <job.json> <out>. The job's points become
// polylines of a job whose plate is the sheet; the send writes the file.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <memory>

#include "golden_job.h"
#include "i18n/language_text_store.h"
#include "machines/machine_send.h"
#include "machines/nbf_file.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"

using namespace lx;
using namespace lx::golden;

// Runs a real send from end to end: it builds the global program state (options, default object,
// current job) from the JSON, turns the job's objects into polylines on a plate, and calls
// SendJobToMachine with output forced to the target file. The folder overrides and the language
// choice come first because the later steps depend on them. Vevazoru output arrives by another
// way, through a hook that receives the path of the finished file, which is then copied to the
// target. The globals are taken down before returning.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return Fail("usage: machine_send_golden_writer <job.json> <out>");
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly))
        return Fail("job file not readable");
    const QJsonObject job = QJsonDocument::fromJson(in.readAll()).object();
    const QJsonObject send = job.value(QLatin1String("send")).toObject();
    // This also ends the run for a file that does not parse, because a failed parse gives an empty
    // object.
    if (send.isEmpty())
        return Fail("not a whole send");

    // Folders of its own: nothing of the user's is read or written.
    QTemporaryDir root;
    if (!root.isValid())
        return Fail("no temporary folder");
    // Must come before the options, the language files and the send, so that paths they derive
    // from these folders lie under the temporary root. The root is deleted with its contents when
    // main returns.
    SetProgramDirOverride(root.filePath(QStringLiteral("program")));
    SetUserConfigDirOverride(root.filePath(QStringLiteral("config")));
    SetUserDataDirOverride(root.filePath(QStringLiteral("data")));
    QDir().mkpath(root.filePath(QStringLiteral("program")));

    // The pinned language file beside the job or in its parent folder.
    QString folder = QFileInfo(in.fileName()).absolutePath();
    if (!QFileInfo::exists(folder + QStringLiteral("/ENGLISH.INI")))
        folder = QFileInfo(folder + QStringLiteral("/..")).absoluteFilePath();
    LanguagePropertyDialog().PlainOptions().programFolder = folder;
    // A run under the German language and locale must write the same bytes.
    if (qEnvironmentVariableIsSet("LUDEX_GOLDEN_GERMAN")) {
        // Both number formats have to change: the C locale steers printf-style output and QLocale
        // steers Qt's. A value formatted by locale would then show a decimal comma, 0,5 for 0.5,
        // and the bytes would differ from the golden file. The language index has to be set before
        // the language files are opened.
        std::setlocale(LC_ALL, "");
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        LanguagePropertyDialog().PlainOptions().languageIndex = 1;
    }
    LanguagePropertyDialog().OpenLanguageFiles();

    auto options = std::make_unique<TProgramOption>();
    // ProgramOptions only borrows the object that the local unique_ptr owns, which is why it is
    // set to null again before main returns.
    ProgramOptions = options.get();
    options->MachineProtocol = Protocol(job);
    DefaultObject = std::make_unique<TBMObject>();
    DefaultObject->Kind = ObjectKind::Default;
    DefaultObject->EngraveParams = Params(job.value(QLatin1String("defaults")).toObject());

    // The plate is the whole sheet: one copy at the machine's origin.
    CurrentJob = std::make_unique<TBMJob>();
    // This reference is good only until CurrentJob is reset at the end.
    TBMJob &j = *CurrentJob;
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    plate->Width = plate->XR = std::int32_t(send.value(QLatin1String("plate_width")).toInteger());
    plate->Height = plate->YR = std::int32_t(send.value(QLatin1String("plate_height")).toInteger());
    plate->EngraveParams = Params(send.value(QLatin1String("plate")).toObject());
    // The layout takes its size from the plate, so this has to happen before the move below
    // empties the pointer. With the material as large as the plate, one copy fills the sheet.
    j.PrinterLayout.MaterialWidth = plate->Width;
    j.PrinterLayout.MaterialLength = plate->Height;
    j.AddObject(std::move(plate));
    for (const QJsonValue &v : job.value(QLatin1String("objects")).toArray()) {
        const QJsonObject o = v.toObject();
        auto m = std::make_unique<TBMObject>();
        m->Kind = ObjectKind::Polyline;
        m->EngraveMode = std::uint8_t(o.value(QLatin1String("mode")).toInt());
        m->LineColor = std::int32_t(o.value(QLatin1String("colour")).toInteger());
        m->MultiPass = o.value(QLatin1String("multipass")).toBool() ? 1 : 0;
        m->PauseMode = std::uint8_t(o.value(QLatin1String("prompt_mode")).toInt());
        m->PointMark1 = o.value(QLatin1String("first_mark")).toInt(-1);
        m->PointMark2 = o.value(QLatin1String("second_mark")).toInt(-1);
        m->EngraveParams = Params(o.value(QLatin1String("params")).toObject());
        m->ToolpathCorrection = std::uint8_t(o.value(QLatin1String("cutter_compensation")).toInt());
        m->Points = Points(o);
        // The bounds are worked out from the points, so this follows their assignment and comes
        // before the object is handed to the job.
        m->BoundsFromPoints();
        j.AddObject(std::move(m));
    }

    MachineSendSettings s;
    s.Protocol = options->MachineProtocol;
    s.MachineName = send.value(QLatin1String("machine_name")).toString();
    s.TrumpfScale = send.value(QLatin1String("trumpf_scale")).toDouble(10000);
    s.AdvancedCommands = send.value(QLatin1String("advanced_commands")).toBool();
    s.AutoZ = send.value(QLatin1String("auto_z")).toBool();
    s.RotaryUnit = send.value(QLatin1String("rotary")).toBool();
    s.RotaryRadius = std::int32_t(send.value(QLatin1String("rotary_radius")).toInteger());
    // Together with ForcedOutputFileName below this sends the output to the target path.
    s.SendToFile = true;
    const QJsonObject state = job.value(QLatin1String("state")).toObject();
    s.InchDisplay = state.value(QLatin1String("inch_display")).toBool();
    s.ColorForToolChanger = state.value(QLatin1String("use_colour_for_tool_changer")).toBool();
    ReadTools(state, s.Tools);
    s.Grouped = GroupedOptions(job);
    const QJsonObject grouped = job.value(QLatin1String("grouped")).toObject();
    s.ToolChanger = grouped.value(QLatin1String("tool_changer")).toBool();
    s.GCodeCooling = grouped.value(QLatin1String("cooling")).toBool();
    s.GCodeSprayCooling = grouped.value(QLatin1String("spray_cooling")).toBool();
    s.GCodeSwarfRemoval = grouped.value(QLatin1String("swarf_removal")).toBool();
    const QString target = QString::fromLocal8Bit(argv[2]);
    OutputState().ForcedOutputFileName = target;
    // The binary machine file goes to the USB machine program: here, to the target.
    QString handed;
    // The hook keeps a reference to handed, so that string has to outlive the send. Only code 1
    // records a path; other codes are just answered with Success, so the send carries on as if the
    // machine program had accepted them.
    NbfOutputHooks.SendToUsbMachine = [&handed](int code, const QString &path) {
        if (code == 1)
            handed = path;
        return UsbMachineAnswer::Success;
    };

    LoadLayout(SheetMatrix);
    const OutputResult result = SendJobToMachine(s, 1);
    // An empty path means the hook was not called with code 1. QFile::copy does not overwrite, so
    // the target must not exist yet; the copy has to be made while the temporary root is still
    // there.
    if (s.Protocol == ProtocolVevazoru && (handed.isEmpty() || !QFile::copy(handed, target)))
        return Fail("no machine file was handed over");
    // The job and the default object go first, while the options they may refer to are still
    // alive.
    CurrentJob.reset();
    DefaultObject.reset();
    ProgramOptions = nullptr;
    return result == OutputResult::Done ? 0 : Fail("the send was not done");
}
