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

} // namespace lx
