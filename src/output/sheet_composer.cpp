/*
 * Composes sheets of labels: the job's objects from index 1 on are copied to the label positions,
 * with texts and pictures filled in for each label, and the result is painted or left to a machine
 * driver. LoadLayout or LoadStripLayout first puts sheet size, counts, gaps and borders into the
 * TMatrixObj; BuildPageCopies then walks from FirstCopy to LastCopy. The copies are added to the
 * current job itself, marked Generated, so they have to be taken out again and the changed flags
 * put back. Targets, run state, hooks and the text memory behind g_sums are shared by the whole
 * program.
 */
#include "output/sheet_composer.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "editor/group_operations.h"
#include "render/text_group_layout.h"
#include "render/text_measure.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/group_lookup.h"
#include "model/hpgl_plot_file.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"
#include "output/card_lines.h"
#include "output/output_device.h"
#include "output/output_state.h"
#include "output/variable_objects_painter.h"
#include "render/barcode_objects.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "settings/global_counter.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "texts/text_list_model.h"
#include "texts/variable_fields.h"
#include "texts/variable_text_fill.h"

namespace lx {

namespace {

// Text flag a variable text copy carries once its text is filled in, so
// that nothing expands it a second time.
constexpr int ExpandedTextFlag = 7;
// Reported by CopyCountOfText for a text whose first line holds a field. Such a text serves labels
// beyond its quantities, and the large number lets the test in CopyOther pass for them.
constexpr std::int64_t VariableFieldCopies = 1000000;

// These three are shared by all compositions and handed out by reference through the accessors
// below; ResetSheetComposer puts them back to their defaults together.
TSheetTargets g_targets;
TSheetRunState g_run;
TSheetComposerHooks g_hooks;

TEngrave &Painter()
{
    // The installed engine wins. The local one is made at the first call that finds none, so
    // painting also works without an installed engine.
    if (EngraveEngine)
        return *EngraveEngine;
    static TEngrave local;
    return local;
}

// Deletes the objects from index 1 on that match, in one pass.
template <typename Match>
void DeleteObjectsIf(TBMJob &job, Match match)
{
    // Matches are only noted while the loop runs and deleted in one call afterwards, so indexes do
    // not shift under the loop. The flag of index 0 is never set, which keeps that object in the
    // job.
    std::vector<bool> gone(std::size_t(job.Count()), false);
    bool any = false;
    for (int i = 1; i < job.Count(); ++i)
        if (match(job.Items(i)))
            gone[std::size_t(i)] = any = true;
    if (any)
        job.DeleteObjects(gone);
}

// Counts the quantity reads made through ReadQuantity; SheetQuantityReads hands it out, and
// ResetSheetComposer does not set it back.
std::int64_t g_quantityReads = 0;

std::int64_t ReadQuantity(const TBMObject &o, int line)
{
    ++g_quantityReads;
    // A negative quantity counts as 0. The running sums therefore never fall, which the binary
    // search in LineForCopy depends on.
    return std::max<std::int64_t>(0, o.GetQuantity(line));
}

bool HasVariableField(const QString &line)
{
    // Both marks must occur somewhere in the line; their order and what stands between them are
    // not looked at.
    return line.contains(QLatin1String("@#")) && line.contains(QLatin1String("#@"));
}

} // namespace

// What the composer reads of a text once and then looks up per copy: the
// running sums of its line quantities and the most parts a divider splits
// one of its lines into. The sums are made again when the text's line count
// or its quantity list is no longer the one they were made from, the parts
// when its line list is another.
class TSheetTextMemory {
public:
    // The reference leads into the entry of o, so a later call for the same object can rebuild the
    // sums behind it.
    const std::vector<std::int64_t> &For(const TBMObject &o) { return EntryOf(o).sums; }

    // The most parts div splits a line of o into (at least 1).
    int Parts(const TBMObject &o, const QString &div)
    {
        // The entry is fetched first because a rebuild sets parts back to -1, which then forces
        // the count below.
        Entry &e = EntryOf(o);
        // The line list is recognised by its data pointer, not by its texts. A line written into
        // the same list therefore has to be reported through LineChanged, or an old count would
        // stand.
        if (e.parts < 0 || e.div != div || e.partsLines != o.Lines.constData()) {
            e.div = div;
            e.partsLines = o.Lines.constData();
            e.parts = 1;
            for (const QString &line : o.Lines)
                e.parts = std::max(e.parts, PartsOf(line, div));
        }
        return e.parts;
    }

    // A line of o, in the list at lines, changed from before to after (a
    // counter writing its state back): the parts stay right unless that line
    // held the most.
    void LineChanged(const TBMObject &o, const QString *lines, const QString &before, const QString &after)
    {
        // Without a finished count there is nothing to correct; the next call of Parts counts from
        // scratch.
        auto it = m_entries.find(&o);
        if (it == m_entries.end() || it->second.parts < 0)
            return;
        Entry &e = it->second;
        if (e.partsLines != lines) {
            e.parts = -1; // counted in another list
            return;
        }
        e.partsLines = o.Lines.constData(); // the write may have made the list its own
        // With a most of 3, a line growing to 4 parts raises it to 4, and one falling from 2 to 1
        // changes nothing. A line falling from 3 to 1 may have been the only one with 3, so the
        // count is dropped.
        const int now = PartsOf(after, e.div);
        if (now >= e.parts)
            e.parts = now;
        else if (PartsOf(before, e.div) == e.parts)
            e.parts = -1;
    }

private:
    // The two list pointers only serve to recognise a list again. They are compared and never
    // followed, so they may outlive the list they came from.
    struct Entry {
        const QString *quantities = nullptr; // the list it was made from
        qsizetype quantityCount = 0;
        int lines = 0;
        // sums[k - 1] is the number of the last copy that line k serves.
        std::vector<std::int64_t> sums;
        int parts = -1; // not counted yet
        QString div;
        const QString *partsLines = nullptr; // the lines they were counted in
    };
    // Keyed by the object's address, so an entry is only meaningful while that object lives;
    // MemoryFor keeps generated copies out for this reason.
    std::unordered_map<const TBMObject *, Entry> m_entries;

    static int PartsOf(const QString &line, const QString &div)
    {
        // A divider found twice makes three parts: "a|b|c" split at "|" gives 3. An empty divider
        // splits nothing and gives 1.
        return div.isEmpty() ? 1 : int(line.count(div)) + 1;
    }

