/*
 * Turns material, resource and production article data into the texts and grid rows that windows
 * show, and turns edited texts back into stored values. Functions come largely in pairs, one
 * reading and one writing, and each pair has to agree on scales, separators and field order.
 * Labels and messages are looked up by number in the language store. The article part goes from a
 * TBMJob through TArticleData and back, and can write the job and its production lines to disk
 * under one base name. The last functions find the ini file and list its sections, glues and
 * values.
 */
#include "production/material_forms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

#include "files/job_file.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "platform/atomic_file.h"
#include "platform/ini_file.h"
#include "production/calc_tools.h"
#include "production/material_parameter.h"
#include "settings/number_field_check.h"
#include "settings/program_paths.h"

namespace lx {

namespace {

QString Text(int number) { return LanguagePropertyDialog().GetText(number); }

// Links a parameter name as written in a resource line to the number of its label text; Property
// decides which of the two row lists takes it.
struct KnownName {
    const char *Name;
    int Label;
    bool Property;
};
// A name absent from this table gets no row, so it also vanishes from the line that
// ResourceParamsFromRows builds. A new parameter needs an entry here, spelled exactly as in the
// line, since the match is case-sensitive.
const KnownName kNames[] = {
    {"ResTyp", 88863, true},         {"ResBearb", 88876, true},     {"VUnit", 88877, true},
    {"VXY", 88878, false},           {"VZ", 88879, false},          {"StepSizeY", 88880, false},
    {"StepSizeX", 88881, false},     {"ResKosten", 88882, false},   {"ResZeit", 88883, false},
    {"ResZeitEinheit", 88884, false}, {"KEinheit", 88885, false},
};

// -1 marks a length that is not set and is tested before scaling, otherwise it would show as a
// small negative number. With divisor 100, a stored 1250 is formatted from 12.5.
QString Length(std::int32_t v, double divisor)
{
    return v == -1 ? QStringLiteral("---") : FormatFloat(QStringLiteral("0.00"), v / divisor);
}

QString Cut(const QString &s) { return s.left(255); }

// A caption as a field's name in messages: no access key, no colon.
QString FieldName(QString caption)
{
    caption.remove(QLatin1Char('&'));
    while (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption.trimmed();
}

} // namespace

QString MissingMaterialListMessage(const TMaterialParameter &m)
{
    const QFileInfo file(m.MaterialListFileName());
    return Text(88856).arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()));
}

// Most values are compared as exact text, so a ResTyp of "a" gets no note. ResKosten and ResZeit
// get theirs whatever the value is.
QString ResourceValueNote(const QString &name, const QString &value)
{
    if (name == QLatin1String("ResTyp"))
        return value == QLatin1String("A") ? Text(88886) : QString();
    if (name == QLatin1String("ResBearb"))
        return value == QLatin1String("B") ? Text(88887) : value == QLatin1String("S") ? Text(88888) : QString();
    if (name == QLatin1String("VUnit"))
        return value == QLatin1String("1") ? QStringLiteral("mm/sec")
                                           : value == QLatin1String("2") ? QStringLiteral("m/sec") : QString();
    if (name == QLatin1String("ResKosten"))
        return Text(88895);
    if (name == QLatin1String("ResZeit"))
        return Text(88896);
    if (name == QLatin1String("ResZeitEinheit"))
        return value == QLatin1String("1") ? Text(88889) : value == QLatin1String("2") ? Text(88890) : QString();
    // The unit names sit in one text separated by "|" and the value counts from 1. With three
    // units, "2" picks the second, while "0", "4" or "x" give an empty note.
    if (name == QLatin1String("KEinheit")) {
        const QStringList units = Text(88891).split(QLatin1Char('|'));
        bool ok = false;
        const int n = value.toInt(&ok);
        return ok && n >= 1 && n <= units.size() ? units[n - 1] : QString();
    }
    return QString();
}

