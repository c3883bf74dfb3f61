/*
 * Carries part lists between Excel workbooks and a job and works out how two lists differ.
 * ReadPartList turns the first sheet into a TPartListData, which ImportPartListToJob puts in place
 * of the job's list. ComparePartLists merges a job list from ReadJobPartList with a workbook list
 * into Results with status codes, and ApplyComparison writes those rows into the job, using
 * whatever the last comparison left there. FindVersions likewise has to fill Versions before
 * IsPartListCurrent counts them. SaveSignSet renames a job for saving and undoes that on failure.
 */
#include "pdf/part_list_tools.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <QHash>

#include <algorithm>
#include <map>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/number_text.h"
#include "platform/workbook_reader.h"

namespace lx {

namespace {

constexpr int kFirstPositionRow = 9; // Excel row 10
// Longest header text, in characters, that an import puts into the job for list name, date and set
// name; the rest is cut off.
constexpr int kMaxHeaderText = 255;

QString FilePart(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(slash + 1);
}

// Takes the zero-based row and column used with Cell and gives the name Excel shows: (4, 2) is
// "C5". One letter is made, so col has to stay within 0 to 25.
QString CellName(int row, int col) { return QChar(u'A' + col) + QString::number(row + 1); }

// args[0] replaces "%1", args[1] "%2" and so on; an argument whose marker is not in the text is
// left out.
QString Fill(QString text, const QStringList &args)
{
    for (int i = 0; i < args.size(); ++i)
        text.replace(QStringLiteral("%") + QString::number(i + 1), args[i]);
    return text;
}

// The texts with their arguments; without language files (tools) the bare arguments.
QString Filled(QString text, const QStringList &args)
{
    // Three arguments are path, cell and cell text, which gives a message such as: list.xlsx C5:
    // "abc".
    if (text.isEmpty())
        text = args.size() > 2 ? QStringLiteral("%1 %2: \"%3\"") : QStringLiteral("%1: %2");
    return Fill(text, args);
}

QString UnreadableMessage(const QString &path, const QString &reason)
{
    return Filled(LanguagePropertyDialog().GetText(88650), {QDir::toNativeSeparators(path), reason});
}

QString NoDateMessage(const QString &path, const QString &cell, const QString &text)
{
    return Filled(LanguagePropertyDialog().GetText(88651), {QDir::toNativeSeparators(path), cell, text});
}

QString BadPageMessage(const QString &path, const QString &cell, const QString &text)
{
    return Filled(LanguagePropertyDialog().GetText(88652), {QDir::toNativeSeparators(path), cell, text});
}

// "N" or "N#k" with integers; number and page (0 without "#").
bool SplitNumber(const QString &name, std::int32_t &number, std::int32_t &page)
{
    // A name without "#" gets page 0, which places "12" ahead of "12#1". "12#" fails, as an empty
    // page is no integer, but number is already set by then, so the results count only when true
    // is returned.
    const qsizetype hash = name.indexOf(u'#');
    bool ok = false;
    number = (hash >= 0 ? name.left(hash) : name).toInt(&ok);
    if (!ok)
        return false;
    page = 0;
    if (hash < 0)
        return true;
    page = name.mid(hash + 1).toInt(&ok);
    return ok;
}

// A "#" whose page is no integer would make the job refuse the position.
bool BadPage(const QString &name)
{
    // Only the part after "#" is tested: "12" and "A#2" pass, "12#" and "12#x" do not.
    const qsizetype hash = name.indexOf(u'#');
    if (hash < 0)
        return false;
    bool ok = false;
    name.mid(hash + 1).toInt(&ok);
    return !ok;
}

// Clamping comes before the narrowing cast, which would otherwise wrap: 70000 becomes 65535
// instead of 4464, and -3 becomes 0.
std::uint16_t JobQuantity(std::int32_t quantity) { return std::uint16_t(std::clamp(quantity, 0, 65535)); }

} // namespace

std::int32_t CleanQuantity(const QString &cell)
{
    QString text;
    // Blanks inside the number go too, no-break spaces included, so "1 200,50" becomes "1200,50"
    // and then 1200.
    for (QChar c : cell) {
        if (!c.isSpace())
            text += c;
    }
    const qsizetype comma = text.indexOf(u',');
    if (comma >= 0)
        text.truncate(comma);
    const qsizetype dot = text.indexOf(u'.');
    if (dot >= 0)
        text.truncate(dot);
    bool ok = false;
    const int value = text.toInt(&ok);
    // A number too large for int also fails the conversion and counts as 0. A negative one passes
    // here and is raised to 0 by JobQuantity.
    return ok ? value : 0;
}

QDate PartListDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // The first format that fits decides. The four-digit year stands before the two-digit one, and
    // "14.12.26" fails the former because yyyy wants four digits.
    for (const char *format : {"d.M.yyyy", "d.M.yy", "yyyy-MM-dd", "d/M/yyyy"}) {
        QDate date = QDate::fromString(t, QLatin1String(format));
        if (date.isValid()) {
            // Two-digit years are read as 19xx, so those before 1950 move up a century: 26 becomes
            // 2026, 49 becomes 2049, and 75 stays 1975.
            if (QLatin1String(format) == QLatin1String("d.M.yy") && date.year() < 1950)
                date = date.addYears(100);
            return date;
        }
    }
    // A time after the date ("14.12.2026 10:30") counts by its day.
    const qsizetype blank = t.indexOf(u' ');
    // The recursion ends, as the part before the blank is shorter and holds no blank itself.
    if (blank > 0)
        return PartListDate(t.left(blank));
    // Reached only by text without a blank; what it accepts depends on the locale of the machine.
    return QLocale::system().toDate(t, QLocale::ShortFormat);
}

