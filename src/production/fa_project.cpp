/*
 * Holds the data of a production article and the calculations on it: it reads and writes the
 * article as an ini file, exchanges its card layout with a job, places holes, keeps the list of
 * work steps and works out material consumption. Measures are doubles in millimetres here and
 * whole hundredths in a job. Holes and steps sit in fixed arrays with a separate count, and their
 * access methods number them from 1. BuildStandardHoles has to run after a change of card size or
 * hole settings, before ApplyToJob uses the positions. CalculateConsumption relies on
 * OrderedQuantity, which comes from InitFromArticleNumber or ImportPdfQuantity and is not stored
 * in the file.
 */
#include "production/fa_project.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>

#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <optional>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "pdf/pdf_renderer.h"
#include "platform/ini_file.h"
#include "production/fa_database.h"
#include "production/order_data.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"

namespace lx {

namespace {

QString Text(int number) { return LanguagePropertyDialog().GetText(number); }

void SetError(QString *error, const QString &message)
{
    // Callers that need no message pass null.
    if (error)
        *error = message;
}

// trunc(a / b) as an int; 0 when b is not positive or the result does not fit.
int TruncDiv(double a, double b)
{
    // The negated test also refuses a NaN divisor. The cut goes towards zero, so 98 / 11 gives 8,
    // and a negative dividend can give a negative count, which callers must treat like none.
    if (!(b > 0) || !std::isfinite(a))
        return 0;
    const double q = std::trunc(a / b);
    if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min())
        return 0;
    return int(q);
}

// The unit of a job: 85.5 mm becomes 8550. The product has to fit into 32 bits.
std::int32_t Round100(double mm) { return std::int32_t(std::nearbyint(mm * 100)); }

// Numbers always with "."; they read back with "." or ",".
QString Num(double v) { return QLocale::c().toString(v, 'g', QLocale::FloatingPointShortest); }

QString Fixed2(double v) { return QString::number(v, 'f', 2); }

// These section names are part of the file format. Renaming one makes existing files read as if
// that section were empty, with the fallback values in its place.
const QString kArticle = QStringLiteral("Artikel");
const QString kLayout = QStringLiteral("Layout");
const QString kHoles = QStringLiteral("Bohrungen");
const QString kSteps = QStringLiteral("Arbeitsschritte");
const QString kNotes = QStringLiteral("Notizen");
const QString kFiles = QStringLiteral("FADateien");
const QString kLinked = QStringLiteral("VerbundeneArtikel");
const QString kLudex = QStringLiteral("Ludex");

// Numbers are written with "."; files written with the decimal comma read
// too ("12,345" is twelve point three four five): the C locale would take
// that comma for a thousands separator, so no group separator is accepted.
double ArticleNumber(const QString &text, bool *ok)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    // Since the comma becomes a point, a text with both, such as "1.234,5", turns into "1.234.5"
    // and does not read, instead of giving a wrong number.
    const double v = c.toDouble(QString(text).replace(QLatin1Char(','), QLatin1Char('.')), ok);
    // The C locale also accepts "inf" and "nan"; both are refused here because no measure can use
    // them. The caller must pass a valid ok pointer.
    if (!*ok || !std::isfinite(v)) {
        *ok = false;
        return 0;
    }
    return v;
}

// Reads numbers of one file; the first that does not read is kept.
class NumberReader {
public:
    // Keeps a reference, so the ini object has to outlive the reader.
    explicit NumberReader(const IniFile &ini) : m_ini(ini) {}
    double Float(const QString &section, const QString &key, const QString &fallback)
    {
        const QString text = m_ini.ReadString(section, key, fallback).trimmed();
        bool ok = false;
        const double v = ArticleNumber(text, &ok);
        if (!ok) {
            // An empty m_badKey means that no number has failed yet. Reading goes on after a
            // failure, so ReadArticle can fetch all fields in a row and test once at the end.
            if (m_badKey.isEmpty()) {
                m_badKey = key;
                m_badText = text;
            }
            return 0;
        }
        return v;
    }
    int Int(const QString &section, const QString &key, int fallback)
    {
        const QString text = m_ini.ReadString(section, key, QString::number(fallback)).trimmed();
        bool ok = false;
        const int v = text.toInt(&ok);
        if (!ok && m_badKey.isEmpty()) {
            m_badKey = key;
            m_badText = text;
        }
        // Unlike Float, which gives 0, a failed integer gives the fallback; the load is refused
        // either way, since the key has been noted.
        return ok ? v : fallback;
    }
    QString m_badKey;
    QString m_badText;

private:
    const IniFile &m_ini;
};

bool BadFileName(const QString &name) { return !UsableAsFileName(name); }

} // namespace

TLudexFAProject::TLudexFAProject() { Reset(); }

