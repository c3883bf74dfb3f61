// Writes the calculation's material list into the folder given: the workbook
// "Ludex Materialliste V2.xlsx" (sheet "Materialien": a row per colour of the
// shipped material database, coded by the colour's Comment2; sheet
// "Ressourcen": the machine resources) and a "<code>.mc" file per material
// with the resources that work it; and the production articles' material
// workbook and article list with the same materials and resources.
//
//   make_material_list <material folder> <output folder>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <xlsxwriter.h>

#include <cstdio>
#include <optional>
#include <variant>
#include <vector>

#include "platform/ini_file.h"

namespace {

using Cell = std::variant<std::monostate, double, QString>;

// What the database does not say: the sheet a family of materials comes
// on, its price and the resources that work it. Keyed by colour file.
struct Family {
    // ReadMaterials compares this with the INI entry of a material section, ignoring case and
    // through Latin-1, so keep the names plain ASCII and distinct from one another.
    const char *ColourFile;
    // For plates Length is final. For a roll it is only the default, used when the colour's
    // comment gives no length in metres.
    double Width, Length, Thickness; // mm
    int Unit;                        // 1 mm, 2 m
    int Type;                        // 1 plates, 2 roll
    double Cost;                     // EUR per plate or roll
    int CostUnit;                    // 1 per plate/roll, 2 in total
    // The order matters: the first id becomes the preferred resource in the production workbook.
    // Each id must also stand in the first column of ResourceRows(), because the link columns and
    // the .mc entries are found through it.
    QStringList Resources;
};

const std::vector<Family> &Families()
{
    // Material::Kind points into this vector, so it has to live for the whole run and stay
    // unchanged once built; a local copy would leave those pointers dangling.
    static const std::vector<Family> families = {
        {"Kunststoff.ini", 600, 300, 1.6, 1, 1, 18.5, 1, {"FG", "FD", "AU"}},
        {"Aluminium.ini", 500, 300, 0.5, 1, 1, 24.0, 1, {"FG", "LG", "AU"}},
        // A roll's length comes from its colour's comment ("... 50 m").
        {"Etiketten.ini", 100, 50000, 0.1, 1, 2, 45.0, 1, {"DR", "AU"}},
    };
    return families;
}

const QStringList &ResourceHeaders()
{
    // The position here is the column number of every row in ResourceRows(), and the text is also
    // the key written into the .mc files. A new header therefore needs a cell at the same position
    // in each row.
    static const QStringList headers = {"RessourceID", "Bezeichnung", "ResTyp", "ResBearb", "MaxVXY", "VXY",
                                        "VZ",          "StepSizeY",   "ResKosten", "KEinheit", "RESEND"};
    return headers;
}

// Speeds in mm/s, step in mm, cost per the unit of KEinheit (3 EUR/h,
// 5 EUR/job, 8 EUR/m²).
std::vector<std::vector<Cell>> ResourceRows()
{
    // An empty cell that holds its column's place, so that the later values stay under their
    // headers. The sheet leaves it blank and ResourceParameters drops it.
    const Cell none;
    return {
        {QStringLiteral("FG"), QStringLiteral("Fräsen Gravur"), QStringLiteral("XYZ"), QStringLiteral("B"), 200.0,
         50.0, 10.0, none, 60.0, 3.0, none},
        {QStringLiteral("FD"), QStringLiteral("Fräsen Durchbruch"), QStringLiteral("XYZ"), QStringLiteral("S"), 100.0,
         20.0, 5.0, none, 60.0, 3.0, none},
        {QStringLiteral("LG"), QStringLiteral("Laser Gravur"), QStringLiteral("X"), QStringLiteral("B"), none, 500.0,
         none, 0.1, 45.0, 3.0, none},
        {QStringLiteral("DR"), QStringLiteral("Digitaldruck"), QStringLiteral("FX"), QStringLiteral("B"), none, 1000.0,
         none, 0.5, 12.0, 8.0, none},
        {QStringLiteral("AU"), QStringLiteral("Auftragspauschale"), QStringLiteral("A"), none, none, none, none, none,
         15.0, 5.0, none},
    };
}

// Fifteen significant digits in the 'g' format give 200.0 as "200" and 0.1 as "0.1", with a
// decimal point whatever the locale. An empty cell gives an empty string, which ResourceParameters
// takes as "not filled".
QString CellText(const Cell &c)
{
    if (const double *v = std::get_if<double>(&c))
        return QString::number(*v, 'g', 15);
    if (const QString *t = std::get_if<QString>(&c))
        return *t;
    return {};
}

// "ResTyp:XYZ;ResBearb:B;..." for the filled cells from ResTyp to RESEND,
// as the program reads a resource row.
QString ResourceParameters(const std::vector<Cell> &row)
{
    QString out;
    // Starts at 2 to pass over the id and the name. The row for LG gives
    // "ResTyp:X;ResBearb:B;VXY:500;StepSizeY:0.1;ResKosten:45;KEinheit:3;". The row is indexed by
    // the header count, so it must have a cell for each header, empty ones included.
    for (int c = 2; c < ResourceHeaders().size(); ++c) {
        const QString value = CellText(row[std::size_t(c)]);
        if (!value.isEmpty())
            out += ResourceHeaders()[c] + QLatin1Char(':') + value + QLatin1Char(';');
    }
    return out;
}

// One list row, which stands for one colour and not for a whole material. Kind is borrowed from
// Families(); ReadMaterials adds only rows where it is set, and the writers dereference it without
// a check.
struct Material {
    QString Code, Description, Colour;
    const Family *Kind = nullptr;
    double Length = 0;
};

// Case does not count in the database's file names.
QString FindIn(const QDir &dir, const QString &name)
{
    // Compares by hand because a case-sensitive file system would not open "Material.ini" for
    // "Material.INI". The first match wins, and an empty string means that there is none.
    for (const QString &entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

// Walks two levels: the index names a colour file per material, and each colour in it that has a
// code becomes a row. A material that cannot be resolved gives nullopt after a message, so no
// partial list reaches the writers. An empty vector is a different result: everything was read,
// but no colour had a code.
std::optional<std::vector<Material>> ReadMaterials(const QDir &folder)
{
    const QString index = FindIn(folder, QStringLiteral("Material.INI"));
    if (index.isEmpty()) {
        std::fprintf(stderr, "make_material_list: no Material.INI in %s\n", qPrintable(folder.path()));
        return std::nullopt;
    }
    const lx::IniFile materials(index);
    std::vector<Material> out;
    const int count = materials.ReadInteger(QStringLiteral("General"), QStringLiteral("NUM"), 0);
    // The sections count from 1, so NUM=3 reads Material1 to Material3. The colour sections below
    // follow the same scheme.
    for (int m = 1; m <= count; ++m) {
        const QString section = QStringLiteral("Material%1").arg(m);
        const QString name = materials.ReadString(section, QStringLiteral("Name"), QString()).trimmed();
        const QString file = materials.ReadString(section, QStringLiteral("INI"), QString()).trimmed();
        const Family *kind = nullptr;
        for (const Family &f : Families())
            if (file.compare(QLatin1String(f.ColourFile), Qt::CaseInsensitive) == 0)
                kind = &f;
        // An unknown colour file ends the run instead of skipping the material, since its sheet
        // size, price and resources have no other source. A new colour file in the database needs
        // an entry in Families() first.
        if (!kind) {
            std::fprintf(stderr, "make_material_list: no sheet size and price for %s (%s)\n", qPrintable(name),
                         qPrintable(file));
            return std::nullopt;
        }
        const QString colourPath = FindIn(folder, file);
        if (colourPath.isEmpty()) {
            std::fprintf(stderr, "make_material_list: %s is missing\n", qPrintable(file));
            return std::nullopt;
        }
        const lx::IniFile colours(colourPath);
        const int n = colours.ReadInteger(QStringLiteral("General"), QStringLiteral("NUM"), 0);
        for (int c = 1; c <= n; ++c) {
            const QString cs = QStringLiteral("Color%1").arg(c);
            Material row;
            row.Code = colours.ReadString(cs, QStringLiteral("Comment2"), QString()).trimmed();
            if (row.Code.isEmpty())
                continue; // no code, no row in the list
            row.Description = name;
            row.Colour = colours.ReadString(cs, QStringLiteral("Name"), QString()).trimmed();
            row.Kind = kind;
            row.Length = kind->Length;
            if (kind->Type == 2) {
                // Takes the first whole number followed by a single "m". The word boundary keeps
                // millimetres out: in "100 mm, 50 m" the 100 is passed over and 50 * 1000 = 50000
                // mm is stored.
                static const QRegularExpression metres(QStringLiteral("(\\d+)\\s*m\\b"));
                const auto match = metres.match(colours.ReadString(cs, QStringLiteral("Comment"), QString()));
                if (match.hasMatch())
                    row.Length = match.captured(1).toDouble() * 1000;
            }
            out.push_back(row);
        }
    }
    return out;
}

// Fills both sheets in memory; the library writes the file in workbook_close, so its result is the
// one that tells whether the workbook reached the disk. That call also frees the book with its
// sheets and formats, and none of them may be used afterwards.
bool WriteWorkbook(const QString &path, const std::vector<Material> &materials)
{
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook *book = workbook_new(name.constData());
    if (!book)
        return false;
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *fixed = workbook_add_format(book);
    format_set_num_format(fixed, "0.00");

    // libxlsxwriter expects UTF-8, which headers such as "Länge" depend on. A null format means
    // the default cell style.
    auto text = [](lxw_worksheet *sheet, int r, int c, const QString &value, lxw_format *f) {
        worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), value.toUtf8().constData(), f);
    };
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Materialien");
    const QStringList headers = {"Materialcode", "Beschreibung", "Farbe",          "Breite",       "Länge",
                                 "Stärke",       "Einheit",      "Typ",            "Materialkosten", "Kosteneinheit"};
    for (int c = 0; c < headers.size(); ++c)
        text(sheet, 0, c, headers[c], bold);
    int r = 1;
    for (const Material &m : materials) {
        text(sheet, r, 0, m.Code, nullptr);
        text(sheet, r, 1, m.Description, nullptr);
        text(sheet, r, 2, m.Colour, nullptr);
        // Listed in the order of the headers from "Breite" on, so index i lands in column 3 + i.
        // Index 5 is the cost in column 8, which alone gets two decimals: 18.5 shows as 18.50.
        const double numbers[] = {m.Kind->Width, m.Length,          m.Kind->Thickness,        double(m.Kind->Unit),
                                  double(m.Kind->Type), m.Kind->Cost, double(m.Kind->CostUnit)};
        for (int i = 0; i < 7; ++i)
            worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(3 + i), numbers[i], i == 5 ? fixed : nullptr);
        ++r;
    }
    worksheet_set_column(sheet, 0, 2, 24, nullptr);