    Entry &EntryOf(const TBMObject &o)
    {
        // The first request for an object makes an empty entry here, which the checks below then
        // compare like any other.
        Entry &e = m_entries[&o];
        // The sums stand while list pointer, list length and line count are the same; the quantity
        // texts themselves are not compared.
        if (e.quantities == o.Quantities.constData() && e.quantityCount == o.Quantities.size()
            && e.lines == o.LineCount() && std::size_t(e.lines) == e.sums.size())
            return e;
        // Starting from a blank entry also discards the parts count, so both values belong to the
        // same state of the text.
        e = Entry();
        e.quantities = o.Quantities.constData();
        e.quantityCount = o.Quantities.size();
        e.lines = o.LineCount();
        e.sums.reserve(std::size_t(e.lines));
        // Quantities 2, 0 and 3 give the sums 2, 2 and 5; a line without copies repeats the sum
        // before it.
        std::int64_t total = 0;
        for (int k = 1; k <= e.lines; ++k) {
            total += ReadQuantity(o, k);
            e.sums.push_back(total);
        }
        return e;
    }
};

namespace {

// The memory of the run or, without one, of the composition running.
TSheetTextMemory *g_sums = nullptr;

// The 1-based line serving copy n.
int LineForCopy(const TBMObject &o, std::int64_t n, const std::vector<std::int64_t> &sums)
{
    // Returns 0 only for a text without lines; callers take that as no text at all.
    const int lines = o.LineCount();
    if (lines == 0)
        return 0;
    const std::int64_t total = sums.empty() ? 0 : sums.back();
    int line = 0;
    if (total >= n) {
        line = int(std::lower_bound(sums.begin(), sums.end(), n) - sums.begin()) + 1;
    } else {
        line = n > lines ? 1 : int(n);
    }
    return line > lines ? 1 : line;
}

} // namespace

// Installs a memory that lasts for several compositions and remembers the one before it. Runs may
// be nested, but must end in reverse order, since the destructor puts back the pointer seen here.
TSheetTextRun::TSheetTextRun() : m_memory(std::make_unique<TSheetTextMemory>()), m_previous(g_sums)
{
    g_sums = m_memory.get();
}

// The pointer goes back in the body, before the member that owns the memory is destroyed, so
// g_sums does not point at freed sums.
TSheetTextRun::~TSheetTextRun() { g_sums = m_previous; }

TSheetTargets &SheetTargets() { return g_targets; }
TSheetRunState &SheetRunState() { return g_run; }
TSheetComposerHooks &SheetComposerHooks() { return g_hooks; }

// Card lines and print marks collected so far go too. The text memory in g_sums is left alone, as
// it belongs to whoever installed it.
void ResetSheetComposer()
{
    g_targets = TSheetTargets();
    g_run = TSheetRunState();
    g_hooks = TSheetComposerHooks();
    CardLines().Clear();
    CardLines().ClearPrintMarks();
}

// The flags are asked in a fixed order and the first one set decides, before the matrix's own
// canvas and the drawing surface. A flag whose canvas is missing leads to the null canvas and not
// to the next choice, so output never lands on a different target.
TPaintCanvas &SheetTargetCanvas(const TMatrixObj &m)
{
    const TPaintFlags &f = PaintFlags;
    auto pick = [](TPaintCanvas *c) -> TPaintCanvas & { return c ? *c : NullCanvas(); };
    if (f.MatrixToLaserImage)
        return pick(g_targets.LaserImage);
    if (f.MatrixToGraphicCanvas)
        return pick(g_targets.GraphicCanvas);
    if (f.MatrixToValentinBitmap)
        return pick(g_targets.ValentinBitmap);
    if (f.MatrixToMarkerBitmap)
        return pick(g_targets.MarkerBitmap);
    if (f.MatrixToRasterBitmap)
        return pick(g_targets.RasterBitmap);
    if (m.OwnCanvas)
        return pick(static_cast<TPaintCanvas *>(m.TargetCanvas));
    if (PainterHooks.SurfaceCanvas)
        return pick(PainterHooks.SurfaceCanvas());
    return NullCanvas();
}

// ---- layout ----

namespace {

// The counts must already be in m when this runs, so both loaders call it last.
void CopyIntoJobLayout(TMatrixObj &m, TBMJob &job)
{
    job.MatrixColumns = m.CopiesAcross;
    job.MatrixRows = m.CopiesDown;
    job.MatrixCopyCount = m.RecordCount;
}

// Gaps and borders are taken as they stand for a turned layout too; only size, counts and offsets
// change places there.
void SetGapsAndBorders(TMatrixObj &m, const TPrinterLayout &l)
{
    m.RowGap = l.RowDistance;
    m.ColumnGap = l.ColDistance;
    m.LeftBorder = l.BorderLeft;
    m.RightBorder = l.BorderRight;
    m.TopBorder = l.BorderTop;
    m.BottomBorder = l.BorderBottom;
}

} // namespace

void LoadLayout(TMatrixObj &m)
{
    TBMJob &job = RequireCurrentJob();
    const TPrinterLayout &l = job.PrinterLayout;
    // BuildPageCopies reads the orientation from SendOrientation, so a layout has to be loaded
    // before sheets are composed.
    job.SendOrientation = l.Orientation;
    job.MatrixTextMode = l.Orientation;
    // Kinds 3 and 5 exchange the two directions. Material 1000 wide and 2000 long becomes a sheet
    // 2000 wide and 1000 long, and 4 plates across by 2 down become 2 across and 4 down.
    const bool turned = l.Orientation == 3 || l.Orientation == 5;
    if (turned) {
        m.SheetWidth = l.MaterialLength;
        m.SheetLength = l.MaterialWidth;
        m.CopiesDown = CountPlatesAcross(job);
        m.CopiesAcross = CountPlatesDown(job);
        m.XOffset = l.YOffset;
        m.YOffset = l.XOffset;
    } else {
        m.SheetWidth = l.MaterialWidth;
        m.SheetLength = l.MaterialLength;
        m.CopiesAcross = CountPlatesAcross(job);
        m.CopiesDown = CountPlatesDown(job);
        m.XOffset = l.XOffset;
        m.YOffset = l.YOffset;
    }
    SetGapsAndBorders(m, l);
    CopyIntoJobLayout(m, job);
}

// Lays the labels of a module run out as a single strip. Unlike LoadLayout it takes the count from
// the run and not from what fits the material.
void LoadStripLayout(TMatrixObj &m)
{
    TBMJob &job = RequireCurrentJob();
    const TPrinterLayout &l = job.PrinterLayout;
    job.SendOrientation = l.Orientation;
    job.MatrixTextMode = l.Orientation;
    // The end is not part of the run: start 3 and end 7 make 4 labels.
    const std::int32_t n = g_run.ModuleRunEnd - g_run.ModuleRunStart;
    const std::uint8_t kind = l.Orientation;
    // With a kind above 5 the matrix keeps the size, counts, borders and offsets it had; only the
    // counts are still passed on to the job.
    if (kind <= 5) {
        const bool turned = kind == 3 || kind == 5;
        m.SheetWidth = turned ? l.MaterialLength : l.MaterialWidth;
        m.SheetLength = turned ? l.MaterialWidth : l.MaterialLength;
        // The strip runs across the sheet except for kind 5, where it runs down. Kind 3 turns the
        // sheet but still lays the labels side by side.
        m.CopiesAcross = kind == 5 ? 1 : n;
        m.CopiesDown = kind == 5 ? n : 1;
        SetGapsAndBorders(m, l);
        m.XOffset = turned ? l.YOffset : l.XOffset;
        m.YOffset = turned ? l.XOffset : l.YOffset;
    }
    CopyIntoJobLayout(m, job);
}

// ---- texts ----

namespace {

// The memory kept for a run holds the job's own texts: a generated copy
// lives for one page and holds its one line.
TSheetTextMemory *MemoryFor(const TBMObject &object) { return object.Generated ? nullptr : g_sums; }

// Where each barcode copy of the composition took its content, so that a
// refused one can name its row.
struct TBarcodeCopySource {
    const TBMObject *Source = nullptr;
    // Counted from 1; 0 when the source has no lines.
    int Line = 0;
    std::int32_t CopyNumber = 0; // the label the fields see
};
// Key and Source are borrowed pointers to objects in the job, so the table is emptied before and
// after each composition.
std::unordered_map<const TBMObject *, TBarcodeCopySource> g_barcodeCopies;

void NoteBarcodeCopy(const TBMObject &source, const TBMObject &copy, std::int64_t n, std::int32_t copyNumber)
{
    // Nothing is noted for a generated source or without a memory; RowOfBarcodeCopy then answers 0
    // for the copy.
    if (TSheetTextMemory *memory = MemoryFor(source))
        g_barcodeCopies[&copy] = {&source, LineForCopy(source, n, memory->For(source)), copyNumber};
}

// The text row (a list's row, or the text's own value) a barcode copy's
// content came from; 0 when it cannot tell.
std::int32_t RowOfBarcodeCopy(const TBMObject &copy)
{
    const auto it = g_barcodeCopies.find(&copy);
    if (it == g_barcodeCopies.end())
        return 0;
    const TBMObject &source = *it->second.Source;
    const int line = it->second.Line;
    const int lines = source.LineCount();
    const TFieldContext &fields = FieldContext();
    // A selection prints the marked rows, shown alone for the run.
    const auto listRow = [](int row) {
        // The map is indexed by the shown row: with 9 at index 2, shown row 2 is reported as row
        // 9. A row outside the map, or one without a positive entry, is reported as it is.
        const std::vector<int> &map = SelectionRowMap();
        return SelectionViewActive && row >= 1 && row < int(map.size()) && map[std::size_t(row)] > 0
                   ? map[std::size_t(row)]
                   : row;
    };
    // For a text with values of its own the first line alone decides whether it counts as a field
    // text, as in CopyCountOfText.
    const bool fromList = IsFilledFromTextList(source);
    if (!fromList && lines > 0 && HasVariableField(source.GetLine(1))) {
        // A column field reads the row of its label; a counter or a date has none.
        return source.GetLine(1).contains(QLatin1String("@#TLC"))
                   ? listRow(TextListRowOfLabel(it->second.CopyNumber, fields))
                   : 0;
    }
    // A list's text has a line for the empty positions in front of the start label.
    const int lead = fromList && g_run.StartLabelNo > 1 ? 1 : 0;
    // The leading line for empty positions belongs to no row, and neither does a line the source
    // no longer has.
    if (line <= lead || line > lines)
        return 0;
    const int first = fields.ListFirstRow, last = fields.ListLastRow;
    const std::int32_t copies = fields.CopiesCount();
    // Copies set after set repeat the lines: the first of the same text is the row's.
    int k = line - lead;
    // Number of lines after which the text repeats. List rows 5 to 8 give 4; own values with 6
    // lines and 2 copies give 3, if the copies come set after set and the lines divide evenly. 0
    // means that no repeat is assumed.
    const int period = fromList ? last - first + 1
                       : copies > 1 && fields.CopyOrder() == 0 && lines % copies == 0 ? lines / copies
                                                                                    : 0;
    if (period > 0 && k > period) {
        const int firstOfSame = (k - 1) % period + 1;
        if (source.GetLine(firstOfSame + lead) == source.GetLine(line))
            k = firstOfSame;
    }
    if (!fromList)
        return k;
    // In reversed print order the rows count down from the last: for rows 5 to 8, the second line
    // is row 7 and not row 6.
    const TProgramOptionValues *options = fields.OptionsPtr();
    return listRow(options && options->ChangePrintOrder ? last - (k - 1) : first + (k - 1));
}

} // namespace

// Says how many copies a text can serve; CopyOther fills a variable text only up to this number.
// With a memory it is the last running sum, otherwise the quantities are added up on the spot.
std::int64_t CopyCountOfText(const TBMObject &object)
{
    if (object.LineCount() > 0 && HasVariableField(object.Lines.first()))
        return VariableFieldCopies;
    if (TSheetTextMemory *memory = MemoryFor(object)) {
        const std::vector<std::int64_t> &sums = memory->For(object);
        return sums.empty() ? 0 : sums.back();
    }
    std::int64_t total = 0;
    for (int k = 1; k <= object.LineCount(); ++k)
        total += ReadQuantity(object, k);
    return total;
}

std::int64_t SheetQuantityReads() { return g_quantityReads; }

// For callers whose line position and label number are the same, such as the own canvas with its
// PresentSignNo.
QString TextForCopy(TBMObject &object, std::int32_t n) { return TextForCopy(object, n, n); }

// n picks the line, copyNumber is the label number the fields are expanded for. They differ when
// empty positions or repeated copies stand between them. A text without lines gives an empty
// string.
QString TextForCopy(TBMObject &object, std::int32_t n, std::int32_t copyNumber)
{
    // Serves this one call when the object is a generated copy or no memory is installed, so the
    // line search works the same way in both cases.
    TSheetTextMemory local;
    TSheetTextMemory *const memory = MemoryFor(object);
    TSheetTextMemory &sums = memory ? *memory : local;
    const int line = LineForCopy(object, n, sums.For(object));
    if (line == 0)
        return {};
    QString source = object.GetLine(line);
    const QString before = source;
    QString dest;
    ExpandVariableFields(source, dest, copyNumber);
    // The expansion may change the source line as well as fill dest. A changed line goes back into
    // the object, so the next copy starts from the new state.
    if (source != before) {
        // Taken before SetLine, because the write may give the object a new list, and LineChanged
        // has to recognise the one the parts were counted in.
        const QString *lines = object.Lines.constData();
        object.SetLine(line, source);
        sums.LineChanged(object, lines, before, source);
    }
    return dest;
}

// ---- pictures ----

namespace {

QString GraphicsFolder() { return ProgramOptions ? ProgramOptions->DirGraphics : QString(); }

QString JobFolder()
{
    // A job without a file name has no folder; the empty string makes Inside refuse every path for
    // it.
    if (!CurrentJob || CurrentJob->FileName.isEmpty())
        return {};
    return QFileInfo(CurrentJob->FileName).absolutePath();
}

// path has to be absolute already, as it is only tidied here and not resolved.
bool Inside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString p = QDir::cleanPath(path);
    // The slash is part of the comparison, so a folder "pics2" is not taken for a part of "pics".
    // The folder itself does not count as inside, and upper and lower case must agree.
    return p.startsWith(f + QLatin1Char('/'));
}

// An existing file at path, its name found without regard to case.
QString ExistingFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return info.absoluteFilePath();
    const QDir dir = info.absoluteDir();
    if (!dir.exists())
        return {};
    // The file name works as a wildcard pattern here, so the hits are compared with the full name
    // once more.
    const QStringList matches = dir.entryList({info.fileName()}, QDir::Files);
    for (const QString &m : matches)
        if (m.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(m);
    return {};
}

QString ErrorPicturePath() { return ExistingFile(QDir(ProgramDir()).filePath(QStringLiteral("Fehler.jpg"))); }

// The program's picture loader when one is installed, else the composer's own.
void LoadFieldPicture(const QString &fileName, QImage &bitmap)
{
    if (VariableObjectServices.LoadVariableFieldPicture)
        VariableObjectServices.LoadVariableFieldPicture(fileName, bitmap);
    else
        LoadComposerFieldPicture(fileName, bitmap);
}

} // namespace