QString ExtractVersion(const QString &fileName, const QString &setName)
{
    // The first match counts, whatever its case: set "nord" in "Nord-02.xlsx" gives "02". The test
    // for an empty set name is needed because the search would then look for a bare "-".
    const qsizetype at = fileName.indexOf(setName + QLatin1Char('-'), 0, Qt::CaseInsensitive);
    if (setName.isEmpty() || at < 0)
        return QStringLiteral("0");
    return fileName.mid(at + setName.size() + 1, 2);
}

QString ComparedMaterial(const QString &material, const QString &filePath)
{
    // Only this exact spelling is a placeholder; any other material is compared as it stands.
    if (material != QLatin1String("Platzhalter"))
        return material;
    // Only the file's own name: a "-" in a folder name says nothing.
    QString rest = FilePart(filePath);
    // Without a "-" first is -1 and mid(0) keeps the whole name.
    const qsizetype first = rest.indexOf(u'-');
    rest = rest.mid(first + 1);
    const qsizetype next = rest.indexOf(u'-');
    return next >= 0 ? rest.left(next) : rest;
}

// Serves both as the sort order and as the match test of ComparePartLists, where 0 pairs two rows.
// Numbers compare by value, so "9" comes before "10" and "07" equals "7"; a full order is "12",
// "12#1", "12#2", "13", "A".
int ComparePositionNumbers(const QString &a, const QString &b)
{
    std::int32_t na = 0, pa = 0, nb = 0, pb = 0;
    const bool numA = SplitNumber(a, na, pa);
    const bool numB = SplitNumber(b, nb, pb);
    if (numA && numB) {
        if (na != nb)
            return na < nb ? -1 : 1;
        if (pa != pb)
            return pa < pb ? -1 : 1;
        return 0;
    }
    if (numA != numB)
        return numA ? -1 : 1;
    return a.compare(b);
}

bool TPDFListTools::GetVersion(int index, TPartListFileVersion &version) const
{
    // The negative test comes first because the cast would turn -1 into a huge index. On false,
    // version is left as it was.
    if (index < 0 || std::size_t(index) >= Versions.size())
        return false;
    version = Versions[std::size_t(index)];
    return true;
}

void TPDFListTools::FindVersions(const QString &folder, const QString &setName)
{
    // Results of an earlier search are dropped, so Versions describes one folder and one set at a
    // time.
    Versions.clear();
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral("*.xlsx")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        // The set name is matched as plain text instead of being put into the filter, so "*" or
        // "[" in it does not work as a wildcard.
        if (!name.contains(setName, Qt::CaseInsensitive))
            continue;
        TPartListFileVersion v;
        v.FileName = name;
        v.Version = ExtractVersion(name, setName);
        // The error is not asked for: an unreadable workbook stays in the list with an empty date,
        // which IsPartListCurrent passes over.
        v.CreationDate = ReadCreationDate(dir.filePath(name));
        Versions.push_back(std::move(v));
    }
}