// Brings back a small usable layout: with these values CellsAcross and CellsDown both give (100 -
// 1 - 1) / (10 + 1), cut to 8. Resource and Material are not touched; InitFromArticleNumber sets
// both itself after calling this.
void TLudexFAProject::Reset()
{
    Number = QStringLiteral("000000");
    Version = QStringLiteral("01");
    UnitText = QStringLiteral("mm");
    AreaUnitText = QStringLiteral("qmm");
    InfoText.clear();
    JobFile.clear();
    for (TSingleWorkStep &s : WorkSteps)
        s = TSingleWorkStep{};
    CardWidth = CardLength = 10;
    MatrixWidth = MatrixLength = 100;
    MaterialWidth = MaterialLength = 1000;
    MatrixUsageRatio = 1;
    MarginLeft = MarginRight = MarginTop = MarginBottom = 1;
    ColumnGap = RowGap = 1;
    Thickness = 1;
    CornerRadius = 1;
    UseHoles = false;
    StandardHoleCount = ExtraHoleCount = 0;
    StandardHoles.fill(TFAHole{});
    ExtraHoles.fill(TFAHole{});
    HoleMode = 1;
    HoleType = 0;
    HoleDistance = HoleDistanceX = HoleDistanceY = 5;
    HoleHeight = HoleWidth = 3;
    Shape = 0;
    OrderedQuantity = 1;
    WorkStepCount = 0;
    PdfData = TLudexFAData{};
}

QString TLudexFAProject::DisplayName() const
{
    // The M is put in front only when the code has no capital M: resource "AB", number "123456",
    // version "02" and material "1000" give "AB 123456-02 M1000". The same text is the file name,
    // so changing one of these four fields makes the article save to another file.
    const QString code = Material.contains(QLatin1Char('M')) ? Material : QStringLiteral("M") + Material;
    return Resource + QLatin1Char(' ') + Number + QLatin1Char('-') + Version + QLatin1Char(' ') + code;
}

QString TLudexFAProject::FileName() const { return QDir(ArticleDir()).filePath(DisplayName() + QStringLiteral(".pa")); }

bool TLudexFAProject::SaveToFile(QString *error) const
{
    const QString name = DisplayName();
    // Tested before the folder is made, because the name is built from free text and may hold
    // characters a file name cannot have.
    if (BadFileName(name)) {
        SetError(error, Text(89305).arg(name));
        return false;
    }
    QDir().mkpath(ArticleDir());
    return SaveToPath(FileName(), error);
}

