/*
 * Turns the bytes of an engraving data file into polyline objects and adds them to the current
 * job. EngravingDataReader goes over the data once: command letters move the pen, set parameters
 * or change the tool, and a bare number starts a stroke. Finished objects collect in the reader
 * and are handed out only at ETX, so an ImportFileError on the way leaves the job untouched. The
 * tool entries of TImportTools decide which objects are kept and how they are marked for
 * engraving. The machine list for the options dialog is worked out at the end.
 */
#include "import/import_tools.h"

#include <limits>
#include <new>

#include "import/import_error.h"
#include "machines/engraver_setup.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "settings/program_option.h"

namespace lx {
namespace {

using Reason = ImportFileError::Reason;

constexpr char kEtx = 3;

// Tool numbers outside 1 to ToolCount share the first entry, so a lookup with any number stays
// inside the table: tool 0 is treated as tool 1.
int EntryIndex(int tool)
{
    return tool >= 1 && tool <= TImportTools::ToolCount ? tool - 1 : 0;
}

// One pass over the file, byte by byte, as the machine reads it.
class EngravingDataReader {
public:
    EngravingDataReader(const QByteArray &data, const TBMObject &defaults, const TEngravingDataSettings &settings,
                        const TImportTools &tools)
        : m_data(data), m_defaults(defaults), m_settings(settings), m_tools(tools)
    {
    }

    // Works once per reader, since it moves the collected objects out. An object is opened before
    // the first command because HasPoints, Stroke and SetParameters use m_object without a test;
    // for the same reason each BreakObject is followed by NewObject or by the return.
    std::vector<std::unique_ptr<TBMObject>> Read()
    {
        NewObject();
        ApplyToolMode();
        if (m_data.isEmpty())
            throw ImportFileError(Reason::Truncated, 0);
        if (m_data.front() != ':')
            throw ImportFileError(Reason::Damaged, 0);
        m_pos = 1;
        while (m_pos < m_data.size()) {
            const qsizetype at = m_pos;
            const char c = m_data[m_pos++];
            switch (c) {
            case kEtx:
                BreakObject();
                return std::move(m_objects);
            // The step is relative to the pen. No point is added yet, so of several moves in a row
            // only the last position counts: from 0,0 the moves 10,20 and 5,5 let the next stroke
            // start at 15,25.
            case 'M': {
                const std::int32_t dx = Number();
                const std::int32_t dy = Number();
                MovePen(dx, dy, at);
                m_current = m_pen;
                m_movePending = true;
                break;
            }
            // Takes the two values as they are instead of adding them to the pen. m_pen is left
            // alone, so later relative steps still count from it.
            case 'R': {
                const std::int32_t x = Number();
                const std::int32_t y = Number();
                m_current = {x, y};
                break;
            }
            case 'D':
                while (m_pos < m_data.size() && m_data[m_pos++] != ',') {
                }
                break;
            // Parameters belong to a whole object, so a new set after points have been drawn
            // closes that object and opens another.
            case 'P':
                if (!m_firstCommand && HasPoints()) {
                    BreakObject();
                    NewObject();
                    ApplyToolMode();
                }
                m_firstCommand = false;
                SetParameters();
                break;
            case 'c':
                if (m_firstCommand || !HasPoints()) {
                    m_firstCommand = false;
                    m_tool = std::uint8_t(Number());
                    // Every point of the object will be drawn with the new tool.
                    m_object->EngraveParams.TOOLWIDTH = ToolSize();
                } else {
                    // The order matters: BreakObject looks up whether the old tool is enabled,
                    // while NewObject takes the width of the new one. Reading the number earlier
                    // would judge the finished points by the wrong tool.
                    BreakObject();
                    m_tool = std::uint8_t(Number());
                    NewObject();
                }
                ApplyToolMode();
                break;
            case 't':
                if (!m_firstCommand && HasPoints()) {
                    BreakObject();
                    NewObject();
                }
                m_firstCommand = false;
                Number();
                break;
            case 'S':
            case 'W':
            case 'a':
            case 'k':
            case 'z':
                // The value is not used but has to be read: left in place, its digits would reach
                // the default branch and be drawn as a stroke.
                Number();
                break;
            // A digit or minus sign without a command letter is the start of a stroke and is
            // passed on, as it has already been consumed. Other bytes, such as line breaks, are
            // skipped.
            default:
                if (c == '-' || (c >= '0' && c <= '9'))
                    Stroke(c, at);
                break;
            }
        }
        // The end of the file before ETX: the machine would wait for more.
        throw ImportFileError(Reason::Truncated, m_data.size());
    }

private:
    // The next number: every "-" and digit up to a "," or ";" (or the end);
    // anything else between them is passed over.
    std::int32_t Number(char first = 0, qsizetype at = -1)
    {
        // Errors report where the field begins. Stroke passes its own position because the first
        // character lies before m_pos.
        if (at < 0)
            at = m_pos;
        QByteArray kept;
        if (first)
            kept.append(first);
        while (m_pos < m_data.size()) {
            const char c = m_data[m_pos++];
            if (c == ',' || c == ';')
                return Convert(kept, at);
            // A minus sign is kept wherever it stands, which leaves the judgement to Convert: 1x2
            // is read as 12, but 1-2 is refused.
            if (c == '-' || (c >= '0' && c <= '9'))
                kept.append(c);
        }
        // A field cut off by the end of the file: the ETX is missing too.
        if (!HasDigit(kept))
            throw ImportFileError(Reason::Truncated, m_data.size());
        // A number complete up to the end of the data is still returned; Read then runs out of
        // bytes and reports the missing end.
        return Convert(kept, at);
    }

