/*
 * Turns the variable parts of a job into concrete objects and texts just before a paint.
 * ExpandVariableData walks the job and either appends generated copies for texts and pictures or
 * changes a PDF object's file name in place, while BuildBarcodeText works out one barcode's text
 * on request. Both follow the record in PaintFlags.CurrentTextRow. Texts come through CopyTextOf,
 * which asks the functions in VariableObjectServices, and fields still open then go through
 * Expand. InstallVariableObjectHooks connects the two entry points to the painter.
 */
#include "output/variable_objects_painter.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>

#include "render/text_group_layout.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/hpgl_plot_file.h"
#include "model/program_state.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "settings/program_option.h"
#include "texts/text_list_model.h"
#include "texts/variable_fields.h"

namespace lx {

// Looked up at each use, so it may be filled before or after the hooks are installed. Every use
// tests its function first, because calling an empty std::function throws.
TVariableObjectServices VariableObjectServices;

namespace {

// Plot files from the text list are read whole; beyond this they are refused.
constexpr qint64 MaxPlotFileBytes = 64ll * 1024 * 1024;

// Plain, case-sensitive substring test: a token such as "@#GC_" matches every field that begins
// with it.
bool ContainsAny(const QString &text, std::initializer_list<const char *> tokens)
{
    for (const char *t : tokens)
        if (text.contains(QLatin1String(t)))
            return true;
    return false;
}

// Runs the expansion with the fields switched on, putting the switch back.
QString Expand(const QString &text, int record)
{
    const bool enabled = PaintFlags.VariableFieldsEnabled;
    PaintFlags.VariableFieldsEnabled = true;
    QString source = text;
    QString dest = text;
    try {
        ExpandVariableFields(source, dest, record);
    } catch (const FieldNumberError &) {
        // Falls through to the common restore below, so a damaged field does not end an output,
        // unlike the other exceptions.
        dest = text; // a damaged field shows as typed
    } catch (...) {
        PaintFlags.VariableFieldsEnabled = enabled;
        // A counter an output cannot use ends that output; on screen the
        // text shows as typed.
        if (PaintFlags.OutputJobActive)
            throw;
        return text;
    }
    PaintFlags.VariableFieldsEnabled = enabled;
    return dest;
}

QString ResolveListName(const QString &name)
{
    const auto &resolve = VariableObjectServices.ResolveListFileName;
    return resolve ? resolve(name) : QString();
}

// No canvas counts as not being on the surface.
bool OnSurface()
{
    const TPaintCanvas *canvas = PaintContext().PaintCanvas;
    return canvas && canvas->Kind() == CanvasKind::Surface;
}

std::unique_ptr<TBMObject> TemporaryCopy(const TBMObject &source)
{
    auto o = std::make_unique<TBMObject>();
    TBMJob::CopyObject(source, *o);
    o->Temporary = 1;
    o->DrawnFlag = 1;
    o->Generated = 1;
    return o;
}

// The paint removes its copies again: adding them is no change of the job
// (AddObject would mark it unsaved).
void AddTemporary(TBMJob &job, std::unique_ptr<TBMObject> o)
{
    // Appending at the end keeps the indexes of the existing objects, which ExpandVariableData
    // relies on while it walks them.
    job.InsertObject(job.Count(), std::move(o));
}

void ExpandText(TBMJob &job, TBMObject &source)
{
    const std::int32_t row = PaintFlags.CurrentTextRow;
    QString text = CopyTextOf(source, row);
    // Off the surface CopyTextOf has already expanded the line for this row, so this catches only
    // fields still standing in it. On the surface the line arrives as typed and is expanded for
    // record 1.
    if (ContainsAny(text, {"@#CNT", "@#DATE", "@#TEXT", "@#TIME", "@#TLC", "@#AN", "@#GLOBAL", "@#GC_",
                           "@#SCANVAR", "@#FCNT", "@+CCT"}))
        text = Expand(text, OnSurface() ? 1 : row);
    if (text.isEmpty())
        return;

    std::unique_ptr<TBMObject> header = TemporaryCopy(source);
    header->ClearLines();
    header->ClearQuantities();
    header->Kind = ObjectKind::DataHeader;
    header->Group = job.NextFreeGroup();
    header->GroupIndex = 0;
    // Flag 0 is what ExpandVariableData takes as variable; without it the generated header is not
    // expanded again.
    header->TextFlags.Exclude(0);
    header->TextFlags.Include(1);
    // The colour must be read before its tags are removed, and set before the letters are made,
    // since they are copied from the header and take it over.
    if (text.contains(QLatin1String("#TC"))) {
        const TColor colour = GetTextColorTag(text);
        header->FillColor = colour;
        header->LineColor = colour;
        RemoveTextColorTags(text);
    }
    const std::int32_t group = header->Group;
    TBMObject &h = *header;
    AddTemporary(job, std::move(header));

    std::int32_t index = 0;
    const bool split = h.ColumnOption1 != 0;
    const QString separator = h.SeparatorText;
    while (!text.isEmpty()) {
        QString line;
        // With the separator ";" the text "a;;b" gives the lines "a", " " and "b". A separator at
        // the very end adds no further line, because the loop stops once the text is empty.
        const qsizetype at = split && !separator.isEmpty() ? text.indexOf(separator) : -1;
        if (at >= 0) {
            line = text.left(at);
            if (line.isEmpty())
                line = QStringLiteral(" ");
            text.remove(0, at + separator.size());
        } else {
            line = text;
            text.clear();
        }
        h.AddLine(line);
        h.AddQuantity(1);
        for (const QChar ch : line) {
            std::unique_ptr<TBMObject> c = TemporaryCopy(h);
            c->ClearLines();
            c->ClearQuantities();
            c->Kind = ObjectKind::Character;
            c->Marked = 1;
            c->Group = group;
            // Counts on across the lines, the header being 0: the lines "AB" and "C" get 1, 2 and
            // 3.
            c->GroupIndex = ++index;
            c->TextFlags.Bits |= 0x32;
            c->FromDataText = 1;
            c->AddLine(QString(ch));
            c->Points.clear();
            AddTemporary(job, std::move(c));
        }
    }
    // Needs all letters in place and still under the text's own group number, so it comes before
    // the regrouping below.
    RecalcGroupGeometry(job, group);
    // Laid out as the text standing alone; a grouped one's letters are then
    // its group's members, naming the text in their links: they turn with
    // the text and then with its group, as every member does.
    if (source.Group != 0 && !source.Links.empty()) {
        for (int i = 1; i < job.Count(); ++i) {
            TBMObject &c = job.Items(i);
            if (c.Kind == ObjectKind::Character && c.Group == group && c.Temporary) {
                // For a text in group 4 whose letters were made as group 9, the third letter gets
                // the link 9, 3, 0 and then moves to group 4. The header stays in group 9.
                c.Links = {TGroupData{group, c.GroupIndex, 0}};
                c.Group = source.Group;
            }
        }
    }
}

// Changes the object itself rather than a copy. An empty copy text or a refused name leaves an
// empty file name.
void ExpandListPdf(TBMObject &o)
{
    QString name = CopyTextOf(o, PaintFlags.CurrentTextRow);
    // A name from a cell may point anywhere: only the job's and the picture
    // folder's files are opened; anything else shows as missing.
    if (!name.isEmpty())
        name = ResolveListName(name);
    o.PDFData.FileName = name.left(255);
    if (VariableObjectServices.ApplyPdfPageSize)
        VariableObjectServices.ApplyPdfPageSize(o);
}

void ExpandPictureList(TBMJob &job, TBMObject &source)
{
    const std::int32_t row = PaintFlags.CurrentTextRow;
    // The row picks a line directly, counted from 1; line quantities play no part here, unlike in
    // CopyTextOf.
    if (row < 1 || source.LineCount() < row)
        return;
    const QString name = source.GetLine(row);
    if (name.isEmpty())
        return;
    std::unique_ptr<TBMObject> picture = TemporaryCopy(source);
    const QString resolved = ResolveListName(name);
    if (name.contains(QLatin1String(".plt"), Qt::CaseInsensitive)) {
        const QFileInfo info(resolved);
        // The order matters: the file's existence and size are checked before the import reads it.
        const bool read = !resolved.isEmpty() && info.isFile() && info.size() <= MaxPlotFileBytes
                          && ImportHPGL(*picture, resolved);
        if (!read) {
            const QString folder = ProgramOptions ? ProgramOptions->DirProgram : QString();
            LoadVariablePicture(folder + QStringLiteral("/Fehler.jpg"), *picture, source);
        }
    } else {
        // A refused name loads nothing: the loader's error picture stands in.
        LoadVariablePicture(resolved, *picture, source);
    }
    AddTemporary(job, std::move(picture));
}

} // namespace

QString CopyTextOf(TBMObject &object, std::int32_t record)
{
    const TVariableObjectServices &s = VariableObjectServices;
    // With line quantities 2 and 3 the object serves five copies: record 5 gets a text, record 6
    // an empty one.
    if (!s.CopyCountOfText || !s.TextForCopy || s.CopyCountOfText(object) < record)
        return QString();
    // On the surface the fields are expanded for record 1 afterwards: the
    // line comes as typed.
    if (!OnSurface())
        return s.TextForCopy(object, record);
    // The switch is shared by the whole program, so it is put back on the exception path too.
    const bool enabled = PaintFlags.VariableFieldsEnabled;
    PaintFlags.VariableFieldsEnabled = false;
    QString text;
    try {
        text = s.TextForCopy(object, record);
    } catch (...) {
        PaintFlags.VariableFieldsEnabled = enabled;
        throw;
    }
    PaintFlags.VariableFieldsEnabled = enabled;
    return text;
}

void LoadVariablePicture(const QString &fileName, TBMObject &target, const TBMObject &source)
{
    if (VariableObjectServices.LoadVariableFieldPicture)
        VariableObjectServices.LoadVariableFieldPicture(fileName, target.Bitmap);
    target.Temporary = 1;
    target.DrawnFlag = 1;
    target.Kind = ObjectKind::Picture;
    const double pw = PixelsToModel(target.Bitmap.width());
    const double ph = PixelsToModel(target.Bitmap.height());
    double sx = 1.0, sy = 1.0;
    const bool scale = ProgramOptions && ProgramOptions->ScaleVarGrafikImport;
    if (scale) {
        // A 400 x 200 source and a 100 x 100 picture give factors 4 and 2. Unless
        // ScaleVarGrafikMax is set, both become 2 and the picture keeps its proportions at 200 x
        // 200. An empty bitmap takes factor 1 to avoid dividing by zero.
        sx = pw != 0 ? source.Width / pw : 1.0;
        sy = ph != 0 ? source.Height / ph : 1.0;
        if (!ProgramOptions->ScaleVarGrafikMax)
            sx = sy = std::min(sx, sy);
    }
    target.Width = std::int32_t(std::nearbyint(sx * pw));
    target.Height = std::int32_t(std::nearbyint(sy * ph));
    target.XL = source.XL;
    target.YL = source.YL;
    target.XR = target.XL + target.Width;
    target.YR = target.YL + target.Height;
    target.FilledBox = 0;
    target.Rotation = source.Rotation;
    target.Slant = 0;
    // Taken after loading, as a separate deep copy of the final bitmap.
    target.Bitmap2 = target.Bitmap.copy();
}

void ExpandVariableData(TBMJob &job, int first)
{
    // Fixed before the loop, so objects appended on the way are not visited. Index 0 is always
    // skipped.
    const int count = job.Count();
    for (int i = std::max(first, 1); i < count; ++i) {
        TBMObject &o = job.Items(i);
        PaintContext().PaintObject = &o;
        if (o.Kind != ObjectKind::DataHeader)
            continue;
        const bool variable = o.TextFlags.Has(0);
        // Barcodes are left out because BuildBarcodeText fetches their text later.
        if (variable && !o.VariableGraphic && o.FontType != FontKind::Barcode && o.FontType != FontKind::PdfPage)
            ExpandText(job, o);
        else if (o.TextFlags.Has(1) && o.FontType == FontKind::PdfPage && !PaintFlags.MatrixPreviewShown
                 && o.PDFData.FileNameSource == 2 && OnSurface())
            ExpandListPdf(o);
        else if (variable && o.VariableGraphic)
            ExpandPictureList(job, o);
    }
}

QString BuildBarcodeText(TBMObject &o)
{
    // Cleared first, so an exception during expansion leaves no text of an earlier record behind.
    o.BarcodeData.clear();
    const std::int32_t row = PaintFlags.CurrentTextRow;
    // Each barcode has its own copy text for the record.
    const QString copy = o.TextFlags.Has(0) && !o.VariableGraphic ? CopyTextOf(o, row) : QString();
    // The surface takes the line numbered row, not the line serving that copy: with quantities 2
    // and 2, row 2 shows the second line, while the copy text for record 2 comes from the first.
    QString text;
    if (o.LineCount() == 0)
        text = copy;
    else if (PaintFlags.SurfacePaintActive && row >= 1 && o.LineCount() >= row)
        text = o.GetLine(row);
    else if (copy.isEmpty() || PaintFlags.MatrixPreviewShown)
        text = o.GetLine(1);
    else
        text = copy;

    if (ContainsAny(text, {"@#CNT", "@#DATE"}) || ContainsAny(copy, {"@#TEXT", "@#TIME", "@#TLC", "@#AN"})) {
        text = Expand(text, 1);
        if (PaintFlags.MachineOutputActive)
            text = Expand(text, row);
    }
    // Handles the first "@+" field only. In "AB@+x#@C" open is 2 and close is 5, so the five
    // characters "@+x#@" are replaced and "C" follows the value. A field without its end mark
    // stays as it is.
    const qsizetype open = text.indexOf(QLatin1String("@+"));
    if (open >= 0) {
        const qsizetype close = text.indexOf(QLatin1String("#@"), open);
        if (close >= 0) {
            const QString field = text.mid(open, close + 2 - open);
            const QString value = Expand(field, row);
            text = text.left(open) + value + text.mid(close + 2);
        }
    }
    const QString divider = ProgramOptions ? ProgramOptions->DivString : QString();
    if (!divider.isEmpty())
        text.remove(divider);
    // Stored before the spaces go: "12 34" stays in BarcodeData while "1234" is returned when
    // ClearSpacesFromBarcode is set. The divider is missing from both.
    o.BarcodeData = text;
    if (ProgramOptions && ProgramOptions->ClearSpacesFromBarcode)
        text.remove(QLatin1Char(' '));
    return text;
}

void InstallVariableObjectHooks()
{
    PainterHooks.ExpandVariableData = [](TBMJob &job, int first) { ExpandVariableData(job, first); };
    PainterHooks.BuildBarcodeText = [](TBMObject &o) { return BuildBarcodeText(o); };
}

} // namespace lx
