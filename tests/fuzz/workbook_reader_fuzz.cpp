// libFuzzer target: the workbook reader. Input that starts like a zip
// archive is read as the file itself; any other input is cut at its first
// 0xFF byte into the first sheet's XML and the shared strings, packed into a
// workbook, so that the XML is reached. Whatever comes, the reader ends with
// a sheet within its limits or with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QDir>
#include <QFile>

#include <zip.h>

#include "platform/workbook_reader.h"
#include "support/xlsx_test_workbook.h"

#include "fuzz_seeds.h"

using namespace lx;

namespace {

// The type list is present but has no entries.
const char *const kContentTypes =
    "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
const char *const kWorkbook =
    "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
    "<sheet name=\"Daten\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
// The id rId1 must match the r:id of the sheet in kWorkbook. The targets are relative to xl/ and
// must match the part names that Pack adds, or the reader cannot get from the workbook to the
// fuzzed XML.
const char *const kWorkbookRels =
    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/></Relationships>";

// Adds the three fixed parts and the two given ones to a new archive. False means that libzip
// could not build or write it, never that the XML is bad, since nothing here looks into the XML.
bool Pack(const QString &path, const QByteArray &sheet, const QByteArray &strings)
{
    int error = 0;
    // The fuzz target packs to the same path on each run, so ZIP_TRUNCATE is needed to drop the
    // parts of the previous input.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    const std::pair<const char *, QByteArray> parts[] = {
        {"[Content_Types].xml", kContentTypes},
        {"xl/workbook.xml", kWorkbook},
        {"xl/_rels/workbook.xml.rels", kWorkbookRels},
        {"xl/worksheets/sheet1.xml", sheet},
        {"xl/sharedStrings.xml", strings},
    };
    std::vector<QByteArray> keep; // the sources read the bytes at close
    for (const auto &[name, bytes] : parts) {
        // When the vector grows, the QByteArrays move but their heap bytes stay where they are, so
        // pointers already given to earlier sources remain valid.
        keep.push_back(bytes);
        zip_source_t *s = zip_source_buffer(z, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        if (!s || zip_file_add(z, name, s, ZIP_FL_OVERWRITE) < 0) {
            // A source that was not added still belongs to the caller and is freed here, while
            // added ones go with the archive. A null source is accepted.
            zip_source_free(s);
            zip_discard(z);
            return false;
        }
    }
    // Only the close writes the file, so this result decides whether there is a workbook at all.
    return zip_close(z) == 0;
}

QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A part of a workbook the library wrote, for the XML seeds.
QByteArray Part(const QString &path, const char *name)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z)
        return {};
    QByteArray out;
    zip_stat_t st;
    // A missing entry leaves out empty, the same result as an archive that does not open.
    if (zip_stat(z, name, 0, &st) == 0) {
        if (zip_file_t *f = zip_fopen(z, name, 0)) {
            out.resize(qsizetype(st.size));
            // zip_fread gives -1 on an error, which the max turns into 0. A short read cuts the
            // buffer to the bytes that really came.
            out.resize(qsizetype(std::max<zip_int64_t>(0, zip_fread(f, out.data(), st.size))));
            zip_fclose(f);
        }
    }
    zip_discard(z);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const QString dir = fuzz::ScratchDir();
    const QString a = QDir(dir).filePath(QStringLiteral("seed-a.xlsx"));
    const QString b = QDir(dir).filePath(QStringLiteral("seed-b.xlsx"));
    test::WriteTestWorkbook(a, {{"Name", "Code", "Anzahl"}, {"Müller", "A-1", "3"}, {"", "", "12"}, {"x"}});
    test::WriteTestWorkbook(b, {{"1", "2"}, {"drei", "vier"}}, {{"andere"}});
    // The parts seeds use the same 0xFF cut as the fuzz target. The inline seed adds an inline
    // string and a shared one in XFD1048576, the last cell an xlsx sheet can have.
    fuzz::WriteSeeds({
        {"written-a.xlsx", ReadBytes(a)},
        {"written-b.xlsx", ReadBytes(b)},
        {"parts-a.bin", Part(a, "xl/worksheets/sheet1.xml") + '\xff' + Part(a, "xl/sharedStrings.xml")},
        {"parts-b.bin", Part(b, "xl/worksheets/sheet1.xml") + '\xff' + Part(b, "xl/sharedStrings.xml")},
        {"inline.bin", "<worksheet><sheetData><row r=\"1\"><c r=\"B1\" t=\"inlineStr\"><is><t>x</t></is></c>"
                       "<c r=\"XFD1048576\" t=\"s\"><v>0</v></c></row></sheetData></worksheet>\xff<sst><si><t>y</t></si></sst>"},
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = QDir(fuzz::ScratchDir()).filePath(QStringLiteral("fuzz.xlsx"));
    if (bytes.startsWith("PK")) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            std::abort();
    } else {
        // UTF-8 text never contains 0xFF, so the cut cannot fall inside valid XML. Only the first
        // one counts: "ab", 0xFF, "cd" gives the sheet "ab" and the strings "cd". Without one, all
        // bytes are the sheet and the strings part is empty.
        const qsizetype cut = bytes.indexOf('\xff');
        if (!Pack(path, cut < 0 ? bytes : bytes.left(cut), cut < 0 ? QByteArray() : bytes.mid(cut + 1)))
            std::abort();
    }
    TWorkbookLimits limits;
    // Only the cell limit is set here; rows and columns keep their defaults.
    limits.MaxCells = 20000;
    QString error;
    const std::optional<TWorkbookSheet> sheet = ReadFirstWorkbookSheet(path, &error, limits);
    if (!sheet) {
        if (error.isEmpty())
            std::abort(); // refused without a reason
        return 0;
    }
    // LastRow and LastCol count from 0, so they must stay below their maximum, while the number of
    // cells may equal it.
    if (sheet->LastRow >= limits.MaxRows || sheet->LastCol >= limits.MaxCols || sheet->Cells.size() > limits.MaxCells)
        std::abort();
    // A negative LastRow stands for a sheet without cells. One without the other is a
    // contradiction.
    if (sheet->Cells.isEmpty() != (sheet->LastRow < 0))
        std::abort();
    // The values are not used; the calls are there to run the lookup, also for cells that hold
    // nothing. At most 51 by 51 cells are asked for, and none when LastRow is negative.
    for (int r = 0; r <= std::min(sheet->LastRow, 50); ++r)
        for (int c = 0; c <= std::min(sheet->LastCol, 50); ++c)
            sheet->Cell(r, c);
    return 0;
}