bool TLudexFAProject::SaveToPath(const QString &path, QString *error) const
{
    // Written whole into a fresh file beside the target, then renamed over it.
    QTemporaryFile temp(path + QStringLiteral(".XXXXXX"));
    if (!temp.open()) {
        SetError(error, Text(89302).arg(QDir::toNativeSeparators(path), temp.errorString()));
        return false;
    }
    // Closed so that the ini object can open the file by its name. The file itself stays, and is
    // deleted with temp on each early return below.
    temp.close();
    try {
        IniFile ini(temp.fileName());
        ini.BeginUpdate();
        ini.WriteString(kArticle, QStringLiteral("Nummer"), Number);
        ini.WriteString(kArticle, QStringLiteral("Version"), Version);
        ini.WriteString(kArticle, QStringLiteral("Ressource"), Resource);
        ini.WriteString(kArticle, QStringLiteral("Material"), Material);
        ini.WriteString(kArticle, QStringLiteral("Infotext"), InfoText);

        ini.WriteString(kLayout, QStringLiteral("Breite"), Num(CardWidth));
        ini.WriteString(kLayout, QStringLiteral("Laenge"), Num(CardLength));
        ini.WriteString(kLayout, QStringLiteral("Matrixbreite"), Num(MatrixWidth));
        ini.WriteString(kLayout, QStringLiteral("Matrixlaenge"), Num(MatrixLength));
        ini.WriteString(kLayout, QStringLiteral("RandLinks"), Num(MarginLeft));
        ini.WriteString(kLayout, QStringLiteral("RandRechts"), Num(MarginRight));
        ini.WriteString(kLayout, QStringLiteral("RandOben"), Num(MarginTop));
        ini.WriteString(kLayout, QStringLiteral("RandUnten"), Num(MarginBottom));
        ini.WriteString(kLayout, QStringLiteral("Spaltenabstand"), Num(ColumnGap));
        ini.WriteString(kLayout, QStringLiteral("Zeilenabstand"), Num(RowGap));
        ini.WriteString(kLayout, QStringLiteral("Eckenradius"), Num(CornerRadius));
        // The file counts shapes from 1, the article from 0. A shape above 3 is not written, so a
        // fresh file then lacks the key and reads back as form 1, shape 0.
        if (Shape <= 3)
            ini.WriteInteger(kLayout, QStringLiteral("Form"), Shape + 1);

        ini.WriteBool(kHoles, QStringLiteral("Verwenden"), UseHoles);
        ini.WriteInteger(kHoles, QStringLiteral("Modus"), HoleMode);
        ini.WriteInteger(kHoles, QStringLiteral("AnzStandard"), StandardHoleCount);
        ini.WriteInteger(kHoles, QStringLiteral("AnzZusatz"), ExtraHoleCount);
        ini.WriteInteger(kHoles, QStringLiteral("Typ"), HoleType);
        ini.WriteString(kHoles, QStringLiteral("AbstandXY"), Num(HoleDistance));
        ini.WriteString(kHoles, QStringLiteral("AbstandX"), Num(HoleDistanceX));
        ini.WriteString(kHoles, QStringLiteral("AbstandY"), Num(HoleDistanceY));
        ini.WriteString(kHoles, QStringLiteral("Breite"), Num(HoleWidth));
        ini.WriteString(kHoles, QStringLiteral("Hoehe"), Num(HoleHeight));
        for (int i = 1; i <= 5; ++i) {
            ini.WriteString(kHoles, QStringLiteral("StandardX%1").arg(i), Num(StandardHoles[std::size_t(i - 1)].X));
            ini.WriteString(kHoles, QStringLiteral("StandardY%1").arg(i), Num(StandardHoles[std::size_t(i - 1)].Y));
        }
        // All slots are written, used or not; the count above tells how many are valid.
        for (int i = 1; i <= MaxHoles; ++i) {
            const TFAHole &h = ExtraHoles[std::size_t(i - 1)];
            ini.WriteString(kHoles, QStringLiteral("ZusatzX%1").arg(i), Num(h.X));
            ini.WriteString(kHoles, QStringLiteral("ZusatzY%1").arg(i), Num(h.Y));
            ini.WriteString(kHoles, QStringLiteral("ZusatzHoehe%1").arg(i), Num(h.Height));
            ini.WriteString(kHoles, QStringLiteral("ZusatzBreite%1").arg(i), Num(h.Width));
            ini.WriteInteger(kHoles, QStringLiteral("ZusatzTyp%1").arg(i), h.Type);
        }

        // Of a step's figures just the quantity is stored. Comments, areas and usage ratio come
        // from CalculateConsumption and have to be worked out again after a load.
        ini.WriteInteger(kSteps, QStringLiteral("Anzahl"), WorkStepCount);
        for (int i = 1; i <= MaxWorkSteps; ++i) {
            const TSingleWorkStep &s = WorkSteps[std::size_t(i - 1)];
            ini.WriteInteger(kSteps, QStringLiteral("Typ%1").arg(i), s.Kind);
            ini.WriteString(kSteps, QStringLiteral("RessourceID%1").arg(i), s.ResourceId);
            ini.WriteString(kSteps, QStringLiteral("Materialcode%1").arg(i), s.MaterialCode);
            ini.WriteString(kSteps, QStringLiteral("MengePerWS%1").arg(i), Num(s.QuantityPerStep));
        }
        // Writes the count and then the lines, numbered from 0, while holes and steps are numbered
        // from 1. The reading counterpart in ReadArticle depends on the same numbering.
        auto list = [&](const QString &section, const QString &key, const QStringList &lines) {
            ini.WriteInteger(section, QStringLiteral("Anzahl"), int(lines.size()));
            for (int i = 0; i < lines.size(); ++i)
                ini.WriteString(section, key + QString::number(i), lines[i]);
        };
        list(kNotes, QStringLiteral("Zeile"), Notes);
        list(kFiles, QStringLiteral("Zeile"), Files);
        list(kLinked, QStringLiteral("Nr"), LinkedArticles);
        ini.WriteString(kLudex, QStringLiteral("LudexJobDatei"), JobFile);
        ini.EndUpdate();
    } catch (const std::exception &e) {
        SetError(error, Text(89302).arg(QDir::toNativeSeparators(path), QString::fromUtf8(e.what())));
        return false;
    }
    // A rename does not replace an existing file, so a leftover ".old" has to go before the
    // present file can take that name. From here until the new file is in place, ".old" is the
    // copy to fall back on.
    QFile::remove(path + QStringLiteral(".old"));
    if (QFileInfo::exists(path) && !QFile::rename(path, path + QStringLiteral(".old"))) {
        SetError(error, Text(89302).arg(QDir::toNativeSeparators(path), QString()));
        return false;
    }
    if (!temp.rename(path)) {
        // Puts the former file back under its name. If there was none, this rename fails without
        // effect.
        QFile::rename(path + QStringLiteral(".old"), path);
        SetError(error, Text(89302).arg(QDir::toNativeSeparators(path), temp.errorString()));
        return false;
    }
    // After the rename temp stands for the target itself and would delete it when it goes out of
    // scope.
    temp.setAutoRemove(false);
    QFile::remove(path + QStringLiteral(".old"));
    return true;
}

bool TLudexFAProject::LoadFromFile(const QString &baseName, QString *error)
{
    return LoadFromPath(QDir(ArticleDir()).filePath(baseName + QStringLiteral(".pa")), error);
}

bool TLudexFAProject::LoadFromPath(const QString &path, QString *error)
{
    // A file that does not exist counts as success and leaves the article as it was, so true does
    // not prove that something was read.
    if (!QFileInfo::exists(path))
        return true;
    QString reason;
    const UserFileProblem problem = CheckUserFile(path, MaxArticleFileBytes, &reason);
    if (problem != UserFileProblem::None) {
        SetError(error, FileRefusalText(path, problem, reason, MaxArticleFileBytes));
        return false;
    }
    try {
        return ReadArticle(path, error);
    } catch (const std::bad_alloc &) {
        SetError(error, OutOfMemoryText(path));
        return false;
    }
}

