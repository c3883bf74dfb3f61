/*
 * Keeps a copy of a job in a temporary file and can put the job's objects back from it. Save
 * writes the copy with the ordinary job-file writer, and Restore reads it into a scratch job
 * before it touches the real one. The QTemporaryFile deletes its file when destroyed, so a copy
 * lasts until the next Save or the end of this object.
 */
#include "shell/text_table_copy.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "files/job_file.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/job_file_header.h"

namespace lx {

TTextTableSafetyCopy::TTextTableSafetyCopy() = default;
TTextTableSafetyCopy::~TTextTableSafetyCopy() = default;

QString TTextTableSafetyCopy::DefaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/ludex");
}

QString TTextTableSafetyCopy::FileName() const
{
    return m_file ? m_file->fileName() : QString();
}

bool TTextTableSafetyCopy::Save(TBMJob &job, QString *reason, const QString &folder)
{
    const QString dir = folder.isEmpty() ? DefaultFolder() : folder;
    // The earlier copy goes first: after a failed Save there is none, and Restore returns false.
    m_file.reset();
    auto file = std::make_unique<QTemporaryFile>(QDir(dir).filePath(QStringLiteral("textedit-XXXXXX.qxf")));
    if (!QDir().mkpath(dir) || !file->open()) {
        if (reason)
            *reason = LanguagePropertyDialog().GetText(88764).arg(QDir::toNativeSeparators(dir));
        return false;
    }
    // Closing frees the file for the writer, which opens it by name; the file itself stays on
    // disk.
    file->close();
    const QString name = job.FileName;
    const std::uint8_t saved = job.Saved;
    // The job carries the temporary name just for the write. Name and saved flag are put back
    // before the result is tested, so a failure leaves them unchanged too.
    job.FileName = file->fileName();
    QString error;
    const bool written = SaveToFile(job, QString(), &error);
    job.FileName = name;
    job.Saved = saved;
    if (!written) {
        if (reason)
            *reason = LanguagePropertyDialog().GetText(88764).arg(QDir::toNativeSeparators(dir)) + u'\n' + error;
        return false;
    }
    m_saved = saved;
    m_file = std::move(file);
    return true;
}

bool TTextTableSafetyCopy::Restore(TBMJob &job, QString *reason)
{
    if (!m_file)
        return false;
    // Read into a scratch job; the objects change places only when the
    // whole file was read. The job's own settings stay as they are.
    TBMJob scratch;
    auto plate = std::make_unique<TBMObject>();
    if (job.Count() > 0)
        TBMJob::CopyObject(job.Plate(), *plate);
    // Set outside the condition, so that an empty job also yields a plate for the scratch job.
    plate->Kind = ObjectKind::Plate;
    scratch.AddObject(std::move(plate));
    scratch.FileName = m_file->fileName();
    // A load hands the options it read to the windows, and they to the
    // current job: its own settings are kept as they are.
    TBMJob settings;
    CopyJobFileFields(job, settings);
    const bool read = LoadFromFile(scratch, reason);
    // Done before the result is tested, because a failed load may already have passed on some
    // options.
    CopyJobFileFields(settings, job);
    if (!read)
        return false;
    // Taking from the end reverses the order: A, B, C is collected as C, B, A, and the backward
    // loop below inserts A, B, C again.
    std::vector<std::unique_ptr<TBMObject>> objects;
    while (scratch.Count() > 0)
        objects.push_back(scratch.TakeObject(scratch.Count() - 1));
    // The objects taken out here are destroyed at once, so pointers to them must not be used after
    // a restore.
    while (job.Count() > 0)
        job.TakeObject(job.Count() - 1);
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        job.InsertObject(job.Count(), std::move(*it));
    // Set last, so that the flag from the time of Save wins over whatever the exchange did to it.
    job.Saved = m_saved;
    return true;
}

} // namespace lx