QString TPDFListTools::ReadCreationDate(const QString &path, QString *error) const
{
    QString reason;
    const std::optional<TWorkbookSheet> sheet = ReadFirstWorkbookSheet(path, &reason);
    if (!sheet) {
        if (error)
            *error = UnreadableMessage(path, reason);
        return {};
    }
    // The raw text of C5, not checked to be a date. An empty result with error untouched means
    // that the cell itself is empty.
    return sheet->Cell(4, 2);
}

bool TPDFListTools::IsPartListCurrent(const QString &setName, const QString &date)
{
    (void)setName; // the versions were found for it already
    // Both counters start anew, so they describe the last call only and stay readable after it.
    NewerVersionCount = 0;
    SameDateVersionCount = 0;
    const QDate job = PartListDate(date);
    for (const TPartListFileVersion &v : Versions) {
        const QDate found = PartListDate(v.CreationDate);
        if (!found.isValid())
            continue;
        // A job without a readable date is older than every dated version.
        if (!job.isValid() || found > job)
            ++NewerVersionCount;
        else if (found == job)
            ++SameDateVersionCount;
    }
    // For a job of 14.12.2026, versions of 1.12. and 14.12. give 0 newer and 1 equal, so true. A
    // further one of 15.12. makes it false, and so does a second one of 14.12., or none of that
    // day at all.
    return NewerVersionCount == 0 && SameDateVersionCount == 1;
}

bool TPDFListTools::ReadPartList(const QString &path, TPartListData &list, QString *error) const
{
    QString reason;
    const std::optional<TWorkbookSheet> sheet = ReadFirstWorkbookSheet(path, &reason);
    if (!sheet) {
        if (error)
            *error = UnreadableMessage(path, reason);
        return false;
    }
    const QString date = sheet->Cell(4, 2);
    // Checked before any row is read, since a list without a readable date could not be set
    // against other versions later.
    if (!PartListDate(date).isValid()) {
        if (error)
            *error = NoDateMessage(path, CellName(4, 2), date);
        return false;
    }
    // A Windows folder keeps its name with "/"; without one the labels lie beside the workbook.
    QString folder = sheet->Cell(3, 2).trimmed();
    // ComparePartLists compares file paths as plain text, so the paths built here need one kind of
    // separator.
    folder.replace(u'\\', u'/');
    if (folder.isEmpty())
        folder = QFileInfo(path).absolutePath();
    // Trailing slashes go because one is added before the file name: "C:/sets//" becomes
    // "C:/sets". The size test keeps a bare "/".
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);

    // Rows collect in a local list that is moved out at the end, so a failure halfway leaves the
    // caller's list unchanged.
    TPartListData read;
    read.Name = sheet->Cell(1, 2);
    read.CreationDate = date;
    read.SetName = sheet->Cell(5, 2);
    read.Version = QStringLiteral("00");
    // LastRow is itself read. A sheet that ends above the first position row gives an empty list
    // and still succeeds.
    for (int row = kFirstPositionRow; row <= sheet->LastRow; ++row) {
        TSinglePartListPos pos;
        pos.PositionNo = sheet->Cell(row, 0).trimmed();
        // One bad page number refuses the whole workbook, so a list never arrives with single
        // positions missing for that reason.
        if (BadPage(pos.PositionNo)) {
            if (error)
                *error = BadPageMessage(path, CellName(row, 0), pos.PositionNo);
            return false;
        }
        pos.Material = sheet->Cell(row, 1);
        // The cell is cleaned first and then limited: "12,0" gives 12, "abc" gives 0, "70000"
        // gives 65535.
        pos.Quantity = JobQuantity(CleanQuantity(sheet->Cell(row, 2)));
        pos.PositionText = sheet->Cell(row, 3);
        pos.Version = sheet->Cell(row, 4);
        const QString file = sheet->Cell(row, 6).trimmed();
        // An empty cell leaves FileName empty; joining it anyway would give a path that names just
        // the folder.
        if (!file.isEmpty())
            pos.FileName = folder + QLatin1Char('/') + file;
        read.Positions.push_back(std::move(pos));
    }
    read.Count = std::int32_t(read.Positions.size());
    list = std::move(read);
    return true;
}