bool TLudexFAProject::ReadArticle(const QString &path, QString *error)
{
    const IniFile ini(path);
    NumberReader n(ini);
    // Everything is read into a copy, which replaces the article only after all numbers proved
    // readable; a bad file leaves the article unchanged. Starting from the present values also
    // keeps what the file does not hold, such as the ordered quantity and the material size.
    TLudexFAProject a = *this;
    a.Number = ini.ReadString(kArticle, QStringLiteral("Nummer"), QString());
    a.Version = ini.ReadString(kArticle, QStringLiteral("Version"), QString());
    a.Resource = ini.ReadString(kArticle, QStringLiteral("Ressource"), QString());
    a.Material = ini.ReadString(kArticle, QStringLiteral("Material"), QString());
    a.InfoText = ini.ReadString(kArticle, QStringLiteral("Infotext"), QString());

    a.CardWidth = n.Float(kLayout, QStringLiteral("Breite"), QStringLiteral("10"));
    a.CardLength = n.Float(kLayout, QStringLiteral("Laenge"), QStringLiteral("10"));
    a.MatrixWidth = n.Float(kLayout, QStringLiteral("Matrixbreite"), QStringLiteral("100"));
    a.MatrixLength = n.Float(kLayout, QStringLiteral("Matrixlaenge"), QStringLiteral("100"));
    // Missing margins and gaps read as 0, although Reset sets them to 1.
    a.MarginLeft = n.Float(kLayout, QStringLiteral("RandLinks"), QStringLiteral("0"));
    a.MarginRight = n.Float(kLayout, QStringLiteral("RandRechts"), QStringLiteral("0"));
    a.MarginTop = n.Float(kLayout, QStringLiteral("RandOben"), QStringLiteral("0"));
    a.MarginBottom = n.Float(kLayout, QStringLiteral("RandUnten"), QStringLiteral("0"));
    a.ColumnGap = n.Float(kLayout, QStringLiteral("Spaltenabstand"), QStringLiteral("0"));
    a.RowGap = n.Float(kLayout, QStringLiteral("Zeilenabstand"), QStringLiteral("0"));
    a.CornerRadius = n.Float(kLayout, QStringLiteral("Eckenradius"), QStringLiteral("0"));
    const int form = n.Int(kLayout, QStringLiteral("Form"), 1);
    // Form 4 becomes shape 3, the rounded card. A number outside 1 to 4 keeps the shape the
    // article had before.
    if (form >= 1 && form <= 4)
        a.Shape = std::uint8_t(form - 1);

    a.UseHoles = ini.ReadBool(kHoles, QStringLiteral("Verwenden"), false);
    a.HoleMode = std::uint8_t(n.Int(kHoles, QStringLiteral("Modus"), 1));
    // The counts later serve as loop limits over the arrays, so they are held within the array
    // size here.
    a.StandardHoleCount = std::clamp(n.Int(kHoles, QStringLiteral("AnzStandard"), 4), 0, MaxHoles);
    a.ExtraHoleCount = std::clamp(n.Int(kHoles, QStringLiteral("AnzZusatz"), 0), 0, MaxHoles);
    a.HoleType = std::uint8_t(n.Int(kHoles, QStringLiteral("Typ"), 1));
    a.HoleDistance = n.Float(kHoles, QStringLiteral("AbstandXY"), QStringLiteral("5"));
    a.HoleDistanceX = n.Float(kHoles, QStringLiteral("AbstandX"), QStringLiteral("5"));
    a.HoleDistanceY = n.Float(kHoles, QStringLiteral("AbstandY"), QStringLiteral("5"));
    a.HoleWidth = n.Float(kHoles, QStringLiteral("Breite"), QStringLiteral("3"));
    a.HoleHeight = n.Float(kHoles, QStringLiteral("Hoehe"), QStringLiteral("3"));
    for (int i = 1; i <= 5; ++i) {
        a.StandardHoles[std::size_t(i - 1)].X = n.Float(kHoles, QStringLiteral("StandardX%1").arg(i), QStringLiteral("3"));
        a.StandardHoles[std::size_t(i - 1)].Y = n.Float(kHoles, QStringLiteral("StandardY%1").arg(i), QStringLiteral("3"));
    }
    for (int i = 1; i <= MaxHoles; ++i) {
        TFAHole &h = a.ExtraHoles[std::size_t(i - 1)];
        h.X = n.Float(kHoles, QStringLiteral("ZusatzX%1").arg(i), QStringLiteral("3"));
        h.Y = n.Float(kHoles, QStringLiteral("ZusatzY%1").arg(i), QStringLiteral("3"));
        // An extra hole without its own size takes the common one, which is why HoleHeight and
        // HoleWidth must be read before this loop.
        h.Height = n.Float(kHoles, QStringLiteral("ZusatzHoehe%1").arg(i), Num(a.HoleHeight));
        h.Width = n.Float(kHoles, QStringLiteral("ZusatzBreite%1").arg(i), Num(a.HoleWidth));
        h.Type = std::uint8_t(n.Int(kHoles, QStringLiteral("ZusatzTyp%1").arg(i), 1));
    }

    a.WorkStepCount = std::clamp(n.Int(kSteps, QStringLiteral("Anzahl"), 1), 0, MaxWorkSteps);
    for (int i = 1; i <= MaxWorkSteps; ++i) {
        TSingleWorkStep &s = a.WorkSteps[std::size_t(i - 1)];
        s.Kind = std::uint8_t(n.Int(kSteps, QStringLiteral("Typ%1").arg(i), 1));
        s.ResourceId = ini.ReadString(kSteps, QStringLiteral("RessourceID%1").arg(i), QString());
        s.MaterialCode = ini.ReadString(kSteps, QStringLiteral("Materialcode%1").arg(i), QString());
        s.QuantityPerStep = n.Float(kSteps, QStringLiteral("MengePerWS%1").arg(i), QStringLiteral("1"));
    }
    auto list = [&](const QString &section, const QString &key) {
        QStringList lines;
        // The limit stops a wrong count from building an enormous list. A numbered line that is
        // missing becomes an empty one, so positions stay the same.
        const int count = std::clamp(n.Int(section, QStringLiteral("Anzahl"), 0), 0, 100000);
        for (int i = 0; i < count; ++i)
            lines << ini.ReadString(section, key + QString::number(i), QString());
        return lines;
    };
    a.Notes = list(kNotes, QStringLiteral("Zeile"));
    a.Files = list(kFiles, QStringLiteral("Zeile"));
    a.LinkedArticles = list(kLinked, QStringLiteral("Nr"));
    a.JobFile = ini.ReadString(kLudex, QStringLiteral("LudexJobDatei"), QString());
    // One test covers all numbers read above; the message names the first that failed and its key.
    if (!n.m_badKey.isEmpty()) {
        SetError(error, Text(89306).arg(QDir::toNativeSeparators(path), n.m_badText, n.m_badKey));
        return false;
    }
    *this = a;
    return true;
}