    lxw_worksheet *resources = workbook_add_worksheet(book, "Ressourcen");
    for (int c = 0; c < ResourceHeaders().size(); ++c)
        text(resources, 0, c, ResourceHeaders()[c], bold);
    const auto rows = ResourceRows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t c = 0; c < rows[i].size(); ++c) {
            // Numbers are written as numbers and not through CellText, so that they stay numeric
            // cells in the sheet. Empty cells match neither branch and are not written.
            if (const double *v = std::get_if<double>(&rows[i][c]))
                worksheet_write_number(resources, lxw_row_t(i + 1), lxw_col_t(c), *v, nullptr);
            else if (const QString *t = std::get_if<QString>(&rows[i][c]))
                text(resources, int(i + 1), int(c), *t, nullptr);
        }
    worksheet_set_column(resources, 1, 1, 22, nullptr);
    return workbook_close(book) == LXW_NO_ERROR;
}

// The production articles' workbooks: "Ludex Materialliste.xlsx" (the
// materials with a link column per resource, the resources, and a
// parameter set per resource, named like it) and the article list
// "Ludex Produktionsartikel.xlsx", which holds its header row only. The
// header texts are the ones the production database finds its columns by.
struct ParameterSet {
    // Id must equal an id in ResourceRows(), because the parameter sheet looks up the name there
    // and uses the index unchecked. The three texts are read as Latin-1.
    const char *Id, *Type, *Unit;
    double MaxDepth, TimePerOrder, TimePerPiece, Speed, SpeedZ, Cost;
};

