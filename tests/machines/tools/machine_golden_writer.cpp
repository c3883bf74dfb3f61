// Writes the program's machine output for one job of the golden tests
// (tests/tools/machine_goldens.py): machine_golden_writer <job.json> <out>.
// The job's folder (or its parent) holds the pinned language file ENGLISH.INI.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

#include "golden_job.h"
#include "i18n/language_text_store.h"
#include "machines/dml2_driver.h"
#include "machines/ggis_driver.h"
#include "machines/machine_output_writer.h"
#include "machines/machine_path_writer.h"
#include "machines/machine_send.h"
#include "machines/tool_grouped_output.h"
#include "platform/atomic_file.h"

using namespace lx;
using namespace lx::golden;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return Fail("usage: machine_golden_writer <job.json> <out>");
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly))
        return Fail("job file not readable");
    const QJsonObject job = QJsonDocument::fromJson(in.readAll()).object();
    if (job.contains(QLatin1String("send")))
        return Fail("whole sends are not written by this tool");

    // The pinned language file beside the job or in its parent folder.
    QString folder = QFileInfo(in.fileName()).absolutePath();
    // For a job at goldens/a/job.json this tries goldens/a first and falls back to goldens. The
    // fallback folder is taken without a second look for the file.
    if (!QFileInfo::exists(folder + QStringLiteral("/ENGLISH.INI")))
        folder = QFileInfo(folder + QStringLiteral("/..")).absoluteFilePath();
    // The folder has to be set before OpenLanguageFiles, and the files have to be open before the
    // machine texts are fetched, because those texts end up in the output being compared.
    LanguagePropertyDialog().PlainOptions().programFolder = folder;
    LanguagePropertyDialog().OpenLanguageFiles();
    const MachineOutputTexts texts = MachineTextsFromLanguage();

    MachineSendState state;
    state.ProtocolType = Protocol(job);
    const QJsonObject s = job.value(QLatin1String("state")).toObject();
    const QJsonArray origin = s.value(QLatin1String("origin")).toArray();
    // An origin counts only as a pair: [100, 200] gives 100 and 200, while a missing member or an
    // array of another length gives 0 and 0.
    state.OriginX = origin.size() == 2 ? std::int32_t(origin[0].toInteger()) : 0;
    state.OriginY = origin.size() == 2 ? std::int32_t(origin[1].toInteger()) : 0;
    state.HpglUnitFactor = s.value(QLatin1String("hpgl_unit_factor")).toDouble(2.54);
    state.InchDisplay = s.value(QLatin1String("inch_display")).toBool();
    state.UseColorForToolChanger = s.value(QLatin1String("use_colour_for_tool_changer")).toBool();
    state.CurrentToolColour = std::int32_t(s.value(QLatin1String("current_tool_colour")).toInteger());
    state.PagedOutput = s.value(QLatin1String("paged")).toBool();
    for (const QJsonValue &v : s.value(QLatin1String("page_y_offsets")).toArray())
        state.PageYOffsets.push_back(std::int32_t(v.toInteger()));
    ReadTools(s, state.Tools);
    state.LastParameterBlock = Params(s.value(QLatin1String("last_parameters")).toObject());

    std::vector<MachinePathObject> objects;
    for (const QJsonValue &v : job.value(QLatin1String("objects")).toArray()) {
        const QJsonObject o = v.toObject();
        MachinePathObject m;
        m.Mode = std::uint8_t(o.value(QLatin1String("mode")).toInt());
        m.Colour = std::int32_t(o.value(QLatin1String("colour")).toInteger());
        m.MultiPass = o.value(QLatin1String("multipass")).toBool();
        m.PassPromptMode = std::uint8_t(o.value(QLatin1String("prompt_mode")).toInt());
        m.CleaningPass = o.value(QLatin1String("cleaning_pass")).toBool();
        m.CleaningDepth = std::int32_t(o.value(QLatin1String("cleaning_depth")).toInteger());
        // A missing mark becomes -1, not the 0 that the other integer fields fall back on, so a
        // job can still name 0 as a mark.
        m.FirstMark = o.value(QLatin1String("first_mark")).toInt(-1);
        m.SecondMark = o.value(QLatin1String("second_mark")).toInt(-1);
        m.Page = o.value(QLatin1String("page")).toInt();
        m.Params = Params(o.value(QLatin1String("params")).toObject());
        m.CutterCompensation = std::uint8_t(o.value(QLatin1String("cutter_compensation")).toInt());
        m.Points = Points(o);
        // The raster is built only for objects that carry one. RasterLines gets the whole job, not
        // the object, so both levels of the JSON take part.
        if (o.contains(QLatin1String("raster")))
            m.Raster = RasterPicture(o, RasterLines(job));
        // Repeats the finished object: "copies": 3 appends three equal entries, a missing member
        // appends one, and 0 or less leaves the object out altogether.
        for (int n = o.value(QLatin1String("copies")).toInt(1); n > 0; --n)
            objects.push_back(m);
    }
    const QJsonArray passes = job.value(QLatin1String("passes")).toArray();
    // The first and last pass numbers: [2, 2] limits the run to pass 2, and anything but a pair
    // means passes 1 to 3. The branch for DML/2 and GGIS does not use them.
    const int first = passes.size() == 2 ? passes[0].toInt() : 1;
    const int last = passes.size() == 2 ? passes[1].toInt() : 3;

    MachineOutputWriter out;
    QString error;
    if (!out.open(&error))
        return Fail(qPrintable(error));
    if (state.ProtocolType == ProtocolDml2 || state.ProtocolType == ProtocolGgis) {
        // One sheet page of the machines with drivers of their own.
        const TEngraveParameters plate = Params(job.value(QLatin1String("plate")).toObject());
        // For these two protocols the origin comes from the top level of the job and replaces the
        // one read from "state", even when it is missing: a state origin of [100, 200] with no
        // top-level origin ends as 0, 0. It is set before the state goes to a writer.
        const QJsonArray at = job.value(QLatin1String("origin")).toArray();
        state.OriginX = at.size() == 2 ? std::int32_t(at[0].toInteger()) : 0;
        state.OriginY = at.size() == 2 ? std::int32_t(at[1].toInteger()) : 0;
        const bool inch = job.value(QLatin1String("inch")).toBool();
        if (state.ProtocolType == ProtocolDml2) {
            // Held in a variable because the page start and the path writer must work with the
            // same value.
            const std::int32_t zspi = job.value(QLatin1String("zspi")).toInt(1000);
            out.write(Dml2PageStart(plate, zspi));
            Dml2PathWriter writer(state, out, job.value(QLatin1String("spi")).toInt(1000), zspi, inch);
            writer.StartPage(plate);
            writer.OutputPasses(objects);
            out.write("PU;PG;");
        } else {
            const QJsonArray travel = job.value(QLatin1String("travel")).toArray();
            GgisIni ini;
            // The travel pair sets the right and top limits first, as a base that the explicit
            // "ggis_ini" entries can override.
            ini.Right = travel.size() == 2 ? travel[0].toInt() : 500000;
            ini.Top = travel.size() == 2 ? travel[1].toInt() : 500000;
            // Each lookup falls back on the value already in ini, so only the keys present change
            // anything. With travel [300000, 200000] and RIGHT 250000, Right ends as 250000 and
            // Top stays 200000.
            const QJsonObject g = job.value(QLatin1String("ggis_ini")).toObject();
            ini.Spmx = g.value(QLatin1String("SPMX")).toInt(ini.Spmx);
            ini.Spmy = g.value(QLatin1String("SPMY")).toInt(ini.Spmy);
            ini.Left = g.value(QLatin1String("LEFT")).toInt(ini.Left);
            ini.Right = g.value(QLatin1String("RIGHT")).toInt(ini.Right);
            ini.Top = g.value(QLatin1String("TOP")).toInt(ini.Top);
            ini.Bottom = g.value(QLatin1String("BOTTOM")).toInt(ini.Bottom);
            out.write(GgisPageStart(plate));
            GgisPathWriter writer(state, out, ini, GgisTextsFromLanguage(), inch);
            writer.StartPage(plate);
            writer.OutputPasses(objects);
            out.write(GgisPageEnd());
        }
        const QString target = QString::fromLocal8Bit(argv[2]);
        // The flush comes first, since the copy reads the file by name and would miss bytes still
        // in the buffer. If the flush fails, no copy is tried.
        if (!out.flush(&error) || !CopyOutputFile(out.fileName(), target, &error))
            return Fail(qPrintable(error));
        return 0;
    }
    const TEngraveParameters defaults = Params(job.value(QLatin1String("defaults")).toObject());
    const QString target = QString::fromLocal8Bit(argv[2]);
    if (state.ProtocolType == ProtocolQxf || state.ProtocolType == ProtocolHpgl) {
        MachinePathWriter writer(state, out, texts);
        writer.OutputPasses(objects, first, last, defaults);
    } else {
        // The tool-changing machines: state as a send starts it.
        const ToolGroupedOptions options = GroupedOptions(job);
        state.ToolChanger = job.value(QLatin1String("grouped")).toObject().value(QLatin1String("tool_changer")).toBool();
        // Tested with contains and not by value, so that a job can set the colour to 0 on purpose.
        // Only a job without the member starts with the colour of the first tool.
        if (!s.contains(QLatin1String("current_tool_colour")))
            state.CurrentToolColour = state.Tools[0].Color;
        // An engaged MachineFile also decides below how the result is saved, so it has to exist
        // before the writer runs.
        if (state.ProtocolType == ProtocolVevazoru)
            state.MachineFile.emplace();
        ToolGroupedWriter writer(state, out, texts, options);
        int count = 0;
        // Counts the objects that have both an engraving mode and points. Repeated copies are
        // separate entries by now, so an object with "copies": 3 adds 3.
        for (const MachinePathObject &o : objects)
            count += o.Mode != EngraveNone && !o.Points.empty() ? 1 : 0;
        writer.OutputByToolAndDepth(objects, first, last, defaults, count);
        // The machine file holds the whole result here, so this returns without copying the text
        // output to the target.
        if (state.MachineFile) {
            QString error;
            return WriteFileAtomically(target, state.MachineFile->Data(), &error) ? 0 : Fail(qPrintable(error));
        }
    }
    if (!out.flush(&error) || !CopyOutputFile(out.fileName(), target, &error))
        return Fail(qPrintable(error));
    return 0;
}
