/*
 * Turns a job into rows of text cells for display: column titles, one row per object from index 1,
 * and a closing row with the selection rectangle. DebugTableRows fills the cells by position, so
 * the titles, the object rows and DebugTableColumns must change together. The helpers above it
 * format single cells; fractional values follow the user's decimal sign, while names and whole
 * numbers do not depend on the locale.
 */
#include "editor/debug_table.h"

#include <QLocale>

#include "model/bm_job.h"
#include "model/bm_object.h"

namespace lx {

namespace {

// Shortest form with that many significant digits, in the user's notation.
QString General(double value, int digits)
{
    // QString::number writes a point in every locale, hence the replacement below. Format 'g'
    // drops trailing zeros and turns to exponents when the digits run out: 1234.5 with 3 digits
    // becomes 1.23e+03.
    QString text = QString::number(value, 'g', digits);
    const QString separator = QLocale().decimalPoint();
    if (separator != QLatin1String("."))
        text.replace(u'.', separator);
    return text;
}

QString Joined(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
{
    return QStringLiteral("%1,%2,%3,%4").arg(a).arg(b).arg(c).arg(d);
}

QString KindName(const TBMObject &o)
{
    switch (o.Kind) {
    case ObjectKind::DataHeader: return QStringLiteral("Gruppe");
    case ObjectKind::Polyline: return QStringLiteral("Poly");
    case ObjectKind::Circle: return QStringLiteral("Kreis");
    case ObjectKind::Character:
        // Only the first line is shown, and an object without lines gives empty quotes. The text
        // is the sole argument, so a percent sign in it is not taken for a marker.
        return QStringLiteral("Text  \"%1\"").arg(o.LineCount() > 0 ? o.GetLine(1) : QString());
    case ObjectKind::Rectangle: return QStringLiteral("Rechteck");
    case ObjectKind::Picture: return QStringLiteral("Bild");
    case ObjectKind::DrillHole: return QStringLiteral("Bohrung");
    case ObjectKind::DrillMark: return QStringLiteral("Bohrungsmarkierung");
    default: return QStringLiteral("Unb. Objekt");
    }
}

QString EngraveModeName(std::uint8_t mode)
{
    switch (mode) {
    case 0: return QStringLiteral("keine");
    case 1: return QStringLiteral("normal");
    case 2: return QStringLiteral("Rahmen");
    case 3: return QStringLiteral("Durchbruch");
    default: return QStringLiteral("Unbekannt");
    }
}

bool HasSize(const TBMObject &o)
{
    // For objects that fail this test the Size cell stays empty instead of showing a number.
    return o.Kind == ObjectKind::Character
           || (o.Kind == ObjectKind::DataHeader && (o.TextFlags.Has(0) || o.TextFlags.Has(1)));
}

} // namespace

QString DebugDegrees(std::int32_t tenths)
{
    // With three significant digits the tenths are lost from 100 degrees on: 1234 gives 123.
    return General(tenths / 10.0, 3) + QChar(0x00B0);
}

std::vector<QStringList> DebugTableRows(const TBMJob &job, const TRectL &selection)
{
    const auto emptyRow = [] {
        QStringList row;
        for (int c = 0; c < DebugTableColumns; ++c)
            row.append(QString());
        return row;
    };
    // This also catches a job without a plate, so the code below can count on at least one object.
    if (job.Count() <= 1)
        return {emptyRow(), emptyRow()};

    std::vector<QStringList> rows;
    // Titles, Count() - 1 objects and the selection row: a plate with 3 objects has Count() 4 and
    // needs 5 rows.
    rows.reserve(std::size_t(job.Count()) + 1);
    rows.push_back({QStringLiteral("Nr."), QStringLiteral("Typ"), QStringLiteral("Gruppe"),
                    QStringLiteral("XL,YL,XR,YR"), QStringLiteral("UXL,UYL,UXR,UYR"), QStringLiteral("Neige"),
                    QStringLiteral("Dreh"), QStringLiteral("ScaleX"), QStringLiteral("ScaleY"), QStringLiteral("Size"),
                    QStringLiteral("Bezug"), QStringLiteral("Gravur"), QStringLiteral("BPX"), QStringLiteral("BPY")});
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        // An asterisk after the number shows that the object is marked, as in 3*.
        rows.push_back({QString::number(i) + (o.Marked ? QStringLiteral("*") : QString()),
                        KindName(o),
                        QString::number(o.Group),
                        Joined(o.XL, o.YL, o.XR, o.YR),
                        Joined(o.UXL, o.UYL, o.UXR, o.UYR),
                        DebugDegrees(o.Slant),
                        DebugDegrees(o.Rotation),
                        General(o.ScaleX, 4),
                        General(o.ScaleY, 4),
                        HasSize(o) ? QString::number(o.Size) : QString(),
                        QString::number(o.AnchorPos),
                        EngraveModeName(o.EngraveMode),
                        General(o.AnchorX, 15),
                        General(o.AnchorY, 15)});
    }
    // Starting from an empty row keeps the cell count equal to the other rows. Cells 1 and 3 fall
    // under the type and the XL,YL,XR,YR columns.
    QStringList last = emptyRow();
    last[1] = QStringLiteral("Selection");
    last[3] = Joined(selection.Left, selection.Top, selection.Right, selection.Bottom);
    rows.push_back(last);
    return rows;
}

} // namespace lx