bool TPDFListTools::ImportPartListToJob(TBMJob &job, const QString &path, QString *error, const QDateTime &now)
{
    TPartListData list;
    // Reading has to be complete before ClearPDFList, or a bad workbook would cost the job its old
    // list.
    if (!ReadPartList(path, list, error))
        return false;
    job.ClearPDFList();
    job.PartListName = list.Name.left(kMaxHeaderText);
    job.PartListDate = list.CreationDate.left(kMaxHeaderText);
    job.PDFSetName = list.SetName.left(kMaxHeaderText);
    job.PDFSetVersion = QStringLiteral("00");
    const QLocale locale = QLocale::system();
    // Kept as text in the short format of the system locale, so the same moment reads differently
    // on another machine.
    job.PartListImportDate = locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral(" - ") +
                             locale.toString(now.time(), QLocale::ShortFormat);
    job.PartListFileName = path;
    // Positions whose page the job would refuse cannot turn up here, since ReadPartList has
    // already failed on them.
    for (const TSinglePartListPos &pos : list.Positions)
        job.AddPDFEntry(pos.FileName, JobQuantity(pos.Quantity), false, pos.Version, pos.Material, pos.PositionNo,
                        pos.PositionText);
    return true;
}

void TPDFListTools::ReadJobPartList(const TBMJob &job, TPartListData &list)
{
    list = {};
    list.Name = job.PartListName;
    list.CreationDate = job.PartListDate;
    list.SetName = job.PDFSetName;
    list.Version = job.PDFSetVersion;
    for (const TPDFListEntry &e : job.PDFPartList) {
        TSinglePartListPos pos;
        pos.Quantity = e.Quantity;
        pos.FileName = e.FilePath;
        pos.PositionNo = e.PositionName;
        pos.PositionText = e.Designation;
        pos.Version = e.Version;
        // Puts the material from the file name in place of a placeholder, so that the position
        // does not show as changed against a workbook naming the real material. The job's entry
        // keeps its placeholder.
        pos.Material = ComparedMaterial(e.MaterialName, e.FilePath);
        list.Positions.push_back(std::move(pos));
    }
    list.Count = std::int32_t(list.Positions.size());
}

// Both texts have to match exactly, so "07" does not find "7" here, unlike in
// ComparePositionNumbers. The first match wins; -1 when there is none.
int TPDFListTools::FindPosition(const TPartListData &list, const QString &positionNo, const QString &material)
{
    for (int i = 0; i < int(list.Positions.size()); ++i) {
        const TSinglePartListPos &p = list.Positions[std::size_t(i)];
        if (p.PositionNo == positionNo && p.Material == material)
            return i;
    }
    return -1;
}

void TPDFListTools::ComparePartLists(const TPartListData &jobList, const TPartListData &fileList)
{
    // Works on sorted copies, so the callers' lists keep their order. Count is clamped to the real
    // size, and the stable sort keeps equal positions in list order, so they pair up first with
    // first.
    auto ordered = [](const TPartListData &list) {
        std::vector<TSinglePartListPos> v(list.Positions.begin(),
                                          list.Positions.begin() + std::clamp<std::ptrdiff_t>(
                                                                       list.Count, 0, std::ptrdiff_t(list.Positions.size())));
        std::stable_sort(v.begin(), v.end(), [](const TSinglePartListPos &a, const TSinglePartListPos &b) {
            return ComparePositionNumbers(a.PositionNo, b.PositionNo) < 0;
        });
        return v;
    };
    const std::vector<TSinglePartListPos> job = ordered(jobList);
    const std::vector<TSinglePartListPos> file = ordered(fileList);

    Results.clear();
    DiffTotal = NewCount = RemovedCount = ChangedCount = 0;
    auto store = [this](TSinglePartListPos row, std::int32_t source, const QString &status) {
        row.Source = source;
        row.Status = status;
        Results.push_back(std::move(row));
    };
    std::size_t i = 0, j = 0;
    // Merge of two sorted lists: the smaller position is stored and only its side moves on. Job 1,
    // 2, 4 against file 2, 3 gives 1 removed, 2 compared, 3 new, 4 removed. It needs both lists in
    // the order of ComparePositionNumbers.
    while (i < job.size() || j < file.size()) {
        // A side that has run out is decided before the comparison, which would otherwise index
        // past its end.
        const int order = i >= job.size()    ? 1
                          : j >= file.size() ? -1
                                             : ComparePositionNumbers(job[i].PositionNo, file[j].PositionNo);
        if (order == 0) {
            const TSinglePartListPos &a = job[i];
            const TSinglePartListPos &b = file[j];
            // Codes add up with a blank after each, so a changed material and quantity give "1 2
            // ". However many codes a row has, it counts once in ChangedCount and DiffTotal.
            QString status;
            if (a.Material != b.Material)
                status += QStringLiteral("1 ");
            if (a.Quantity != b.Quantity)
                status += QStringLiteral("2 ");
            if (a.PositionText != b.PositionText)
                status += QStringLiteral("3 ");
            if (a.Version != b.Version)
                status += QStringLiteral("4 ");
            if (a.FileName != b.FileName)
                status += QStringLiteral("5 ");
            if (status.isEmpty()) {
                status = QStringLiteral("0");
            } else {
                ++ChangedCount;
                ++DiffTotal;
            }
            // The file's row is stored, not the job's, because ApplyComparison takes the new
            // values from it.
            store(b, 1, status);
            ++i;
            ++j;
        } else if (order < 0) {
            store(job[i++], 1, QStringLiteral("8"));
            ++RemovedCount;
            ++DiffTotal;
        } else {
            store(file[j++], 2, QStringLiteral("9"));
            ++NewCount;
            ++DiffTotal;
        }
    }
    ResultCount = std::int32_t(Results.size());
}