// Turns the content of a text cell into a path below the job's folder or the graphics folder. An
// empty result means the name is blank or refused, and the callers then show the error picture.
QString ResolveVariablePictureName(const QString &name)
{
    QString n = name.trimmed();
    // Both kinds of slash are treated alike, so that the split below sees every folder of the
    // name.
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.isEmpty())
        return {};
    const QStringList parts = n.split(QLatin1Char('/'));
    // One ".." part refuses the whole name, even if the path would end inside an allowed folder.
    if (parts.contains(QLatin1String("..")))
        return {};
    // The order counts: a picture beside the job is found before one of the same name in the
    // graphics folder.
    const QStringList folders = {JobFolder(), GraphicsFolder()};
    // An absolute name is only checked for its place. Whether the file exists shows when it is
    // loaded.
    if (QDir::isAbsolutePath(n)) {
        const QString clean = QDir::cleanPath(n);
        for (const QString &f : folders)
            if (Inside(clean, f))
                return clean;
        return {};
    }
    // Keeps the first permitted path, so a name without a file still yields a path, and its
    // loading then fails visibly instead of the name counting as refused.
    QString fallback;
    for (const QString &f : folders) {
        if (f.isEmpty())
            continue;
        const QString candidate = QDir::cleanPath(QDir(f).absoluteFilePath(n));
        if (!Inside(candidate, f))
            continue;
        if (fallback.isEmpty())
            fallback = candidate;
        // The path goes back without the suffix that matched: "logo" found as "logo.jpg" is
        // returned as "logo", and LoadComposerFieldPicture tries the same suffixes again.
        for (const char *suffix : {"", ".bmp", ".jpg"})
            if (!ExistingFile(candidate + QLatin1String(suffix)).isEmpty())
                return candidate;
    }
    return fallback;
}

