#include "model/job_file_format.h"
#include "model/job_file_content.h"

#include <algorithm>
#include <new>
#include <string>

#include "model/group_lookup.h"
#include "model/job_file_versions.h"
#include "platform/byte_stream.h"

namespace lx {

namespace {

using namespace JobVersion;

// How far behind the counted records a further record is looked for.
constexpr qsizetype RecordProbeBytes = 1024 * 1024;

// Whether one more object record stands where the blocks after the objects
// belong: a count that leaves records out would have them read as those
// blocks. The reader stays where it is.
bool ObjectRecordFollows(ByteReader &in, const ObjectRecordReadContext &ctx)
{
    if (in.atEnd() || TrailingBlocksBeginHere(in))
        return false;
    const qsizetype start = in.pos();
    const QByteArray rest = in.bytes(std::min(in.remaining(), RecordProbeBytes));
    in.seek(start);
    ByteReader probe(rest);
    ObjectRecordReadContext scratch;
    scratch.Version = ctx.Version;
    scratch.Machines = ctx.Machines;
    scratch.Machine = ctx.Machine;
    TBMObject o;
    try {
        ReadObjectRecord(probe, o, scratch);
    } catch (const std::exception &) {
        return false;
    }
    return o.Kind >= ObjectKind::DataHeader && o.Kind <= ObjectKind::DrillMark && o.Kind != ObjectKind::Plate;
}

std::unique_ptr<TJobFileContent> ReadOnce(ByteReader &in, const TBMJob &base, const TBMObject &baseDefault,
                                          const TJobFileReadSettings &settings, int previewSize)
{
    auto c = std::make_unique<TJobFileContent>();
    CopyJobFileFields(base, c->Job);
    if (base.Count() > 0) {
        c->Job.AddObject(std::make_unique<TBMObject>(base.Plate()));
    } else {
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        c->Job.AddObject(std::move(plate));
    }
    c->DefaultObject = baseDefault;
    if (!settings.HeaderAndPlateOnly) {
        // Records append their lists; what the objects held before is not
        // part of the file.
        for (TBMObject *o : {&c->Job.Plate(), &c->DefaultObject}) {
            o->Lines.clear();
            o->Quantities.clear();
            o->Points.clear();
            o->Links.clear();
        }
    }

    try {
        const int v = ReadJobTag(in, c->Job);
        c->Version = v;
        // The file's lists take the place of the job's: appended to what the
        // job held, they would grow with every open and save.
        if (v >= SE224) {
            c->Job.MatrixTextList1.clear();
            c->Job.MatrixTextList2.clear();
        }
        if (v >= Build314) {
            c->Job.MatrixTextList3.clear();
            c->Job.MatrixTextList4.clear();
        }
        c->PreviewSize = v >= Build181 ? previewSize : 0;
        ReadJobHeaderFields(in, c->Job, c->Header, v, previewSize, settings.DefaultKerning);

        ObjectRecordReadContext ctx;
        ctx.Version = v;
        ctx.Machines = settings.Machines;
        ctx.Machine = settings.Machine;
        // The header's origin is in force until a record brings its own.
        ctx.Machine.XOrigin = c->Job.XOrigin;
        ctx.Machine.YOrigin = c->Job.YOrigin;
        ctx.ReplaceMissingFonts = settings.ReplaceMissingFonts;

        ReadObjectRecord(in, c->DefaultObject, ctx);
        if (v >= Build400)
            c->Header.MarkerBlock1 = in.bytes(MarkerBlock1Size);

        const std::int32_t count = in.i32();
        // Every job holds its plate: a smaller count is no job file's.
        if (!settings.HeaderAndPlateOnly && count < 1)
            throw JobFileFormatError("an object count of " + std::to_string(count) + " leaves out the plate");
        TBMObject &plate = c->Job.Plate();
        if (settings.HeaderAndPlateOnly) {
            ReadObjectRecordHead(in, plate);
        } else {
            ReadObjectRecord(in, plate, ctx);
        }
        // Everything after the header treats item 0 as the plate; a layout
        // save would drop an outline or a character there and write a file
        // without one.
        if (plate.Kind != ObjectKind::Plate)
            throw JobFileFormatError("the first object is of kind " + std::to_string(plate.Kind) +
                                     ", not a plate");
        if (!settings.HeaderAndPlateOnly) {
            if (qint64(count - 1) * MinimumObjectRecordSize(v) > in.remaining())
                throw JobFileFormatError("an object count of " + std::to_string(count) +
                                         " needs more bytes than the file holds");
            TGroupHeaderFlagCheck groupHeaders;
            for (std::int32_t i = 1; i < count; ++i) {
                auto object = std::make_unique<TBMObject>();
                ReadObjectRecord(in, *object, ctx);
                groupHeaders.Note(i, *object);
                c->Job.AddObject(std::move(object));
            }
            if (ObjectRecordFollows(in, ctx))
                throw JobFileFormatError("an object record stands behind the " + std::to_string(count) +
                                         " the object count names");
            try {
                ReadTrailingBlocks(in, c->Job, c->Trailing, v);
            } catch (const StreamError &e) {
                throw JobFileFormatError(std::string("the file ends inside a block after the objects: ") + e.what());
            }
            c->Job.ReconcilePartList();
            groupHeaders.Apply(c->Job);
        }
        c->Machine = ctx.Machine;
        c->MachineGroupRead = ctx.MachineGroupRead;
        c->HasBarcodes = ctx.HasBarcodes;
        if (ctx.MachineGroupRead)
            c->Job.UseAutoZ = ctx.Machine.UseAutoZ;
    } catch (const StreamError &e) {
        throw JobFileFormatError(std::string("the file ends early: ") + e.what());
    } catch (const std::bad_alloc &) {
        // Counts are checked against the file's size, but a reader must
        // refuse a file, never end the program.
        throw JobFileFormatError("the file asks for more memory than there is");
    }
    return c;
}

bool HasPreview(ByteReader &in)
{
    // Tag only: which version the file claims decides whether a preview stands there.
    TBMJob probe;
    try {
        return ReadJobTag(in, probe) >= Build181;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

void WriteJobFileHeader(ByteWriter &out, const TBMJob &job, const TJobFileSources &sources, int version)
{
    if (version < 1 || version > JobVersion::Count)
        throw JobFileWriteError("no job-file version " + std::to_string(version));
    WriteJobHeaderFields(out, job, sources.Header, version, sources.StoredFileName);
    if (sources.DefaultObject) {
        WriteObjectRecord(out, *sources.DefaultObject, version, sources.Machine);
    } else {
        TBMObject fresh;
        fresh.Kind = ObjectKind::Default;
        WriteObjectRecord(out, fresh, version, sources.Machine);
    }
    if (version >= Build400) {
        if (sources.Header.MarkerBlock1.size() != MarkerBlock1Size)
            throw JobFileWriteError("marker block of " + std::to_string(sources.Header.MarkerBlock1.size()) +
                                    " bytes instead of 28");
        out.bytes(sources.Header.MarkerBlock1);
    }
}

namespace {

using RecordWriter = void (*)(ByteWriter &, const TBMObject &, int, const TMachineGroupValues &);

// The header from headerFields' fields, everything else from job's.
void WriteWholeJob(ByteWriter &out, const TBMJob &headerFields, const TBMJob &job, const TJobFileSources &sources,
                   int version, bool withTrailingBlocks, RecordWriter writeRecord)
{
    if (job.Count() < 1)
        throw JobFileWriteError("a job without its plate cannot be written");
    WriteJobFileHeader(out, headerFields, sources, version);
    out.i32(job.Count());
    for (const auto &object : job.Objects())
        writeRecord(out, *object, version, sources.Machine);
    if (withTrailingBlocks)
        WriteTrailingBlocks(out, job, sources.Trailing, sources.StoredFileName, version);
}

} // namespace

void WriteJobFile(ByteWriter &out, const TBMJob &job, const TJobFileSources &sources, int version,
                  bool withTrailingBlocks)
{
    WriteWholeJob(out, job, job, sources, version, withTrailingBlocks, WriteObjectRecord);
}

void WriteJobFileContent(ByteWriter &out, const TBMJob &job, const TJobFileSources &sources, int version)
{
    // F2 and F3 switch text frames and tool simulation for the view; the
    // job keeps the switches for the next opening.
    TBMJob headerFields;
    CopyJobFileFields(job, headerFields);
    headerFields.ShowTextFrames = 0;
    headerFields.ToolSimulation = 0;
    WriteWholeJob(out, headerFields, job, sources, version, true, WriteObjectRecordContent);
}

QByteArray WriteJobFile(const TBMJob &job, const TJobFileSources &sources, int version, bool withTrailingBlocks)
{
    ByteWriter out;
    // Room for every record up front: the file is not copied as it grows.
    out.reserve(qsizetype(job.Count()) * MinimumObjectRecordSize(version) + 64 * 1024);
    WriteJobFile(out, job, sources, version, withTrailingBlocks);
    return out.take();
}

std::unique_ptr<TJobFileContent> ReadJobFile(const JobFileOpener &open, const TBMJob &base,
                                             const TBMObject &baseDefaultObject,
                                             const TJobFileReadSettings &settings)
{
    std::unique_ptr<ByteReader> in = open();
    int guess = PreviewSize;
    try {
        guess = GuessPreviewSize(*in);
        in->seek(0); // the name stands in the first bytes, which a reader still holds
    } catch (const StreamError &) {
        in = open(); // too short for a stored name: the tag refuses it
    }
    try {
        return ReadOnce(*in, base, baseDefaultObject, settings, guess);
    } catch (const JobFileFormatError &) {
        // The stored name only suggests the preview size: a job saved under
        // another extension (or with no stored name) reads with the other
        // size. A wrong size can get as far as the blocks after the objects,
        // so any refusal tries the other size; the first reason is reported.
        if (!HasPreview(*open()))
            throw;
        try {
            return ReadOnce(*open(), base, baseDefaultObject, settings, OtherPreviewSize(guess));
        } catch (const JobFileFormatError &) {
        }
        throw;
    }
}

std::unique_ptr<TJobFileContent> ReadJobFile(const QByteArray &data, const TBMJob &base,
                                             const TBMObject &baseDefaultObject,
                                             const TJobFileReadSettings &settings)
{
    return ReadJobFile([&data] { return std::make_unique<ByteReader>(data); }, base, baseDefaultObject, settings);
}

} // namespace lx