TResourceValueRows ResourceValueRows(const QString &line)
{
    TResourceValueRows out;
    // Without a "#" the index is -1, so mid(0) takes the whole line as pairs.
    const qsizetype hash = line.indexOf(QLatin1Char('#'));
    const QStringList pairs = line.mid(hash + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        const qsizetype colon = pair.indexOf(QLatin1Char(':'));
        // A piece without a colon is skipped. Only the first colon splits, so further colons stay
        // in the value.
        if (colon < 0)
            continue;
        const QString name = pair.left(colon), value = pair.mid(colon + 1);
        // For "7#VXY:20;Foo:1;ResTyp:A;" this puts ResTyp into Properties and VXY into Values, and
        // Foo matches nothing. A name that occurs twice yields two rows.
        for (const KnownName &k : kNames)
            if (name == QLatin1String(k.Name)) {
                (k.Property ? out.Properties : out.Values)
                    .push_back({name, Text(k.Label), value, ResourceValueNote(name, value)});
                break;
            }
    }
    return out;
}

// Yields only the part after "#", so the caller has to put the id in front. Labels and notes are
// dropped. The order can differ from the line that was read: "VXY:20;ResTyp:A;" comes back as
// "ResTyp:A;VXY:20;".
QString ResourceParamsFromRows(const TResourceValueRows &rows)
{
    QString out;
    for (const auto *list : {&rows.Properties, &rows.Values})
        for (const TResourceValueRow &r : *list)
            out += r.Name + QLatin1Char(':') + r.Value + QLatin1Char(';');
    return out;
}

TMaterialFieldTexts MaterialFieldTexts(const TMaterialParameter &m)
{
    TMaterialFieldTexts t;
    t.Width = Length(m.Width, 100);
    // Type 2 keeps its length at another scale: a stored 2500 is shown from 2.5 for type 2 and
    // from 25 otherwise. The divisor must match the factor in StoreMaterialFields, or showing and
    // storing would change the length.
    t.Length = Length(m.Length, m.MaterialType == 2 ? 1000 : 100);
    t.Thickness = Length(m.Thickness, 100);
    t.Colour = m.Colour;
    t.Cost = FormatFloat(QStringLiteral("0.00"), m.MaterialCost / 100.0);
    // Any type other than 2 shows as index 0 and is stored back as 1; the cost unit works the same
    // way.
    t.TypeIndex = m.MaterialType == 2 ? 1 : 0;
    t.CostUnitIndex = m.CostUnit == 2 ? 1 : 0;
    return t;
}

QString MaterialSizeText(const TMaterialParameter &m)
{
    QString text = Length(m.Width, 100) + QStringLiteral(" x ") + Length(m.Length, 100);
    if (!m.UnitText.isEmpty())
        text += QLatin1Char(' ') + m.UnitText;
    return text;
}

// Works in two passes: all four numbers are checked and converted into a local array, and m is
// touched only after the last one has passed. The first bad field ends the check, so error names
// just that one.
bool StoreMaterialFields(TMaterialParameter &m, const TMaterialFieldTexts &t, QString *error)
{
    struct Field {
        const QString &text;
        int label;
        double factor;
        std::int32_t *target;
    };
    // The length factor follows the type chosen in t, not the one still in m, because both are
    // stored together.
    const Field fields[] = {
        {t.Width, 88859, 100, &m.Width},
        {t.Length, 88860, t.TypeIndex == 1 ? 1000.0 : 100.0, &m.Length},
        {t.Thickness, 88861, 100, &m.Thickness},
        {t.Cost, 88866, 100, &m.MaterialCost},
    };
    std::int32_t values[4] = {};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        const Field &f = fields[i];
        if (f.text.trimmed() == QLatin1String("---")) {
            values[i] = -1; // shown for a length that is not set
            continue;
        }
        // Keeps the scaled result inside 32 bits: 2e9 lies below 2147483647. Factor 100 allows up
        // to 20,000,000 and factor 1000 up to 2,000,000.
        const double limit = 2e9 / f.factor;
        const QString message = FieldValueError(FieldName(Text(f.label)), f.text, QStringLiteral("0.00"),
                                                -limit, limit);
        if (!message.isEmpty()) {
            if (error)
                *error = message;
            return false;
        }
        // Rounding is needed because a plain cast truncates: 0.29 * 100 is slightly below 29 in
        // floating point and would be stored as 28. The dereference relies on FieldValueError
        // having accepted the text.
        values[i] = std::int32_t(std::nearbyint(*ReadFloatText(f.text) * f.factor));
    }
    for (std::size_t i = 0; i < std::size(fields); ++i)
        *fields[i].target = values[i];
    m.MaterialType = t.TypeIndex + 1;
    m.Colour = t.Colour;
    m.CostUnit = t.CostUnitIndex + 1;
    return true;
}