// Takes the text apart from both ends. "AB 123456-02 M1000" loses "AB " as resource, then "M1000"
// as material 1000, then "-02" as version, and "123456" is left as number. The order matters: the
// version is looked for at the end, so the material code must be gone by then.
void TLudexFAProject::InitFromArticleNumber(const QString &text, double quantity)
{
    Reset();
    QString t = text.trimmed();
    if (t.size() >= 3 && (t[2] == QLatin1Char(' ') || t[2] == QLatin1Char('-'))) {
        Resource = t.left(2);
        t.remove(0, 3);
    } else {
        Resource = QStringLiteral("--");
    }
    t = t.trimmed();

    // Both endings are taken before anything is cut off. For a shorter text right() returns all of
    // it, which is why the cuts below are limited to the text's size.
    const QString t5 = t.right(5);
    const QString t6 = t.right(6);
    Material.clear();
    if (t5.toUpper().contains(QLatin1Char('M'))) {
        Material = t5.mid(1, 4);
        t.chop(std::min<qsizetype>(5, t.size()));
    } else if (t6.toUpper().contains(QLatin1String("MC"))) {
        // With "MC1000" the last five characters are "C1000", so skipping one again leaves "1000";
        // six characters are cut off instead of five.
        Material = t5.mid(1, 4);
        t.chop(std::min<qsizetype>(6, t.size()));
    } else if (t6.toUpper().contains(QLatin1Char('M'))) {
        // An M in sixth place from the end without a C after it, as in "M12345", is cut off but
        // gives no code, so the material becomes 1000 below.
        t.chop(std::min<qsizetype>(6, t.size()));
    }
    t = t.trimmed();
    if (Material.isEmpty() || Material == QLatin1String("0000"))
        Material = QStringLiteral("1000");

    if (t.size() >= 3 && (t[t.size() - 3] == QLatin1Char(' ') || t[t.size() - 3] == QLatin1Char('-'))) {
        Version = t.right(2);
        t.chop(3);
    } else {
        Version = QStringLiteral("01");
    }
    Number = t.trimmed();
    OrderedQuantity = quantity;
}

// Brings the job's hundredths back to millimetres, so a plate width of 8550 becomes 85.5. What the
// job calls material is the article's matrix; the article's own material size is not changed, and
// neither are its holes.
void TLudexFAProject::TakeFromJob(const TBMJob &job)
{
    const TPrinterLayout &l = job.PrinterLayout;
    // Plate() is asked for only when the job has objects; an empty job still supplies the sheet
    // measures.
    if (job.Count() > 0) {
        const TBMObject &plate = job.Plate();
        CardWidth = plate.Width / 100.0;
        CardLength = plate.Height / 100.0;
        CornerRadius = plate.Radius / 100.0;
        Shape = plate.BorderKind;
    }
    MatrixWidth = l.MaterialWidth / 100.0;
    MatrixLength = l.MaterialLength / 100.0;
    MarginLeft = l.BorderLeft / 100.0;
    MarginRight = l.BorderRight / 100.0;
    MarginTop = l.BorderTop / 100.0;
    MarginBottom = l.BorderBottom / 100.0;
    ColumnGap = l.ColDistance / 100.0;
    RowGap = l.RowDistance / 100.0;
}

void TLudexFAProject::ApplyToJob(TBMJob &job, const TBMObject &templateObject) const
{
    // Holes take the colour set in the program options, or the template's line colour while no
    // options are loaded.
    ApplyToJob(job, templateObject, ProgramOptions ? ProgramOptions->ColorBreach : templateObject.LineColor);
}

