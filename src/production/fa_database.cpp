/*
 * Keeps a material list and an article list held in two xlsx workbooks and offers lookups and
 * edits on them. The constructor reads both; LoadMaterialCodes and LoadResources then build lists
 * in which entry i stands for sheet row i + 1. LoadMaterial depends on both lists, so they must be
 * built first and again after a reload. Edits to the material list go into the workbook in memory
 * and into m_changes, and reach the disk only through SaveMaterialList. The article methods reread
 * their file on each call, and StoreArticle writes at once.
 */
#include "production/fa_database.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "i18n/language_text_store.h"
#include "platform/atomic_file.h"
#include "platform/zip_archive.h"
#include "production/material_parameter.h"
#include "settings/program_paths.h"

namespace lx {

namespace {

QString Text(int number) { return LanguagePropertyDialog().GetText(number); }

QString Native(const QString &file) { return QDir::toNativeSeparators(file); }

void SetError(QString *error, const QString &message)
{
    // Callers that need no message may pass nullptr.
    if (error)
        *error = message;
}

const TWorkbookSheet &EmptySheet()
{
    // One shared blank sheet that outlives every call, so Sheet can return a reference even for an
    // index that has no sheet.
    static const TWorkbookSheet sheet;
    return sheet;
}

// Fifteen digits keep a typed decimal as it was: 0.1 gives "0.1", where seventeen digits would
// show its binary rounding error.
QString NumberText(double v) { return QString::number(v, 'g', 15); }

// Text that DecimalValue does not accept counts as 0, so a caller cannot tell an unreadable cell
// from a real zero.
double NumberOr0(const QString &text) { return DecimalValue(text).value_or(0); }

// A workbook that does not exist reads as empty.
bool ReadIfThere(const QString &file, TWorkbook &book, QString *error)
{
    if (!QFileInfo::exists(file)) {
        // Replaces what an earlier read left, so the rows of a file deleted since then do not
        // linger in memory.
        book = TWorkbook{};
        return true;
    }
    QString reason;
    std::optional<TWorkbook> read = ReadWorkbook(file, &reason);
    if (!read) {
        // Both values go into one arg call, which fills the places in a single pass; with chained
        // calls a "%1" or "%2" inside the file name could be replaced as well.
        SetError(error, Text(89300).arg(Native(file), reason));
        return false;
    }
    // Assigned only after a successful read: on failure the caller's workbook keeps its former
    // content.
    book = std::move(*read);
    return true;
}

// A new workbook of the given sheets: row 0 of each as bold headers, the
// other cells as numbers where they read as one, else as texts. Used to
// make a workbook again that the user deleted; written whole and renamed
// into place.
bool WriteNewWorkbook(const QString &path, const std::vector<TWorkbookSheet> &sheets, QString *error)
{
    // The common start of the namespace and relationship names used by all the XML parts below.
    const QByteArray ns = "http://schemas.openxmlformats.org/";
    QByteArray types = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Types xmlns=\"" + ns
                       + "package/2006/content-types\"><Default Extension=\"rels\" ContentType=\"application/"
                         "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
                         "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
                         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                         "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                         "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    QByteArray book = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook xmlns=\"" + ns
                      + "spreadsheetml/2006/main\" xmlns:r=\"" + ns
                      + "officeDocument/2006/relationships\"><sheets>";
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"" + ns
                      + "package/2006/relationships\">";
    // Collects the path and content of each part of the zip archive; the sheets come first and the
    // parts describing them are put in front at the end.
    QList<QPair<QString, QByteArray>> parts;
    const int count = int(sheets.size());
    for (int i = 0; i < count; ++i) {
        const TWorkbookSheet &sheet = sheets[std::size_t(i)];
        const QByteArray n = QByteArray::number(i + 1);
        // The package format needs the content type of every sheet part declared; without this
        // entry the sheet would count as plain XML.
        types += "<Override PartName=\"/xl/worksheets/sheet" + n
                 + ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        // The name stands in an XML attribute, so characters such as & and " must be escaped. The
        // r:id has to equal the Id given to the same sheet in the relationships just below.
        book += "<sheet name=\"" + sheet.Name.toHtmlEscaped().toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId" + n
                + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + ns
                + "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + ns
                         + "spreadsheetml/2006/main\"><sheetData>";
        for (int r = 0; r <= sheet.LastRow; ++r) {
            QByteArray row;
            for (int c = 0; c <= sheet.LastCol; ++c) {
                const QString text = sheet.Cell(r, c);
                // Blank cells are left out, which is allowed because each written cell carries its
                // own reference, such as "C2" for row 1, column 2.
                if (text.isEmpty())
                    continue;
                const QByteArray ref = WorkbookCellRef(r, c).toLatin1();
                bool number = false;
                // Row 0 is never tried as a number, so a header made of digits stays text. From
                // row 1 on, "2.5" becomes a numeric cell and "STD" a text cell.
                const double value = r > 0 ? QLocale::c().toDouble(text, &number) : 0;
                if (number)
                    row += "<c r=\"" + ref + "\"><v>" + QByteArray::number(value, 'g', 17) + "</v></c>";
                else
                    row += "<c r=\"" + ref + "\" t=\"inlineStr\"" + (r == 0 ? " s=\"1\"" : "") + "><is><t xml:space=\"preserve\">"
                           + text.toHtmlEscaped().toUtf8() + "</t></is></c>";
            }
            // Rows count from 0 in memory but from 1 in the file, so row 0 is written as r="1". A
            // row without content is omitted altogether.
            if (!row.isEmpty())
                xml += "<row r=\"" + QByteArray::number(r + 1) + "\">" + row + "</row>";
        }
        xml += "</sheetData></worksheet>";
        parts.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), xml});
    }
    types += "</Types>";
    book += "</sheets></workbook>";
    // The styles part takes the first id after the sheets: with three sheets they hold rId1 to
    // rId3 and styles gets rId4.
    rels += "<Relationship Id=\"rId" + QByteArray::number(count + 1) + "\" Type=\"" + ns
            + "officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/></Relationships>";
    // The order of the cellXfs entries matters: index 0 is the normal format and index 1 uses the
    // bold font, which is what s="1" on the header cells refers to. The count attributes must
    // match if entries are added.
    const QByteArray styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<styleSheet xmlns=\"" + ns
        + "spreadsheetml/2006/main\"><fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font><font><b/>"
          "<sz val=\"11\"/><name val=\"Calibri\"/></font></fonts><fills count=\"2\"><fill><patternFill "
          "patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills><borders "
          "count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs "
          "count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs "
          "count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/><xf numFmtId=\"0\" "
          "fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs><cellStyles "
          "count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>";
    const QByteArray root = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"" + ns
                            + "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + ns
                            + "officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
                              "</Relationships>";
    // Each prepend goes to the front, so the order in the archive is the reverse of these lines:
    // content types, root relationships, workbook, its relationships, styles, then the sheets.
    parts.prepend({QStringLiteral("xl/styles.xml"), styles});
    parts.prepend({QStringLiteral("xl/_rels/workbook.xml.rels"), rels});
    parts.prepend({QStringLiteral("xl/workbook.xml"), book});
    parts.prepend({QStringLiteral("_rels/.rels"), root});
    parts.prepend({QStringLiteral("[Content_Types].xml"), types});
    QString reason;
    const std::optional<QByteArray> zip = BuildZipArchive(parts, &reason);
    // The archive is complete in memory before the file is touched. The test of zip must come
    // first, as it keeps an empty result from being dereferenced; reason holds the cause of
    // whichever step failed.
    if (!zip || !WriteFileAtomically(path, *zip, &reason)) {
        SetError(error, Text(89302).arg(Native(path), reason));
        return false;
    }
    return true;
}

