/*
 * Turns the bytes of an HPGL plot into the points of a polyline object. HpglReader reads one
 * command after another, keeps pen, coordinate mode and position between them, and collects
 * segments together with their bounding box. ImportHPGLData then moves that box to the object's
 * upper-left values XL and YL, scaling it to the frame if asked, and ImportHPGL does the same for
 * a file on disk. Bad numbers and coordinates out of range end the import with HpglFormatError.
 */
#include "model/hpgl_plot_file.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "model/bm_object.h"
#include "model/number_text.h"
#include "platform/ini_file.h"
#include "platform/real6.h"
#include "platform/user_file_read.h"

namespace lx {

namespace {

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
std::int32_t RoundToInt(double v)
{
    const double r = std::nearbyint(v);
    // Written as a negated range test so that NaN fails it too; the cast below is undefined for a
    // value that does not fit.
    if (!(r >= double(std::numeric_limits<std::int32_t>::min()) && r <= double(std::numeric_limits<std::int32_t>::max())))
        throw HpglFormatError("a plot coordinate beyond the model's range");
    return std::int32_t(r);
}

// One import: a scanner over the plot's bytes with the pen state, the
// coordinate mode and the bounding box.
class HpglReader {
public:
    explicit HpglReader(const QByteArray &data) : m_data(data) {}

    std::vector<TPolyPoint> Points;
    bool BoxEmpty = true;
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;

    void Run()
    {
        if (!FindStart())
            return;
        // ReadTwo takes at least one byte whenever the end is not reached, and what is put back
        // was read after it, so the loop ends on any input.
        while (!AtEnd())
            Execute(ReadMnemonic());
    }

private:
    bool AtEnd() const { return m_pos >= m_data.size(); }
    char Read() { return m_data[m_pos++]; }
    void StepBack() { --m_pos; }

    static bool Qualifies(char c)
    {
        return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
    }

    // From c on, the separators up to a sign, point, digit or upper-case
    // letter are passed over; that byte is read again.
    void SkipSeparators(char c)
    {
        while (!Qualifies(c) && !AtEnd())
            c = Read();
        if (!AtEnd())
            StepBack();
    }

    // Whatever stands before the first 'I' is ignored. A plot without that letter gives no points
    // and an empty box, which is not an error.
    bool FindStart()
    {
        while (!AtEnd()) {
            if (Read() == 'I') {
                StepBack();
                return true;
            }
        }
        return false;
    }

    QByteArray ReadTwo()
    {
        QByteArray m;
        for (int i = 0; i < 2 && !AtEnd(); ++i)
            m.append(Read());
        return m;
    }

    QByteArray ReadMnemonic()
    {
        QByteArray m = ReadTwo();
        // ReadLabel stops right behind its ';' without passing separators, so a line break can
        // stand where the next command is expected.
        if (m == "\r\n")
            m = ReadTwo();
        if (AtEnd())
            return m;
        const char c = Read();
        if (m == "LB")
            StepBack();
        else
            SkipSeparators(c);
        return m;
    }

    bool NumberFollows() const
    {
        if (AtEnd())
            return false;
        const char c = m_data[m_pos];
        return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    }

    double ReadNumber()
    {
        QString text;
        while (NumberFollows() && text.size() < 255)
            text.append(QLatin1Char(Read()));
        if (!AtEnd())
            SkipSeparators(Read());
        bool ok = false;
        const double value = QLocale::c().toDouble(NormalizeNumberText(text, QStringLiteral(".")), &ok);
        // An empty text means that a command lacks a number it needs, such as an x without its y;
        // that ends the import instead of counting as 0.
        if (text.isEmpty() || !ok)
            throw HpglFormatError("\"" + text.toStdString() + "\" is not a valid number in the plot");
        try {
            return RoundToReal6(value);
        } catch (const Real6Overflow &) {
            throw HpglFormatError("\"" + text.toStdString() + "\" is beyond the numbers a plot may hold");
        }
    }

    void SkipNumbers()
    {
        // The skipping is done by ReadNumber, so a malformed number throws even where its value is
        // not used.
        while (NumberFollows())
            ReadNumber();
    }

    void ReadLabel()
    {
        while (!AtEnd() && Read() != ';') {
        }
    }

    void Widen(double x, double y)
    {
        if (BoxEmpty) {
            MinX = MaxX = x;
            MinY = MaxY = y;
            BoxEmpty = false;
            return;
        }
        MinX = std::min(MinX, x);
        MaxX = std::max(MaxX, x);
        MinY = std::min(MinY, y);
        MaxY = std::max(MaxY, y);
    }

