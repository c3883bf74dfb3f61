/*
 * Brings plots, logo fonts, bitmaps, JPEGs and metafiles into the current job, in two stages
 * around a dialog. Open resets the state, reads the file and fills Fields; the field methods keep
 * size and scale in step; Accept converts the fields to model units and places the result. A plot
 * differs: its objects enter the job, marked, during Open, so Accept scales and moves the marked
 * objects and Cancel deletes them. The other kinds wait as bytes or a decoded picture until
 * Accept. ImportPlotData and ImportMetafileVectors take data directly, without filling the fields.
 */
#include "import/import_filter.h"

#include <QBuffer>
#include <QImageReader>
#include <QMimeData>
#include <QPicture>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/selection_transforms.h"
#include "render/text_group_layout.h"
#include "i18n/language_text_store.h"
#include "import/hpgl_import.h"
#include "import/import_budget.h"
#include "import/import_error.h"
#include "import/logo_font.h"
#include "import/metafile_picture.h"
#include "import/metafile_vectors.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "render/painter.h"
#include "platform/int32_math.h"
#include "platform/notifier.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"
#include "settings/progress_reporter.h"

namespace lx {

namespace {

constexpr std::int32_t kPixelSize = 20; // model units a raster pixel counts by default

QString Text(int number) { return LanguagePropertyDialog().GetText(number); }

QImage ReadPicture(const QString &fileName, const char *format)
{
    // Read through the gate and decoded from memory: Qt's reader would open
    // a pipe and wait for good, or read a device without end.
    QByteArray bytes = ReadWholeFile(fileName, kImportMaxFileBytes);
    // Qt's reader gives no size for a bitmap header too large for it; the
    // header's own sizes are checked first, so such a file is called large.
    if (bytes.size() >= 26 && bytes.startsWith("BM")) {
        // Builds a little-endian 32-bit value. The cast to uint8_t keeps a byte of 0x80 or more
        // from being sign-extended where char is signed. The last field read starts at byte 22 and
        // ends at 25, hence the minimum of 26 bytes above. Sizes are signed, as a bitmap stored
        // from the top down has a negative height, so the check multiplies absolute values in 64
        // bits.
        const auto dword = [&bytes](int at) {
            return std::int32_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8
                                | std::uint8_t(bytes[at + 2]) << 16 | std::uint32_t(std::uint8_t(bytes[at + 3])) << 24);
        };
        // Only the information headers of 40 bytes and more hold 32-bit sizes.
        if (dword(14) >= 40 && std::abs(std::int64_t(dword(18))) * std::abs(std::int64_t(dword(22))) > kImportMaxPixels)
            throw ImportFileError(ImportFileError::Reason::TooLarge);
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The content picks the decoder, so a JPEG saved under a bitmap's extension still loads.
    reader.setDecideFormatFromContent(true);
    // The size comes from the header, before the pixels are decoded, so an oversized picture is
    // refused without taking memory for them. A format that reports no size goes on to the
    // decoder.
    const QSize size = reader.size();
    if (size.isValid() && std::int64_t(size.width()) * size.height() > kImportMaxPixels)
        throw ImportFileError(ImportFileError::Reason::TooLarge);
    const QImage image = reader.read();
    if (image.isNull())
        throw ImportFileError(ImportFileError::Reason::BadPicture);
    // Later steps get one pixel layout whatever the file's colour depth; an alpha channel is
    // dropped.
    return image.convertToFormat(QImage::Format_RGB32);
}

const TBMObject &Defaults()
{
    // Stands in when the program has no default object, so callers can always copy from the
    // returned reference.
    static const TBMObject plain;
    return DefaultObject ? *DefaultObject : plain;
}

QString Format(double v) { return FormatFloat(LengthFormat.isEmpty() ? QStringLiteral("0.00") : LengthFormat, v); }

// Adds the objects of a reading to the job, marked, and lays out its texts.
template <class Reading> void AddToJob(TBMJob &job, Reading &reading)
{
    // The objects are moved out, so the reading's list holds only empty pointers afterwards. They
    // have to be in the job before the loop below, which finds each text group there by its
    // number.
    for (auto &o : reading.Objects)
        job.AddObject(std::move(o));
    for (const std::int32_t g : reading.TextGroups)
        RecalcGroupGeometry(job, g);
    job.Saved = 0;
}

// The painter finds the enclosing rectangles of what it draws: the job is
// drawn once off screen before the selection's bounds are taken.
void Measure()
{
    // Without an engine or a job nothing is drawn, and the rectangles stay as they were.
    if (EngraveEngine && CurrentJob)
        EngraveEngine->PaintJobOnCanvas(NullCanvas());
}

void MeasureSelection(TMarkObj &selection, std::int32_t group)
{
    // The order matters: painting refreshes the objects' rectangles, the group's bounds follow
    // from its members, and the selection's bounds come last. Group 0 means that there is no group
    // to update.
    Measure();
    if (group != 0)
        selection.UpdateGroupBounds(group);
    selection.RecalcBounds();
}

} // namespace

ImportFileKind ImportKindOf(const QString &fileName)
{
    // Compares the last three characters without looking for a dot, so "photo.jpeg" yields "PEG"
    // and is Unknown. DXF and EPS are recognised here, but Open has no branch for them and refuses
    // them as an unknown kind.
    const QString e = fileName.right(3).toUpper();
    // ".hpg" is the name the plot output gives some machines' files.
    if (e == QLatin1String("PLT") || e == QLatin1String("HPG"))
        return ImportFileKind::Plot;
    if (e == QLatin1String("FNT") || e == QLatin1String("FT9"))
        return ImportFileKind::LogoFont;
    if (e == QLatin1String("BMP"))
        return ImportFileKind::Bitmap;
    if (e == QLatin1String("JPG"))
        return ImportFileKind::Jpeg;
    if (e == QLatin1String("WMF"))
        return ImportFileKind::Metafile;
    if (e == QLatin1String("DXF"))
        return ImportFileKind::Dxf;
    if (e == QLatin1String("EPS"))
        return ImportFileKind::Eps;
    return ImportFileKind::Unknown;
}

QByteArray ClipboardMetafile(const QMimeData &mime)
{
    // Compares only the start of the name, so a format with parameters after it also matches. The
    // first match wins; without one the result is empty.
    for (const QString &format : mime.formats())
        if (format.startsWith(QLatin1String("image/x-wmf"), Qt::CaseInsensitive)
            || format.startsWith(QLatin1String("application/x-openoffice-wmf"), Qt::CaseInsensitive))
            return mime.data(format);
    return {};
}

TImportFilter::TImportFilter()
{
    // The option is stored in thousandths: the fallback of 2540 gives a factor of 2.54. Open
    // computes it again, so a changed option takes effect with the next file.
    HpglUnitFactor = (ProgramOptions ? ProgramOptions->HPGLFactor : 2540) / 1000.0;
}

TImportFilter &ImportFilter()
{
    static TImportFilter filter;
    return filter;
}

double TImportFilter::Unit() const
{
    // Model units in one displayed unit. The fallback also covers a job whose factor is 0 or
    // negative, so callers can divide by the result.
    return CurrentJob && CurrentJob->UnitFactor > 0 ? CurrentJob->UnitFactor : 100.0;
}

double TImportFilter::DefaultWidth() const
{
    const bool raster = m_kind == ImportFileKind::Bitmap || m_kind == ImportFileKind::Jpeg;
    // Size at 100 percent in displayed units. A bitmap 300 pixels wide counts 300 * 20 = 6000
    // model units, which at a factor of 100 shows as 60. Other kinds already have their original
    // size in model units.
    return double(ImportOriginalWidth) * (raster ? kPixelSize : 1) / Unit();
}

double TImportFilter::DefaultHeight() const
{
    const bool raster = m_kind == ImportFileKind::Bitmap || m_kind == ImportFileKind::Jpeg;
    return double(ImportOriginalHeight) * (raster ? kPixelSize : 1) / Unit();
}

void TImportFilter::Changed()
{
    if (Hooks.FieldsChanged)
        Hooks.FieldsChanged();
}

TImportFilter::OpenResult TImportFilter::Open(const QString &fileName)
{
    HpglUnitFactor = (ProgramOptions ? ProgramOptions->HPGLFactor : 2540) / 1000.0;
    ImportPositionX = ImportPositionY = 0;
    ImportFileName = fileName;
    ImportExtension = fileName.right(3).toUpper();
    ImportScaleX = ImportScaleY = 1.0;
    // The range starts inverted, minimum above maximum, so that the first measured point replaces
    // both ends.
    ImportMinX = ImportMinY = 1000000;
    ImportMaxX = ImportMaxY = -1000000;
    ImportOriginalWidth = ImportOriginalHeight = 0;
    m_kind = ImportKindOf(fileName);
    // Data of an earlier file goes before anything can fail, so a refused file leaves no old
    // picture or bytes behind for Accept to place.
    m_picture = QImage();
    m_metafile.clear();
    m_logoFont.clear();
    m_plotImported = false;
    if (!CurrentJob || !ObjectSelection)
        return OpenResult::Failed;
    try {
        switch (m_kind) {
        case ImportFileKind::Plot:
            // The plot's objects are added to the job here already, before the user confirms; the
            // other kinds are only read and measured.
            if (!ReadPlot(ReadWholeFile(fileName, kImportMaxFileBytes)))
                return OpenResult::Cancelled;
            break;
        case ImportFileKind::Bitmap:
        case ImportFileKind::Jpeg:
            m_picture = ReadPicture(fileName, m_kind == ImportFileKind::Bitmap ? "bmp" : "jpg");
            ImportOriginalWidth = m_picture.width();
            ImportOriginalHeight = m_picture.height();
            break;
        case ImportFileKind::Metafile: {
            m_metafile = ReadWholeFile(fileName, kImportMaxFileBytes);
            // A file that OK could not read is refused now, before the dialog
            // shows; a long one shows its progress and may be cancelled.
            CheckMetafileBudget(m_metafile);
            // A trial run: the vectors are thrown away, and only a cancellation or an exception
            // counts. In bitmap mode a size that is not empty is enough.
            if (ProgramOptions && !ProgramOptions->ImportWMFAsBMP) {
                ProgressScope progress(Text(88353), Text(88354), 100);
                TMetafileVectorSettings settings;
                settings.Progress = &*progress;
                if (ReadMetafileVectors(m_metafile, Defaults(), settings).Cancelled) {
                    m_metafile.clear();
                    return OpenResult::Cancelled;
                }
            } else if (MetafilePictureSize(m_metafile).isEmpty()) {
                throw ImportFileError(ImportFileError::Reason::BadPicture);
            }
            // On success the call has filled in both original sizes from the header.
            if (!PlaceableMetafileSize(m_metafile, ImportOriginalWidth, ImportOriginalHeight)) {
                // Without the placeable header: libwmf's size at 96 dpi.
                const QSize size = MetafilePictureSize(m_metafile);
                if (size.isEmpty())
                    throw ImportFileError(ImportFileError::Reason::BadPicture);
                // An inch is 96 pixels or 2540 hundredths of a millimetre, so 192 pixels become
                // 5080.
                ImportOriginalWidth = RoundToInt32(size.width() * 2540.0 / 96);
                ImportOriginalHeight = RoundToInt32(size.height() * 2540.0 / 96);
            }
            break;
        }
        case ImportFileKind::LogoFont:
            m_logoFont = ReadWholeFile(fileName, kImportMaxFontBytes);
            // First of two passes: this one measures the characters and adds nothing to the job.
            // It runs at the scale of 1 set above, so the extents give the size at 100 percent.
            if (!ConvertLogoFont(false))
                return OpenResult::Cancelled;
            ImportOriginalWidth = ClampToInt32(std::int64_t(ImportMaxX - ImportMinX));
            ImportOriginalHeight = ClampToInt32(std::int64_t(ImportMaxY - ImportMinY));
            break;
        default:
            throw ImportFileError(ImportFileError::Reason::UnknownKind);
        }
    } catch (const ImportFileError &e) {
        ShowImportError(e, fileName);
        return OpenResult::Failed;
    } catch (const std::bad_alloc &) {
        // The large buffers are released first, so that building and showing the message has
        // memory to work with.
        m_picture = QImage();
        m_metafile.clear();
        m_logoFont.clear();
        ShowImportError(ImportFileError(ImportFileError::Reason::OverBudget), fileName);
        return OpenResult::Failed;
    }
    // Comes last, as the captions and default sizes depend on the kind and original size found
    // above.
    FillFields();
    return OpenResult::Ready;
}

TImportFilter::OpenResult TImportFilter::ImportPlotData(const QByteArray &plot, const QString &nameForMessages)
{
    if (!CurrentJob || !ObjectSelection)
        return OpenResult::Failed;
    // Kind and flag are set as Open would set them, so Cancel can remove the plot's objects
    // afterwards. The unit factor is used as it stands.
    m_kind = ImportFileKind::Plot;
    m_plotImported = false;
    try {
        return ReadPlot(plot) ? OpenResult::Ready : OpenResult::Cancelled;
    } catch (const ImportFileError &e) {
        ShowImportError(e, nameForMessages);
        return OpenResult::Failed;
    } catch (const std::bad_alloc &) {
        ShowImportError(ImportFileError(ImportFileError::Reason::OverBudget), nameForMessages);
        return OpenResult::Failed;
    }
}

bool TImportFilter::ConvertLogoFont(bool placing)
{
    // The plot's captions, naming the logo font instead.
    const auto caption = [this](int number) {
        // The import can run without texts; the progress display then gets empty captions.
        if (!ImportShowProgressTexts)
            return QString();
        QString text = Text(number);
        // Swaps the four letters of "HPGL" for "FNT" wherever they stand in the translated text; a
        // caption without them is used unchanged.
        const qsizetype at = text.indexOf(QLatin1String("HPGL"), 0, Qt::CaseInsensitive);
        return at < 0 ? text : text.replace(at, 4, QStringLiteral("FNT"));
    };
    const QByteArray characters = LogoFontCharacterSet();
    TLogoFontImport state;
    // The reader works on a copy of the range, which is written back only after a complete
    // measuring pass. A cancelled or placing pass leaves the stored extents alone.
    state.MinX = ImportMinX, state.MinY = ImportMinY, state.MaxX = ImportMaxX, state.MaxY = ImportMaxY;
    state.ScaleX = ImportScaleX;
    // A negative vertical scale mirrors the characters for an inverted import.
    state.ScaleY = ImportInverted ? -ImportScaleY : ImportScaleY;
    state.Angle = ImportAngle;
    ProgressScope scope(caption(154), caption(155), int(characters.size()));
    if (!ImportDahlgrenText(ImportPositionX, ImportPositionY, placing, m_logoFont, characters, ImportExtension, state,
                            &*scope))
        return false;
    if (!placing) {
        // A font that draws nothing has no extent to scale, so it is refused before the dialog's
        // fields are filled.
        if (state.Empty())
            throw ImportFileError(ImportFileError::Reason::FontEmpty);
        ImportMinX = state.MinX, ImportMinY = state.MinY, ImportMaxX = state.MaxX, ImportMaxY = state.MaxY;
    }
    return true;
}

bool TImportFilter::ReadPlot(const QByteArray &plot)
{
    const QString action = ImportShowProgressTexts ? Text(154) : QString();
    const QString progress = ImportShowProgressTexts ? Text(156) : QString();
    THpglImportSettings settings;
    settings.UnitFactor = HpglUnitFactor;
    const double angle = ReadFloatText(Fields.Angle).value_or(0);
    // Rotation is in tenths of a degree: a field of "45.5" gives 455, and an empty one gives 0.
    settings.Rotation = RoundToInt32(angle * 10);
    settings.Color = ProgramOptions ? ProgramOptions->ColorSubstrate : 0;
    // Numbering starts above the groups in use, so the plot's groups cannot merge with existing
    // ones.
    settings.FirstGroup = CurrentJob->NextFreeGroup();
    THpglImport reading;
    {
        // The progress range is an int, so a length beyond that type is capped instead of wrapping
        // to a negative range.
        ProgressScope scope(action, progress, int(std::min<qsizetype>(plot.size(), std::numeric_limits<int>::max())));
        reading = ReadHpglPlot(plot, Defaults(), settings, &*scope);
    }
    // A cancelled reading adds nothing: no half drawing stays in the job.
    if (reading.Cancelled)
        return false;
    TBMJob &job = *CurrentJob;
    TMarkObj &selection = *ObjectSelection;
    // The new objects arrive marked. Clearing the old marks first makes the selection exactly this
    // plot, which grouping, scaling and a later Cancel rely on.
    selection.UnmarkAll();
    AddToJob(job, reading);
    m_plotImported = true;
    m_group = 0;
    if (selection.CountMarked() > 0) {
        // Painted before grouping, so that the group is formed from objects whose rectangles are
        // known.
        Measure();
        // Asked for again after the objects were added, since their own groups have taken numbers
        // from the first free one on.
        m_group = job.NextFreeGroup();
        selection.GroupMarked(m_group, 1);
        SetRotation(job, m_group, settings.Rotation, 1);
    }
    MeasureSelection(selection, m_group);
    ImportOriginalWidth = selection.Right - selection.Left;
    ImportOriginalHeight = selection.Bottom - selection.Top;
    // With nothing marked the selection's bounds say nothing about this plot, so its size is set
    // to 0.
    if (selection.CountMarked() == 0)
        ImportOriginalWidth = ImportOriginalHeight = 0;
    if (Hooks.Repaint)
        Hooks.Repaint();
    return true;
}

void TImportFilter::FillFields()
{
    // Captions give a raster picture's original size in pixels and other kinds' in the job's unit;
    // the editable sizes below are in the job's unit for all.
    const bool raster = m_kind == ImportFileKind::Bitmap || m_kind == ImportFileKind::Jpeg;
    const QString unitName = CurrentJob ? CurrentJob->UnitName : QString();
    const QString sep = QStringLiteral(" : ");
    Fields.UnitName = unitName;
    Fields.FileNameCaption = Text(66) + sep + ImportFileName;
    if (raster) {
        Fields.WidthCaption = Text(67) + sep + QString::number(ImportOriginalWidth) + u' ' + Text(69);
        Fields.HeightCaption = Text(68) + sep + QString::number(ImportOriginalHeight) + u' ' + Text(69);
    } else {
        Fields.WidthCaption = Text(67) + sep + Format(ImportOriginalWidth / Unit()) + u' ' + unitName;
        Fields.HeightCaption = Text(68) + sep + Format(ImportOriginalHeight / Unit()) + u' ' + unitName;
    }
    Fields.Width = Format(DefaultWidth());
    Fields.Height = Format(DefaultHeight());
    // Matches the scales of 1.0 that Open has set; the fields hold percent, the members hold
    // factors.
    Fields.ScaleX = Fields.ScaleY = QStringLiteral("100");
    Fields.PositionX = Format(ImportPositionX / Unit());
    Fields.PositionY = Format(ImportPositionY / Unit());
    Changed();
}

// ---- fields ----

void TImportFilter::SizeLeft(bool x)
{
    // Derives the scale from a typed size: with a default width of 50, a typed 75 gives 1.5 and
    // the scale field shows 150. The size before the edit is rebuilt from the scale, which is
    // still the old one here, and serves as the value to return to.
    QString &field = x ? Fields.Width : Fields.Height;
    double &scale = x ? ImportScaleX : ImportScaleY;
    const double d = x ? DefaultWidth() : DefaultHeight();
    const double old = scale * d;
    // The range is left open here because sizes of 0 and below get their own message further down.
    if (!ValidateFloatText(field, LengthFormat, old, -std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::max())) {
        Changed();
        return;
    }
    const double v = ReadFloatText(field).value_or(0);
    // A size of 0 or below has no scale; the old size comes back.
    if (v <= 0 || d <= 0) {
        ShowError(Text(17532), Text(51));
        field = Format(old);
        Changed();
        return;
    }
    scale = v / d;
    (x ? Fields.ScaleX : Fields.ScaleY) = Format(scale * 100);
    MakeProportional(x);
    Changed();
}

void TImportFilter::WidthLeft() { SizeLeft(true); }
void TImportFilter::HeightLeft() { SizeLeft(false); }

void TImportFilter::ScaleLeft(bool x, bool withMessages)
{
    QString &field = x ? Fields.ScaleX : Fields.ScaleY;
    double &scale = x ? ImportScaleX : ImportScaleY;
    // Serves two moments. On leaving the field a bad value is reported; during typing it is passed
    // over in silence, and the last valid scale stays in force. Both accept 1 to 1000 percent.
    if (withMessages) {
        if (!ValidateFloatText(field, LengthFormat, scale * 100, 1, 1000)) {
            Changed();
            return;
        }
    } else if (field.trimmed().isEmpty() || CheckFloatText(field, 1, 1000) != FloatCheck::Valid) {
        // While typing, only a whole valid percentage takes effect.
        return;
    }
    // A field of "250" becomes the factor 2.5, and the size field follows from it.
    scale = ReadFloatText(field).value_or(100) / 100;
    (x ? Fields.Width : Fields.Height) = Format(scale * (x ? DefaultWidth() : DefaultHeight()));
    MakeProportional(x);
    Changed();
}

void TImportFilter::MakeProportional(bool fromX)
{
    // Equal scales need no work, which also spares the fields a rewrite.
    if (!Fields.Proportional || ImportScaleX == ImportScaleY)
        return;
    // The axis just edited leads. The scale is copied, not the size, so the original aspect ratio
    // is kept: with a width at 150 percent, a default height of 40 becomes 60.
    if (fromX) {
        ImportScaleY = ImportScaleX;
        Fields.ScaleY = Format(ImportScaleY * 100);
        Fields.Height = Format(ImportScaleY * DefaultHeight());
    } else {
        ImportScaleX = ImportScaleY;
        Fields.ScaleX = Format(ImportScaleX * 100);
        Fields.Width = Format(ImportScaleX * DefaultWidth());
    }
}

void TImportFilter::ScaleXLeft() { ScaleLeft(true, true); }
void TImportFilter::ScaleYLeft() { ScaleLeft(false, true); }
void TImportFilter::ScaleXChanged() { ScaleLeft(true, false); }
void TImportFilter::ScaleYChanged() { ScaleLeft(false, false); }

void TImportFilter::ProportionalClicked()
{
    // Ticking the box lets the horizontal scale win; unticking it changes no value.
    MakeProportional(true);
    Changed();
}

void TImportFilter::AngleLeft()
{
    // Degrees, up to one full turn either way, with 0 as the replacement value.
    ValidateFloatText(Fields.Angle, LengthFormat, 0, -360, 360);
    Changed();
}

void TImportFilter::PositionXLeft()
{
    // The limit is the plate's width in displayed units. Without a job it is 0, which leaves 0 as
    // the sole valid position.
    const double max = CurrentJob ? CurrentJob->Plate().Width / Unit() : 0;
    ValidateFloatText(Fields.PositionX, LengthFormat, 0, 0, max);
    Changed();
}

void TImportFilter::PositionYLeft()
{
    const double max = CurrentJob ? CurrentJob->Plate().Height / Unit() : 0;
    ValidateFloatText(Fields.PositionY, LengthFormat, 0, 0, max);
    Changed();
}

// ---- OK and Cancel ----

bool TImportFilter::Accept()
{
    if (!CurrentJob || !ObjectSelection)
        return false;
    // Fields typed into without leaving them are checked as on leaving.
    ScaleXLeft();
    ScaleYLeft();
    WidthLeft();
    HeightLeft();
    AngleLeft();
    PositionXLeft();
    PositionYLeft();
    const double u = Unit();
    // From here on the sizes are whole model units: "12.34" at a factor of 100 becomes 1234. A
    // field that cannot be read counts as 0.
    ImportTargetWidth = RoundToInt32(ReadFloatText(Fields.Width).value_or(0) * u);
    ImportTargetHeight = RoundToInt32(ReadFloatText(Fields.Height).value_or(0) * u);
    ImportPositionX = RoundToInt32(ReadFloatText(Fields.PositionX).value_or(0) * u);
    ImportPositionY = RoundToInt32(ReadFloatText(Fields.PositionY).value_or(0) * u);
    ImportInverted = Fields.Inverted;
    // Tenths of a degree, the same measure that ReadPlot uses.
    ImportAngle = RoundToInt32(ReadFloatText(Fields.Angle).value_or(0) * 10);
    TMarkObj &selection = *ObjectSelection;
    bool imported = true;
    try {
        switch (m_kind) {
        case ImportFileKind::Plot: {
            // The plot's objects are found through their marks, so without marks there is nothing
            // to place.
            if (selection.CountMarked() == 0)
                break;
            MeasureSelection(selection, m_group);
            const std::int32_t w = selection.Right - selection.Left;
            const std::int32_t h = selection.Bottom - selection.Top;
            if (w != ImportTargetWidth || h != ImportTargetHeight) {
                // An axis without extent (a straight line) keeps its size.
                const double fx = w > 0 ? double(ImportTargetWidth) / w : 1.0;
                const double fy = h > 0 ? double(ImportTargetHeight) / h : 1.0;
                ScaleMarked(selection, 1, true, fx, fy);
                // Scaling moves the edges, and the step below computes its distance from Left and
                // Top, so the bounds are taken again first.
                MeasureSelection(selection, m_group);
            }
            if (selection.Left != ImportPositionX || selection.Top != ImportPositionY) {
                // Moves by the difference: from a left edge of 300 to a target of 1000 is a shift
                // of 700.
                MoveMarked(selection, ImportPositionX - selection.Left, ImportPositionY - selection.Top);
                MeasureSelection(selection, m_group);
            }
            break;
        }
        case ImportFileKind::LogoFont:
            // The second pass adds the characters to the job, now with the scales, position, angle
            // and inversion taken from the fields.
            ConvertLogoFont(true);
            break;
        case ImportFileKind::Bitmap:
        case ImportFileKind::Jpeg:
            AddPicture(m_picture);
            break;
        case ImportFileKind::Metafile:
        {
            // Recorded first: a metafile it cannot play adds nothing.
            std::shared_ptr<QPicture> recorded;
            // Recording and rendering both finish before AddPicture adds the object, so an
            // exception from either leaves the job as it was.
            if (ProgramOptions && !ProgramOptions->ImportWMFAsBMP)
                recorded = RecordMetafilePicture(m_metafile);
            // The bitmap stays beside the recording: copies, sheets and saved
            // jobs have only that.
            TBMObject &added = AddPicture(
                RenderMetafilePicture(m_metafile, ProgramOptions ? ProgramOptions->WMFResolution : 10));
            if (recorded) {
                added.Metafile = std::move(recorded);
                added.IsMetafile = 1;
            }
            break;
        }
        default:
            break;
        }
    } catch (const ImportFileError &e) {
        imported = false;
        ShowImportError(e, ImportFileName);
    } catch (const std::bad_alloc &) {
        imported = false;
        ShowImportError(ImportFileError(ImportFileError::Reason::OverBudget), ImportFileName);
    }
    // Done after success and failure alike. With the flag cleared, a later Cancel no longer
    // deletes the plot that was just placed.
    m_picture = QImage();
    m_metafile.clear();
    m_logoFont.clear();
    m_plotImported = false;
    if (Hooks.Repaint)
        Hooks.Repaint();
    if (Hooks.ReloadObjectProperties)
        Hooks.ReloadObjectProperties();
    return imported;
}

TBMObject &TImportFilter::AddPicture(const QImage &image)
{
    TBMJob &job = *CurrentJob;
    auto o = std::make_unique<TBMObject>();
    // Starts from the default object's settings; whatever belongs to its own shape, such as
    // points, lines, group and slant, is then cleared or replaced.
    TBMJob::CopyObject(Defaults(), *o);
    o->Kind = ObjectKind::Picture;
    o->Group = 0;
    o->FreePoints();
    o->ClearLines();
    o->Width = ImportTargetWidth;
    o->Height = ImportTargetHeight;
    o->XL = ImportPositionX;
    o->YL = ImportPositionY;
    // Added in 64 bits and clamped: a left edge of 2,000,000,000 with a width of 1,000,000,000
    // ends at 2,147,483,647 instead of overflowing.
    o->XR = ClampToInt32(std::int64_t(o->XL) + o->Width);
    o->YR = ClampToInt32(std::int64_t(o->YL) + o->Height);
    o->UXL = o->XL;
    o->UYL = o->YL;
    o->UXR = o->XR;
    o->UYR = o->YR;
    o->ImageMode = ImportInverted ? 1 : 0;
    o->Rotation = ImportAngle;
    o->Slant = 0;
    o->Bitmap = image;
    o->UpdateAnchorPoint();
    // The reference is taken before the pointer is moved from. The object itself stays where it is
    // on the heap, so the reference also serves the caller, which may attach a metafile recording
    // to it.
    TBMObject &added = *o;
    job.AddObject(std::move(o));
    job.Saved = 0;
    ObjectSelection->MarkObject(added);
    return added;
}

void TImportFilter::Cancel()
{
    if (!ObjectSelection)
        return;
    // Only a plot has objects in the job at this point. They are removed through their marks, so
    // this has to come before UnmarkAll.
    if (m_kind == ImportFileKind::Plot && m_plotImported)
        ObjectSelection->DeleteMarked();
    ObjectSelection->UnmarkAll();
    m_picture = QImage();
    m_metafile.clear();
    m_logoFont.clear();
    m_plotImported = false;
    if (Hooks.Repaint)
        Hooks.Repaint();
}

// ---- metafile vectors ----

bool TImportFilter::ImportMetafileVectors(const QByteArray &metafile, const QString &nameForMessages)
{
    if (!CurrentJob || !ObjectSelection)
        return false;
    TBMJob &job = *CurrentJob;
    TMarkObj &selection = *ObjectSelection;
    TMetafileVectorSettings settings;
    // Scale and position are used as they stand in the filter, so a caller sets them beforehand.
    settings.ScaleX = ImportScaleX;
    settings.ScaleY = ImportScaleY;
    settings.PositionX = ImportPositionX;
    settings.PositionY = ImportPositionY;
    settings.FirstGroup = job.NextFreeGroup();
    TMetafileVectors reading;
    try {
        ProgressScope progress(Text(88353), Text(88354), 100);
        settings.Progress = &*progress;
        // The whole metafile is read before selection and job are touched, so a refused or
        // cancelled reading changes neither.
        reading = ReadMetafileVectors(metafile, Defaults(), settings);
    } catch (const ImportFileError &e) {
        ShowImportError(e, nameForMessages);
        return false;
    } catch (const std::bad_alloc &) {
        ShowImportError(ImportFileError(ImportFileError::Reason::OverBudget), nameForMessages);
        return false;
    }
    // Cancelled: nothing was kept and nothing is added.
    if (reading.Cancelled)
        return false;
    selection.UnmarkAll();
    // A metafile without objects counts as a success and leaves nothing marked.
    if (reading.Objects.empty())
        return true;
    AddToJob(job, reading);
    Measure();
    std::int32_t g = 0;
    // A single object needs no group; it also skips the shift below and stays where the reading
    // put it.
    if (selection.CountMarkedObjects() > 1) {
        g = job.NextFreeGroup();
        selection.GroupMarked(g, 1);
        // Shifts the whole group so that its header's upper left corner lands on the import
        // position.
        if (const TBMObject *header = selection.FindGroupHeader(g))
            MoveMarked(selection, ImportPositionX - header->XL, ImportPositionY - header->YL);
    }
    MeasureSelection(selection, g);
    return true;
}

bool TImportFilter::ImportMetafileVectors(const QString &fileName)
{
    try {
        // The overload called here reports what goes wrong in reading the records itself; the
        // ImportFileError catch below is for the file read, so one failure brings one message.
        return ImportMetafileVectors(ReadWholeFile(fileName, kImportMaxFileBytes), fileName);
    } catch (const ImportFileError &e) {
        ShowImportError(e, fileName);
        return false;
    } catch (const std::bad_alloc &) {
        ShowImportError(ImportFileError(ImportFileError::Reason::OverBudget), fileName);
        return false;
    }
}

bool TImportFilter::ReadPastedMetafileSize(const QByteArray &metafile)
{
    std::int32_t w = 0, h = 0;
    // Reads into local variables first, so data without a placeable header leaves the filter's
    // state unchanged.
    if (!PlaceableMetafileSize(metafile, w, h))
        return false;
    // Target and original size are equal, in keeping with the scales of 1.0 set below.
    ImportOriginalWidth = ImportTargetWidth = w;
    ImportOriginalHeight = ImportTargetHeight = h;
    ImportFileName.clear();
    if (CurrentJob) {
        // Pasted data has no position of its own and starts at the plate's upper left corner;
        // without a job the last position stays.
        ImportPositionX = CurrentJob->Plate().UXL;
        ImportPositionY = CurrentJob->Plate().UYL;
    }
    ImportScaleX = ImportScaleY = 1.0;
    return true;
}

} // namespace lx