TWorkbookSheet HeaderSheet(const QString &name, const QStringList &headers)
{
    TWorkbookSheet sheet;
    sheet.Name = name;
    for (int c = 0; c < headers.size(); ++c)
        sheet.SetCell(0, c, headers[c]);
    return sheet;
}

} // namespace

QString BareMaterialCode(const QString &code)
{
    // Only a leading "M" is the prefix: codes such as "ET-WM" hold one of
    // their own.
    QString c = code.trimmed();
    // Only a capital M at the very start is dropped, and the second trim removes the blank after
    // it: " M 4711 " gives "4711", while "ET-WM" stays as it is.
    if (c.startsWith(QLatin1Char('M')))
        c.remove(0, 1);
    return c.trimmed();
}

// These texts tie the code to the workbooks: FindColumn compares headers exactly, so changing one
// here makes the column of existing files unfindable. "Bezeichnung" serves both resources and
// parameter sets, which works because each lookup names its sheet.
TLudexFADefaults::TLudexFADefaults()
    : MaterialListFileName(QStringLiteral("Ludex Materialliste.xlsx")),
      ArticleListFileName(QStringLiteral("Ludex Produktionsartikel.xlsx")),
      HMaterialCode(QStringLiteral("Materialcode")), HColour(QStringLiteral("Farbe")),
      HDescription(QStringLiteral("Beschreibung")), HWidth(QStringLiteral("Breite")),
      HLength(QStringLiteral("Länge")), HThickness(QStringLiteral("Stärke")), HType(QStringLiteral("Typ")),
      HUnitL(QStringLiteral("Einh L")), HUnitF(QStringLiteral("Einh F")), HCost(QStringLiteral("Kosten")),
      HCostUnit(QStringLiteral("KEinh")), HResourceId(QStringLiteral("RessourceID")),
      HResourceName(QStringLiteral("Bezeichnung")), HParameterId(QStringLiteral("ParameterID")),
      HParameterType(QStringLiteral("Type")), HParameterName(QStringLiteral("Bezeichnung")),
      HParameterUnit(QStringLiteral("Einheit")), HMaxDepth(QStringLiteral("Max. Arbeitstiefe")),
      HTimePerOrder(QStringLiteral("Zeit pro Auftrag")), HTimePerPiece(QStringLiteral("Zeit pro Stück")),
      HSpeed(QStringLiteral("Geschw.")), HSpeedZ(QStringLiteral("Geschw. Z")),
      HConsumptionCost(QStringLiteral("Verbrauchskosten")), HParameterLink(QStringLiteral("ParameterID")),
      MaterialSheetName(QStringLiteral("Material")), ResourceSheetName(QStringLiteral("Ressourcen")),
      ParameterSheetName(QStringLiteral("Parameter")), ArticleSheetName(QStringLiteral("Produktionsartikel")),
      ArticleHeaders{QStringLiteral("Produktionsartikel"), QStringLiteral("Infotext"), QStringLiteral("Artikelnummern")}
{
}