// Returns true only for the wanted picture, but sets bitmap in any case: to the picture, the error
// picture or a small white image. Callers can therefore use its size without asking first.
bool LoadComposerFieldPicture(const QString &fileName, QImage &bitmap)
{
    if (!fileName.isEmpty()) {
        for (const char *suffix : {"", ".bmp", ".jpg"}) {
            const QString path = ExistingFile(fileName + QLatin1String(suffix));
            if (path.isEmpty())
                continue;
            QImageReader reader(path);
            QImage image = reader.read();
            // A file that exists but cannot be read does not end the search; the next suffix is
            // tried.
            if (!image.isNull()) {
                bitmap = image;
                return true;
            }
        }
    }
    const QString error = ErrorPicturePath();
    if (!error.isEmpty()) {
        QImage image(error);
        if (!image.isNull()) {
            bitmap = image;
            return false;
        }
    }
    bitmap = QImage(10, 10, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    return false;
}

// ---- composition ----

namespace {

// Distance in model units from the plate's own coordinates to a label's place on the sheet.
struct Cell {
    std::int32_t X = 0;
    std::int32_t Y = 0;
};

// Sets the bounds from the source instead of adding to o, so a second call does no harm. It also
// overwrites size, rotation and slant, so a caller that changed one of them has to set it again
// afterwards.
void MoveBounds(TBMObject &o, const TBMObject &source, Cell cell)
{
    o.XL = source.XL + cell.X;
    o.XR = source.XR + cell.X;
    o.YL = source.YL + cell.Y;
    o.YR = source.YR + cell.Y;
    o.UXL = source.UXL + cell.X;
    o.UXR = source.UXR + cell.X;
    o.UYL = source.UYL + cell.Y;
    o.UYR = source.UYR + cell.Y;
    o.CenterX = source.CenterX + cell.X;
    o.CenterY = source.CenterY + cell.Y;
    o.Width = source.Width;
    o.Height = source.Height;
    o.Size = source.Size;
    o.Rotation = source.Rotation;
    o.Slant = source.Slant;
}

// Adds to the points the object already holds, so it may run only once per copy.
void MovePoints(TBMObject &o, Cell cell)
{
    for (TPolyPoint &p : o.Points) {
        p.X += cell.X;
        p.Y += cell.Y;
    }
}

std::unique_ptr<TBMObject> GeneratedCopy(const TBMObject &source)
{
    auto o = std::make_unique<TBMObject>();
    TBMJob::CopyObject(source, *o);
    // The mark by which the guard and RemoveGeneratedObjects tell copies from the job's own
    // objects; without it a copy would stay in the job.
    o->Generated = 1;
    o->Marked = 0;
    return o;
}

// Group numbers of copy i stay apart from every other copy's: group + g x i,
// in 64 bits; past the 32-bit range the index counts from the page's first copy.
std::int32_t CopyGroup(std::int32_t group, std::int32_t g, std::int32_t i, std::int32_t firstCopy)
{
    // 0 stands for no group and must stay 0, or loose objects would be tied together in the
    // copies.
    if (group == 0)
        return 0;
    constexpr std::int64_t Max = std::numeric_limits<std::int32_t>::max();
    // With 10 as the highest group number, group 3 of copy 2 becomes 3 + 10 x 2 = 23, which no
    // other copy's group can have.
    std::int64_t v = std::int64_t(group) + std::int64_t(g) * i;
    if (v > Max)
        v = std::int64_t(group) + std::int64_t(g) * (std::int64_t(i) - firstCopy + 1);
    // If even the page-based number does not fit, the copy keeps the source's group number.
    return v > Max ? group : std::int32_t(v);
}

// The working state of one BuildPageCopies call. It refers to the live matrix, job and paint
// flags, so changes made by its methods are seen outside at once.
struct Composition {
    TMatrixObj &m;
    TBMJob &job;
    const TProgramOption *opt = ProgramOptions;
    TPaintFlags &flags = PaintFlags;
    // The object count before the first copy was added. Sources lie below it and copies from it
    // on, so it also tells the painter where to begin.
    int objectCount = 0;
    // Highest group number in use, links included; the step by which CopyGroup keeps the copies
    // apart.
    std::int32_t maxGroup = 0;
    std::uint8_t layoutKind = 0;
    std::unordered_map<std::int32_t, const TBMObject *> headers; // group -> its data header
    // Used only when no TSheetTextRun has installed a memory.
    TSheetTextMemory sums;
    TFrameContext frame;

    // The copy's group and links, renumbered for copy i as its group is: a
    // grouped barcode or variable text stays a member of the copied group
    // (not its header), and the letters of a text put into a group keep
    // naming the copy of that text's header.
    void PlaceInGroup(TBMObject &o, const TBMObject &source, std::int32_t i) const
    {
        o.Group = CopyGroup(source.Group, maxGroup, i, m.FirstCopy);
        o.Links = source.Links;
        for (TGroupData &link : o.Links)
            link.LinkGroup = CopyGroup(link.LinkGroup, maxGroup, i, m.FirstCopy);
    }

    bool PrintingTarget() const
    {
        // The laser image and the raster bitmap are not among the printing targets here.
        return flags.MatrixToGraphicCanvas || flags.MatrixToValentinBitmap || flags.MatrixToMarkerBitmap;
    }

    Cell CellAt(std::int32_t col, std::int32_t row) const
    {
        const TBMObject &plate = job.Plate();
        // Columns and rows count from 0. With a left border of 10, plates 500 wide and a gap of
        // 20, column 2 starts at 10 + 520 x 2 = 1050.
        return Cell{m.LeftBorder + (plate.Width + m.ColumnGap) * col, m.TopBorder + (plate.Height + m.RowGap) * row};
    }

    void AddTextFrameLines(const TBMObject &copy)
    {
        const TTextFlags &f = copy.TextFlags;
        // Sides: 18 left, 19 top, 20 right, 21 bottom.
        if (!f.Has(18) && !f.Has(19) && !f.Has(20) && !f.Has(21))
            return;
        // The frame is an object of its own built on the copy's bounds, so the copy must be in its
        // final place before this is called.
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::Polyline;
        o->EngraveMode = 1;
        o->AnchorPos = 5;
        o->Width = copy.Width;
        o->Height = copy.Height;
        o->Rotation = copy.Rotation;
        o->XL = copy.XL;
        o->YL = copy.YL;
        o->XR = copy.XR;
        o->YR = copy.YR;
        o->UseFillColor = 1;
        o->UseLineColor = 0;
        o->Generated = 1;
        const std::int32_t l = copy.XL, t = copy.YL, r = copy.XR, b = copy.YR;
        // Every side brings its own starting point, so sides need not join: left and right alone
        // give two separate lines of three points each.
        auto side = [&](TPoint from, TPoint to) {
            o->Points.push_back({from.X, from.Y, 0});
            o->Points.push_back({from.X, from.Y, 1});
            o->Points.push_back({to.X, to.Y, 1});
        };
        if (f.Has(19))
            side({l, t}, {r, t});
        if (f.Has(20))
            side({r, t}, {r, b});
        if (f.Has(21))
            side({r, b}, {l, b});
        if (f.Has(18))
            side({l, b}, {l, t});
        // Flag 23 goes before flag 22, and the thin width applies when neither is set. Without
        // options the tool width stays at its default.
        if (opt)
            o->EngraveParams.TOOLWIDTH = f.Has(23)   ? opt->BorderThickLineWidth
                                         : f.Has(22) ? opt->BorderMiddleLineWidth
                                                     : opt->BorderThinLineWidth;
        o->UpdateAnchorPoint();
        job.AddObject(std::move(o));
    }

    bool DirectTextAllowed(const TBMObject &copy) const
    {
        const TBMObject *h = &copy;
        if (copy.Kind == ObjectKind::Character) {
            // A letter is judged by the header of its group. The table holds the source's group
            // numbers, so this has to be asked before PlaceInGroup renumbers the copy.
            auto it = headers.find(copy.Group);
            if (it == headers.end())
                return false;
            h = it->second;
        }
        return !flags.MachineOutputActive && h->Slant == 0 && h->Rotation == 0 && layoutKind == 0
               && h->FontType != FontKind::Engraving && h->FontType != FontKind::Barcode && h->FontType != FontKind::PdfPage
               && !flags.UsageCalcActive && h->Radius == 0;
    }

    void FillVariableText(TBMObject &source, TBMObject &copy, std::int32_t i)
    {
        // Stays on for the rest of the composition; the guard puts the former value back.
        flags.VariableFieldsEnabled = true;
        // The copy lets go of the source's lines first: a counter writing
        // its state back into them then copies none of them.
        copy.Lines = QStringList();
        copy.Quantities = QStringList();
        if (source.FontType == FontKind::Barcode)
            NoteBarcodeCopy(source, copy, m.OwnCanvas ? OutputState().PresentSignNo : LinePosition(source, i),
                            m.OwnCanvas ? OutputState().PresentSignNo : CopyNumber(i));
        // On its own canvas every label shows the text of PresentSignNo. On a sheet the position
        // picks the line and the label number serves the fields, so the two can differ.
        QString text = m.OwnCanvas ? TextForCopy(source, OutputState().PresentSignNo)
                                   : TextForCopy(source, LinePosition(source, i), CopyNumber(i));
        // The colour applies to fill and line alike. The tags must go before the text is split and
        // stored, or they would be output as text.
        if (text.contains(QLatin1String("#TC"))) {
            const std::int32_t colour = GetTextColorTag(text);
            copy.FillColor = copy.LineColor = colour;
            RemoveTextColorTags(text);
        }
        // The split switch cuts the text at the separator into lines; a
        // barcode just loses the separators.
        const QString sep = source.SeparatorText;
        // With the separator "|", "A|B|C" becomes the lines A, B and C, while a barcode gets
        // "ABC". An empty separator is left out, as it would be found at every place without end.
        if (source.ColumnOption2 && !sep.isEmpty()) {
            if (source.FontType == FontKind::Barcode) {
                text.remove(sep);
            } else {
                qsizetype at = 0;
                while ((at = text.indexOf(sep)) >= 0) {
                    copy.AddLine(text.left(at));
                    text.remove(0, at + sep.size());
                }
            }
        }
        // Takes the rest behind the last separator, or the whole text when nothing was split, so
        // the copy has at least one line.
        copy.AddLine(text);
        copy.AddQuantity(1);
        const bool usage = flags.UsageCalcActive;
        const std::int32_t ft = copy.FontType;
        copy.TrueType = (ft != FontKind::Engraving && ft != FontKind::Barcode && ft != FontKind::PdfPage && !usage) ? 1 : 0;
        const bool renderType1 = opt && opt->TextRenderType == 1;
        // Only a TrueType text has a direct text to draw; a text in any other
        // font (the engraving fonts) is drawn by its characters, on every
        // output as on the screen, so it always gets characters of its own.
        const bool noDirectText = ft != FontKind::TrueType && ft != FontKind::Barcode && ft != FontKind::PdfPage;
        const bool turnedOrOutput = flags.MachineOutputActive || copy.Rotation != 0 || copy.Slant != 0
                                    || layoutKind != 0 || noDirectText;
        // The letters made here are the text's: the copy's group can hold the
        // copies of other members, a grouped barcode or variable text being
        // one member among them.
        std::vector<TBMObject *> letters{nullptr};
        // Letters are needed for machine output, for turned or slanted text, a turned layout, a
        // font without direct text, render type 1 and the usage calculation. A barcode never gets
        // any.
        if ((turnedOrOutput || renderType1 || usage) && ft != FontKind::Barcode) {
            int index = 0;
            const QStringList lines = copy.Lines;
            for (const QString &line : lines) {
                // The letters draw the text from here on, so the copy itself must no longer count
                // as a direct text.
                copy.TrueType = 0;
                for (const QChar ch : line) {
                    auto c = GeneratedCopy(copy);
                    c->Kind = ObjectKind::Character;
                    c->Lines = QStringList{QString(ch)};
                    c->Quantities = QStringList{QStringLiteral("1")};
                    // The index runs on across the lines and matches the place in letters, whose
                    // slot 0 is kept empty.
                    c->GroupIndex = ++index;
                    c->TrueType = 0;
                    // Each letter is already filled in, so it must not carry the flag of a
                    // variable text.
                    c->TextFlags.Exclude(0);
                    // A letter's strokes are its own, built from its font: the
                    // points the text's copy came with (its frame, drawn on
                    // the screen) would stand for them and draw nothing.
                    c->Points.clear();
                    letters.push_back(c.get());
                    job.AddObject(std::move(c));
                }
            }
        }
        // Filled in, the copy is a fixed text of its letters, as the surface
        // draws it: the layout places the letters of a fixed text only, and
        // a variable text no longer gets that flag from the default object.
        if (copy.TextFlags.Has(0) && ft != FontKind::Barcode && ft != FontKind::PdfPage) {
            copy.TextFlags.Exclude(0);
            copy.TextFlags.Include(1);
            copy.TextFlags.Include(ExpandedTextFlag);
        }
        // A grouped text's letters name its old group: a header of that
        // group, which draws nothing, gives them the text's own turn before
        // the group's.
        const bool ownTurn = letters.size() > 1 && copy.Group != 0 && !copy.Links.empty();
        if (ownTurn)
            for (TBMObject *letter : letters)
                if (letter)
                    letter->Links = {TGroupData{copy.Links.front().LinkGroup, letter->GroupIndex, 0}};
        // The letter list is given away here, which is why ownTurn was settled before and must not
        // be worked out again below.
        if ((turnedOrOutput && ft != FontKind::Barcode && ft != FontKind::PdfPage) || renderType1)
            RecalcHeaderGeometry(job, copy, TTextGroupChars(std::move(letters)));
        if (ownTurn) {
            // Copied only after the layout, so this header carries the geometry the layout left on
            // the copy. Texts, name and links are emptied, as it only stands for the old group.
            auto own = GeneratedCopy(copy);
            own->Group = copy.Links.front().LinkGroup;
            own->Links.clear();
            own->Lines = QStringList();
            own->Quantities = QStringList();
            own->Name.clear();
            own->FilledBox = 0;
            own->TextFlags.Exclude(0);
            own->TextFlags.Include(1);
            job.AddObject(std::move(own));
        }
    }

    void CopyPdf(TBMObject &source, std::int32_t i, Cell cell)
    {
        const std::int16_t page = source.PDFData.JobPage;
        TBMObject *made = nullptr;
        // Page 0 appears at every position, any other number only at the position of that number:
        // page 3 on position 3.
        if (page == i || page == 0) {
            QString name;
            bool make = true;
            if (source.PDFData.FileNameSource == 2) {
                const QString cellText = m.OwnCanvas ? TextForCopy(source, OutputState().PresentSignNo)
                                                     : TextForCopy(source, i, CopyNumber(i));
                // A blank cell means no page is wanted, so it gives neither a page nor the error
                // picture.
                make = !cellText.trimmed().isEmpty();
                name = ResolveVariablePictureName(cellText);
                if (make && name.isEmpty()) {
                    // A refused name shows the error picture in its place.
                    auto o = GeneratedCopy(source);
                    MoveBounds(*o, source, cell);
                    o->Kind = ObjectKind::Picture;
                    // With the source's font type the object could still be taken for a PDF page.
                    o->FontType = 0;
                    LoadFieldPicture(QString(), o->Bitmap);
                    o->Bitmap2 = o->Bitmap;
                    PlaceInGroup(*o, source, i);
                    o->UpdateAnchorPoint();
                    job.AddObject(std::move(o));
                    make = false;
                }
            }
            if (make) {
                auto o = GeneratedCopy(source);
                MoveBounds(*o, source, cell);
                MovePoints(*o, cell);
                PlaceInGroup(*o, source, i);
                if (source.PDFData.FileNameSource == 2)
                    o->PDFData.FileName = name;
                o->ClearLines();
                o->ClearQuantities();
                o->UpdateAnchorPoint();
                if (g_hooks.ApplyPDFPageSize)
                    g_hooks.ApplyPDFPageSize(*o);
                if (source.PDFData.FileNameSource == 2 || page == i)
                    g_run.PdfPageUsed = true;
                // Taken before ownership passes to the job; the frame and the number tab below
                // still need the object.
                made = o.get();
                job.AddObject(std::move(o));
            }
        }
        if (made && opt && opt->UsePdfObjFrameInCard && g_run.SingleCardPass)
            AddPdfObjectFrame(job, *made, frame);
        const bool posNo = opt && ((!g_run.PdfPrintSide && opt->UseCutPosNoFrameInCut)
                                   || (g_run.PdfPrintSide && opt->UseCutPosNoFrameInPrint));
        // The number tab also comes when no page was made. It then uses a placed stand-alone copy,
        // which gives the bounds and never enters the job.
        if (posNo) {
            TBMObject placed;
            TBMJob::CopyObject(source, placed);
            MoveBounds(placed, source, cell);
            AddPositionNumberTab(job, made ? *made : placed, frame);
        }
    }

    void CopyVariablePicture(TBMObject &source, std::int32_t i, Cell cell)
    {
        const QString cellText = TextForCopy(source, LinePosition(source, i), CopyNumber(i));
        if (cellText.trimmed().isEmpty())
            return; // no picture: the cell stays empty
        auto o = GeneratedCopy(source);
        MoveBounds(*o, source, cell);
        PlaceInGroup(*o, source, i);
        const QString name = ResolveVariablePictureName(cellText);
        // A plot file becomes points of the object instead of a bitmap. If its import fails, the
        // object goes on as a picture with the loader's substitute.
        if (!name.isEmpty() && name.contains(QLatin1String(".plt"), Qt::CaseInsensitive)) {
            o->Points.clear();
            if (ImportHPGL(*o, name)) {
                MovePoints(*o, cell);
                o->UpdateAnchorPoint();
                job.AddObject(std::move(o));
                return;
            }
            LoadFieldPicture(QString(), o->Bitmap);
        } else {
            LoadFieldPicture(name, o->Bitmap);
        }
        o->Kind = ObjectKind::Picture;
        o->VariableGraphic = 1;
        const std::int32_t bw = PixelsToModel(o->Bitmap.width());
        const std::int32_t bh = PixelsToModel(o->Bitmap.height());
        double sx = 1, sy = 1;
        // Fits the picture into the source's box. A box of 300 x 200 and a picture of 100 x 100
        // give the factors 3 and 2: the smaller one serves both directions, making 200 x 200,
        // unless ScaleVarGrafikMax lets it fill the box. A picture without extent gets factor 1.
        if (!opt || opt->ScaleVarGrafikImport) {
            sx = bw == 0 ? 1.0 : double(source.Width) / bw;
            sy = bh == 0 ? 1.0 : double(source.Height) / bh;
            if (!opt || !opt->ScaleVarGrafikMax)
                sx = sy = std::min(sx, sy);
        }
        o->ScaleX = sx;
        o->ScaleY = sy;
        o->Width = std::int32_t(std::nearbyint(sx * bw));
        o->Height = std::int32_t(std::nearbyint(sy * bh));
        // The corner XL, YL stays where the cell put it; only the far edges follow the new size.
        o->XR = o->XL + o->Width;
        o->YR = o->YL + o->Height;
        o->Rotation = source.Rotation;
        o->Slant = 0;
        o->Bitmap2 = o->Bitmap;
        o->UpdateAnchorPoint();
        job.AddObject(std::move(o));
    }

    void CopyOther(TBMObject &source, std::int32_t i, Cell cell)
    {
        auto o = GeneratedCopy(source);
        if (opt && opt->VertCondensing && source.LineCount() > 0) {
            QString div = opt->DivString;
            // The acute accent is no part of the divider. If nothing remains, there is one part
            // and the size is the full height.
            div.remove(QChar(0x00B4));
            // BuildPageCopies sets g_sums before the first copy is made, so it needs no check
            // here.
            const int parts = g_sums->Parts(source, div);
            // Finds the letter size at which the text with the most parts fills the height: 400
            // high, spacing 1.5 and 3 parts give 1.5 x 2 + 1 = 4, so size 100.
            const double factor = source.LineSpacing * (parts - 1) + 1;
            if (factor != 0)
                o->Size = std::int32_t(std::nearbyint(source.Height / factor));
        }
        if (o->Kind == ObjectKind::Character || o->Kind == ObjectKind::DataHeader)
            o->TrueType = DirectTextAllowed(*o) ? 1 : 0;
        PlaceInGroup(*o, source, i);
        // MoveBounds writes the source's size back, so the condensed one is kept aside and set
        // again after it.
        const std::int32_t size = o->Size;
        MoveBounds(*o, source, cell);
        o->Size = size;
        o->AnchorX = source.AnchorX + cell.X;
        o->AnchorY = source.AnchorY + cell.Y;
        o->UpdateAnchorPoint();
        // The work goes on with this reference after the job has taken the object, because letters
        // and frame are built from the finished copy.
        TBMObject &copy = *o;
        job.AddObject(std::move(o));
        // Only a variable text that still has a copy for this position is filled. Anything else
        // keeps its content and just has its points moved; a position below 1 lies before the
        // start label.
        if (const std::int32_t at = LinePosition(source, i);
            copy.Kind == ObjectKind::DataHeader && source.TextFlags.Has(0) && at >= 1 && CopyCountOfText(source) >= at)
            FillVariableText(source, copy, i);
        else
            MovePoints(copy, cell);
        if (copy.Kind == ObjectKind::DataHeader)
            AddTextFrameLines(copy);
    }

    // The copy number the fields see: 1 for the first label printed, the
    // empty positions in front of the start label not counted. The sheet
    // position i still picks the text's line (the first line fills them).
    static std::int32_t CopyNumber(std::int32_t i) { return i - std::max<std::int32_t>(1, g_run.StartLabelNo) + 1; }
    // The line count a text's line is picked by at sheet position i: a text
    // filled from the list has a leading line for the empty positions and
    // its lines repeated for the copies; one of its own values starts with
    // the first label and shows on every copy of a label what that label
    // shows without copies.
    static std::int32_t LinePosition(const TBMObject &source, std::int32_t i)
    {
        if (IsFilledFromTextList(source))
            return i;
        const std::int64_t n = CopyNumber(i);
        // Without copied labels or with a single copy the label number is used directly, and it
        // can be below 1 for an empty position.
        const std::int64_t labels = g_run.CopiedLabels;
        const std::int64_t copies = FieldContext().CopiesCount();
        if (labels < 1 || copies < 2 || n < 1)
            return std::int32_t(n);
        // Each label is repeated before the next one comes: with 3 copies, labels 1 to 3 show line
        // position 1 and label 4 shows 2.
        if (FieldContext().CopyOrder() == 1)
            return std::int32_t((n + copies - 1) / copies);
        // The whole set is repeated: with 4 labels, label 5 shows line position 1 again and label
        // 6 shows 2.
        return std::int32_t((n - 1) % labels + 1);
    }

    void CopySources(std::int32_t i, Cell cell)
    {
        // Ends at the old object count, because the calls below append to the same job and copies
        // must not be copied again.
        for (int k = 1; k < objectCount; ++k) {
            TBMObject &source = job.Items(k);
            if (source.Kind == ObjectKind::DataHeader && source.FontType == FontKind::PdfPage)
                CopyPdf(source, i, cell);
            else if (source.VariableGraphic)
                CopyVariablePicture(source, i, cell);
            else
                CopyOther(source, i, cell);
        }
    }

    void ModuleDividerLines(std::int32_t n)
    {
        const TBMObject &plate = job.Plate();
        const std::int32_t t = opt ? opt->ModuleLineThickness : 100;
        const std::int32_t h = std::int32_t(std::nearbyint(double(plate.Height) * (opt ? opt->ModuleLineHeight : 100) / 100.0));
        const std::int32_t y1 = (plate.Height - h) / 2;
        auto line = [&](std::int32_t x) {
            auto o = std::make_unique<TBMObject>();
            // Starts from the plate so that the line has its remaining settings, then replaces
            // shape, bounds and colours.
            TBMJob::CopyObject(plate, *o);
            o->Kind = ObjectKind::Rectangle;
            o->Name.clear();
            o->Points.clear();
            o->Radius = 0;
            o->Generated = 1;
            o->EngraveMode = 1;
            o->UseFillColor = o->UseLineColor = 1;
            o->AnchorPos = 5;
            o->EngraveParams.TOOLWIDTH = 1;
            o->XL = x - t / 2;
            o->XR = x + t / 2;
            o->YL = y1;
            o->YR = y1 + h;
            o->Width = o->XR - o->XL;
            o->Height = h;
            o->UpdateAnchorPoint();
            job.AddObject(std::move(o));
        };
        if (opt && opt->ModuleLineAtStart)
            line(0);
        for (std::int32_t k = 1; k <= n; ++k) {
            // Without options only the lines between labels are drawn; the one at the end has to
            // be asked for.
            const bool wanted = (k < n && (!opt || opt->ModuleCenterLine)) || (k == n && opt && opt->ModuleLineAtEnd);
            // The line sits on the right edge of label k, not in the middle of the gap: with no
            // border, plates 500 wide and a gap of 20, label 2 ends at 500 + 520 = 1020.
            if (wanted)
                line(m.LeftBorder + plate.Width + (plate.Width + m.ColumnGap) * (k - 1));
        }
    }

    void GlobalCounterStep()
    {
        flags.CountGlobalCountersOnNextLabel();
        TProgramOption *o = ProgramOptions;
        // Restoring goes before counting: with both pending, the counters go back to the stored
        // value and take one step from there. Each request is cleared once taken, so it works for
        // one label only.
        if (flags.GlobalCounterRestorePending) {
            flags.GlobalCounterRestorePending = false;
            if (o)
                for (TGlobalCounterValues &c : o->GlobalCounters)
                    c.RunningValue = c.StoredValue;
        }
        if (flags.GlobalCounterIncrementPending) {
            flags.GlobalCounterIncrementPending = false;
            if (o)
                for (TGlobalCounterValues &c : o->GlobalCounters)
                    c.RunningValue = NextCounterValue(c.RunningValue);
        }
    }
};

// Puts the job and the record back on every exit of a composition.
class CompositionGuard {
public:
    // Records the values as they are now, so it has to be created before the composition changes
    // switches, borders or g_sums.
    CompositionGuard(TMatrixObj &m, TBMJob &job)
        : m_m(m), m_job(job), m_decoration(job.ShowTextFrames), m_saved(job.Saved), m_left(m.LeftBorder),
          m_top(m.TopBorder), m_fields(PaintFlags.VariableFieldsEnabled), m_count(job.Count())
    {
    }
    ~CompositionGuard()
    {
        if (!m_keepCopies)
            DeleteObjectsIf(m_job, [](const TBMObject &o) { return o.Generated != 0 || o.Temporary != 0; });
        m_job.ShowTextFrames = m_decoration;
        m_job.Saved = m_saved;
        m_m.LeftBorder = m_left;
        m_m.TopBorder = m_top;
        PaintFlags.VariableFieldsEnabled = m_fields;
        // These three do not get their former values back but fixed ones, so the next painting
        // starts with no count under way and from the first object.
        PaintFlags.CountGlobalCounterNow = false;
        PaintFlags.GlobalCountersCounted = 0;
        PaintFlags.FirstCopyIndex = 1;
        g_sums = m_sums;
        // The last index of the job's own objects, even when the copies are kept behind them.
        m_m.LastIndex = m_count - 1;
    }
    void KeepCopies() { m_keepCopies = true; }

private:
    TMatrixObj &m_m;
    TBMJob &m_job;
    std::uint8_t m_decoration;
    std::uint8_t m_saved;
    std::int32_t m_left, m_top;
    bool m_fields;
    int m_count;
    bool m_keepCopies = false;
    TSheetTextMemory *m_sums = g_sums; // a run's memory outlives the composition
};

void PaintOn(TPaintCanvas &canvas, int firstCopy)
{
    // Not put back here; the guard or PaintAndRemove returns it to 1 after the sheet.
    PaintFlags.FirstCopyIndex = firstCopy;
    // Without a target flag (own canvas, drawing surface) the painter is
    // told it paints a sheet too, so that it draws only the copies.
    const bool preview = PaintFlags.PreviewPainting;
    if (!PaintFlags.SheetPainting())
        PaintFlags.PreviewPainting = true;
    try {
        Painter().PaintJobOnCanvas(canvas);
    } catch (...) {
        PaintFlags.PreviewPainting = preview;
        throw;
    }
    PaintFlags.PreviewPainting = preview;
}

} // namespace

// Adds the copies of all positions, then frames and divider lines, and finally paints the whole or
// leaves it to the machine side. Cancelling between two labels returns before the final painting,
// and the guard removes what was added so far.
OutputResult BuildPageCopies(TMatrixObj &m)
{
    TBMJob &job = RequireCurrentJob();
    Composition c{m, job};
    TPaintFlags &flags = c.flags;
    // Declared after c, so it is destroyed first: g_sums is put back before the sums inside c go.
    CompositionGuard guard(m, job);
    // A global counter's action asked for by the last label of the previous
    // composition of the run (a label printer composes label by label) is
    // taken at this one's first label; a run starts without one
    // (ApplyRunPlanToJob). A composition that counts no global counter
    // (machine output) takes none left by an earlier print.
    if (!flags.PrinterOutputActive && !flags.PdfOutputActive && !flags.MatrixPreviewShown) {
        flags.GlobalCounterRestorePending = false;
        flags.GlobalCounterIncrementPending = false;
    }
    job.ShowTextFrames = 0;
    c.objectCount = job.Count();
    m.ObjectCount = c.objectCount;
    c.maxGroup = job.MaxGroupNumber();
    // Numbers only links remember are renumbered too: they must not meet a
    // copied group's.
    for (int k = 1; k < c.objectCount; ++k)
        for (const TGroupData &link : job.Items(k).Links)
            c.maxGroup = std::max(c.maxGroup, link.LinkGroup);
    c.layoutKind = job.SendOrientation;
    c.frame.PrintingTarget = c.PrintingTarget();
    if (!g_sums)
        g_sums = &c.sums;
    g_barcodeCopies.clear();
    // The copies go with the composition: no later object is taken for one.
    struct ForgetBarcodeCopies {
        ~ForgetBarcodeCopies() { g_barcodeCopies.clear(); }
    } forget;
    if (!BarcodeRefusals().RowOf)
        BarcodeRefusals().RowOf = RowOfBarcodeCopy;
    // Only the first header of a group is entered; emplace leaves an existing entry alone.
    for (int k = 1; k < c.objectCount; ++k) {
        const TBMObject &o = job.Items(k);
        if (IsGroupHeaderObject(o) && o.Group != 0)
            c.headers.emplace(o.Group, &o);
    }

    const TPrinterLayout &layout = job.PrinterLayout;
    const bool multiMatrix = flags.MachineOutputActive && MultiMatrixSwitch(layout);
    if (multiMatrix) {
        const std::int64_t perCard = std::int64_t(m.CopiesAcross) * m.CopiesDown;
        if (AutoGridSwitch(layout)) {
            const std::int64_t blocks = std::int64_t(layout.MatrixPerPageX) * layout.MatrixPerPageY;
            if (perCard > 0 && blocks > 0 && layout.MatrixPerPageX > 0) {
                // The block counts from 0 and starts again when the page is full. With 6 labels
                // per card and 2 x 2 blocks, first copy 19 gives 3, which is column 1, row 1.
                const std::int64_t k = ((std::int64_t(m.FirstCopy) - 1) / perCard) % blocks;
                const std::int64_t col = k % layout.MatrixPerPageX;
                const std::int64_t row = k / layout.MatrixPerPageX;
                // In the automatic grid the first list entry is the step between blocks, and the
                // result replaces the border. With single positions below, the entry is added to
                // it.
                m.LeftBorder = std::int32_t(ParsePos(job.MatrixTextList1, 0) * col);
                m.TopBorder = std::int32_t(ParsePos(job.MatrixTextList2, 0) * row);
            }
        } else if (perCard > 0 && layout.MultiMatrixPos > 0) {
            const std::int64_t page = (std::int64_t(m.LastCopy) + perCard - 1) / perCard;
            // Cards take the positions in turn: with 4 positions and 6 labels per card, last copy
            // 30 is card 5 and gets the first position again.
            const std::int64_t k = ((page - 1) % layout.MultiMatrixPos) + 1;
            m.LeftBorder += ParsePos(job.MatrixTextList1, int(k - 1));
            m.TopBorder += ParsePos(job.MatrixTextList2, int(k - 1));
        }
        c.frame.BlockX = m.LeftBorder - layout.BorderLeft;
        c.frame.BlockY = m.TopBorder - layout.BorderTop;
    }

    const std::uint8_t order = c.opt ? c.opt->LabelOrderInMatrix : 0;
    std::int32_t col = 0, row = 0;
    const bool anything = c.objectCount > 1;
    // The counter has 64 bits so that a last copy at the 32-bit limit still ends the loop.
    for (std::int64_t i = m.FirstCopy; i <= m.LastCopy; ++i) {
        // Has to come before the label's texts are expanded, as they read the running values set
        // here.
        c.GlobalCounterStep();
        // Positions before the start label get no copies but still move the cell on, so they stay
        // empty on the sheet.
        if (anything && i >= g_run.StartLabelNo)
            c.CopySources(std::int32_t(i), c.CellAt(col, row));
        // Order 1 fills column by column, anything else row by row. On a sheet 3 across and 2
        // down, the third label lands in column 1, row 0 or in column 2, row 0.
        if (order == 1) {
            if (++row >= m.CopiesDown) {
                row = 0;
                ++col;
            }
        } else if (++col >= m.CopiesAcross) {
            col = 0;
            ++row;
        }
        if (g_hooks.CopyDone)
            g_hooks.CopyDone(std::int32_t(i));
        if (OutputState().OutputCancelled)
            return OutputResult::Cancelled;
    }

    if (!flags.MachineOutputActive) {
        if (c.opt && c.opt->Kerning) {
            // With kerning the sheet is painted once before the frames are added, on a fresh
            // background; the final painting below follows in any case.
            TPaintCanvas &target = SheetTargetCanvas(m);
            if (target.IsActive()) {
                target.SetBrush(job.SurfaceColor);
                target.SetPen(job.SurfaceColor);
                target.Rectangle(ScreenFactors.OriginX, ScreenFactors.OriginY,
                                 ScreenFactors.OriginX + ModelToPixels(m.SheetWidth),
                                 ScreenFactors.OriginY + ModelToPixels(m.SheetLength));
            }
            PaintOn(target, c.objectCount);
        }
        OutputServices().Pump();
    }

    const std::int32_t n = m.LastCopy - m.FirstCopy + 1;
    const bool module = OutputState().ModulePrintActive;
    if (module)
        c.ModuleDividerLines(n);
    // Each side of the PDF output has its own switch, so the inner frames can appear in print, in
    // the cut or in both.
    if (c.opt && c.opt->UseDegridInnerFrame
        && ((c.opt->UseDegridInPrint && g_run.PdfPrintSide) || (c.opt->UseDegridInCut && !g_run.PdfPrintSide)))
        AddInnerFrames(job, m, n);
    const bool outline = job.Plate().EngraveBorder != 0;
    // A module strip gets divider lines instead of label frames, and a closing frame only once its
    // last label is reached.
    if (outline && !module)
        AddLabelFrames(job, m, n, c.frame);
    if (module && OutputState().LastModuleLabel && outline)
        AddClosingStripFrame(job, m, c.frame);
    // Only for a single card; on a multi-matrix page OutputPage adds the card frames.
    if (layout.MultiMatrixBorder && !MultiMatrixSwitch(layout) && g_run.CardFrameEnabled)
        AddCardFrame(job, m, c.frame);

    if (flags.MachineOutputActive) {
        const int protocol = c.opt ? c.opt->MachineProtocol : 0;
        if (protocol == 5 || protocol == 6 || protocol == 7 || protocol == 1) {
            guard.KeepCopies(); // the sending driver sends and removes them
            return OutputResult::Done;
        }
        // The passes must be finished inside this hook, because the guard deletes the copies on
        // return.
        if (g_hooks.MachinePasses)
            g_hooks.MachinePasses();
        return OutputResult::Done;
    }
    OutputServices().Pump();
    PaintOn(SheetTargetCanvas(m), c.objectCount);
    OutputServices().Pump();
    // Measured before the return for the same reason: the range covers the copies and frames,
    // which are still in the job here.
    if (flags.UsageCalcActive && g_hooks.MeasureJobPaths)
        g_hooks.MeasureJobPaths(job, c.objectCount, job.Count() - 1);
    return OutputResult::Done;
}

// Unlike the guard it leaves Temporary objects alone. It also serves copies that were kept for a
// machine driver.
void RemoveGeneratedObjects(TMatrixObj &m)
{
    TBMJob &job = RequireCurrentJob();
    DeleteObjectsIf(job, [](const TBMObject &o) { return o.Generated != 0; });
    m.LastIndex = job.Count() - 1;
}

// ---- pages ----

namespace {

void PaintAndRemove(TMatrixObj &m, bool remove)
{
    TBMJob &job = RequireCurrentJob();
    // ObjectCount has to be taken before frames or marks are added, so that exactly the objects
    // from there on are painted.
    PaintOn(SheetTargetCanvas(m), m.ObjectCount > 0 ? m.ObjectCount : 1);
    PaintFlags.FirstCopyIndex = 1;
    if (remove)
        RemoveGeneratedObjects(m);
    DeleteFlaggedObjects(job);
    // The target flag is used up by one page; the caller has to set it again for the next.
    PaintFlags.MatrixToGraphicCanvas = false;
}

THeaderLineNames HeaderNames()
{
    THeaderLineNames names;
    names.PrintSide = g_run.PdfPrintSide;
    // Without an output path the file and folder names stay empty.
    if (!g_run.PdfOutputPath.isEmpty()) {
        names.CutFile = HeaderLineFileName(g_run.PdfOutputPath, QStringLiteral(" CUT.pdf"));
        names.CardFile = HeaderLineFileName(g_run.PdfOutputPath, QStringLiteral(" CARD.pdf"));
        names.Folder = HeaderLineFolderName(g_run.PdfOutputPath);
    }
    return names;
}

} // namespace

void OutputPage(TMatrixObj &m, bool remove, std::int32_t positions)
{
    TBMJob &job = RequireCurrentJob();
    m.ObjectCount = job.Count();
    TFrameContext ctx;
    ctx.PrintingTarget = PaintFlags.MatrixToGraphicCanvas || PaintFlags.MatrixToValentinBitmap || PaintFlags.MatrixToMarkerBitmap;
    AddMultiMatrixCardFrames(job, positions, ctx);
    // Emptied once the page's frames are made, so the next page does not find lines of this one.
    CardLines().Clear();
    PaintAndRemove(m, remove);
}

void OutputMultiMatrixMarks(TMatrixObj &m, bool remove, std::int32_t positions)
{
    TBMJob &job = RequireCurrentJob();
    m.ObjectCount = job.Count();
    const TPrinterLayout &l = job.PrinterLayout;
    // Every position's marks, each placed once on the page.
    const std::int32_t count = std::min(positions, l.MultiMatrixPos);
    for (std::int32_t k = 0; k < std::max(1, count); ++k)
        AddPrintMarks(job, l.MultiMatrixWidth, l.MultiMatrixLength, true, HeaderNames());
    PaintAndRemove(m, remove);
}

void OutputCopies(TMatrixObj &m)
{
    TBMJob &job = RequireCurrentJob();
    m.ObjectCount = job.Count();
    const TPrinterLayout &l = job.PrinterLayout;
    // The marks here belong to the material size, not to the multi-matrix page, and the generated
    // objects are always removed afterwards.
    AddPrintMarks(job, l.MaterialWidth, l.MaterialLength, false, HeaderNames());
    PaintAndRemove(m, true);
}

namespace {

OutputResult PaintSheetWithFlag(TMatrixObj &m, bool valentin)
{
    TBMJob &job = RequireCurrentJob();
    const std::uint8_t decoration = job.ShowTextFrames;
    const TScreenFactors screen = ScreenFactors;
    job.ShowTextFrames = 0;
    if (PainterHooks.SetBusyCursor)
        PainterHooks.SetBusyCursor(true);
    OutputServices().Pump();
    job.SetPlateOutputMark(1);
    m.ObjectCount = job.Count();
    // Machine output has to be off, or BuildPageCopies would leave before painting, and of the
    // three flags set here only the wanted target stays on.
    PaintFlags.MachineOutputActive = false;
    PaintFlags.MatrixToMarkerBitmap = false;
    PaintFlags.MatrixToGraphicCanvas = !valentin;
    PaintFlags.MatrixToValentinBitmap = valentin;
    OutputResult result = OutputResult::Failed;
    // A failure must not leave a target flag or the busy cursor on, so the error path puts them
    // back before it passes the exception on. The copies are then already gone through the guard.
    try {
        result = BuildPageCopies(m);
    } catch (...) {
        PaintFlags.MatrixToGraphicCanvas = PaintFlags.MatrixToValentinBitmap = false;
        job.ShowTextFrames = decoration;
        if (valentin)
            ScreenFactors = screen;
        if (PainterHooks.SetBusyCursor)
            PainterHooks.SetBusyCursor(false);
        throw;
    }
    RemoveGeneratedObjects(m);
    PaintFlags.MatrixToGraphicCanvas = false;
    PaintFlags.MatrixToValentinBitmap = false;
    PaintFlags.MachineOutputActive = false;
    OutputServices().Pump();
    if (PainterHooks.SetBusyCursor)
        PainterHooks.SetBusyCursor(false);
    job.ShowTextFrames = decoration;
    if (valentin)
        ScreenFactors = screen;
    return result;
}

} // namespace

OutputResult PaintSheetOnGraphicCanvas(TMatrixObj &m) { return PaintSheetWithFlag(m, false); }
OutputResult PaintSheetOnValentinBitmap(TMatrixObj &m) { return PaintSheetWithFlag(m, true); }

OutputResult PaintSheetPreview(TMatrixObj &m, QImage &box)
{
    TBMJob &job = RequireCurrentJob();
    // Lives only in this call, so the matrix must not keep its address; restore puts the former
    // target back on both ways out.
    TPaintCanvas canvas(box, CanvasKind::Other);
    const std::uint8_t ownCanvas = m.OwnCanvas;
    void *const target = m.TargetCanvas;
    const std::uint8_t decoration = job.ShowTextFrames;
    const TScreenFactors screen = ScreenFactors;
    const bool preview = PaintFlags.PreviewPainting;
    // Besides choosing the canvas, this makes variable texts show the label PresentSignNo.
    m.OwnCanvas = 1;
    m.TargetCanvas = &canvas;
    job.ShowTextFrames = 0;
    job.SetPlateOutputMark(1);
    m.ObjectCount = job.Count();
    const double w = box.width(), h = box.height();
    // The smaller ratio makes the whole sheet fit, with 100 units to spare. A box of 320 x 240 and
    // a sheet of 1900 x 900 give 0.16 and 0.24, so 0.16; the sheet is then centred with origins 8
    // and 48.
    const double scale = std::min(h / (double(m.SheetLength) + 100), w / (double(m.SheetWidth) + 100));
    ScreenFactors.ScaleFactor = scale;
    ScreenFactors.OriginX = std::int32_t(std::nearbyint((w - scale * m.SheetWidth) / 2));
    ScreenFactors.OriginY = std::int32_t(std::nearbyint((h - scale * m.SheetLength) / 2));
    canvas.SetPen(job.SurfaceColor);
    canvas.SetBrush(job.SurfaceColor);
    canvas.Rectangle(ScreenFactors.OriginX, ScreenFactors.OriginY, ScreenFactors.OriginX + ModelToPixels(m.SheetWidth),
                     ScreenFactors.OriginY + ModelToPixels(m.SheetLength));
    PaintFlags.MachineOutputActive = false;
    PaintFlags.PreviewPainting = true;
    OutputResult result = OutputResult::Failed;
    auto restore = [&] {
        PaintFlags.PreviewPainting = preview;
        // Ends as false whatever it was before the preview.
        PaintFlags.MachineOutputActive = false;
        ScreenFactors = screen;
        job.ShowTextFrames = decoration;
        m.OwnCanvas = ownCanvas;
        m.TargetCanvas = target;
    };
    try {
        result = BuildPageCopies(m);
    } catch (...) {
        restore();
        throw;
    }
    RemoveGeneratedObjects(m);
    OutputServices().Pump();
    restore();
    return result;
}

// Tells a missing or unreadable entry from a real 0: " 1200 " gives 1200, while "12.5", a blank
// text or an index outside the list gives nothing.
std::optional<std::int32_t> ReadPos(const QStringList &list, int index)
{
    if (index < 0 || index >= list.size())
        return std::nullopt;
    bool ok = false;
    const int v = list.at(index).trimmed().toInt(&ok);
    return ok ? std::optional<std::int32_t>(v) : std::nullopt;
}

std::int32_t ParsePos(const QStringList &list, int index)
{
    // A position that cannot be read counts as 0, so it adds no shift to the block.
    return ReadPos(list, index).value_or(0);
}

} // namespace lx
