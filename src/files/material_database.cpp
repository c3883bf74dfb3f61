/*
 * Looks up materials and their colour variants in INI files and hands the result to dialogs or to
 * the open job. A look-up goes from the program folder to the Material folder, the material list,
 * the material's INI name and, through Inside, to the colour file with its numbered sections.
 * Nothing is kept between calls, so two calls in a row can see different contents if a file is
 * edited meanwhile. FillMaterialLists gathers what a dialog shows and changes no job, while
 * LoadMaterialColors writes into the job and the options. Both hand back a refused name as text
 * instead of throwing.
 */
#include "files/material_database.h"

#include <QDir>
#include <QFileInfo>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "platform/ini_file.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"

namespace lx {

namespace {

const QString General = QStringLiteral("General");
// A missing INI name becomes one space, which Inside joins to a path below the folder; an empty
// name would clean to the folder itself and be refused.
const QString Blank = QStringLiteral(" ");

QString MaterialSection(int n)
{
    return QStringLiteral("Material") + QString::number(n);
}

QString ColorSection(int m)
{
    return QStringLiteral("Color") + QString::number(m);
}

// A whole number, or nothing for an empty or malformed text.
std::optional<int> WholeNumber(const QString &text)
{
    // toInt gives 0 on failure, so ok is what tells a real 0 from bad text: " 12 " gives 12, "12a"
    // gives nothing.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace

TMaterialDatabase::TMaterialDatabase(QString programDir) : m_programDir(std::move(programDir)) {}

QString TMaterialDatabase::Folder() const
{
    return FindFileIgnoringCase(QDir(m_programDir).filePath(QStringLiteral("Material")));
}

QString TMaterialDatabase::MaterialListPath() const
{
    return FindFileIgnoringCase(QDir(Folder()).filePath(QStringLiteral("Material.INI")));
}

int TMaterialDatabase::MaterialCount() const
{
    const IniFile ini(MaterialListPath());
    return std::max(0, ini.ReadInteger(General, QStringLiteral("NUM"), 0));
}

QString TMaterialDatabase::MaterialName(int n) const
{
    const IniFile ini(MaterialListPath());
    return ini.ReadString(MaterialSection(n), QStringLiteral("Name"), Blank);
}

QStringList TMaterialDatabase::MaterialNames() const
{
    const IniFile ini(MaterialListPath());
    const int count = ini.ReadInteger(General, QStringLiteral("NUM"), 0);
    // A number without a section or Name still adds a blank, so entry n - 1 stays material n.
    QStringList names;
    for (int n = 1; n <= count; ++n)
        names << ini.ReadString(MaterialSection(n), QStringLiteral("Name"), Blank);
    return names;
}

// Compares cleaned absolute paths as text, after ".." is resolved. With the folder /p/Material,
// "sub/../a.ini" becomes /p/Material/a.ini and passes, while "../a.ini" becomes /p/a.ini and is
// refused.
QString TMaterialDatabase::Inside(const QString &name, QString *refused) const
{
    const QString folder = QDir::cleanPath(QFileInfo(Folder()).absoluteFilePath());
    QString relative = name;
    // As slashes, the separators of a name like "..\a.ini" are resolved by cleanPath even where
    // the backslash is an ordinary character.
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A drive such as "C:" is tested by hand because isAbsolutePath knows drive letters on Windows
    // alone.
    const bool absolute = QDir::isAbsolutePath(relative) || (relative.size() > 1 && relative.at(1) == u':');
    const QString full = QDir::cleanPath(folder + QLatin1Char('/') + relative);
    // The slash after the folder keeps out neighbours that share its beginning:
    // "../Material2/a.ini" must not pass for /p/Material.
    if (absolute || !full.startsWith(folder + QLatin1Char('/'))) {
        if (refused)
            *refused = name;
        return {};
    }
    return FindFileIgnoringCase(full);
}

QString TMaterialDatabase::ColorFilePath(int n, QString *refused) const
{
    const IniFile ini(MaterialListPath());
    return Inside(ini.ReadString(MaterialSection(n), QStringLiteral("INI"), Blank), refused);
}

int TMaterialDatabase::ColorCount(int material, QString *refused) const
{
    // A result of 0 can mean a refused name or a file without NUM; refused tells the two apart.
    const QString path = ColorFilePath(material, refused);
    if (path.isEmpty())
        return 0;
    const IniFile ini(path);
    return std::max(0, ini.ReadInteger(General, QStringLiteral("NUM"), 0));
}

QStringList TMaterialDatabase::ColorNames(int material, QString *refused) const
{
    QStringList names;
    const QString path = ColorFilePath(material, refused);
    if (path.isEmpty())
        return names;
    const IniFile ini(path);
    const int count = ini.ReadInteger(General, QStringLiteral("NUM"), 0);
    for (int m = 1; m <= count; ++m)
        names << ini.ReadString(ColorSection(m), QStringLiteral("Name"), Blank);
    return names;
}

TMaterialColor TMaterialDatabase::Color(int material, int color, QString *refused,
                                        const QString *remarkDefaultFor) const
{
    TMaterialColor c;
    // A default handed in wins even for material 12; FillMaterialLists relies on this when the
    // list entry and the dialog's number differ.
    const QString remarkDefault = remarkDefaultFor ? *remarkDefaultFor
                                  : material == CostingMaterialNumber ? CostingText()
                                                                      : QString();
    // Set before the path is looked up, so a refused colour file still gives the remark defaults.
    c.Comment = c.Comment2 = c.Comment3 = remarkDefault;
    const QString path = ColorFilePath(material, refused);
    if (path.isEmpty())
        return c;
    const IniFile ini(path);
    const QString s = ColorSection(color);
    c.Name = ini.ReadString(s, QStringLiteral("Name"), Blank);
    c.Comment = ini.ReadString(s, QStringLiteral("Comment"), remarkDefault);
    c.Comment2 = ini.ReadString(s, QStringLiteral("Comment2"), remarkDefault);
    c.Comment3 = ini.ReadString(s, QStringLiteral("Comment3"), remarkDefault);
    // The empty default makes a missing LS no value rather than 0.
    c.LightBarrier = WholeNumber(ini.ReadString(s, QStringLiteral("LS"), QString()));
    c.ShowHint = ini.ReadBool(s, QStringLiteral("ShowHint"), false);
    c.CoreColor = ini.ReadInteger(s, QStringLiteral("CoreColor"), 0);
    c.SurfaceType = ini.ReadString(s, QStringLiteral("SurfaceType"), Blank);
    c.SurfaceColor = ini.ReadInteger(s, QStringLiteral("SurfaceColor"), 0);
    c.SurfaceBmpName = ini.ReadString(s, QStringLiteral("SurfaceBmpName"), Blank);
    return c;
}

QString TMaterialDatabase::PicturePath(const QString &name, QString *refused) const
{
    return Inside(name, refused);
}

TMaterialLists FillMaterialLists(const TMaterialDatabase &db, int materialNo, int colorNo)
{
    TMaterialLists l;
    l.Materials = db.MaterialNames();
    l.Materials << CostingMaterialEntry();
    // With three names the costing entry is the fourth: number 4 gives index 3, number 5 gives -1.
    l.MaterialIndex = materialNo >= 1 && materialNo <= l.Materials.size() ? materialNo - 1 : -1;
    // A material without a list entry reads the (empty) section of material 0.
    const int selected = l.MaterialIndex + 1;
    l.Colors = db.ColorNames(selected, &l.Refused);
    l.ColorIndex = colorNo >= 1 && colorNo <= l.Colors.size() ? colorNo - 1 : -1;
    // The remark defaults follow the dialog's material number, not the list.
    const QString remarkDefault = materialNo == CostingMaterialNumber ? CostingText() : QString();
    // colorNo goes in unchecked, so a section beyond NUM can still fill the remarks while
    // ColorIndex is -1.
    const TMaterialColor c = db.Color(selected, colorNo, &l.Refused, &remarkDefault);
    l.Comment = c.Comment;
    l.Comment2 = c.Comment2;
    l.Comment3 = c.Comment3;
    l.ShowHint = c.ShowHint;
    l.LightBarrier = c.LightBarrier;
    return l;
}

// A result of 0 stands for a hit on the first colour as well as for no hit; an empty text hits the
// first colour.
int FindColorByText(const QStringList &colors, const QString &text)
{
    if (colors.isEmpty())
        return -1;
    for (int i = 0; i < colors.size(); ++i) {
        if (colors.at(i).contains(text, Qt::CaseSensitive))
            return i;
    }
    return 0;
}

QString LoadMaterialColors(TBMJob &job, TProgramOptionValues &options, const TMaterialDatabase &db, int materialNo,
                           int colorNo)
{
    if (materialNo == 0)
        materialNo = 1;
    // The numbers are stored before the file name is checked, so they change even when it is
    // refused; the colours then keep their values.
    job.MaterialType = std::int16_t(materialNo);
    job.MaterialColor = std::int16_t(colorNo);
    QString refused;
    const QString path = db.ColorFilePath(materialNo, &refused);
    if (path.isEmpty())
        return refused;
    const TMaterialColor c = db.Color(materialNo, colorNo);
    job.SubstrateColor = c.CoreColor;
    options.BorderCol = c.CoreColor;
    options.FillCol = c.CoreColor;
    // The type must match exactly. With another type, or the blank of a missing key, the job's
    // surface stays as it was.
    if (c.SurfaceType == QLatin1String("Color")) {
        job.SurfaceIsBitmap = 0;
        job.SurfaceColor = c.SurfaceColor;
    } else if (c.SurfaceType == QLatin1String("Bitmap")) {
        // A refused picture ends here with the core colour already taken over but the surface
        // fields untouched.
        const QString picture = db.PicturePath(c.SurfaceBmpName, &refused);
        if (picture.isEmpty())
            return refused;
        job.SurfaceIsBitmap = 1;
        job.SurfaceBitmapName = picture.left(255);
    }
    return {};
}

QString MaterialProgramDir(const TProgramOptionValues &options)
{
    return options.DirProgram.trimmed().isEmpty() ? ProgramDir() : options.DirProgram;
}

QString RefusedMaterialFileMessage(const QString &name)
{
    return LanguagePropertyDialog().GetText(93500).arg(name);
}

} // namespace lx