QStringList TLudexFADefaults::MaterialHeaders() const
{
    // The fixed columns only; SaveMaterialList adds one further column per resource id when it has
    // to create this sheet.
    return {HMaterialCode, HColour, HDescription, HWidth, HLength, HThickness, HType, HUnitL, HUnitF, HCost, HCostUnit};
}

QStringList TLudexFADefaults::ResourceHeaders() const { return {HResourceId, HResourceName}; }

QStringList TLudexFADefaults::ParameterHeaders() const
{
    return {HParameterId, HParameterType, HParameterName, HParameterUnit, HMaxDepth,
            HTimePerOrder, HTimePerPiece, HSpeed, HSpeedZ, HConsumptionCost};
}

TLudexFADataBase::TLudexFADataBase(const QString &folder)
{
    // An empty folder selects the program's resource folder.
    const QDir dir(folder.isEmpty() ? ResourceDir() : folder);
    MaterialFile = dir.filePath(Defaults.MaterialListFileName);
    ArticleFile = dir.filePath(Defaults.ArticleListFileName);
    QString error;
    // A constructor has no result to return, so a failed read is reported through ReadError; a
    // missing file is no failure and gives an empty workbook.
    if (!ReadIfThere(MaterialFile, MaterialWorkbook, &error))
        ReadError = error;
    if (!ReadIfThere(ArticleFile, ArticleWorkbook, &error))
        ReadError = error;
}

bool TLudexFADataBase::ReloadMaterialList(QString *error)
{
    if (!ReadIfThere(MaterialFile, MaterialWorkbook, error))
        return false;
    // Pending edits belong to the content just replaced and are dropped with it. If the read
    // fails, both the old content and its pending edits stay. The code, resource and parameter
    // lists are not rebuilt here.
    m_changes = TWorkbookChanges{};
    return true;
}

