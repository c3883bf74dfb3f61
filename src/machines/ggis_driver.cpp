/*
 * Drives engraving machines on the GGIS protocol by turning the job's paths into text commands for
 * pen, speed, depth and position. The send function reads the machine's scaling, then gives the
 * page runner three steps: head, passes and tail. The head writes the start commands and loads the
 * same plate values into the path writer, which from then on writes speeds only when they change.
 * The tail flushes the page and delivers it to the serial port, a file or a network target. The
 * writer's pen state and current values carry over from object to object, so output order matters.
 */
#include "machines/ggis_driver.h"

#include <QDir>

#include <algorithm>

#include "i18n/language_text_store.h"
#include "machines/machine_job_paths.h"
#include "machines/machine_output_writer.h"
#include "machines/machine_send.h"
#include "machines/machine_send_scope.h"
#include "model/bm_job.h"
#include "model/sheet_matrix.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "platform/ini_file.h"
#include "platform/notifier.h"
#include "render/paint_flags.h"

namespace lx {
namespace {

QByteArray Num(std::int64_t v)
{
    return QByteArray::number(qlonglong(v));
}

QString Text(int n)
{
    return LanguagePropertyDialog().GetText(n);
}

void MachineError(const QString &text)
{
    ShowMessage({text, Text(51), MessageIcon::Error, MessageButton::Ok});
}

// The speed the GGIS port was last set to; a fresh port runs at 9600.
std::int32_t &GgisPortSpeed()
{
    static std::int32_t speed = 9600;
    return speed;
}

} // namespace

// The travel ranges serve as defaults for Right and Top. Each key is read with the present value
// as its fallback, so a missing file, section or key leaves the defaults in place.
GgisIni ReadGgisIni(const QString &programFolder, const QString &machineName, std::int32_t travelX,
                    std::int32_t travelY)
{
    GgisIni g;
    g.Right = travelX;
    g.Top = travelY;
    const QString path = FindFileIgnoringCase(QDir(programFolder).filePath(QStringLiteral("GGIS.INI")));
    if (path.isEmpty() || !QFileInfo::exists(path))
        return g;
    const IniFile ini(path);
    // A machine name may carry a leading tab, which is not part of the section name.
    const QString section = machineName.startsWith(QLatin1Char('\t')) ? machineName.mid(1) : machineName;
    g.Spmx = ini.ReadInteger(section, QStringLiteral("SPMX"), g.Spmx);
    g.Spmy = ini.ReadInteger(section, QStringLiteral("SPMY"), g.Spmy);
    g.Left = ini.ReadInteger(section, QStringLiteral("LEFT"), g.Left);
    g.Right = ini.ReadInteger(section, QStringLiteral("RIGHT"), g.Right);
    g.Top = ini.ReadInteger(section, QStringLiteral("TOP"), g.Top);
    g.Bottom = ini.ReadInteger(section, QStringLiteral("BOTTOM"), g.Bottom);
    return g;
}

SerialLineSettings GgisSerialLine(std::int32_t baud, std::uint8_t handshake, std::uint8_t parity)
{
    // Any other rate keeps the speed set last: after 19200, a request for 4800 still yields 19200.
    if (baud == 9600 || baud == 19200)
        GgisPortSpeed() = baud;
    SerialLineSettings line;
    line.Baud = GgisPortSpeed();
    using F = SerialLineSettings::Flow;
    using P = SerialLineSettings::Parity;
    line.Handshake = handshake == 0 ? F::RtsCts : handshake == 1 ? F::XonXoff : F::None;
    line.LineParity = parity == 1 ? P::Even : parity == 2 ? P::Odd : P::None;
    return line;
}

// Speeds are divided by 100 in whole numbers, so a SPEED of 1550 is written as VS 15. OutputObject
// scales them the same way.
QByteArray GgisPageStart(const TEngraveParameters &p)
{
    return "IN;PA;\r\n!MC 1;\r\nVS " + Num(p.SPEED / 100) + "; !VZ " + Num(p.DOWNSPEED / 100) + ";\r\n";
}

QByteArray GgisPageEnd()
{
    return "PU;\r\n!MC 0; !OP; !JF;";
}

GgisTexts GgisTextsFromLanguage()
{
    return {Text(234), Text(259), Text(260)};
}

GgisPathWriter::GgisPathWriter(MachineSendState &state, MachineOutputWriter &out, const GgisIni &ini,
                               const GgisTexts &texts, bool inchDisplay)
    : m_state(state), m_out(out), m_ini(ini), m_texts(texts), m_inch(inchDisplay)
{
}

// Must get the same values that GgisPageStart wrote. OutputObject compares against them, and a
// mismatch would leave out a needed speed command. An engraving with the plate's tool width also
// needs no tool prompt at first.
void GgisPathWriter::StartPage(const TEngraveParameters &plate)
{
    m_current = plate;
}

QByteArray GgisPathWriter::Width(std::int32_t toolWidth) const
{
    // Machine files take a point as decimal separator whatever the locale.
    return QByteArray::number(toolWidth / 100.0, 'f', m_inch ? 3 : 2);
}

QByteArray GgisPathWriter::EngravingPrompt(std::int32_t toolWidth) const
{
    // The limits count the whole command, not the single text: 22 includes the 6 characters of
    // "PU;!LR", which leaves 16 for the tool change text. Shorter texts are not padded to the full
    // column. Latin-1 has one byte per character, so a cut never splits one.
    QByteArray s = ("PU;!LR" + m_texts.ToolChange.toLatin1()).left(22);
    s = (s + "     ").left(27);
    s = (s + m_texts.Tool.toLatin1()).left(42);
    s = (s + "=(").left(44);
    return s + Width(toolWidth) + " mm);!NR;!LR;\r\n";
}

QByteArray GgisPathWriter::CutOutPrompt(std::int32_t toolWidth) const
{
    QByteArray s = ("PU;!LR" + m_texts.ToolChange.toLatin1()).left(22);
    s = (s + " ").left(23);
    s = (s + m_texts.CutOut.toLatin1()).left(38);
    s = (s + "  ").left(40);
    s = (s + m_texts.Tool.toLatin1()).left(55);
    s = (s + "=(").left(57);
    return s + Width(toolWidth) + " mm);!NR;!LR;\r\n";
}

// Writes one object as a series of full traversals of its path, each at a greater depth. The
// number of passes is worked out here from the total and the depth per pass, not taken from
// BNUMGRAV. Cut-outs and frames are split by BGDEPTH whatever their multi-pass switch says, and
// they get no cleaning pass.
void GgisPathWriter::OutputObject(const MachinePathObject &o)
{
    if (!m_state.MachineOutputActive || o.Mode == EngraveNone)
        return;
    const TEngraveParameters &p = o.Params;
    // Frames are engraved like cut-outs.
    const bool normal = o.Mode == EngraveNormal;
    const bool multi = normal && o.MultiPass;
    const bool extra = multi && o.CleaningPass;
    const std::int64_t total = normal ? p.DEPTH : p.BTHICKNESS;
    // A depth per pass of 0 is one pass at full depth.
    std::int64_t step = normal && !multi ? total : p.BGDEPTH;
    std::int64_t regular = 1;
    if ((multi || !normal) && step > 0) {
        // Rounds up: a total of 50 at 20 a pass gives 2 with 10 left over, so 3 passes.
        regular = total / step;
        if (total - regular * step > 0)
            ++regular;
    } else {
        step = total;
    }
    const std::int64_t passes = regular + (extra ? 1 : 0);
    const std::int32_t speed = normal ? p.SPEED : p.BSPEED;
    const std::int32_t downSpeed = normal ? p.DOWNSPEED : p.BDOWNSPEED;

    for (std::int64_t k = 1; k <= passes; ++k) {
        // The unscaled values are compared, and m_current is updated along with each command so
        // that later passes and objects do not repeat it.
        if (m_current.SPEED != speed) {
            m_out.write("VS " + Num(speed / 100) + ";\r\n");
            m_current.SPEED = speed;
        }
        if (m_current.DOWNSPEED != downSpeed) {
            m_out.write(" !VZ " + Num(downSpeed / 100) + ";\r\n");
            m_current.DOWNSPEED = downSpeed;
        }
        // The prompt lifts the pen.
        if (normal && m_current.TOOLWIDTH != p.TOOLWIDTH) {
            m_out.write(EngravingPrompt(p.TOOLWIDTH));
            m_current.TOOLWIDTH = p.TOOLWIDTH;
            m_pen = false;
        } else if (!normal && k == 1) {
            m_out.write(CutOutPrompt(p.TOOLWIDTH));
            m_current.TOOLWIDTH = p.TOOLWIDTH;
            m_pen = false;
        }
        // The last regular pass goes to the exact total rather than a multiple of the step: 50 at
        // 20 a pass runs at 20, 40 and 50, not 60. A cleaning pass with an extra depth of 5 then
        // follows at 55.
        std::int64_t depth = k == regular ? total : step * k;
        if (k > regular)
            depth = total + o.CleaningDepth;
        // HEIGHT remains the plate's value, since only the speeds and the tool width of m_current
        // are replaced by the object's.
        m_out.write(" !PZ " + Num(depth) + "," + Num(m_current.HEIGHT) + ";\r\n");

        for (std::size_t i = 0; i < o.Points.size(); ++i) {
            const TPolyPoint &pt = o.Points[i];
            // The first point is approached with the pen up whatever its flag, so each pass starts
            // with a move and never draws a line from the end of the previous one.
            const bool draw = i > 0 && pt.Flag != 0;
            std::int64_t x = 0, y = 0;
            MachinePoint(m_state, o, pt, x, y);
            if (draw && !m_pen)
                m_out.write("PD;\r\n");
            else if (!draw && m_pen)
                m_out.write("PU;\r\n");
            // The order of Left and Right gives the direction of the axis. With Left 0, Right 3000
            // and Spmx 40, x = 250 becomes 100; with Left 3000 and Right 0 it counts down from
            // Left and becomes 1100. Multiplying before the division keeps the precision. The y
            // axis follows Top and Bottom in the same way.
            const std::int64_t mx = m_ini.Left < m_ini.Right ? (x + m_ini.Left) * m_ini.Spmx / 100
                                                              : (m_ini.Left - x) * m_ini.Spmx / 100;
            const std::int64_t my = m_ini.Top < m_ini.Bottom ? (y + m_ini.Top) * m_ini.Spmy / 100
                                                              : (m_ini.Top - y) * m_ini.Spmy / 100;
            m_out.write("PA" + Num(mx) + "," + Num(my) + ";\r\n");
            m_pen = draw;
        }
    }
}

// Goes through the list once per mode, so all engraving is finished before anything is cut out,
// and frames come last. Within a mode the objects keep their order.
void GgisPathWriter::OutputPasses(const std::vector<MachinePathObject> &objects)
{
    for (const std::uint8_t mode : {EngraveNormal, EngraveCutOut, EngraveFrame})
        for (const MachinePathObject &o : objects)
            if (o.Mode == mode)
                OutputObject(o);
}

OutputResult GgisSendJob(const MachineSendSettings &s, TBMJob &job, std::int32_t totalCopies,
                         const QString &destination)
{
    MachineSendScope scope(job);
    PaintFlags.OutputRunning = true;
    MachineSendHooks &hooks = MachineSendHooksRef();
    const GgisIni ini = ReadGgisIni(s.ProgramFolder, s.MachineName, s.TravelX, s.TravelY);

    MachineSendState state;
    state.ProtocolType = ProtocolGgis;
    MachineOutputWriter out([] { OutputServices().Pump(); });
    const TEngraveParameters plate = job.Plate().EngraveParams;
    GgisPathWriter writer(state, out, ini, GgisTextsFromLanguage(), s.InchDisplay);
    const bool toFile = s.SendToFile || s.UseNetwork;
    const SerialLineSettings line = GgisSerialLine(s.Baud, s.GgisHandshake, s.GgisParity);
    // The steps capture local variables by reference, which holds because RunDriverPages is called
    // before this function returns.
    DriverPageSteps steps;
    steps.head = [&](int page) {
        if (page > 1 && !toFile)
            ShowNextPlateNotice(page, SerialPortLabel(s.Port, s.SerialDevices));
        out.write(GgisPageStart(plate));
        writer.StartPage(plate);
    };
    steps.passes = [&](const std::vector<MachinePathObject> &paths) { writer.OutputPasses(paths); };
    steps.tail = [&](int page, int) {
        out.write(GgisPageEnd());
        QString error;
        // The page must be completely in the output file before that file is sent or copied below.
        if (!out.flush(&error)) {
            MachineError(Text(222) + QStringLiteral("\n") + error);
            return OutputResult::Failed;
        }
        if (!toFile)
            return SendOutputFile(s, out.fileName(), &line); // a failed or cancelled delivery ends the send
        // A file output keeps every page; the first takes the chosen name.
        const QString target = s.UseNetwork ? (hooks.NetworkTarget ? hooks.NetworkTarget() : QString())
                                            : DeliveryFileName(destination, page - 1, false);
        if (target.isEmpty()) {
            MachineError(Text(97501));
            return OutputResult::Failed;
        }
        if (!CopyOutputFile(out.fileName(), target, &error)) {
            MachineError(Text(97500).arg(target) + QStringLiteral("\n") + error);
            return OutputResult::Failed;
        }
        // Listed only after a successful copy, so a failed page does not appear among the written
        // files.
        OutputState().WrittenFiles << target;
        return OutputResult::Done;
    };
    return RunDriverPages(s, job, totalCopies, state, out, steps);
}

} // namespace lx