void TPDFListTools::ApplyComparison(TBMJob &job) const
{
    // The job's entries by position, looked up once: numbered names by
    // number and page (the first entry of each), others by their text.
    std::map<std::pair<std::int32_t, std::int32_t>, int> numbered;
    QHash<QString, int> named;
    // Counting down makes the first entry of a position the one that remains, as later ones are
    // overwritten.
    for (int i = int(job.PDFPartList.size()) - 1; i >= 0; --i) {
        const QString &name = job.PDFPartList[std::size_t(i)].PositionName;
        std::int32_t number = 0, page = 0;
        if (SplitNumber(name, number, page))
            numbered[{number, page}] = i;
        else
            named.insert(name, i);
    }
    // Looks up by the same split as ComparePositionNumbers, so a row "07" from the file finds the
    // job's entry "7".
    auto entryIndex = [&](const QString &name) {
        std::int32_t number = 0, page = 0;
        if (SplitNumber(name, number, page)) {
            const auto it = numbered.find({number, page});
            return it == numbered.end() ? -1 : it->second;
        }
        return named.value(name, -1);
    };

    // Both are public fields; the smaller one keeps the loops inside Results if they should
    // differ.
    const int rows = std::min(ResultCount, int(Results.size()));
    // Changes first: the new entries inserted afterwards move the indices.
    for (int r = 0; r < rows; ++r) {
        const TSinglePartListPos &row = Results[std::size_t(r)];
        const QString &status = row.Status;
        if (status.contains(QLatin1Char(kCodeNew)))
            continue;
        const int index = entryIndex(row.PositionNo);
        if (index < 0)
            continue;
        // The reference holds for this pass because nothing is inserted into the list during it.
        TPDFListEntry &e = job.PDFPartList[std::size_t(index)];
        // The kinds are those the job's own setters store for the field.
        if (status.contains(QLatin1Char(kCodeMaterial))) {
            e.MaterialName = row.Material;
            e.ChangeKind = 3;
        }
        if (status.contains(QLatin1Char(kCodeQuantity))) {
            e.Quantity = JobQuantity(row.Quantity);
            e.ChangeKind = 2;
        }
        if (status.contains(QLatin1Char(kCodePositionText))) {
            e.Designation = row.PositionText;
            e.ChangeKind = 1;
        }
        if (status.contains(QLatin1Char(kCodeVersion))) {
            e.Version = row.Version;
            e.ChangeKind = 4;
        }
        if (status.contains(QLatin1Char(kCodeFile))) {
            e.FilePath = row.FileName;
            e.ChangeKind = 5;
        }
        // A removed position stays in the list with quantity 0, and its placed count is not
        // touched.
        if (status.contains(QLatin1Char(kCodeRemoved))) {
            e.Quantity = 0;
            e.ChangeKind = 2;
        }
    }
    // New entries are found by status alone, so the indices shifted by each insertion no longer
    // matter.
    for (int r = 0; r < rows; ++r) {
        const TSinglePartListPos &row = Results[std::size_t(r)];
        if (!row.Status.contains(QLatin1Char(kCodeNew)))
            continue;
        TPDFListEntry e;
        e.PositionName = row.PositionNo;
        e.FilePath = row.FileName;
        e.Designation = row.PositionText;
        e.MaterialName = row.Material;
        e.Version = row.Version;
        e.PlacedCount = 0;
        e.Quantity = JobQuantity(row.Quantity);
        std::int32_t number = 0, page = 0;
        // The page becomes the sub number: "12#3" gives 3, while "12", "12#0" and a name that is
        // no number give 1.
        e.SubNumber = SplitNumber(row.PositionNo, number, page) && page > 0 ? page : 1;
        e.PreviewDirty = 1;
        e.ChangeKind = 9;
        job.InsertPDFEntrySorted(e);
    }
}

} // namespace lx

