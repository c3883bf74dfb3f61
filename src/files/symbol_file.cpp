/*
 * Saves the marked objects of the open job as a symbol file and inserts such a file into the job
 * as one group. The file holds a header, a square preview stored pixel by pixel, a count and the
 * object records; WriteSymbolData and ReadSymbolData must agree on that order. Marks carry the
 * state between the steps: they choose what is drawn and saved, and on loading they pick out the
 * new objects for grouping. Loading therefore clears the marks at the start and once more before
 * it returns.
 */
#include "files/symbol_file.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "model/bm_job.h"
#include "model/group_lookup.h"
#include "model/job_file_errors.h"
#include "model/job_file_header.h"
#include "model/job_file_versions.h"
#include "model/object_record.h"
#include "model/program_state.h"
#include "model/windows_color.h"
#include "files/job_file.h"
#include "platform/atomic_file.h"
#include "platform/byte_stream.h"
#include "platform/ini_file.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "platform/real6.h"
#include "platform/user_file_read.h"

namespace lx {

namespace {

constexpr int HeaderSize = 256;

void Report(const QString &text, QString *error)
{
    if (error)
        *error = text;
}

// The union of the marked objects' enclosing rectangles from item 1 on.
TRectL MarkedBox(const TBMJob &job)
{
    TRectL box;
    // The first rectangle replaces the default box instead of being merged with it, which would
    // stretch the result to the default's corner. Without a marked object the default box is
    // returned.
    bool first = true;
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (!o.Marked || o.Kind == ObjectKind::Character)
            continue;
        const TRectL r = NormalizeRect(o.UXL, o.UYL, o.UXR, o.UYR);
        if (first) {
            box = r;
            first = false;
        } else {
            box = {std::min(box.Left, r.Left), std::min(box.Top, r.Top), std::max(box.Right, r.Right),
                   std::max(box.Bottom, r.Bottom)};
        }
    }
    return box;
}

void ShowPreview(const QImage &preview)
{
    if (JobFileHooks.ShowPreview)
        JobFileHooks.ShowPreview(preview);
    else
        JobPreviewImage = preview;
}

void UnmarkAll(TBMJob &job)
{
    if (ObjectSelection) {
        ObjectSelection->UnmarkAll();
        return;
    }
    // Starts at 1 because item 0 is the plate.
    for (int i = 1; i < job.Count(); ++i)
        job.Items(i).Marked = 0;
}

} // namespace

// Scales the marked outlines to fit, with the box's top left corner at pixel 0, 0. For a box of
// 400 by 200 the scales are PreviewSize / 400 and PreviewSize / 200; the smaller serves both axes,
// so the shape is kept and the lower half stays white.
QImage DrawSymbolPreview(const TBMJob &job, const TRectL &box)
{
    QImage image(PreviewSize, PreviewSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Widened to double before subtracting, since the difference of two large integer coordinates
    // can overflow.
    const double width = double(box.Right) - box.Left;
    const double height = double(box.Bottom) - box.Top;
    // With no extent on either axis there is no scale to borrow, so the image stays white.
    if (width <= 0 && height <= 0)
        return image;
    double sx = width > 0 ? RoundToReal6(image.width() / width) : 0;
    double sy = height > 0 ? RoundToReal6(image.height() / height) : 0;
    // One axis without extent takes the scale of the other.
    if (sx == 0)
        sx = sy;
    if (sy == 0)
        sy = sx;
    const double s = std::min(sx, sy);

    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 0));
    auto pixel = [&](const TPolyPoint &p) {
        // nearbyint rounds halves to even in the default mode: 2.5 gives 2, 3.5 gives 4.
        return QPoint(int(std::nearbyint((double(p.X) - box.Left) * s)), int(std::nearbyint((double(p.Y) - box.Top) * s)));
    };
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (!o.Marked || o.Points.empty())
            continue;
        QPoint at = pixel(o.Points.front());
        for (std::size_t k = 1; k < o.Points.size(); ++k) {
            const QPoint next = pixel(o.Points[k]);
            // A point with Flag 0 moves without drawing and so starts a new outline; the position
            // advances in either case. The Flag of the first point is not looked at.
            if (o.Points[k].Flag != 0)
                painter.drawLine(at, next);
            at = next;
        }
    }
    return image;
}

bool SaveSymbol(const QString &fileName, QString *error)
{
    TBMJob &job = RequireCurrentJob();
    const TRectL box = ObjectSelection ? ObjectSelection->Rect() : MarkedBox(job);
    const QImage preview = DrawSymbolPreview(job, box);
    ShowPreview(preview);

    // Borrowed pointers: the job keeps its objects, and they must stay in place until the data is
    // built.
    std::vector<const TBMObject *> marked;
    for (int i = 1; i < job.Count(); ++i)
        if (job.Items(i).Marked)
            marked.push_back(&job.Items(i));

    QString reason;
    try {
        // The whole file is built in memory first, so an object that cannot be written stops the
        // save before the disk is touched.
        const QByteArray data = WriteSymbolData(preview, marked, MachineValuesForSave(job));
        if (WriteFileAtomically(fileName, data, &reason))
            return true;
    } catch (const JobFileWriteError &e) {
        reason = QString::fromStdString(e.what());
    }
    const QString text = FileMessageText(88007, u"The symbol could not be saved as %1.").arg(fileName) + QStringLiteral("\n\n") + reason;
    ShowError(text, MessageText(51));
    Report(text, error);
    return false;
}