const std::vector<ParameterSet> &ParameterSets()
{
    // Speed, SpeedZ and Cost repeat VXY, VZ and ResKosten of the resource with the same id, with 0
    // where that cell is empty: FG has 50, 10 and 60 in both tables. Nothing links the two, so
    // change them together.
    static const std::vector<ParameterSet> sets = {
        {"FG", "V", "h", 0.2, 0, 0, 50, 10, 60},   {"FD", "V", "h", 0.5, 0, 0, 20, 5, 60},
        {"LG", "FX", "h", 0, 0, 0, 500, 0, 45},    {"DR", "FX", "h", 0, 0, 0, 1000, 0, 12},
        {"AU", "T", "Auftrag", 0, 15, 0, 0, 0, 15},
    };
    return sets;
}

// Writes both workbooks completely under ".part" names and only then moves them into place, so an
// error while writing either one leaves the files of an earlier run as they were.
bool WriteProductionWorkbooks(const QDir &out, const std::vector<Material> &materials)
{
    auto text = [](lxw_worksheet *sheet, int r, int c, const QString &value, lxw_format *f) {
        worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), value.toUtf8().constData(), f);
    };
    const auto resources = ResourceRows();
    QStringList ids;
    // The order of the ids sets the order of the link columns, and an id's index here is also its
    // row index in resources. Both lookups below rely on that.
    for (const auto &row : resources)
        ids << CellText(row[0]);

    const QString materialPath = out.filePath(QStringLiteral("Ludex Materialliste.xlsx"));
    const QString articlePath = out.filePath(QStringLiteral("Ludex Produktionsartikel.xlsx"));
    const QByteArray name = QFile::encodeName(materialPath + QStringLiteral(".part"));
    lxw_workbook *book = workbook_new(name.constData());
    if (!book)
        return false;
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);

    lxw_worksheet *sheet = workbook_add_worksheet(book, "Material");
    // Eleven fixed columns, 0 to 10, come before the resource ids. The link cells below count from
    // 11, so that offset has to move with any change to the fixed headers.
    const QStringList headers = QStringList{"Materialcode", "Farbe", "Beschreibung", "Breite", "Länge", "Stärke",
                                            "Typ",          "Einh L", "Einh F",      "Kosten", "KEinh"}
                                + ids;
    for (int c = 0; c < headers.size(); ++c)
        text(sheet, 0, c, headers[c], bold);
    int r = 1;
    for (const Material &m : materials) {
        const bool roll = m.Kind->Type == 2;
        text(sheet, r, 0, m.Code, nullptr);
        // Colour comes before description here, the reverse of the "Materialien" sheet in
        // WriteWorkbook.
        text(sheet, r, 1, m.Colour, nullptr);
        text(sheet, r, 2, m.Description, nullptr);
        worksheet_write_number(sheet, lxw_row_t(r), 3, m.Kind->Width, nullptr);
        worksheet_write_number(sheet, lxw_row_t(r), 4, m.Length, nullptr);
        worksheet_write_number(sheet, lxw_row_t(r), 5, m.Kind->Thickness, nullptr);
        text(sheet, r, 6, roll ? QStringLiteral("RO") : QStringLiteral("PL"), nullptr);
        text(sheet, r, 7, QStringLiteral("mm"), nullptr);
        text(sheet, r, 8, QStringLiteral("qm"), nullptr);
        worksheet_write_number(sheet, lxw_row_t(r), 9, m.Kind->Cost, nullptr);
        text(sheet, r, 10, roll ? QStringLiteral("Rolle") : QStringLiteral("Platte"), nullptr);
        // The first resource of a material is its preferred one.
        for (int i = 0; i < m.Kind->Resources.size(); ++i) {
            const QString &id = m.Kind->Resources[i];
            // For Aluminium.ini (FG, LG, AU) this writes "FG +P" into column 11 and "x" into
            // columns 13 and 15; FD and DR stay blank.
            text(sheet, r, 11 + int(ids.indexOf(id)), i == 0 ? id + QStringLiteral(" +P") : QStringLiteral("x"),
                 nullptr);
        }
        ++r;
    }
    worksheet_set_column(sheet, 0, 2, 24, nullptr);

    lxw_worksheet *res = workbook_add_worksheet(book, "Ressourcen");
    text(res, 0, 0, QStringLiteral("RessourceID"), bold);
    text(res, 0, 1, QStringLiteral("Bezeichnung"), bold);
    for (std::size_t i = 0; i < resources.size(); ++i) {
        text(res, int(i + 1), 0, CellText(resources[i][0]), nullptr);
        text(res, int(i + 1), 1, CellText(resources[i][1]), nullptr);
    }
    worksheet_set_column(res, 1, 1, 22, nullptr);

    lxw_worksheet *params = workbook_add_worksheet(book, "Parameter");
    const QStringList paramHeaders = {"ParameterID", "Type",         "Bezeichnung",    "Einheit", "Max. Arbeitstiefe",
                                      "Zeit pro Auftrag", "Zeit pro Stück", "Geschw.", "Geschw. Z", "Verbrauchskosten"};
    for (int c = 0; c < paramHeaders.size(); ++c)
        text(params, 0, c, paramHeaders[c], bold);
    for (std::size_t i = 0; i < ParameterSets().size(); ++i) {
        const ParameterSet &p = ParameterSets()[i];
        const int row = int(i + 1);
        text(params, row, 0, QString::fromLatin1(p.Id), nullptr);
        text(params, row, 1, QString::fromLatin1(p.Type), nullptr);
        text(params, row, 2, CellText(resources[std::size_t(ids.indexOf(QString::fromLatin1(p.Id)))][1]), nullptr);
        text(params, row, 3, QString::fromLatin1(p.Unit), nullptr);
        // Follows the last six headers, from "Max. Arbeitstiefe" to "Verbrauchskosten", which fill
        // columns 4 to 9.
        const double numbers[] = {p.MaxDepth, p.TimePerOrder, p.TimePerPiece, p.Speed, p.SpeedZ, p.Cost};
        for (int c = 0; c < 6; ++c)
            worksheet_write_number(params, lxw_row_t(row), lxw_col_t(4 + c), numbers[c], nullptr);
    }
    worksheet_set_column(params, 0, 9, 16, nullptr);
    if (workbook_close(book) != LXW_NO_ERROR)
        return false;

    const QByteArray articleName = QFile::encodeName(articlePath + QStringLiteral(".part"));
    lxw_workbook *articles = workbook_new(articleName.constData());
    if (!articles)
        return false;
    // A format belongs to the workbook that created it, and the first book is already closed and
    // freed, so its bold cannot be used here.
    lxw_format *articleBold = workbook_add_format(articles);
    format_set_bold(articleBold);
    lxw_worksheet *list = workbook_add_worksheet(articles, "Produktionsartikel");
    const QStringList articleHeaders = {"Produktionsartikel", "Infotext", "Artikelnummern"};
    for (int c = 0; c < articleHeaders.size(); ++c)
        text(list, 0, c, articleHeaders[c], articleBold);
    worksheet_set_column(list, 0, 2, 32, nullptr);
    if (workbook_close(articles) != LXW_NO_ERROR)
        return false;
    for (const QString &path : {materialPath, articlePath}) {
        // QFile::rename does not overwrite an existing file, so the old one has to go first. Both
        // books must be closed by now, since the ".part" files are complete only then.
        QFile::remove(path);
        if (!QFile::rename(path + QStringLiteral(".part"), path))
            return false;
    }
    return true;
}