const TWorkbookSheet &TLudexFADataBase::Sheet(int index) const
{
    // The cast to an unsigned type comes after the test for a negative index, which would
    // otherwise turn into a huge number. An absent sheet reads as blank, so the readers need no
    // test of their own.
    return index >= 0 && std::size_t(index) < MaterialWorkbook.Sheets.size() ? MaterialWorkbook.Sheets[std::size_t(index)]
                                                                            : EmptySheet();
}

TWorkbookSheet *TLudexFADataBase::MutableSheet(int index)
{
    // Unlike Sheet this gives nullptr for an absent sheet, since an edit must not land in the
    // shared blank one.
    return index >= 0 && std::size_t(index) < MaterialWorkbook.Sheets.size() ? &MaterialWorkbook.Sheets[std::size_t(index)]
                                                                            : nullptr;
}

int TLudexFADataBase::FindColumn(int sheet, const QString &header) const
{
    const TWorkbookSheet &s = Sheet(sheet);
    // Headers are compared exactly, including case and blanks, and the leftmost match wins.
    // Callers that take the header from outside must rule out an empty one, as it would match any
    // blank header cell.
    for (int c = 0; c <= s.LastCol; ++c)
        if (s.Cell(0, c) == header)
            return c;
    return -1;
}

QString TLudexFADataBase::MaterialCell(int row, const QString &header) const
{
    const int col = FindColumn(Defaults.MaterialSheet, header);
    // A missing column reads like an empty cell; where the difference matters, as for the units in
    // LoadMaterial, FindColumn is asked directly.
    return col < 0 ? QString() : Sheet(Defaults.MaterialSheet).Cell(row, col);
}

void TLudexFADataBase::LoadMaterialCodes()
{
    MaterialCodeList.clear();
    MaterialLines.clear();
    const TWorkbookSheet &s = Sheet(Defaults.MaterialSheet);
    const int code = FindColumn(Defaults.MaterialSheet, Defaults.HMaterialCode);
    for (int r = 1; r <= s.LastRow; ++r) {
        QString c = code < 0 ? QString() : s.Cell(r, code);
        c.remove(QStringLiteral("M "), Qt::CaseInsensitive);
        // Rows without a code are added too, because MaterialRow turns the position in this list
        // into the sheet row; skipping one would shift all the rows after it.
        MaterialCodeList << c;
        MaterialLines << c.trimmed() + QLatin1Char('\t') + MaterialCell(r, Defaults.HDescription).trimmed()
                             + QLatin1Char('\t') + MaterialCell(r, Defaults.HColour).trimmed() + QLatin1Char('\t')
                             + MaterialCell(r, Defaults.HThickness).trimmed();
    }
}

void TLudexFADataBase::LoadResources()
{
    ResourceIds.clear();
    ResourceLines.clear();
    const TWorkbookSheet &s = Sheet(Defaults.ResourceSheet);
    const int id = FindColumn(Defaults.ResourceSheet, Defaults.HResourceId);
    const int name = FindColumn(Defaults.ResourceSheet, Defaults.HResourceName);
    for (int r = 1; r <= s.LastRow; ++r) {
        const QString i = id < 0 ? QString() : s.Cell(r, id).trimmed();
        // Blank ids are kept for the same reason: ResourceName finds the sheet row from the
        // position. LinkResource also relies on ResourceIds and ResourceLines having the same
        // order.
        ResourceIds << i;
        ResourceLines << i + QLatin1Char('\t') + (name < 0 ? QString() : s.Cell(r, name));
    }
}

void TLudexFADataBase::LoadParameterSets()
{
    ParameterSetLines.clear();
    const TWorkbookSheet &s = Sheet(Defaults.ParameterSheet);
    const int id = FindColumn(Defaults.ParameterSheet, Defaults.HParameterId);
    const int name = FindColumn(Defaults.ParameterSheet, Defaults.HParameterName);
    for (int r = 1; r <= s.LastRow; ++r)
        ParameterSetLines << (id < 0 ? QString() : s.Cell(r, id).trimmed()) + QLatin1Char('\t')
                                 + (name < 0 ? QString() : s.Cell(r, name).trimmed());
}