void TLudexFAProject::ApplyToJob(TBMJob &job, const TBMObject &templateObject, TColor colour) const
{
    TPrinterLayout &l = job.PrinterLayout;
    if (job.Count() > 0) {
        TBMObject &plate = job.Plate();
        plate.Width = Round100(CardWidth);
        plate.Height = Round100(CardLength);
        // Right and lower edge follow from the new size, so the plate keeps its upper left corner.
        plate.XR = plate.XL + plate.Width;
        plate.YR = plate.YL + plate.Height;
        plate.Radius = Round100(CornerRadius);
        plate.BorderKind = Shape;
    }
    l.MaterialWidth = Round100(MatrixWidth);
    l.MaterialLength = Round100(MatrixLength);
    l.BorderLeft = Round100(MarginLeft);
    l.BorderRight = Round100(MarginRight);
    l.BorderTop = Round100(MarginTop);
    l.BorderBottom = Round100(MarginBottom);
    l.ColDistance = Round100(ColumnGap);
    l.RowDistance = Round100(RowGap);
    // Old drill holes go first, even when the article uses none. This way applying twice does not
    // double them, and switching holes off removes them.
    job.DeleteDrillObjects();
    if (!UseHoles)
        return;
    auto add = [&](const TFAHole &h) {
        auto o = std::make_unique<TBMObject>();
        // The template supplies the properties not set below; kind, position, size, engraving
        // mode, colours and radius are then overwritten.
        TBMJob::CopyObject(templateObject, *o);
        o->Kind = ObjectKind::DrillHole;
        const std::int32_t x = Round100(h.X);
        const std::int32_t y = Round100(h.Y);
        // Half the size in hundredths: a hole at X 5 with width 3 gives x 500 and rx 150, so it
        // runs from 350 to 650. Width and Height are taken from the rounded edges and so always
        // agree with them.
        const std::int32_t rx = std::int32_t(std::nearbyint(HoleWidth * 100 / 2));
        const std::int32_t ry = std::int32_t(std::nearbyint(HoleHeight * 100 / 2));
        o->XL = x - rx;
        o->YL = y - ry;
        o->XR = x + rx;
        o->YR = y + ry;
        o->Width = o->XR - o->XL;
        o->Height = o->YR - o->YL;
        o->EngraveMode = 3;
        o->FillColor = colour;
        o->LineColor = colour;
        o->Radius = HoleType == 2 ? 0 : ry;
        // The reference is taken before ownership passes to the job, since o must not be used
        // after the move. The anchor point is updated last, when edges and size are set.
        TBMObject &added = *o;
        job.AddObject(std::move(o));
        added.UpdateAnchorPoint();
    };
    for (int i = 0; i < std::min(StandardHoleCount, MaxHoles); ++i)
        add(StandardHoles[std::size_t(i)]);
    for (int i = 0; i < std::min(ExtraHoleCount, MaxHoles); ++i)
        add(ExtraHoles[std::size_t(i)]);
}

int TLudexFAProject::CellsAcross() const
{
    // Each column counts with its gap, the last one included. Margins that use up the whole sheet
    // give zero or a negative number, so no column is drawn.
    return TruncDiv(MatrixWidth - MarginLeft - MarginRight, CardWidth + ColumnGap);
}

int TLudexFAProject::CellsDown() const
{
    return TruncDiv(MatrixLength - MarginTop - MarginBottom, CardLength + RowGap);
}

int TLudexFAProject::MatricesAcross() const { return TruncDiv(MaterialWidth, MatrixWidth); }

int TLudexFAProject::MatricesAlong() const { return TruncDiv(MaterialLength, MatrixLength); }

// Fills the standard holes from the mode and the distances to the card's edges. The count is
// cleared first, so an early return or an unknown mode leaves no holes, whatever the slots still
// contain.
void TLudexFAProject::BuildStandardHoles()
{
    StandardHoleCount = 0;
    if (!UseHoles || HoleMode == 0 || HoleType > 2)
        return;
    // Round holes have one distance for both directions, the other types one for each.
    const double dX = HoleType == 0 ? HoleDistance : HoleDistanceX;
    const double dY = HoleType == 0 ? HoleDistance : HoleDistanceY;
    const double W = CardWidth;
    const double L = CardLength;
    auto hole = [&](double x, double y) {
        TFAHole &h = StandardHoles[std::size_t(StandardHoleCount++)];
        h = TFAHole{};
        h.X = x;
        h.Y = y;
    };
    // For a card of 85.5 x 54 and a distance of 5, mode 1 gives (5, 5), (80.5, 5), (80.5, 49) and
    // (5, 49). Modes 2 to 7 give two holes and 8 to 12 a single one, so at most four slots are
    // filled.
    switch (HoleMode) {
    case 1: hole(dX, dY); hole(W - dX, dY); hole(W - dX, L - dY); hole(dX, L - dY); break;
    case 2: hole(dX, dY); hole(dX, L - dY); break;
    case 3: hole(W / 2, dY); hole(W / 2, L - dY); break;
    case 4: hole(W - dX, dY); hole(W - dX, L - dY); break;
    case 5: hole(dX, dY); hole(W - dX, dY); break;
    case 6: hole(dX, L / 2); hole(W - dX, L / 2); break;
    case 7: hole(dX, L - dY); hole(W - dX, L - dY); break;
    case 8: hole(W / 2, dY); break;
    case 9: hole(W / 2, L - dY); break;
    case 10: hole(dX, L / 2); break;
    case 11: hole(W - dX, L / 2); break;
    case 12: hole(W / 2, L / 2); break;
    default: break;
    }
}