// Writes one file per list row, named by the material code. Rows with the same code share a path,
// so the later one replaces the earlier. The first write error ends the loop, and files already
// written stay.
bool WriteMcFiles(const QDir &out, const std::vector<Material> &materials)
{
    const auto rows = ResourceRows();
    for (const Material &m : materials) {
        QStringList entries;
        // The outer loop runs over the material's own list, so the entries keep its order and not
        // that of ResourceRows(). For DR an entry reads
        // "DR#ResTyp:FX;ResBearb:B;VXY:1000;StepSizeY:0.5;ResKosten:12;KEinheit:8;".
        for (const QString &id : m.Kind->Resources)
            for (const auto &row : rows)
                if (CellText(row[0]) == id)
                    entries << id + QLatin1Char('#') + ResourceParameters(row);
        const QString path = out.filePath(m.Code + QStringLiteral(".mc"));
        // Starts from no file, so that UseableRes keys of an earlier run with more resources
        // cannot remain beside the new ones.
        QFile::remove(path);
        try {
            lx::IniFile mc(path);
            mc.BeginUpdate();
            const QString section = QStringLiteral("Resource");
            mc.WriteInteger(section, QStringLiteral("NoOfUseableRes"), int(entries.size()));
            // These keys count from 0, unlike the database's sections: two resources give
            // NoOfUseableRes 2 with UseableRes0 and UseableRes1.
            for (int i = 0; i < entries.size(); ++i)
                mc.WriteString(section, QStringLiteral("UseableRes%1").arg(i), entries[i]);
            mc.EndUpdate();
        } catch (const lx::IniWriteError &e) {
            std::fprintf(stderr, "make_material_list: %s: %s\n", qPrintable(path), e.what());
            return false;
        }
    }
    return true;
}

} // namespace