QString TLudexFADataBase::ResourceName(const QString &id) const
{
    // Works on the list built by LoadResources and returns an empty name until that has run. For
    // an id that occurs twice the first row counts.
    const int i = int(ResourceIds.indexOf(id));
    const int name = FindColumn(Defaults.ResourceSheet, Defaults.HResourceName);
    if (i < 0 || name < 0)
        return QString();
    return Sheet(Defaults.ResourceSheet).Cell(i + 1, name);
}

int TLudexFADataBase::MaterialRow(const QString &code) const
{
    const QString bare = code.trimmed();
    // An empty code finds nothing, although the list may hold blank entries. With duplicates the
    // first row wins; entry 0 is row 1, below the headers.
    for (int i = 0; i < MaterialCodeList.size(); ++i)
        if (!bare.isEmpty() && MaterialCodeList[i].trimmed() == bare)
            return i + 1;
    return -1;
}

bool TLudexFADataBase::LoadMaterial(const QString &code)
{
    const QString c = BareMaterialCode(code);
    const int row = MaterialRow(c);
    // Left before anything is cleared, so an unknown code keeps the material loaded earlier
    // intact.
    if (row < 0)
        return false;
    PreferredResource.clear();
    LinkedResources.clear();
    LinkedResourceLines.clear();
    LinkedParameterIds.clear();
    MaterialDescription = MaterialCell(row, Defaults.HDescription);
    MaterialColour = MaterialCell(row, Defaults.HColour);
    for (const QString &id : std::as_const(ResourceIds)) {
        if (id.isEmpty())
            continue;
        // Each resource id is also the header of a column in the material sheet; the cell there
        // tells which parameter set this material uses on that resource, and an empty cell means
        // it is not linked.
        const QString link = MaterialCell(row, id).trimmed();
        if (link.isEmpty())
            continue;
        // LinkedResources, LinkedResourceLines and LinkedParameterIds must each get exactly one
        // entry per pass, as the same position in them describes the same link.
        LinkedResources << id;
        LinkedResourceLines << id + QLatin1Char('\t') + ResourceName(id);
        // A plain "x" stands for the parameter set that has the id of the resource itself.
        if (link == QLatin1String("x")) {
            LinkedParameterIds << id;
        } else if (link.contains(QLatin1String("+P"))) {
            // The mark "+P" makes the resource the preferred one, and the part before the first
            // blank is the parameter id: "STD +P" gives "STD". If several cells carry the mark,
            // the last one in the order of ResourceIds counts.
            PreferredResource = id;
            LinkedParameterIds << link.section(QLatin1Char(' '), 0, 0);
        } else {
            LinkedParameterIds << link;
        }
    }
    MaterialWidth = NumberOr0(MaterialCell(row, Defaults.HWidth));
    MaterialLength = NumberOr0(MaterialCell(row, Defaults.HLength));
    MaterialThickness = NumberOr0(MaterialCell(row, Defaults.HThickness));
    MaterialCostValue = NumberOr0(MaterialCell(row, Defaults.HCost));
    MaterialUnitType = MaterialCell(row, Defaults.HType);
    // Where a list has no such column, the unit keeps its present value instead of becoming empty;
    // the same holds for the two units below.
    if (FindColumn(Defaults.MaterialSheet, Defaults.HUnitL) >= 0)
        UnitL = MaterialCell(row, Defaults.HUnitL);
    if (FindColumn(Defaults.MaterialSheet, Defaults.HUnitF) >= 0)
        UnitF = MaterialCell(row, Defaults.HUnitF);
    if (FindColumn(Defaults.MaterialSheet, Defaults.HCostUnit) >= 0)
        MaterialCostUnit = MaterialCell(row, Defaults.HCostUnit);
    // The marked resource goes first, then the first linked one; a material without links selects
    // none.
    SelectedResource = !PreferredResource.isEmpty() ? PreferredResource
                                                     : (LinkedResources.isEmpty() ? QString() : LinkedResources.first());
    // The bare code is kept for LoadParameterSet, which copies it into ResourcePara.
    LoadedCode = c;
    return true;
}

