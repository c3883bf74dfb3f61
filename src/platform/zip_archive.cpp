/*
 * Reads whole parts out of a zip archive and builds new archives in memory, calling libzip through
 * function pointers that are resolved on first use. The constructor opens the handle and the
 * destructor gives it up; with no handle, the queries return nothing. Reading compares the stated
 * size with the cap before any memory is taken, then holds the stream to that size. Building
 * writes into a libzip buffer, of which an extra reference is kept so that the bytes can be read
 * after the archive is closed.
 */
#include "platform/zip_archive.h"

#include <QFile>

#include <zip.h>

#include <algorithm>
#include <limits>

#include "platform/library_on_first_use.h"

namespace lx {

namespace {

// libzip is opened on first use, not at every start of the program: most
// starts open no office file, and loading it also loads OpenSSL.
static_assert(LIBZIP_VERSION_MAJOR == 1, "the library name below belongs to libzip 1.x");
constexpr char ZipLibraryName[] = "libzip.so.4";

// This one list yields both the pointer members of ZipLibrary and the code that resolves them, so
// the two cannot differ. A libzip function called through Zip() has to be named here.
#define LX_ZIP_FUNCTIONS(X)                                                                                        \
    X(zip_open) X(zip_discard) X(zip_stat_init) X(zip_stat) X(zip_fopen_index) X(zip_fread) X(zip_fclose)         \
    X(zip_get_num_entries) X(zip_get_name) X(zip_error_init) X(zip_source_buffer_create) X(zip_source_keep)       \
    X(zip_open_from_source) X(zip_source_free) X(zip_dir_add) X(zip_source_buffer) X(zip_file_add) X(zip_close)  \
    X(zip_source_stat) X(zip_source_open) X(zip_source_read) X(zip_source_close)

struct ZipLibrary {
    LX_ZIP_FUNCTIONS(LX_LIBRARY_POINTER)
    bool loaded = false;
};

const ZipLibrary &Zip()
{
    // A function-local static: the library is looked up once, at the first call, and the outcome,
    // failure included, holds for the rest of the program.
    static const ZipLibrary library = OpenLibraryOnFirstUse<ZipLibrary>(ZipLibraryName, [](ZipLibrary &lib, auto symbol) {
        bool all = true;
        LX_ZIP_FUNCTIONS(LX_LIBRARY_RESOLVE)
        return all;
    });
    return library;
}

QString NoZipLibrary()
{
    return QStringLiteral("%1 is not installed").arg(QLatin1String(ZipLibraryName));
}

} // namespace

// Reports no error itself. Without the library or with a file libzip refuses, m_zip stays null,
// and Part tells the two cases apart later.
TZipArchive::TZipArchive(const QString &path)
{
    int zipError = 0;
    if (Zip().loaded)
        m_zip = Zip().zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &zipError);
}

TZipArchive::~TZipArchive()
{
    // Discarding closes the archive without writing anything, which suits a handle opened
    // read-only.
    if (m_zip)
        Zip().zip_discard(m_zip);
}

std::optional<QByteArray> TZipArchive::Part(const QString &name, qint64 maxBytes, QString *error) const
{
    const auto fail = [&](const QString &reason) -> std::optional<QByteArray> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (!m_zip)
        return fail(Zip().loaded ? QStringLiteral("not a zip archive") : NoZipLibrary());
    const QByteArray entry = name.toUtf8();
    zip_stat_t st;
    Zip().zip_stat_init(&st);
    // Fills st with the entry's index as well as its size; the index opens the same entry below
    // without a second search by name.
    if (Zip().zip_stat(m_zip, entry.constData(), ZIP_FL_NOCASE, &st) != 0)
        return fail(QStringLiteral("missing part %1").arg(name));
    // Tested before the buffer is allocated, so an entry stating a huge size costs no memory. A
    // part of exactly maxBytes is accepted.
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > quint64(maxBytes))
        return fail(QStringLiteral("part %1 too large").arg(name));
    zip_file_t *file = Zip().zip_fopen_index(m_zip, st.index, 0);
    if (!file)
        return fail(QStringLiteral("cannot open part %1").arg(name));
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    qint64 total = 0;
    // The stated size is checked again while reading: the stream ends where
    // the size says, a longer stream is refused.
    while (total < qint64(st.size)) {
        // One call may deliver less than was asked for, hence the loop. A part of size 0 skips it
        // and comes back as an empty array, which is not the same as no value.
        const zip_int64_t n = Zip().zip_fread(file, data.data() + total, st.size - total);
        if (n <= 0)
            break;
        total += n;
    }
    char extra;
    // Asks for one byte past the stated size; getting it means that the entry holds more than it
    // claims.
    const bool longer = Zip().zip_fread(file, &extra, 1) > 0;
    Zip().zip_fclose(file);
    if (total != qint64(st.size) || longer)
        return fail(QStringLiteral("damaged part %1").arg(name));
    return data;
}

