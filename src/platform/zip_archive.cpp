#include "platform/zip_archive.h"

#include <QFile>

#include <zip.h>

namespace lx {

TZipArchive::TZipArchive(const QString &path)
{
    int zipError = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &zipError);
}

TZipArchive::~TZipArchive()
{
    if (m_zip)
        zip_discard(m_zip);
}

std::optional<QByteArray> TZipArchive::Part(const QString &name, qint64 maxBytes, QString *error) const
{
    const auto fail = [&](const QString &reason) -> std::optional<QByteArray> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (!m_zip)
        return fail(QStringLiteral("not a zip archive"));
    const QByteArray entry = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(m_zip, entry.constData(), ZIP_FL_NOCASE, &st) != 0)
        return fail(QStringLiteral("missing part %1").arg(name));
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > quint64(maxBytes))
        return fail(QStringLiteral("part %1 too large").arg(name));
    zip_file_t *file = zip_fopen_index(m_zip, st.index, 0);
    if (!file)
        return fail(QStringLiteral("cannot open part %1").arg(name));
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    qint64 total = 0;
    // The stated size is checked again while reading: the stream ends where
    // the size says, a longer stream is refused.
    while (total < qint64(st.size)) {
        const zip_int64_t n = zip_fread(file, data.data() + total, st.size - total);
        if (n <= 0)
            break;
        total += n;
    }
    char extra;
    const bool longer = zip_fread(file, &extra, 1) > 0;
    zip_fclose(file);
    if (total != qint64(st.size) || longer)
        return fail(QStringLiteral("damaged part %1").arg(name));
    return data;
}

QStringList TZipArchive::PartNames() const
{
    QStringList names;
    if (!m_zip)
        return names;
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char *name = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS))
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
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    if (!buffer)
        return fail(QStringLiteral("cannot create archive"));
    zip_source_keep(buffer); // read back after zip_close
    zip_t *z = zip_open_from_source(buffer, ZIP_TRUNCATE, &zerr);
    if (!z) {
        zip_source_free(buffer);
        return fail(QStringLiteral("cannot create archive"));
    }
    for (const auto &[name, data] : parts) {
        const QByteArray entry = name.toUtf8();
        zip_int64_t index = -1;
        if (entry.endsWith('/')) {
            index = zip_dir_add(z, entry.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // The data outlives zip_close: parts is the caller's.
            zip_source_t *s = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
            index = s ? zip_file_add(z, entry.constData(), s, ZIP_FL_ENC_UTF_8) : -1;
            if (index < 0 && s)
                zip_source_free(s);
        }
        if (index < 0) {
            zip_discard(z);
            zip_source_free(buffer);
            return fail(QStringLiteral("cannot add part %1").arg(name));
        }
    }
    if (zip_close(z) != 0) {
        zip_discard(z);
        zip_source_free(buffer);
        return fail(QStringLiteral("cannot write archive"));
    }
    QByteArray out;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(buffer) == 0) {
        out.resize(qsizetype(st.size));
        const zip_int64_t n = zip_source_read(buffer, out.data(), st.size);
        zip_source_close(buffer);
        if (n != zip_int64_t(st.size))
            out.clear();
    }
    zip_source_free(buffer);
    if (out.isEmpty())
        return fail(QStringLiteral("cannot write archive"));
    return out;
}

} // namespace lx