bool TLudexFADataBase::StoreResourceLinks(QString *error)
{
    // The edit to store is taken from ResourcePara, so that must be filled before the call. All
    // checks come before the first change, which means a false result leaves the sheets and the
    // pending edits untouched.
    const TResourcePara &p = ResourcePara;
    const int row = MaterialRow(BareMaterialCode(p.MaterialCode));
    if (row < 0) {
        SetError(error, Text(89304).arg(p.MaterialCode, Native(MaterialFile)));
        return false;
    }
    const int linkCol = FindColumn(Defaults.MaterialSheet, p.ResourceId);
    // The empty id is refused separately, because FindColumn could match it with a blank header
    // cell.
    if (p.ResourceId.isEmpty() || linkCol < 0) {
        SetError(error, Text(89303).arg(p.ResourceId, Native(MaterialFile)));
        return false;
    }
    const int ps = Defaults.ParameterSheet;
    TWorkbookSheet *params = MutableSheet(ps);
    const int idCol = FindColumn(ps, Defaults.HParameterId);
    if (!params || idCol < 0) {
        SetError(error, Text(89309).arg(Native(MaterialFile), Defaults.HParameterId));
        return false;
    }
    // Needs no null test, since a column found in this sheet proves that it exists. Every edit is
    // made twice: in memory for later lookups and in m_changes for the file.
    MutableSheet(Defaults.MaterialSheet)->SetCell(row, linkCol, p.ParameterId);
    m_changes.SetText(Defaults.MaterialSheet, row, linkCol, p.ParameterId);

    int target = -1;
    int firstEmpty = -1;
    // Looks for the set's own row through to the end and only notes the first gap on the way. With
    // the ids A, blank, B in rows 1 to 3, storing B updates row 3 and storing C fills row 2;
    // without a gap C would go to row 4.
    for (int r = 1; r <= params->LastRow; ++r) {
        const QString id = params->Cell(r, idCol);
        if (id == p.ParameterId) {
            target = r;
            break;
        }
        if (id.isEmpty() && firstEmpty < 0)
            firstEmpty = r;
    }
    if (target < 0)
        target = firstEmpty >= 0 ? firstEmpty : params->LastRow + 1;
    auto text = [&](const QString &header, const QString &value) {
        const int col = FindColumn(ps, header);
        // A column the user's list does not have is skipped without a message, so its value is not
        // stored; the other columns still are.
        if (col < 0)
            return;
        params->SetCell(target, col, value);
        m_changes.SetText(ps, target, col, value);
    };
    auto number = [&](const QString &header, double value) {
        const int col = FindColumn(ps, header);
        if (col < 0)
            return;
        // Memory holds cell texts only, while m_changes keeps the value as a number so that the
        // file gets a numeric cell.
        params->SetCell(target, col, NumberText(value));
        m_changes.SetNumber(ps, target, col, value);
    };
    text(Defaults.HParameterId, p.ParameterId);
    text(Defaults.HParameterType, p.TypeCode);
    text(Defaults.HParameterName, p.Name);
    text(Defaults.HParameterUnit, p.Unit);
    number(Defaults.HTimePerOrder, p.TimePerOrder);
    number(Defaults.HTimePerPiece, p.TimePerPiece);
    number(Defaults.HSpeed, p.Speed);
    number(Defaults.HSpeedZ, p.SpeedZ);
    number(Defaults.HMaxDepth, p.MaxDepth);
    number(Defaults.HConsumptionCost, p.ConsumptionCost);
    return true;
}