std::optional<qint64> TZipArchive::PartSize(const QString &name) const
{
    if (!m_zip)
        return std::nullopt;
    zip_stat_t st;
    Zip().zip_stat_init(&st);
    if (Zip().zip_stat(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return std::nullopt;
    // Limited before the cast, as a stated size above the qint64 range would turn negative.
    return qint64(std::min<quint64>(st.size, quint64(std::numeric_limits<qint64>::max())));
}

QStringList TZipArchive::PartNames() const
{
    QStringList names;
    if (!m_zip)
        return names;
    const zip_int64_t count = Zip().zip_get_num_entries(m_zip, 0);
    // An entry whose name libzip cannot give is skipped, so a position in the result need not be
    // the entry's index in the archive.
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char *name = Zip().zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS))
            names << QString::fromUtf8(name);
    return names;
}

std::optional<QByteArray> BuildZipArchive(const QList<QPair<QString, QByteArray>> &parts, QString *error)
{
    const auto fail = [&](const QString &reason) -> std::optional<QByteArray> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (!Zip().loaded)
        return fail(NoZipLibrary());
    zip_error_t zerr;
    Zip().zip_error_init(&zerr);
    zip_source_t *buffer = Zip().zip_source_buffer_create(nullptr, 0, 0, &zerr);
    if (!buffer)
        return fail(QStringLiteral("cannot create archive"));
    Zip().zip_source_keep(buffer); // read back after zip_close
    zip_t *z = Zip().zip_open_from_source(buffer, ZIP_TRUNCATE, &zerr);
    if (!z) {
        Zip().zip_source_free(buffer);
        return fail(QStringLiteral("cannot create archive"));
    }
    for (const auto &[name, data] : parts) {
        const QByteArray entry = name.toUtf8();
        // Both branches report failure as a negative index, so one cleanup below serves folders
        // and files.
        zip_int64_t index = -1;
        if (entry.endsWith('/')) {
            index = Zip().zip_dir_add(z, entry.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // The data outlives zip_close: parts is the caller's.
            zip_source_t *s = Zip().zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
            index = s ? Zip().zip_file_add(z, entry.constData(), s, ZIP_FL_ENC_UTF_8) : -1;
            // libzip takes over the source only when the entry was added; after a failure it still
            // belongs to this function.
            if (index < 0 && s)
                Zip().zip_source_free(s);
        }
        if (index < 0) {
            Zip().zip_discard(z);
            Zip().zip_source_free(buffer);
            return fail(QStringLiteral("cannot add part %1").arg(name));
        }
    }
    if (Zip().zip_close(z) != 0) {
        // A failed zip_close leaves the archive open, so it has to be discarded before the buffer
        // is released.
        Zip().zip_discard(z);
        Zip().zip_source_free(buffer);
        return fail(QStringLiteral("cannot write archive"));
    }
    QByteArray out;
    zip_stat_t st;
    Zip().zip_stat_init(&st);
    if (Zip().zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && Zip().zip_source_open(buffer) == 0) {
        out.resize(qsizetype(st.size));
        // A count other than the full size empties the result, and an empty result is reported
        // below as a failure.
        const zip_int64_t n = Zip().zip_source_read(buffer, out.data(), st.size);
        Zip().zip_source_close(buffer);
        if (n != zip_int64_t(st.size))
            out.clear();
    }
    Zip().zip_source_free(buffer);
    if (out.isEmpty())
        return fail(QStringLiteral("cannot write archive"));
    return out;
}

} // namespace lx
