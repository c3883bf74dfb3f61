#pragma once
// The material database: "Material.INI" in the Material folder of the
// program folder names the materials (section General key NUM, sections
// Material<n> with Name and INI), and each material's colour file names its
// colour variants (General NUM, sections Color<m> with Name, the three
// remarks, LS, ShowHint, CoreColor, SurfaceType, SurfaceColor and
// SurfaceBmpName). The files are maintained by hand and only read here,
// opened afresh for every look-up; a missing file reads as empty.
//
// File names taken from the database (colour files, surface pictures) must
// stay inside the Material folder: a name that leads out of it is refused
// and never opened.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace lx {

class TBMJob;
struct TProgramOptionValues;

// The production-order costing entry: keyed on the number 12 alone.
inline constexpr int CostingMaterialNumber = 12;
// The last entry of every material list built from the database.
inline const QString &CostingMaterialEntry()
{
    static const QString s = QStringLiteral("Materialcode Auftragswesen");
    return s;
}
// The remark default and the colour name of the costing material.
inline const QString &CostingText()
{
    static const QString s = QStringLiteral("Kalkulation");
    return s;
}

// One colour variant, with the defaults of missing keys.
struct TMaterialColor {
    QString Name = QStringLiteral(" ");
    QString Comment, Comment2, Comment3;
    std::optional<int> LightBarrier; // LS; empty or not a whole number: none
    bool ShowHint = false;
    std::int32_t CoreColor = 0;
    QString SurfaceType = QStringLiteral(" ");
    std::int32_t SurfaceColor = 0;
    QString SurfaceBmpName = QStringLiteral(" ");
};

class TMaterialDatabase {
public:
    // programDir: the folder that holds the Material folder.
    explicit TMaterialDatabase(QString programDir);

    // The Material folder (found without regard to case).
    QString Folder() const;
    QString MaterialListPath() const;

    int MaterialCount() const;
    // Name of material n (" " when missing).
    QString MaterialName(int n) const;
    // The NUM names, 1 to NUM.
    QStringList MaterialNames() const;
    // The colour file of material n. Empty, with *refused set to the
    // offending name, when the INI name leads out of the Material folder.
    QString ColorFilePath(int n, QString *refused = nullptr) const;
    int ColorCount(int material, QString *refused = nullptr) const;
    QStringList ColorNames(int material, QString *refused = nullptr) const;
    // Colour m of material n; the remark defaults are "Kalkulation" for
    // material 12, or *remarkDefault when given.
    TMaterialColor Color(int material, int color, QString *refused = nullptr,
                         const QString *remarkDefault = nullptr) const;
    // A surface picture named in a colour file; empty (and *refused set)
    // when the name leads out of the Material folder.
    QString PicturePath(const QString &name, QString *refused = nullptr) const;

private:
    // A file named inside the Material folder, or empty when the name leads out.
    QString Inside(const QString &name, QString *refused) const;

    QString m_programDir;
};

// What the material and colour lists of a dialog show for a material and
// colour number (1-based).
struct TMaterialLists {
    QStringList Materials;   // the NUM names, then "Materialcode Auftragswesen"
    int MaterialIndex = -1;  // selected entry; -1 when the number is beyond the list
    QStringList Colors;
    int ColorIndex = -1;
    QString Comment, Comment2, Comment3;
    bool ShowHint = false;
    std::optional<int> LightBarrier;
    QString Refused; // a file name refused on the way, else empty
};

TMaterialLists FillMaterialLists(const TMaterialDatabase &db, int materialNo, int colorNo);

// The colour of the material search: the first colour name that holds text
// (case-sensitive), else the first colour. -1 for an empty list.
int FindColorByText(const QStringList &colors, const QString &text);

// The colour data of material materialNo (0 taken as 1), colour colorNo into
// the job (material numbers, core colour, surface colour or picture) and
// the options (BORDERCOL and FILLCOL take the core colour). A refused file
// name is returned (nothing of that file is used); empty otherwise.
QString LoadMaterialColors(TBMJob &job, TProgramOptionValues &options, const TMaterialDatabase &db, int materialNo,
                           int colorNo);

// The program folder of the database: DIR PROGRAM, else the folder the
// program runs from.
QString MaterialProgramDir(const TProgramOptionValues &options);

// The message for a refused file name (text 93500 with the name).
QString RefusedMaterialFileMessage(const QString &name);

} // namespace lx