TFAHole TLudexFAProject::GetStandardHole(int i) const
{
    // The limit is the array size, not the number of holes in use; callers have to stop at
    // StandardHoleCount themselves.
    return i >= 1 && i <= MaxHoles ? StandardHoles[std::size_t(i - 1)] : TFAHole{};
}

TFAHole TLudexFAProject::GetExtraHole(int i) const
{
    return i >= 1 && i <= MaxHoles ? ExtraHoles[std::size_t(i - 1)] : TFAHole{};
}

bool TLudexFAProject::AddExtraHole(std::uint8_t type, double x, double y, double height, double width)
{
    // A full array refuses the hole and stays as it is.
    if (ExtraHoleCount >= MaxHoles)
        return false;
    ExtraHoles[std::size_t(ExtraHoleCount++)] = TFAHole{x, y, height, width, type};
    return true;
}

TSingleWorkStep TLudexFAProject::GetWorkStep(int i) const
{
    return i >= 1 && i <= MaxWorkSteps ? WorkSteps[std::size_t(i - 1)] : TSingleWorkStep{};
}

bool TLudexFAProject::AddWorkStep(std::uint8_t kind, const QString &materialCode, const QString &resourceId)
{
    if (WorkStepCount >= MaxWorkSteps)
        return false;
    TSingleWorkStep &s = WorkSteps[std::size_t(WorkStepCount++)];
    // Clears the slot first, so that comments and figures of an earlier step do not show up in the
    // new one.
    s = TSingleWorkStep{};
    s.Kind = kind;
    s.MaterialCode = materialCode;
    s.ResourceId = resourceId;
    return true;
}

bool TLudexFAProject::DeleteWorkStep(int i)
{
    // The last remaining step cannot be deleted, so an article that has steps keeps at least one.
    if (WorkStepCount <= 1 || i < 1 || i > WorkStepCount)
        return false;
    // Later steps move up by one and the freed slot is cleared: deleting step 2 of 3 puts step 3
    // in second place and empties the third.
    for (int k = i; k < WorkStepCount; ++k)
        WorkSteps[std::size_t(k - 1)] = WorkSteps[std::size_t(k)];
    WorkSteps[std::size_t(WorkStepCount - 1)] = TSingleWorkStep{};
    --WorkStepCount;
    return true;
}

bool TLudexFAProject::SwapWorkSteps(int a, int b)
{
    // Both places must be in use, so moving the first step up or the last one down returns false
    // and changes nothing.
    if (b < 1 || b > WorkStepCount || a < 1 || a > WorkStepCount)
        return false;
    std::swap(WorkSteps[std::size_t(a - 1)], WorkSteps[std::size_t(b - 1)]);
    return true;
}

// Works out how many material sheets each step of kind 1 needs. Take 8000 cards at 64 a matrix,
// matrices of 100 x 100 and material of 1000 x 1000: 125 matrices are needed, 100 fit on a sheet,
// so one full sheet and 25 matrices remain. These take 3 rows of 10, a strip of 1000 x 300.
void TLudexFAProject::CalculateConsumption(TLudexFADataBase &db)
{
    const int cells = CellsPerMatrix();
    for (int i = 0; i < WorkStepCount; ++i) {
        TSingleWorkStep &s = WorkSteps[std::size_t(i)];
        if (s.Kind != 1) {
            s.Comments = QStringList{QStringLiteral(" ")};
            continue;
        }
        // LoadMaterial puts the material's data into db, where the next lines read it. A step
        // whose material does not load, or is not counted in "PL", keeps the comments and figures
        // it had.
        if (!db.LoadMaterial(s.MaterialCode) || db.MaterialUnitType != QLatin1String("PL"))
            continue;
        const double mw = db.MaterialWidth;
        const double ml = db.MaterialLength;
        const int across = TruncDiv(mw, MatrixWidth);
        const int perSheet = across * TruncDiv(ml, MatrixLength);
        s.Comments.clear();
        // Also guards the divisions below: a positive perSheet means that across is positive too.
        if (cells <= 0 || perSheet <= 0) {
            // A card larger than its matrix or a matrix larger than the sheet.
            s.Comments << Text(89308);
            s.NeededArea = s.ConsumedArea = s.UsageRatio = 0;
            continue;
        }
        const double q = OrderedQuantity / cells;
        long long matrices = (long long)std::trunc(q);
        if (q > double(matrices))
            ++matrices;
        const long long full = matrices / perSheet;
        long long rest = matrices % perSheet;
        const int perMaterial = MatricesPerMaterial();
        if (perMaterial > 0 && matrices % perMaterial == 0)
            rest = 0;
        // A started row takes the full width of the material, so 25 matrices at 10 across need 3
        // rows.
        const long long rows = rest / across + (rest % across ? 1 : 0);
        s.Comments << Text(89307);
        if (full > 0)
            s.Comments << QString::number(full) + QStringLiteral(" x ") + Fixed2(mw) + QStringLiteral(" x ") + Fixed2(ml);
        if (rest > 0)
            s.Comments << QStringLiteral("1 x ") + Fixed2(mw) + QStringLiteral(" x ") + Fixed2(double(rows) * MatrixLength)
                              + QStringLiteral(" mm");
        // The cut strip counts as one more piece: one full sheet and a strip give 2.
        s.QuantityPerStep = double(full + (rest > 0 ? 1 : 0));
        // Square millimetres become square metres. In the example 1.25 is needed and 1 + 0.3 = 1.3
        // consumed, a usage ratio of about 0.96.
        s.NeededArea = double(matrices) * MatrixWidth * MatrixLength / 1000000;
        s.ConsumedArea = double(full) * mw * ml / 1000000;
        if (rest > 0)
            s.ConsumedArea += double(rows) * mw * MatrixLength / 1000000;
        s.UsageRatio = s.ConsumedArea > 0 ? s.NeededArea / s.ConsumedArea : 0;
    }
    const double sheet = MatrixWidth * MatrixLength;
    // Share of the matrix covered by cards, independent of quantity and material: 64 cards of 10 x
    // 10 on 100 x 100 give 0.64.
    MatrixUsageRatio = sheet > 0 ? cells * CardWidth * CardLength / sheet : 0;
}