    void AddSegment(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    {
        Widen(x2, y2);
        // A box drawn into must not be restarted by a later pen-up move.
        m_firstPending = false;
        const std::uint8_t flag = m_penDown ? 1 : 0;
        // Segments are stored as separate pairs, so a corner shared by two lines appears twice.
        // Flag 1 marks a drawn line, 0 a move with the pen up.
        Points.push_back({x1, y1, flag});
        Points.push_back({x2, y2, flag});
    }

    void Execute(const QByteArray &m)
    {
        // AP, RP and UP have their coordinates read like the others but leave mode and pen as they
        // were.
        static const QByteArray pieces[] = {"PA", "AP", "PR", "RP", "PU", "UP", "PD"};
        if (std::find(std::begin(pieces), std::end(pieces), m) != std::end(pieces)) {
            if (m == "PA")
                m_absolute = true;
            else if (m == "PR")
                m_absolute = false;
            else if (m == "PU")
                m_penDown = false;
            else if (m == "PD")
                m_penDown = true;
            while (NumberFollows()) {
                const double x = ReadNumber();
                // HPGL's y grows upward; the sign is turned here, so box and points are already in
                // the turned direction.
                const double y = -ReadNumber();
                if (m_absolute) {
                    m_x = x;
                    m_y = y;
                } else {
                    m_x += x;
                    m_y += y;
                }
                // A first move with the pen up only sets the starting place; otherwise the points
                // would begin with a move from the origin. PU100,200;PD300,200; starts the box at
                // (100, -200) and adds one drawn segment from there to (300, -200).
                if (m_firstPending && !m_penDown) {
                    m_firstPending = false;
                    BoxEmpty = true;
                    Widen(x, y);
                } else {
                    AddSegment(RoundToInt(m_lastX), RoundToInt(m_lastY), RoundToInt(m_x), RoundToInt(m_y));
                }
                m_lastX = m_x;
                m_lastY = m_y;
                m_stepX = x - m_x;
                m_stepY = y - m_y;
            }
        } else if (m == "SP") {
            if (NumberFollows())
                ReadNumber();
        } else if (m == "AA") {
            ReadNumber();  // centre x
            ReadNumber();  // centre y
            ReadNumber();  // sweep angle
            if (NumberFollows())
                ReadNumber(); // chord angle
        } else if (m == "ZM") {
            const double x = ReadNumber();
            const double y = ReadNumber();
            const double z = ReadNumber();
            double px = x + m_stepX;
            double py = -y + m_stepY;
            if (!m_absolute) {
                px += m_x;
                py += m_y;
            }
            // The third number sets the pen before the segment is added, so it applies to this
            // very segment. After PA100,50; the command ZM200,80,1; draws from (100, -50) to (200,
            // -80).
            m_penDown = z != 0;
            AddSegment(RoundToInt(m_lastX), RoundToInt(m_lastY), RoundToInt(px), RoundToInt(py));
            m_firstPending = false;
            m_lastX = RoundToInt(px);
            m_lastY = RoundToInt(py);
        } else if (m.startsWith('!')) {
            if (!AtEnd())
                Read();
            SkipNumbers();
        } else if (m.startsWith('%')) {
            ReadLabel();
        } else {
            SkipNumbers();
        }
    }

    const QByteArray &m_data;
    qsizetype m_pos = 0;
    bool m_absolute = true;
    bool m_penDown = false;
    bool m_firstPending = true;
    // Positions stay unrounded between commands, so small relative steps add up: three steps of
    // 0.4 reach 1.2 and round to 1, where rounding each step would stay at 0.
    double m_x = 0, m_y = 0;
    double m_lastX = 0, m_lastY = 0;
    double m_stepX = 0, m_stepY = 0;
};

} // namespace

void ImportHPGLData(TBMObject &object, const QByteArray &plot, const THpglFitOptions &options)
{
    HpglReader reader(plot);
    try {
        reader.Run();
    } catch (const std::bad_alloc &) {
        throw HpglFormatError("the plot needs more memory than there is");
    }
    std::vector<TPolyPoint> points = std::move(reader.Points);

    if (!reader.BoxEmpty) {
        double sx = 1, sy = 1;
        if (options.Fit) {
            const double w = reader.MaxX - reader.MinX;
            const double h = reader.MaxY - reader.MinY;
            // A box without width or height gets factor 1, which avoids a division by zero.
            sx = w != 0 ? double(object.XR - object.XL) / w : 1.0;
            sy = h != 0 ? double(object.YR - object.YL) / h : 1.0;
            // The smaller factor serves both axes, which keeps the proportions: a 200 by 50 plot
            // in a 1000 by 500 frame has factors 5 and 10 and is scaled by 5.
            if (!options.FitAxesIndependently)
                sx = sy = std::min(sx, sy);
        }
        // The shift brings the box's least corner to XL, YL, and scaling then works from that
        // corner. With MinX 100, XL 1000 and factor 5, the shift is -900; a point at 300 moves to
        // 1200 and ends at 2000.
        const std::int32_t shiftX = RoundToInt(reader.MinX - object.XL);
        const std::int32_t shiftY = RoundToInt(reader.MinY - object.YL);
        for (TPolyPoint &p : points) {
            const double x = double(p.X) - shiftX;
            const double y = double(p.Y) - shiftY;
            // Summed in double: the object's corner plus the scaled offset
            // may leave the int32 range.
            p.X = RoundToInt(double(RoundToInt(sx * (x - object.XL))) + object.XL);
            p.Y = RoundToInt(double(RoundToInt(sy * (y - object.YL))) + object.YL);
        }
    }
    // The object is changed only from here on, after the steps that can throw, so a failed import
    // leaves it as it was. A plot without points still makes it an empty polyline.
    object.Points = std::move(points);
    object.Kind = ObjectKind::Polyline;
    object.Group = 0;
    object.AnchorX = object.XL + (object.XR - object.XL) / 2;
    object.AnchorY = object.YL + (object.YR - object.YL) / 2;
}

// False means there was no usable file and the object is untouched; a file that is there but
// cannot be read, or holds a bad plot, throws instead.
bool ImportHPGL(TBMObject &object, const QString &fileName, const THpglFitOptions &options)
{
    const QString path = FindFileIgnoringCase(fileName);
    if (!QFileInfo(path).isFile())
        return false;
    const TUserFileRead read = ReadUserFile(path, PlotFileMaxBytes);
    // Swapped for a pipe or a device since, or too long: as if missing.
    if (read.Problem == UserFileProblem::NotRegular || read.Problem == UserFileProblem::TooLarge)
        return false;
    if (!read)
        throw HpglFormatError("the plot file " + fileName.toStdString() + " cannot be read: "
                              + read.Reason.toStdString());
    ImportHPGLData(object, read.Bytes, options);
    return true;
}

} // namespace lx
