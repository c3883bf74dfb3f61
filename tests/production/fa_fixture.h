/*
 * Builds two small workbooks from tables written in the code and puts them where the program looks
 * for its resources. FillSheet turns one table into a sheet, the two Write functions assemble a
 * workbook each, and FaTest calls them before each test. A database has to be constructed after
 * SetUp, because the folder is redirected and the files are written there. The tests compare exact
 * cells, so a changed row or column here also changes what they expect.
 */
#pragma once
// The article workbooks of the production-article tests, written by
// libxlsxwriter into a resource folder of their own: the material list with
// materials, resources, parameter sets and a styled notes sheet a save must
// keep, and the article list.
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <variant>
#include <vector>

#include "costing_fixture.h"
#include "settings/program_paths.h"

namespace lx::test {

using FaCell = std::variant<std::monostate, double, const char *>;
using FaRows = std::vector<std::vector<FaCell>>;

// Row 0 is the header and alone gets the format. A std::monostate cell is not written at all, so
// the workbook holds no cell there, which is what the tests need for missing ids and links.
inline void FillSheet(lxw_worksheet *sheet, const FaRows &rows, lxw_format *headerFormat)
{
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            lxw_format *f = r == 0 ? headerFormat : nullptr;
            if (const double *v = std::get_if<double>(&rows[r][c]))
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), *v, f);
            else if (const char *const *t = std::get_if<const char *>(&rows[r][c]))
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), *t, f);
        }
}

// libxlsxwriter puts the file together in workbook_close, so its result tells whether the workbook
// was written. The sheets and formats belong to the book and need no release of their own.
inline bool WriteFaMaterialList(const QString &path)
{
    const QByteArray name = path.toLocal8Bit();
    lxw_workbook *book = workbook_new(name.constData());
    if (!book)
        return false;
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    const std::monostate e;
    // The rows differ on purpose: 1234 has a preferred link, 2000 a cost that is no number, 3000 a
    // link under DS only.
    FillSheet(workbook_add_worksheet(book, "Material"),
              {{"Materialcode", "Farbe", "Beschreibung", "Breite", "Länge", "Stärke", "Typ", "Einh L", "Einh F",
                "Kosten", "KEinh", "FG", "LA", "DS"},
               {"M 1234", "rot", "Acryl", 600.0, 400.0, 3.0, "PL", "mm", "qmm", 12.5, "qm", "x", "P07 +P", e},
               {"2000", "blau", "Folie", 1000.0, 50000.0, 0.1, "RO", "m", "qm", "teuer", "m", "P01", e, e},
               {"3000", "weiß", "Karton", 600.0, 600.0, 1.0, "PL", "mm", "qmm", 1.0, "qm", e, e, "P01"}},
              bold);
    FillSheet(workbook_add_worksheet(book, "Ressourcen"),
              {{"RessourceID", "Bezeichnung"}, {"FG", "Fräsen"}, {"LA", "Laser"}, {"DS", "Druck"}, {"XX", "Ohne Spalte"}},
              bold);
    // The second set has a name but no id, which makes it the free row that a new set fills.
    FillSheet(workbook_add_worksheet(book, "Parameter"),
              {{"ParameterID", "Type", "Bezeichnung", "Einheit", "Max. Arbeitstiefe", "Zeit pro Auftrag",
                "Zeit pro Stück", "Geschw.", "Geschw. Z", "Verbrauchskosten"},
               {"P01", "T", "Gravur", "min", 0.5, 10.0, 2.0, 50.0, 5.0, 1.5},
               {e, e, "frei"},
               {"P07", "T", "Laser", "min", 0.0, 15.0, 0.5, 300.0, 0.0, 2.0}},
              bold);
    lxw_worksheet *notes = workbook_add_worksheet(book, "Notizen");
    worksheet_write_string(notes, 0, 0, "bleibt", bold);
    // Rows and columns count from 0, so this is cell B3.
    worksheet_write_number(notes, 2, 1, 3.25, nullptr);
    return workbook_close(book) == LXW_NO_ERROR;
}

// "41234" contains "123", so a search by part of the text would find the wrong article. The second
// row has a name but no number.
inline bool WriteFaArticleList(const QString &path)
{
    const QByteArray name = path.toLocal8Bit();
    lxw_workbook *book = workbook_new(name.constData());
    if (!book)
        return false;
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    FillSheet(workbook_add_worksheet(book, "Artikel"),
              {{"Nummer", "Name", "Verweise"},
               {"A1", "Erster", "41234;77;"},
               {std::monostate{}, "Ohne Nummer"},
               {"A3", "Dritter", "123;"}},
              bold);
    lxw_worksheet *notes = workbook_add_worksheet(book, "Notizen");
    worksheet_write_string(notes, 1, 1, "auch", bold);
    return workbook_close(book) == LXW_NO_ERROR;
}

// A data folder of its own with both workbooks in its resource folder and
// the English language file.
class FaTest : public ::testing::Test {
protected:
    // Deletes the folder and the workbooks when the test object is destroyed, after TearDown.
    QTemporaryDir root;
    QString materials;
    QString articles;

    // The override comes first because ResourceDir has to lie inside the temporary folder before
    // the paths are built from it.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        SetUserDataDirOverride(root.filePath(QStringLiteral("data")));
        ASSERT_TRUE(QDir().mkpath(ResourceDir()));
        materials = QDir(ResourceDir()).filePath(QStringLiteral("Ludex Materialliste.xlsx"));
        articles = QDir(ResourceDir()).filePath(QStringLiteral("Ludex Produktionsartikel.xlsx"));
        ASSERT_TRUE(WriteFaMaterialList(materials));
        ASSERT_TRUE(WriteFaArticleList(articles));
        // The expected error texts of the tests are English.
        UseLanguage(0);
    }
    // Runs even when an assertion in SetUp fails, so neither the language nor the folder override
    // reaches the next test.
    void TearDown() override
    {
        ForgetLanguage();
        SetUserDataDirOverride(QString());
    }
};

} // namespace lx::test
