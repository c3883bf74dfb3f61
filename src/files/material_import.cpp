/*
 * Turns the rows of a workbook sheet into sections of a colour file. The rows are first gathered
 * and checked in memory, so a bad row ends the import before the folder or the file is touched;
 * then one update writes them together. Failures leave through one local function that sets the
 * message and returns no number, so a caller has to test the result before using it.
 */
#include "files/material_import.h"

#include <QDir>

#include <array>
#include <vector>

#include "files/material_database.h"
#include "i18n/language_text_store.h"
#include "platform/ini_file.h"
#include "platform/workbook_reader.h"

namespace lx {

namespace {

QString Text(int n) { return LanguagePropertyDialog().GetText(n); }

// Cells 1 to 8 go to these keys; cell 9 decides ShowHint.
constexpr std::array<const char *, 8> kKeys = {"Name",     "SurfaceType", "SurfaceBmpName", "SurfaceColor",
                                               "CoreColor", "Comment",     "Comment2",       "Comment3"};

// A first cell that would break the file's line structure.
bool NamesASection(const QString &name)
{
    // Brackets, an equals sign and control characters such as a line break are refused, so
    // "Red[1]" cannot name a section.
    for (QChar ch : name)
        if (ch == u'[' || ch == u']' || ch == u'=' || ch.category() == QChar::Other_Control)
            return false;
    return true;
}

struct Row {
    QString Section;
    std::array<QString, 8> Values;
    bool ShowHint = false;
};

} // namespace

QString ImportedColorFilePath(const TMaterialDatabase &db)
{
    return FindFileIgnoringCase(QDir(db.Folder()).filePath(QStringLiteral("KVLD_MATERIAL.ini")));
}

std::optional<int> ImportMaterialWorkbook(const TMaterialDatabase &db, const QString &workbook, QString *message)
{
    auto fail = [message](const QString &text) -> std::optional<int> {
        if (message)
            *message = text;
        return std::nullopt;
    };
    QString error;
    const std::optional<TWorkbookSheet> sheet = ReadFirstWorkbookSheet(workbook, &error);
    if (!sheet)
        return fail(Text(45062).arg(QDir::toNativeSeparators(workbook), error));

    std::vector<Row> rows;
    for (int r = 1; r <= sheet->LastRow; ++r) {
        Row row;
        // An empty first cell skips the row without a message, whatever its other cells hold.
        row.Section = sheet->Cell(r, 0);
        if (row.Section.isEmpty())
            continue;
        // Rows as the sheet numbers them, from 1.
        if (!NamesASection(row.Section))
            return fail(Text(45063).arg(r + 1).arg(row.Section));
        // Keys count from 0 and the values start in cell 1, so Values[2] is SurfaceBmpName from
        // cell 3.
        for (std::size_t k = 0; k < kKeys.size(); ++k)
            row.Values[k] = sheet->Cell(r, int(k) + 1);
        const QString picture = row.Values[2].trimmed();
        // An empty path alone does not stop the import; the name must also have been put into
        // refused.
        QString refused;
        if (!picture.isEmpty() && db.PicturePath(picture, &refused).isEmpty() && !refused.isEmpty())
            return fail(Text(45064).arg(r + 1).arg(picture));
        row.ShowHint = sheet->Cell(r, 9) == QLatin1String("ja");
        rows.push_back(std::move(row));
    }

    const QString path = ImportedColorFilePath(db);
    // mkpath also succeeds for an existing folder; a missing one is created so that the file can
    // be written.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(Text(45065).arg(QDir::toNativeSeparators(path)));
    try {
        IniFile ini(path);
        // Without the update bracket, a failure halfway could leave some sections new and others
        // old.
        ini.BeginUpdate();
        for (const Row &row : rows) {
            for (std::size_t k = 0; k < kKeys.size(); ++k)
                ini.WriteString(row.Section, QLatin1String(kKeys[k]), row.Values[k]);
            ini.WriteString(row.Section, QStringLiteral("ShowHint"), row.ShowHint ? QStringLiteral("1")
                                                                                  : QStringLiteral("0"));
        }
        ini.WriteInteger(QStringLiteral("General"), QStringLiteral("Num"), int(rows.size()));
        ini.EndUpdate();
    } catch (const IniWriteError &) {
        return fail(Text(45065).arg(QDir::toNativeSeparators(path)));
    } catch (const std::invalid_argument &) {
        return fail(Text(45065).arg(QDir::toNativeSeparators(path)));
    }
    return int(rows.size());
}

} // namespace lx
