/*
 * Reads and writes the data of one material in two places: its row in the material list workbook
 * and its list of usable resources in an INI file named after MaterialCode. Cell texts pass
 * through DecimalValue into integers, mostly hundredths, and SaveMaterial turns them back. A load
 * reads the whole workbook first and changes the object only after that has worked. MaterialCode
 * must be set before LoadMaterial or SaveMaterial, and LoadResources must have run before
 * AddUsableResource, which copies parameters out of Resources.
 */
#include "production/material_parameter.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

#include "i18n/language_text_store.h"
#include "platform/ini_file.h"
#include "platform/workbook_reader.h"
#include "platform/workbook_writer.h"
#include "settings/program_paths.h"

namespace lx {

namespace {

const QString kSection = QStringLiteral("Resource");

QString Text(int number) { return LanguagePropertyDialog().GetText(number); }

// Called after a read has failed. A missing file gets a message of its own, since the reader's
// reason would add nothing to it.
QString ReadFailure(const QString &file, const QString &reason)
{
    if (!QFileInfo::exists(file))
        return Text(98919).arg(QDir::toNativeSeparators(file));
    return Text(98912).arg(QDir::toNativeSeparators(file), reason);
}

void SetError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

// The first column whose header cell (row 1) is text exactly; -1 when none is.
int FindColumn(const TWorkbookSheet &sheet, const QString &text)
{
    // The comparison is exact, so case and stray blanks in a heading count. LastCol is itself a
    // valid column, hence the "<=".
    for (int c = 0; c <= sheet.LastCol; ++c)
        if (sheet.Cell(0, c) == text)
            return c;
    return -1;
}

// Takes the -1 of FindColumn as "no such column" and gives an empty text, so callers need no check
// of their own and the number conversions use their fallback.
QString CellAt(const TWorkbookSheet &sheet, int row, int col)
{
    return col < 0 ? QString() : sheet.Cell(row, col);
}

// A decimal cell × 100, rounded; fallback when the cell is no number.
std::int32_t Hundredths(const QString &text, std::int32_t fallback)
{
    const auto v = DecimalValue(text);
    // The limit keeps the product within 32 bits: 2e7 × 100 is 2,000,000,000, below 2,147,483,647.
    // "12,5" gives 1250.
    if (!v || std::abs(*v) > 2e7)
        return fallback;
    return std::int32_t(std::nearbyint(*v * 100));
}

std::int32_t CellInteger(const QString &text)
{
    const auto v = DecimalValue(text);
    // A text that is no number and one beyond ±2e9, which might not fit 32 bits, both give 0.
    if (!v || std::abs(*v) > 2e9)
        return 0;
    return std::int32_t(std::nearbyint(*v));
}

} // namespace

std::optional<double> DecimalValue(const QString &text)
{
    bool ok = false;
    double v = text.trimmed().toDouble(&ok);
    if (!ok)
        v = QString(text.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

TMaterialParameter::TMaterialParameter(const QString &folder) : m_folder(folder) {}

QString TMaterialParameter::MaterialListFileName() const
{
    return QDir(m_folder.isEmpty() ? ResourceDir() : m_folder).filePath(QString::fromLatin1(MaterialListName));
}

// Follows MaterialCode at the time of the call, so changing the code also changes which file is
// read or written.
QString TMaterialParameter::McFileName() const
{
    return QDir(m_folder.isEmpty() ? ResourceDir() : m_folder).filePath(MaterialCode + QStringLiteral(".mc"));
}

bool TMaterialParameter::MaterialListExists() const { return QFileInfo(MaterialListFileName()).isFile(); }

bool TMaterialParameter::LoadMaterialCodes(QString *error)
{
    QString reason;
    const auto book = ReadWorkbook(MaterialListFileName(), &reason);
    if (!book) {
        SetError(error, ReadFailure(MaterialListFileName(), reason));
        return false;
    }
    // Cleared only once the workbook is read, so a failure leaves the earlier lists in place.
    MaterialCodes.clear();
    MaterialDescriptions.clear();
    const TWorkbookSheet &sheet = book->Sheets.front();
    // Row 0 holds the headings. Both lists grow together, so one index names the same material in
    // each.
    for (int r = 1; r <= sheet.LastRow; ++r) {
        if (sheet.Cell(r, 0).isEmpty())
            continue;
        MaterialCodes << sheet.Cell(r, 0).trimmed();
        MaterialDescriptions << sheet.Cell(r, 1).trimmed() + QLatin1Char(' ') + sheet.Cell(r, 2).trimmed();
    }
    return true;
}

bool TMaterialParameter::LoadResources(QString *error)
{
    QString reason;
    const auto book = ReadWorkbook(MaterialListFileName(), &reason);
    // The resources are on the second sheet. A workbook that was read but has fewer than two gets
    // a text of its own, as the reader gave no reason then.
    if (!book || book->Sheets.size() < 2) {
        SetError(error, ReadFailure(MaterialListFileName(), book ? Text(98918) : reason));
        return false;
    }
    const TWorkbookSheet &sheet = book->Sheets[1];
    const int idCol = FindColumn(sheet, QStringLiteral("RessourceID"));
    const int nameCol = FindColumn(sheet, QStringLiteral("Bezeichnung"));
    const int workCol = FindColumn(sheet, QStringLiteral("ResBearb"));
    const int first = FindColumn(sheet, QStringLiteral("ResTyp"));
    const int last = FindColumn(sheet, QStringLiteral("RESEND"));
    // All 41 slots are emptied although only the first 37 are filled below, so nothing of an
    // earlier load stays behind.
    for (TResourceData &r : Resources)
        r = TResourceData();
    for (int i = 0; i < ResourceRowsRead; ++i) {
        // Slot 0 comes from row 1, below the headings, and slot 36 from row 37.
        const int row = i + 1;
        TResourceData &r = Resources[std::size_t(i)];
        r.ResourceId = CellAt(sheet, row, idCol).trimmed();
        r.Name = CellAt(sheet, row, nameCol).trimmed();
        r.Processing = CellAt(sheet, row, workCol).trimmed();
        // Without a "ResTyp" column there are no parameters. Without "RESEND" last is -1 and the
        // loop below does not run at all.
        if (first < 0)
            continue;
        // Builds the text GetResourceParameter later takes apart: cells 3 and 200 below "ResTyp"
        // and "VXY" give "ResTyp:3;VXY:200;". Empty cells are left out, and "RESEND" itself is
        // included.
        for (int c = first; c <= last; ++c) {
            const QString value = sheet.Cell(row, c);
            if (!value.isEmpty())
                r.Parameters += sheet.Cell(0, c) + QLatin1Char(':') + value + QLatin1Char(';');
        }
    }
    return true;
}

namespace {

// Shared by loading and saving so that both work on the same row. Cells are trimmed before the
// comparison but code is not, and the first match counts.
int MaterialRow(const TWorkbookSheet &sheet, const QString &code)
{
    const int col = FindColumn(sheet, QStringLiteral("Materialcode"));
    if (col < 0)
        return -1;
    for (int r = 1; r <= sheet.LastRow; ++r)
        if (sheet.Cell(r, col).trimmed() == code)
            return r;
    return -1;
}

} // namespace

bool TMaterialParameter::LoadMaterial(QString *error)
{
    if (MaterialCode.isEmpty())
        return true;
    QString reason;
    const auto book = ReadWorkbook(MaterialListFileName(), &reason);
    if (!book) {
        SetError(error, ReadFailure(MaterialListFileName(), reason));
        return false;
    }
    const TWorkbookSheet &sheet = book->Sheets.front();
    const int row = MaterialRow(sheet, MaterialCode);
    // Not an error: the fields keep what they held before, and the caller cannot tell this from a
    // loaded row by the result.
    if (row < 0)
        return true;
    // The headings with umlauts are UTF-8 in the source, so they need fromUtf8 to match the cells.
    auto cell = [&](const char *header) { return CellAt(sheet, row, FindColumn(sheet, QString::fromUtf8(header))); };
    CodeText = cell("Materialcode");
    Description = cell("Beschreibung");
    Colour = cell("Farbe");
    // The fallbacks are hundredths too: 1000 stands for 10.00 and the 10 of the thickness for
    // 0.10. They also apply when the column is missing.
    Width = Hundredths(cell("Breite"), 1000);
    Length = Hundredths(cell("Länge"), 1000);
    Thickness = Hundredths(cell("Stärke"), 10);
    UnitCode = CellInteger(cell("Einheit"));
    MaterialType = CellInteger(cell("Typ"));
    CostUnit = CellInteger(cell("Kosteneinheit"));
    MaterialCost = Hundredths(cell("Materialkosten"), 0);
    if (UnitCode == 1) {
        UnitText = QStringLiteral("mm");
        UnitFactor = 100;
    } else if (UnitCode == 2) {
        UnitText = QStringLiteral("m");
        UnitFactor = 1000;
    }
    UsableResources.clear();
    const IniFile mc(McFileName());
    const int count = mc.ReadInteger(kSection, QStringLiteral("NoOfUseableRes"), 0);
    // The cap bounds the loop whatever count the file states. A missing entry is added as an empty
    // text, which keeps list positions equal to the numbers in the file.
    for (int i = 0; i < count && i < 10000; ++i)
        UsableResources << mc.ReadString(kSection, QStringLiteral("UseableRes%1").arg(i), QString());
    return true;
}

bool TMaterialParameter::SaveMaterial(QString *error)
{
    const QString file = MaterialListFileName();
    QString reason;
    const auto sheet = ReadFirstWorkbookSheet(file, &reason);
    if (!sheet) {
        SetError(error, ReadFailure(file, reason));
        return false;
    }
    const int row = MaterialRow(*sheet, MaterialCode);
    if (row < 0) {
        SetError(error, Text(98914).arg(MaterialCode, QDir::toNativeSeparators(file)));
        return false;
    }
    TWorkbookChanges changes;
    // The two helpers only collect changes, and a column the sheet lacks is skipped. The workbook
    // is written by the one WriteWorkbookCells call below.
    auto text = [&](const char *header, const QString &value) {
        const int col = FindColumn(*sheet, QString::fromUtf8(header));
        if (col >= 0)
            changes.SetText(0, row, col, value);
    };
    auto number = [&](const char *header, double value) {
        const int col = FindColumn(*sheet, QString::fromUtf8(header));
        if (col >= 0)
            changes.SetNumber(0, row, col, value);
    };
    text("Materialcode", CodeText);
    text("Farbe", Colour);
    // The divisor is a double so that the decimals survive: 1250 is written as 12.5, where
    // whole-number division would give 12.
    number("Breite", Width / 100.0);
    number("Länge", Length / 100.0);
    number("Stärke", Thickness / 100.0);
    number("Einheit", UnitCode);
    number("Typ", MaterialType);
    number("Materialkosten", MaterialCost / 100.0);
    number("Kosteneinheit", CostUnit);
    if (!WriteWorkbookCells(file, changes, &reason)) {
        SetError(error, Text(98913).arg(QDir::toNativeSeparators(file), reason));
        return false;
    }
    try {
        IniFile mc(McFileName());
        mc.BeginUpdate();
        mc.EraseSection(kSection); // no stale lines of a longer list
        mc.WriteInteger(kSection, QStringLiteral("NoOfUseableRes"), int(UsableResources.size()));
        for (int i = 0; i < UsableResources.size(); ++i)
            mc.WriteString(kSection, QStringLiteral("UseableRes%1").arg(i), UsableResources[i]);
        // Inside the try block, as a write held back since BeginUpdate can fail here.
        mc.EndUpdate();
    } catch (const IniWriteError &e) {
        SetError(error, Text(98913).arg(QDir::toNativeSeparators(McFileName()), QString::fromUtf8(e.what())));
        return false;
    }
    return true;
}

TResourceData TMaterialParameter::GetResource(int n) const
{
    return n >= 0 && n < ResourceSlots ? Resources[std::size_t(n)] : TResourceData();
}

QString TMaterialParameter::ResourceParams(const QString &id) const
{
    for (const TResourceData &r : Resources)
        if (r.ResourceId == id)
            return r.Parameters;
    return QString();
}

QString TMaterialParameter::UsableResourceId(int i) const
{
    // The id is the first two characters of an entry: "L1#VXY:200;" gives "L1".
    return i >= 0 && i < UsableResources.size() ? UsableResources[i].left(2) : QString();
}

int TMaterialParameter::IndexOfUsableResource(const QString &id) const
{
    // Each entry is cut to two characters first, so an id longer than that is never found.
    for (int i = 0; i < UsableResources.size(); ++i)
        if (UsableResources[i].left(2) == id)
            return i;
    return -1;
}

QString TMaterialParameter::GetUsableResourceEntry(const QString &id) const
{
    const int i = IndexOfUsableResource(id);
    return i < 0 ? QString() : UsableResources[i];
}

void TMaterialParameter::AddUsableResource(const QString &id)
{
    // Takes a copy of the parameters as they are now, so later changes to it do not reach
    // Resources. Duplicates are not checked, and an id without parameters gives just "id#".
    UsableResources << id + QLatin1Char('#') + ResourceParams(id);
}

void TMaterialParameter::RemoveUsableResource(const QString &id)
{
    const int i = IndexOfUsableResource(id);
    if (i >= 0)
        UsableResources.removeAt(i);
}

void TMaterialParameter::SetUsableResourceParams(const QString &id, const QString &params)
{
    const int i = IndexOfUsableResource(id);
    // Replaces the parameters as a whole and keeps the entry's place in the list.
    if (i >= 0)
        UsableResources[i] = id + QLatin1Char('#') + params;
}

QString TMaterialParameter::GetResourceParameter(const QString &id, const QString &name) const
{
    const QString entry = GetUsableResourceEntry(id);
    const qsizetype hash = entry.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return QString();
    // Whole names only: "VXY" is not found inside "MaxVXY".
    const QStringList items = entry.mid(hash + 1).split(QLatin1Char(';'));
    // With "L1#ResTyp:3;VXY:200;" the name "VXY" gives "200". The empty item after the last ";"
    // has no colon and is passed over. Only the first colon separates, so a value may contain more
    // of them.
    for (const QString &item : items) {
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        if (colon >= 0 && item.left(colon) == name)
            return item.mid(colon + 1);
    }
    return QString();
}

} // namespace lx