bool TLudexFADataBase::LoadParameterSet(const QString &parameterId, const QString &resourceId)
{
    const int ps = Defaults.ParameterSheet;
    const TWorkbookSheet &s = Sheet(ps);
    const int idCol = FindColumn(ps, Defaults.HParameterId);
    // ResourcePara is left as it was when the set cannot be found, here and at the end of the
    // method.
    if (idCol < 0 || parameterId.isEmpty())
        return false;
    for (int r = 1; r <= s.LastRow; ++r) {
        if (s.Cell(r, idCol) != parameterId)
            continue;
        auto cell = [&](const QString &header) {
            const int col = FindColumn(ps, header);
            return col < 0 ? QString() : s.Cell(r, col);
        };
        TResourcePara p;
        p.ParameterId = parameterId;
        // Comes from the last successful LoadMaterial, which therefore has to run before this for
        // the material to be right.
        p.MaterialCode = LoadedCode;
        p.ResourceId = resourceId;
        p.TypeCode = cell(Defaults.HParameterType);
        p.Name = cell(Defaults.HParameterName);
        p.Unit = cell(Defaults.HParameterUnit);
        p.ConsumptionCost = NumberOr0(cell(Defaults.HConsumptionCost));
        p.MaxDepth = NumberOr0(cell(Defaults.HMaxDepth));
        p.TimePerOrder = NumberOr0(cell(Defaults.HTimePerOrder));
        p.TimePerPiece = NumberOr0(cell(Defaults.HTimePerPiece));
        p.Speed = NumberOr0(cell(Defaults.HSpeed));
        p.SpeedZ = NumberOr0(cell(Defaults.HSpeedZ));
        // Replaced as a whole once all fields are read, so no value of an earlier set remains in
        // it.
        ResourcePara = p;
        return true;
    }
    return false;
}

bool TLudexFADataBase::LinkResource(const QString &resourceId, const QString &materialCode, QString *error)
{
    const int row = MaterialRow(BareMaterialCode(materialCode));
    if (row < 0) {
        SetError(error, Text(89304).arg(materialCode, Native(MaterialFile)));
        return false;
    }
    const int col = FindColumn(Defaults.MaterialSheet, resourceId);
    if (resourceId.isEmpty() || col < 0) {
        SetError(error, Text(89303).arg(resourceId, Native(MaterialFile)));
        return false;
    }
    // A new link starts with the parameter id "STD". Only the link cell is written; no row for
    // that id is added to the parameter sheet.
    const QString std = QStringLiteral("STD");
    MutableSheet(Defaults.MaterialSheet)->SetCell(row, col, std);
    m_changes.SetText(Defaults.MaterialSheet, row, col, std);
    // The three lists are extended together to stay parallel, so the new link shows without
    // loading the material again.
    LinkedResources << resourceId;
    LinkedParameterIds << std;
    const int i = int(ResourceIds.indexOf(resourceId));
    // A resource that is not in ResourceIds still gets a line, with an empty name after the tab.
    LinkedResourceLines << (i >= 0 && i < ResourceLines.size() ? ResourceLines[i]
                                                               : resourceId + QLatin1Char('\t'));
    return true;
}

bool TLudexFADataBase::SaveMaterialList(QString *error)
{
    // Without pending edits the file is neither written nor made again, even if it has been
    // deleted.
    if (m_changes.Empty())
        return true;
    if (!QFileInfo::exists(MaterialFile)) {
        // Deleted since it was read: made again from the copy in memory,
        // whose three sheets keep their header rows.
        std::vector<TWorkbookSheet> sheets = MaterialWorkbook.Sheets;
        const QStringList headers[] = {Defaults.MaterialHeaders() + ResourceIds, Defaults.ResourceHeaders(),
                                       Defaults.ParameterHeaders()};
        const QString names[] = {Defaults.MaterialSheetName, Defaults.ResourceSheetName, Defaults.ParameterSheetName};
        // Only sheets missing at the end are added, by position: with one sheet in memory, the
        // second and third are created with their headers.
        for (std::size_t i = sheets.size(); i < 3; ++i)
            sheets.push_back(HeaderSheet(names[i], headers[i]));
        if (!WriteNewWorkbook(MaterialFile, sheets, error))
            return false;
        // The copy in memory already held the pending edits, so writing it whole has saved them
        // too.
        m_changes = TWorkbookChanges{};
        return true;
    }
    QString reason;
    // Passes on just the changed cells. m_changes is cleared only after success, so a failed save
    // can be repeated without losing edits.
    if (!WriteWorkbookCells(MaterialFile, m_changes, &reason)) {
        SetError(error, Text(89302).arg(Native(MaterialFile), reason));
        return false;
    }
    m_changes = TWorkbookChanges{};
    return true;
}

bool TLudexFADataBase::ReloadArticles(QString *error) { return ReadIfThere(ArticleFile, ArticleWorkbook, error); }