namespace lx {

QString ComparisonStatusText(const QString &status)
{
    const TLanguagePropertyDialog &t = LanguagePropertyDialog();
    QString text;
    if (status.contains(u'0'))
        text = t.GetText(88660);
    if (status.contains(QLatin1Char(kCodeMaterial)))
        text += t.GetText(88661) + QStringLiteral(" |");
    if (status.contains(QLatin1Char(kCodeQuantity)))
        text += t.GetText(88662) + QStringLiteral(" |");
    if (status.contains(QLatin1Char(kCodePositionText)))
        text += t.GetText(88663) + QStringLiteral(" |");
    if (status.contains(QLatin1Char(kCodeVersion)))
        text += t.GetText(88664) + QStringLiteral(" |");
    if (status.contains(QLatin1Char(kCodeFile)))
        text += t.GetText(88665) + QStringLiteral(" |");
    // Removed and new get no separator, as ComparePartLists stores these codes alone.
    if (status.contains(QLatin1Char(kCodeRemoved)))
        text += t.GetText(88666);
    if (status.contains(QLatin1Char(kCodeNew)))
        text += t.GetText(88667);
    if (text.endsWith(u'|'))
        text.chop(1);
    return text;
}

QString SignSetFilePath(const QString &folder, const QString &setName, const QString &version, QString *error)
{
    // Both parts go through the same test, and the first one refused is named in the message. Any
    // ".." counts, even inside a name such as "a..b".
    for (const QString &part : {setName, version}) {
        if (part.trimmed().isEmpty() || part.contains(u'/') || part.contains(u'\\') ||
            part.contains(QLatin1String(".."))) {
            if (error)
                *error = Filled(LanguagePropertyDialog().GetText(88668), {part});
            return {};
        }
    }
    // Folder "D:/sets", set "Nord" and version "02" give "D:/sets/Nord-02.qxf". Blanks around the
    // parts are kept; trimming served only the test for empty.
    return QDir(folder).filePath(setName + QLatin1Char('-') + version + QStringLiteral(".qxf"));
}

} // namespace lx

namespace lx {

SignSetSaveResult SaveSignSet(TBMJob &job, const QString &folder, const QString &designation,
                              const QString &setName, const QString &version,
                              const std::function<bool(TBMJob &)> &save, QString *error)
{
    const QString path = SignSetFilePath(folder, setName, version, error);
    if (path.isEmpty())
        return SignSetSaveResult::BadName;
    // Tested before the job is touched, so neither refusal has anything to undo.
    if (QFileInfo::exists(path)) {
        if (error)
            *error = Filled(LanguagePropertyDialog().GetText(45022), {QDir::toNativeSeparators(path)});
        return SignSetSaveResult::Exists;
    }
    const QString oldFile = job.FileName, oldName = job.PartListName, oldSet = job.PDFSetName,
                  oldVersion = job.PDFSetVersion;
    // The new values have to be in the job before save runs, since save writes the job under
    // job.FileName.
    job.PartListName = designation;
    job.PDFSetName = setName;
    job.PDFSetVersion = version;
    job.FileName = path;
    // An empty save counts as a failure; calling it would throw.
    if (save && save(job))
        return SignSetSaveResult::Saved;
    // Puts back just the four fields set above. error is not filled on this path, so the caller
    // has to report the failure.
    job.FileName = oldFile;
    job.PartListName = oldName;
    job.PDFSetName = oldSet;
    job.PDFSetVersion = oldVersion;
    return SignSetSaveResult::Failed;
}

} // namespace lx