void TLudexFAProject::ImportPdfQuantity(const QString &pdfFile)
{
    // Set before the file is opened, so a PDF that cannot be read leaves a quantity of 1 and empty
    // order data, not those of the previous order.
    OrderedQuantity = 1;
    PdfData = TLudexFAData{};
    std::unique_ptr<PdfRenderer> pdf = PdfRenderer::Open(pdfFile);
    if (!pdf || pdf->PageCount() < 1)
        return;
    const QList<PdfTextBox> boxes = pdf->TextBoxes(1);
    qsizetype first = -1;
    for (qsizetype i = 0; i < boxes.size() && first < 0; ++i)
        if (boxes[i].text.contains(QLatin1String("Sollmenge")))
            first = i;
    if (first >= 0) {
        // The page text comes a word a box: a heading of several words
        // ("Sollmenge Stk.:") is the run of words that follow on its line,
        // a blank apart, up to one ending in ":" and before any number.
        QRectF h = boxes[first].rectMm;
        qsizetype last = first;
        while (last + 1 < boxes.size() && !boxes[last].text.trimmed().endsWith(QLatin1Char(':'))) {
            const PdfTextBox &next = boxes[last + 1];
            const QRectF r = next.rectMm;
            const bool sameLine = r.center().y() >= h.top() && r.center().y() <= h.bottom();
            // The next word may start at most one heading height after the end of the run so far;
            // h grows with each word taken in.
            const bool wordGap = r.left() >= h.left() && r.left() - h.right() <= h.height();
            // A number ends the heading even without a colon, otherwise the quantity itself would
            // be swallowed as part of it.
            bool number = false;
            QLocale::c().toDouble(next.text.trimmed(), &number);
            if (!sameLine || !wordGap || number)
                break;
            h = h.united(r);
            ++last;
        }
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            const QPointF c = boxes[i].rectMm.center();
            // The value is the first box in page order whose centre lies right of the heading, on
            // its line and no further than 192 mm across. The search ends there even if the box
            // holds no number, and the quantity is then 1.
            if ((i < first || i > last) && c.x() >= h.right() && c.x() <= 192 && c.y() >= h.top()
                && c.y() <= h.bottom()) {
                bool ok = false;
                const double v = QLocale::c().toDouble(boxes[i].text.trimmed(), &ok);
                OrderedQuantity = ok ? v : 1;
                break;
            }
        }
    }
    // The areas are measured from the page's bottom edge.
    double wPt = 0;
    double hPt = 0;
    pdf->PageSize(1, &wPt, &hPt);
    // A point is 1/72 inch, so a page 842 points high measures about 297 mm. An area whose top
    // lies 286 mm above the bottom edge then starts about 11 mm below the upper edge, the side
    // from which Text measures.
    const double pageMm = hPt * 25.4 / 72;
    auto area = [&](double left, double top, double width, double height) {
        return pdf->Text(1, QRectF(left, pageMm - top, width, height)).simplified();
    };
    // The order data come from fixed places on the page and are read whether or not a quantity was
    // found. simplified() turns line breaks and runs of blanks into single spaces.
    PdfData.RegisterDate = area(170, 286, 40, 5);
    PdfData.RegisterTime = area(170, 282, 40, 5);
    PdfData.UserName = area(170, 278, 40, 6);
    PdfData.ProductionDate = area(140, 264, 75, 8);
    PdfData.ProductionStartDate = area(170, 258, 40, 5);
    PdfData.ProductionFinishDate = area(170, 253, 40, 5);
}

} // namespace lx