    static bool HasDigit(const QByteArray &text)
    {
        for (const char c : text)
            if (c >= '0' && c <= '9')
                return true;
        return false;
    }

    // An optional "-" and at least one digit, within 32 bits.
    static std::int32_t Convert(const QByteArray &text, qsizetype at)
    {
        // toInt also fails on an empty text, a lone minus sign and values beyond 32 bits, such as
        // 2147483648.
        bool ok = false;
        const int value = text.toInt(&ok, 10);
        if (!ok)
            throw ImportFileError(Reason::BadNumber, at);
        return value;
    }

    void MovePen(std::int32_t dx, std::int32_t dy, qsizetype at)
    {
        // Added in 64 bits so that the range can be tested before narrowing. A pen at 2147483647
        // moved by 1 is reported as damaged instead of overflowing.
        const std::int64_t x = std::int64_t(m_pen.X) + dx;
        const std::int64_t y = std::int64_t(m_pen.Y) + dy;
        constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
        if (x < lo || x > hi || y < lo || y > hi)
            throw ImportFileError(Reason::Damaged, at);
        m_pen = {std::int32_t(x), std::int32_t(y)};
    }

    // Each stroke adds its own start and end, so joints appear twice. After a move to 10,20 the
    // stroke 5,0 adds 10,20 with 0, 10,20 with 1 and 15,20 with 1; a following 0,5 adds 15,20 and
    // 15,25, both with 1.
    void Stroke(char first, qsizetype at)
    {
        if (m_movePending) {
            m_object->AddPoint(m_current, 0);
            m_movePending = false;
        }
        m_object->AddPoint(m_current, 1);
        const std::int32_t dx = Number(first, at);
        const std::int32_t dy = Number();
        MovePen(dx, dy, at);
        m_current = m_pen;
        m_object->AddPoint(m_current, 1);
    }

    bool HasPoints() const { return m_object->PointCount() > 0; }

    // Tools 1..8 take their machine's tool size; 9 and 10 have none.
    std::int32_t ToolSize() const
    {
        // EntryIndex brings a number out of range back to tool 1, which keeps the index into Tools
        // valid.
        const int t = EntryIndex(m_tool) + 1;
        return t <= MachineToolCount ? m_settings.Tools[std::size_t(t - 1)].Size : 0;
    }

    void NewObject()
    {
        auto o = std::make_unique<TBMObject>();
        // Copied first, because the settings below replace parts of the copy: the defaults' own
        // points, lines and quantities must not turn up in an imported object.
        TBMJob::CopyObject(m_defaults, *o);
        o->Kind = ObjectKind::Polyline;
        o->UseFillColor = 0;
        o->Marked = 0;
        o->Group = 0;
        o->FreePoints();
        o->ClearLines();
        o->ClearQuantities();
        o->EngraveParams.TOOLWIDTH = ToolSize();
        m_object = std::move(o);
    }

    // Mode 2 is the second entry of the mode boxes in the options dialog; any other value counts
    // as engraving.
    void ApplyToolMode()
    {
        if (m_tools.Tool(m_tool).Mode == 2) {
            m_object->EngraveMode = 3;
            m_object->FillColor = m_settings.BreachColor;
        } else {
            m_object->EngraveMode = 1;
            m_object->FillColor = m_settings.SubstrateColor;
        }
    }

    void SetParameters()
    {
        // All five values are read before any is stored, in the order height, depth, down speed,
        // delay, speed. The delay is divided as an integer: 250 gives a DELAY of 25 and a BDELAY
        // of 2.
        std::int32_t n[5];
        for (std::int32_t &v : n)
            v = Number();
        TEngraveParameters &p = m_object->EngraveParams;
        p.TOOLWIDTH = ToolSize();
        p.SPEED = n[4];
        p.DOWNSPEED = n[2];
        p.HEIGHT = n[0];
        p.DEPTH = n[1];
        p.DELAY = n[3] / 10;
        p.BNUMGRAV = 1;
        p.BTHICKNESS = n[1];
        p.BHEIGHT = n[0];
        p.BGDEPTH = n[1];
        p.BDOWNSPEED = n[2];
        p.BDELAY = n[3] / 10 / 10;
        p.BSPEED = n[4];
    }