QByteArray WriteSymbolData(const QImage &preview, const std::vector<const TBMObject *> &objects,
                           const TMachineGroupValues &machine)
{
    ByteWriter out;
    out.shortString(QString::fromLatin1(SymbolFileHeader));
    for (int y = 0; y < PreviewSize; ++y)
        for (int x = 0; x < PreviewSize; ++x)
            out.i32(ColorFromRgb(preview.pixel(x, y)));
    // The count goes ahead of the records because the reader has to know it before the first one.
    out.i32(std::int32_t(objects.size()));
    for (const TBMObject *o : objects)
        WriteObjectRecord(out, *o, JobVersion::Current, machine);
    return out.take();
}

// An unknown header is no error and comes back as Version 0; a symbol that is cut short throws.
TSymbolFileContent ReadSymbolData(const QByteArray &data, bool previewOnly)
{
    TSymbolFileContent content;
    ByteReader in(data);
    try {
        const QString header = in.shortString();
        if (header == QLatin1String(SymbolFileHeader))
            content.Version = JobVersion::Current;
        else if (header == QLatin1String(OldSymbolFileHeader))
            content.Version = JobVersion::Build194;
        if (content.Version == 0)
            return content;
        content.Preview = QImage(PreviewSize, PreviewSize, QImage::Format_RGB32);
        for (int y = 0; y < PreviewSize; ++y)
            for (int x = 0; x < PreviewSize; ++x)
                content.Preview.setPixel(x, y, RgbFromColor(in.i32()));
        // With previewOnly the reading stops before the count, so damaged records go unnoticed.
        // Otherwise the count is taken from the stream as an argument, before the first record is
        // read.
        if (!previewOnly)
            ReadObjectRecordsForProgram(in, content.Version, in.i32(), content.Objects);
    } catch (const StreamError &e) {
        // Turned into the same type as a failed allocation, so LoadSymbol needs one catch for
        // both.
        throw JobFileFormatError(std::string("the file ends early: ") + e.what());
    } catch (const std::bad_alloc &) {
        throw JobFileFormatError("the file asks for more memory than there is");
    }
    return content;
}

SymbolLoadResult LoadSymbol(const QString &fileName, bool previewOnly, QString *error)
{
    TBMJob &job = RequireCurrentJob();
    // Old marks must go before the insertion, or GroupMarked would pull those objects into the
    // symbol's group.
    UnmarkAll(job);

    auto fail = [&](const QString &reason) {
        const QString text = FileMessageText(88008, u"The symbol %1 could not be read.").arg(fileName) + QStringLiteral("\n\n") + reason;
        ShowError(text, MessageText(51));
        Report(text, error);
        UnmarkAll(job);
        return SymbolLoadResult::Failed;
    };

    const QString path = FindFileIgnoringCase(fileName);
    TUserFileRead read = ReadUserFile(path, MaxSymbolFileBytes);
    if (!read) {
        if (read.Problem == UserFileProblem::Unreadable)
            return fail(read.Reason);
        // A pipe, a device or a huge file was never looked at as a symbol.
        const QString text = FileRefusalMessage(path, read.Problem, read.Reason, MaxSymbolFileBytes);
        ShowError(text, MessageText(51));
        Report(text, error);
        UnmarkAll(job);
        return SymbolLoadResult::Failed;
    }
    const QByteArray data = std::move(read.Bytes);

    TSymbolFileContent content;
    try {
        // The objects are built outside the job, so a damaged file adds none of them.
        content = ReadSymbolData(data, previewOnly);
    } catch (const JobFileFormatError &e) {
        return fail(QString::fromStdString(e.what()));
    }
    // No message is shown here; the caller learns from the result that the file is something else.
    if (content.Version == 0) {
        UnmarkAll(job);
        return SymbolLoadResult::NotASymbol;
    }
    const int version = content.Version;
    const QImage &preview = content.Preview;
    std::vector<std::unique_ptr<TBMObject>> &objects = content.Objects;

    ShowPreview(preview);
    job.VersionTag = version == JobVersion::Current ? CurrentVersionTag : JobVersionTag(version);
    if (!previewOnly && !objects.empty()) {
        // The file's group numbers are its own: numbers of the job's would
        // merge the symbol's objects into the job's groups.
        std::vector<const TBMObject *> read;
        for (const std::unique_ptr<TBMObject> &o : objects)
            read.push_back(o.get());
        // Worked out before the first AddObject, while the job still holds its own group numbers
        // alone.
        const auto fresh = FreshGroupNumbers(job, read);
        const int first = job.Count();
        for (std::unique_ptr<TBMObject> &o : objects) {
            // The engraving settings stored in the file give way to those of the default object,
            // if there is one.
            if (DefaultObject)
                o->EngraveParams = DefaultObject->EngraveParams;
            RenumberGroups(*o, fresh);
            o->FromSymbol = 1;
            o->Marked = 1;
            job.AddObject(std::move(o));
        }
        DropTextFlagsOfGroupHeaders(job, first);
        // Asked for after the insertion, so that the number is free among the new objects' groups
        // too.
        const std::int32_t group = job.NextFreeGroup();
        if (ObjectSelection) {
            ObjectSelection->GroupMarked(group, 1);
        } else {
            TMarkObj selection;
            selection.GroupMarked(group, 1);
        }
    }
    // The marks must last until the group is made. Inserted is also the result for a preview or a
    // file without objects.
    UnmarkAll(job);
    return SymbolLoadResult::Inserted;
}

} // namespace lx