// Counterpart of StoreArticleData; a field added to TArticleData has to be copied in both, or
// edits to it are lost.
TArticleData ArticleDataOf(const TBMJob &job)
{
    TArticleData a;
    a.MaterialCode = job.Materialcode;
    a.MaterialDescription = job.MaterialCodeName;
    a.CustomerName = job.CustomerName;
    a.CustomerID = job.CustomerID;
    a.ResourceId = job.RessourceID;
    a.ArticleNo = job.ArticleNo;
    a.ArticleVersion = job.ArticleVersionNo;
    a.ResourceName = job.ResourceName;
    a.Worksteps = job.JobWorksteps;
    return a;
}

void StoreArticleData(TBMJob &job, const TArticleData &a)
{
    job.Materialcode = Cut(a.MaterialCode);
    job.MaterialCodeName = Cut(a.MaterialDescription);
    job.RessourceID = Cut(a.ResourceId);
    job.CustomerName = Cut(a.CustomerName);
    job.CustomerID = Cut(a.CustomerID);
    job.ArticleNo = Cut(a.ArticleNo);
    job.ArticleVersionNo = Cut(a.ArticleVersion);
    job.ResourceName = Cut(a.ResourceName);
    job.JobWorksteps = a.Worksteps;
}

QString WorkStepLine(const QString &materialCode, const QString &resourceId, const QString &materialDescription,
                     const QString &resourceDescription, const QString &hint, const QString &version)
{
    // Nothing is escaped, so the texts must not contain "#"; one inside a text would shift the
    // fields after it when WorkStepFields splits the line.
    return QStringList{materialCode, resourceId, materialDescription, resourceDescription, hint, version}.join(
        QLatin1Char('#'));
}

QStringList WorkStepFields(const QString &line)
{
    QStringList f = line.split(QLatin1Char('#'));
    // Padding lets callers index f[0] to f[5] without checking, even for an empty line. Fields
    // beyond the sixth are kept.
    while (f.size() < 6)
        f << QString();
    return f;
}

QString WorkStepCode(const QString &resourceId, const QString &articleNo, const QString &version,
                     const QString &materialCode)
{
    QString s = resourceId + QLatin1Char(' ') + articleNo + QStringLiteral(" - ") + version;
    if (!materialCode.isEmpty())
        s += QLatin1Char(' ') + materialCode;
    return s;
}

std::vector<QStringList> ArticleWorkStepRows(const TArticleData &a)
{
    std::vector<QStringList> rows;
    rows.push_back({QStringLiteral("1"),
                    a.ResourceId + QLatin1Char(' ') + a.ArticleNo + QStringLiteral(" - ") + a.ArticleVersion +
                        QLatin1Char(' ') + a.MaterialCode,
                    a.ResourceName + QStringLiteral(" / ") + a.MaterialDescription, QString()});
    for (int i = 0; i < a.Worksteps.size(); ++i) {
        // With article number "100", the line "M5#R1#Steel#Laser#Deburr#2" gives the code "R1 100
        // - 2 M5", the name "Laser / Steel" and the hint "Deburr". The article number comes from
        // the article, since a line holds none.
        const QStringList f = WorkStepFields(a.Worksteps[i]);
        rows.push_back({QString::number(i + 2), WorkStepCode(f[1], a.ArticleNo, f[5], f[0]),
                        f[3] + QStringLiteral(" / ") + f[2], f[4]});
    }
    return rows;
}