    // The object so far is kept when it has points and its tool is enabled.
    void BreakObject()
    {
        if (!HasPoints() || !m_tools.Tool(m_tool).Enabled) {
            m_object.reset();
            return;
        }
        TBMObject &o = *m_object;
        // Has to come before the four copies, which take over the bounds it finds.
        o.BoundsFromPoints();
        o.UXL = o.XL;
        o.UXR = o.XR;
        o.UYL = o.YL;
        o.UYR = o.YR;
        m_objects.push_back(std::move(m_object));
    }

    const QByteArray &m_data;
    const TBMObject &m_defaults;
    const TEngravingDataSettings &m_settings;
    const TImportTools &m_tools;
    qsizetype m_pos = 0;
    std::uint8_t m_tool = 1;
    // True until the first P, c or t. Points drawn before that command are not split off but take
    // on its parameters or tool.
    bool m_firstCommand = true;
    // Not reset by NewObject, so a move made just before a P still gives the new object its
    // starting point.
    bool m_movePending = false;
    TPoint m_pen{0, 0};
    TPoint m_current{0, 0};
    std::unique_ptr<TBMObject> m_object;
    std::vector<std::unique_ptr<TBMObject>> m_objects;
};

} // namespace

// A number out of range is ignored here, whereas Tool answers it with the first entry.
void TImportTools::SetToolMode(int tool, bool enabled, std::uint8_t mode)
{
    if (tool < 1 || tool > ToolCount)
        return;
    m_tools[std::size_t(tool - 1)] = {mode, enabled};
}

const TImportToolEntry &TImportTools::Tool(int tool) const
{
    return m_tools[std::size_t(EntryIndex(tool))];
}

std::vector<std::unique_ptr<TBMObject>> TImportTools::ReadEngravingData(const QByteArray &data,
                                                                        const TBMObject &defaults,
                                                                        const TEngravingDataSettings &settings) const
{
    return EngravingDataReader(data, defaults, settings, *this).Read();
}

// Without a current job it returns false and shows no message; a file that cannot be read is
// reported first. The whole file is converted before the first AddObject, so a failure adds
// nothing.
bool TImportTools::ImportEngravingDataFile(const QString &fileName)
{
    if (!CurrentJob)
        return false;
    // Used as the pattern for new objects when the program has no default object.
    static const TBMObject plain;
    const TEngravingDataSettings settings =
        ProgramOptions ? EngravingDataSettings(*ProgramOptions) : TEngravingDataSettings{};
    std::vector<std::unique_ptr<TBMObject>> objects;
    try {
        objects = ReadEngravingData(ReadWholeFile(fileName, kImportMaxFileBytes), DefaultObject ? *DefaultObject : plain,
                                    settings);
    } catch (const ImportFileError &e) {
        ShowImportError(e, fileName);
        return false;
    } catch (const std::bad_alloc &) {
        ShowImportError(ImportFileError(ImportFileError::Reason::OverBudget), fileName);
        return false;
    }
    // The new objects join the job as they are: not marked, not grouped.
    if (objects.empty())
        return true;
    for (auto &o : objects)
        CurrentJob->AddObject(std::move(o));
    // Reached only when objects were added; a file that yields none returns true earlier and
    // leaves the saved state alone.
    CurrentJob->Saved = 0;
    return true;
}

TEngravingDataSettings EngravingDataSettings(const TProgramOption &options)
{
    TEngravingDataSettings s;
    s.Tools = options.MachineTools;
    s.SubstrateColor = options.ColorSubstrate;
    s.BreachColor = options.ColorBreach;
    return s;
}

TImportMachineChoice ImportMachineChoice(const TProgramOption &options)
{
    TImportMachineChoice choice;
    const int current = options.MachineDefaultIndex;
    const int count = int(options.MachineList.size());
    // Selected is set before the text is added, so the size is the row about to be filled. With
    // machines 1, 3 and 5 listed and 4 current, the selection ends on row 1, machine 3.
    for (const EngraverMachineItem &item : ActiveMachineItems(options.MachineList)) {
        // The last active machine up to the current one.
        if (item.Number <= current)
            choice.Selected = int(choice.Texts.size());
        choice.Texts.push_back(item.Text);
        choice.Numbers.push_back(item.Number);
    }
    // A current number outside the machine list overrides the loop's result: with three machines
    // and 7 current, the first row is chosen instead of the last, or -1 when nothing is listed.
    if (current < 1 || current > count)
        choice.Selected = choice.Texts.empty() ? -1 : 0;
    return choice;
}

} // namespace lx