bool TLudexFADataBase::ListArticles(QStringList &list, bool withNames, QString *error)
{
    list.clear();
    // Read anew each time, so changes made to the file by others show up. A missing file gives an
    // empty list and true.
    if (!ReloadArticles(error))
        return false;
    if (ArticleWorkbook.Sheets.empty())
        return true;
    const TWorkbookSheet &s = ArticleWorkbook.Sheets.front();
    for (int r = 1; r <= s.LastRow; ++r) {
        QString line = s.Cell(r, 0);
        // With names a line holds at least the tab and is therefore never empty, so blank rows are
        // listed as well; without names rows with no number drop out.
        if (withNames)
            line += QLatin1Char('\t') + s.Cell(r, 1);
        if (!line.isEmpty())
            list << line;
    }
    return true;
}

bool TLudexFADataBase::StoreArticle(const QString &number, const QString &name, const QStringList &lines,
                                    QString *error)
{
    if (!QFileInfo::exists(ArticleFile)) {
        // Not there (deleted, or never shipped): an empty list with its header row.
        if (!QDir().mkpath(QFileInfo(ArticleFile).absolutePath())) {
            SetError(error, Text(89302).arg(Native(ArticleFile), QString()));
            return false;
        }
        if (!WriteNewWorkbook(ArticleFile, {HeaderSheet(Defaults.ArticleSheetName, Defaults.ArticleHeaders)}, error))
            return false;
    }
    // Rereading before the edit makes the row search and the merge below work on what is in the
    // file now.
    if (!ReloadArticles(error))
        return false;
    if (ArticleWorkbook.Sheets.empty()) {
        SetError(error, Text(89300).arg(Native(ArticleFile), QString()));
        return false;
    }
    TWorkbookSheet &s = ArticleWorkbook.Sheets.front();
    // The rows as ListArticles without names sees them: empty numbers are left out.
    int row = -1;
    for (int r = 1; r <= s.LastRow && row < 0; ++r)
        if (!s.Cell(r, 0).isEmpty() && s.Cell(r, 0) == number)
            row = r;
    // A new article goes below the last row, but never above row 1, so that the header row is not
    // overwritten.
    if (row < 0)
        row = std::max(s.LastRow, 0) + 1;
    QString entries = s.Cell(row, 2);
    for (const QString &line : lines) {
        // The entries are split again for each line, so repeats within lines are caught as well:
        // "A;B;" with B, C, C becomes "A;B;C;". Comparing whole entries keeps "12" apart from
        // "123".
        if (line.isEmpty() || entries.split(QLatin1Char(';')).contains(line))
            continue;
        entries += line + QLatin1Char(';');
    }
    // A separate set of changes, as m_changes belongs to the material list. The name is replaced,
    // while the entries hold the old ones plus the new.
    TWorkbookChanges changes;
    changes.SetText(0, row, 0, number);
    changes.SetText(0, row, 1, name);
    changes.SetText(0, row, 2, entries);
    QString reason;
    if (!WriteWorkbookCells(ArticleFile, changes, &reason)) {
        SetError(error, Text(89302).arg(Native(ArticleFile), reason));
        return false;
    }
    // Memory follows only after the file has been written, so a failed write does not leave it
    // ahead of the disk.
    s.SetCell(row, 0, number);
    s.SetCell(row, 1, name);
    s.SetCell(row, 2, entries);
    return true;
}

bool TLudexFADataBase::FindArticle(const QString &text, QString &number, QString *error)
{
    // Cleared first, so the caller never sees a number from an earlier search when the result is
    // false.
    number.clear();
    if (!ReloadArticles(error))
        return false;
    // Entries end with ";", so splitting them leaves an empty last piece that an empty search text
    // would match. False without a message means not found; only a failed read sets error.
    if (ArticleWorkbook.Sheets.empty() || text.isEmpty())
        return false;
    const TWorkbookSheet &s = ArticleWorkbook.Sheets.front();
    for (int r = 0; r <= s.LastRow; ++r) {
        const QStringList entries = s.Cell(r, 2).split(QLatin1Char(';'));
        // The text must equal a whole entry, and the first row holding it decides which number is
        // returned.
        if (entries.contains(text)) {
            number = s.Cell(r, 0);
            return true;
        }
    }
    return false;
}

} // namespace lx
