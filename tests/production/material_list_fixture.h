/*
 * Two tables of variant cells are turned into a workbook by one writer. The type held by a cell
 * decides what lands in the sheet: a double becomes a number, a text pointer a string, and
 * monostate leaves the position without a cell. Cells do not own their text, so the tables have to
 * keep it alive until the writer has run. Row and column indices count from 0, so index 1 of a
 * table is row 2 of the sheet.
 */
#pragma once
// The material list workbook of the costing tests, written by libxlsxwriter:
// a materials sheet (with a row whose first cell is empty, styled header
// and number cells), a resources sheet of 40 rows (cells left empty between
// "ResTyp" and "RESEND", a note column after "RESEND") and a notes sheet
// that a save must keep.
#include <QString>
#include <QStringList>

#include <xlsxwriter.h>

#include <variant>
#include <vector>

namespace lx::test {

using Cell = std::variant<std::monostate, double, const char *>;

// One shared table whose texts are literals, so the reference stays valid for the whole run.
// Besides plain rows it holds a code with blanks around it (" PL10 ") and texts where numbers
// belong ("dick", "teuer").
inline const std::vector<std::vector<Cell>> &MaterialRows()
{
    static const std::vector<std::vector<Cell>> rows = {
        {"Materialcode", "Beschreibung", "Farbe", "Breite", "Länge", "Stärke", "Einheit", "Typ", "Materialkosten",
         "Kosteneinheit"},
        {"AL01", "Alu", "silber", 87.65, 150.0, 1.5, 1.0, 1.0, 12.5, 1.0},
        {" PL10 ", "Platte", "weiß", 200.0, 300.0, 3.0, 1.0, 1.0, 40.0, 2.0},
        {std::monostate{}, "ohne Code", "grau", 10.0, 10.0, 1.0, 1.0, 1.0, 1.0, 1.0},
        {"U3", "Unbekannte Einheit", "rot", 50.0, 60.0, "dick", 3.0, 1.0, "teuer", 1.0},
        {"RL01", "Rolle", "schwarz", 320.0, 50000.0, 0.1, 1.0, 2.0, 90.0, 1.0},
        {"MM", "Meterware", "blau", 1.2, 25.0, 0.5, 2.0, 2.0, 7.0, 1.0},
        {"KURZ", "Zu klein", "grün", 50.0, 50.0, 1.0, 1.0, 1.0, 5.0, 1.0},
    };
    return rows;
}

// Two-character ids; rows 8 to 40 are fillers whose "VXY" is their row.
inline std::vector<std::vector<Cell>> ResourceRows()
{
    std::vector<std::vector<Cell>> rows = {
        {"RessourceID", "Bezeichnung", "ResTyp", "ResBearb", "MaxVXY", "VXY", "VZ", "StepSizeY", "ResKosten",
         "KEinheit", "RESEND", "Notiz"},
        {"FG", " Fräsen Gravur ", "XYZ", "B", 200.0, 50.0, 10.0, {}, 36.0, 3.0, {}, "nicht lesen"},
        {"DS", "Durchbruch", "XYZ", "S", 300.0, 30.0, 2.0, {}, 1.5, 2.0, {}, {}},
        {"LX", "Laser", "X", "B", {}, 500.0, {}, 0.1, 30.0, 3.0, {}, {}},
        {"FX", "Flächendruck", "FX", "B", {}, 1000.0, {}, 0.5, 12.0, 8.0, {}, {}},
        {"MA", "Material", "A", {}, {}, {}, {}, {}, 20.0, 8.0, {}, {}},
        {"ST", "Stückpreis", "XY", "B", {}, 100.0, {}, {}, 0.5, 4.0, {}, {}},
        {"AU", "Auftrag", "XY", "B", {}, 100.0, {}, {}, 25.0, 5.0, {}, {}},
    };
    static const char *const letters = "abcd";
    // The cells store only pointers, so the generated ids need an owner that outlives the returned
    // rows. Each call refills this list, which ends the life of the ids in a result from an
    // earlier call.
    static std::vector<QByteArray> ids;
    ids.clear();
    // Ids run from a0 to a9, then b0 and so on up to d2 for i = 32.
    for (int i = 0; i < 33; ++i)
        ids.push_back(QByteArray(1, letters[i / 10]) + QByteArray::number(i % 10));
    // The size is taken before the row is added and so equals its index: 8 for a0, 40 for d2.
    for (int i = 0; i < 33; ++i)
        rows.push_back({ids[std::size_t(i)].constData(), "Füller", "XY", "B", {}, double(rows.size()), {}, {}, 1.0,
                        5.0, {}, {}});
    return rows;
}

inline bool WriteMaterialList(const QString &path)
{
    const QByteArray name = path.toLocal8Bit();
    lxw_workbook *book = workbook_new(name.constData());
    if (!book)
        return false;
    // Formats belong to the workbook, and closing it frees them.
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *fixed = workbook_add_format(book);
    format_set_num_format(fixed, "0.00");
    auto fill = [&](lxw_worksheet *sheet, const std::vector<std::vector<Cell>> &rows, bool styled) {
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                // Only a styled sheet gets formats: bold for row 0, "0.00" for column D below it.
                // A null format means the default style.
                lxw_format *f = styled && r == 0 ? bold : (styled && c == 3 && r > 0 ? fixed : nullptr);
                if (const double *v = std::get_if<double>(&rows[r][c]))
                    worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), *v, f);
                else if (const char *const *t = std::get_if<const char *>(&rows[r][c]))
                    worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), *t, f);
            }
    };
    fill(workbook_add_worksheet(book, "Materialien"), MaterialRows(), true);
    fill(workbook_add_worksheet(book, "Ressourcen"), ResourceRows(), false);
    lxw_worksheet *notes = workbook_add_worksheet(book, "Notizen");
    worksheet_write_string(notes, 0, 0, "bleibt", bold);
    worksheet_write_number(notes, 2, 1, 3.25, nullptr);
    // The file is written only here, so a path that cannot be written shows up in this result and
    // not in workbook_new.
    return workbook_close(book) == LXW_NO_ERROR;
}

} // namespace lx::test