// Exit code 2 stands for a wrong call, 1 for a failed run and 0 for success.
int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_material_list <material folder> <output folder>\n");
        return 2;
    }
    const QDir in(QFile::decodeName(argv[1]));
    const QDir out(QFile::decodeName(argv[2]));
    // Reading comes before the output folder is created, so an unusable database changes nothing
    // there. An empty list also stops here, as it would give workbooks with no materials in them.
    const auto materials = ReadMaterials(in);
    if (!materials || materials->empty())
        return 1;
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "make_material_list: cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    // Written beside and renamed, so that a failed run leaves no half workbook.
    const QString target = out.filePath(QStringLiteral("Ludex Materialliste V2.xlsx"));
    const QString part = target + QStringLiteral(".part");
    if (!WriteWorkbook(part, *materials)) {
        QFile::remove(part);
        std::fprintf(stderr, "make_material_list: cannot write %s\n", qPrintable(target));
        return 1;
    }
    QFile::remove(target);
    // The || keeps the order: the .mc files are written only once the new workbook has its final
    // name.
    if (!QFile::rename(part, target) || !WriteMcFiles(out, *materials))
        return 1;
    if (!WriteProductionWorkbooks(out, *materials)) {
        std::fprintf(stderr, "make_material_list: cannot write the production workbooks into %s\n",
                     qPrintable(out.path()));
        return 1;
    }
    // Counts list rows, so a material with three coded colours counts as three.
    std::printf("make_material_list: %d materials into %s\n", int(materials->size()), qPrintable(out.path()));
    return 0;
}