std::vector<QStringList> OrderFormWorkStepRows(const QStringList &steps)
{
    std::vector<QStringList> rows;
    for (int i = 0; i < steps.size(); ++i) {
        const QStringList f = WorkStepFields(steps[i]);
        QString code = f[1] + QLatin1Char(' ') + f[2] + QStringLiteral(" - ") + f[5];
        if (!f[0].isEmpty())
            code += QStringLiteral(" M") + f[0];
        rows.push_back({QString::number(i + 2), code, f[3] + QStringLiteral(" / ") + f[2], f[4]});
    }
    return rows;
}

// The joined name is tested as a whole, which covers all four parts at once. An article number
// such as "12/3" or "1..2" is therefore refused too.
std::optional<QString> ProductionArticleBaseName(const TBMJob &job, QString *error)
{
    const QString name = job.RessourceID + QLatin1Char(' ') + job.ArticleNo + QStringLiteral(" - ") +
                         job.ArticleVersionNo + QLatin1Char(' ') + job.Materialcode;
    // The name comes from the job's texts: none may lead out of the folder.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QStringLiteral(".."))) {
        if (error)
            *error = Text(88897).arg(name);
        return std::nullopt;
    }
    return name;
}

bool CreateProductionArticle(TCalcTools &tools, TBMJob &job, QString *writtenPa, QString *error)
{
    const auto base = ProductionArticleBaseName(job, error);
    if (!base)
        return false;
    const QDir dir(ProductionArticleDir());
    if (!QDir().mkpath(dir.path())) {
        if (error)
            *error = Text(98913).arg(QDir::toNativeSeparators(dir.path()), QString());
        return false;
    }
    // job.FileName changes before the save runs, so the former name is kept to be put back if
    // saving fails.
    const QString previous = job.FileName;
    job.FileName = dir.filePath(*base + QStringLiteral(".qxf"));
    if (!SaveToFile(job, QString(), error)) {
        job.FileName = previous;
        return false;
    }
    // GetProductionData is called only once Job is set. The pointer stays in tools after the
    // return, so job must outlive any later use of it.
    tools.Job = &job;
    QStringList lines;
    tools.GetProductionData(lines);
    const QString pa = dir.filePath(*base + QStringLiteral(".pa"));
    QByteArray data;
    // Every line, the last included, ends in CR LF and is encoded as UTF-8.
    for (const QString &l : lines)
        data += l.toUtf8() + "\r\n";
    if (!WriteFileAtomically(pa, data, error))
        return false;
    if (writtenPa)
        *writtenPa = pa;
    return true;
}

QString MaterialCalcPath()
{
    const QString path = QDir(UserConfigDir()).filePath(QString::fromLatin1(MaterialCalcFileName));
    // The copy is made only while the user has no such file, so existing edits are never
    // overwritten. If the program folder has none either, the returned path names a file that does
    // not exist yet.
    if (!QFileInfo::exists(path)) {
        const QString shipped = QDir(ProgramDir()).filePath(QString::fromLatin1(MaterialCalcFileName));
        if (QFileInfo::exists(shipped)) {
            // QFile::copy does not create folders, so the target folder has to exist first.
            QDir().mkpath(UserConfigDir());
            QFile::copy(shipped, path);
        }
    }
    return path;
}

QStringList MaterialCalcSections(const IniFile &ini)
{
    QStringList out;
    for (const QString &s : ini.ReadSections())
        if (s != QLatin1String("Kleber"))
            out << s;
    return out;
}

QStringList MaterialCalcGlues(const IniFile &ini)
{
    // The text for no glue takes index 0, so the keys of the section start at index 1.
    return QStringList{Text(88913)} + ini.ReadSection(QStringLiteral("Kleber"));
}

QStringList MaterialCalcValues(const IniFile &ini, const QString &section)
{
    QStringList out;
    // The result has one entry per key in table order, so callers can match values to keys by
    // index.
    for (const TMaterialCalcKey &k : MaterialCalcKeys)
        out << ini.ReadString(section, QString::fromLatin1(k.Key), QString::fromLatin1(k.Default));
    return out;
}

} // namespace lx
