/*
 * Takes job files one after another through ConvertJobFile into a single output folder.
 * ConvertFiles makes a Converter for one run: the constructor fixes the version tag and the
 * folder, and Run creates the folder, then takes one file, one folder or a whole tree. Each way
 * ends in ConvertFile, which sorts the outcome into m_result. Two members carry state between
 * files: m_taken keeps the output names apart, and a text in m_result.Error ends the run.
 */
#include "files/job_file_converter.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "files/job_file.h"

namespace lx {

namespace {

QString Suffix(ConvertTarget target)
{
    switch (target) {
    case ConvertTarget::Version186: return QStringLiteral("-186");
    case ConvertTarget::Version260: return QStringLiteral("-260");
    case ConvertTarget::Version270: return QStringLiteral("-270");
    }
    return QStringLiteral("-186");
}

bool IsJobFileName(const QString &name) { return name.endsWith(QLatin1String(".qxf"), Qt::CaseInsensitive); }

class Converter {
public:
    Converter(const TConvertRequest &request, const ConvertProgress &progress)
        : m_tag(ConvertTargetTag(request.Target)), m_progress(progress)
    {
        m_result.OutputFolder = request.OutputFolder.isEmpty() ? ConvertOutputFolder(request.Folder, request.Target)
                                                               : QDir::cleanPath(request.OutputFolder);
        // Made absolute so that it compares with the absolute subfolder paths from Walk, even when
        // the request gave a relative folder.
        m_outputCanonical = QFileInfo(m_result.OutputFolder).absoluteFilePath();
    }

    TConvertResult Run(const TConvertRequest &request)
    {
        if (!QDir().mkpath(m_result.OutputFolder)) {
            m_result.Error = FileMessageText(88009, u"The output folder %1 cannot be created.").arg(m_result.OutputFolder);
            return m_result;
        }
        if (!request.ConvertAllFiles)
            ConvertFile(QDir(request.Folder).filePath(request.FileName));
        else if (!request.IncludeSubfolders)
            ConvertFolderFiles(request.Folder);
        else
            Walk(request.Folder);
        return m_result;
    }

private:
    // Error doubles as the stop flag. A refused source goes to Skipped and leaves it empty, so the
    // run goes on to the next file.
    bool Stopped() const { return !m_result.Error.isEmpty(); }

    bool IsOutputFolder(const QString &path) const
    {
        return QFileInfo(path).absoluteFilePath() == m_outputCanonical;
    }

    void Walk(const QString &folder)
    {
        const QDir dir(folder);
        for (const QFileInfo &sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
            if (Stopped())
                return;
            // Following links could lead round in a circle. An output folder inside the source
            // tree must be left out, or files just converted would be converted again.
            if (sub.isSymLink() || IsOutputFolder(sub.absoluteFilePath()))
                continue;
            Walk(sub.absoluteFilePath());
        }
        // Subfolders come first, so their files get first pick of the names: with Sub/A.qxf and
        // A.qxf, the folder's own file becomes "A (2).qxf".
        ConvertFolderFiles(folder);
    }

    void ConvertFolderFiles(const QString &folder)
    {
        const QDir dir(folder);
        for (const QFileInfo &file : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
            if (Stopped())
                return;
            if (IsJobFileName(file.fileName()))
                ConvertFile(file.absoluteFilePath());
        }
    }

    // A name no earlier file of this run has taken: "Name (2).qxf" and so on.
    QString TargetFor(const QString &source)
    {
        const QFileInfo info(source);
        QString name = info.fileName();
        // Compared in lower case, so "PART.qxf" after "Part.qxf" becomes "PART (2).qxf". Only
        // names from this run count, not files already in the output folder.
        for (int n = 2; m_taken.contains(name.toLower()); ++n)
            name = QStringLiteral("%1 (%2).%3").arg(info.completeBaseName()).arg(n).arg(info.suffix());
        return QDir(m_result.OutputFolder).filePath(name);
    }

    void ConvertFile(const QString &source)
    {
        if (m_progress)
            m_progress(source, int(m_result.Converted.size()) + 1);
        const QString target = TargetFor(source);
        QString reason;
        switch (ConvertJobFile(source, target, m_tag, &reason)) {
        case ConvertOutcome::Converted:
            break;
        case ConvertOutcome::SourceRefused:
            m_result.Skipped.push_back({source, reason});
            return;
        case ConvertOutcome::TargetNotWritten:
            m_result.Error = FileMessageText(88011, u"%1 could not be written: %2").arg(target, reason);
            return;
        }
        // Recorded only after a successful write: a refused source does not use up its name.
        m_taken.insert(QFileInfo(target).fileName().toLower());
        m_result.Converted.push_back({source, target});
        if (QFileInfo(target).fileName() != QFileInfo(source).fileName())
            m_result.Renamed.push_back({source, target});
    }

    QString m_tag;
    // Held by reference: the callback has to outlive the Converter, as it does within
    // ConvertFiles.
    const ConvertProgress &m_progress;
    TConvertResult m_result;
    QString m_outputCanonical;
    QSet<QString> m_taken;
};

} // namespace

QString ConvertTargetTag(ConvertTarget target)
{
    switch (target) {
    case ConvertTarget::Version186: return QStringLiteral("LUDEX/BM3.0/BUILD-403");
    case ConvertTarget::Version260: return QStringLiteral("LUDEX/BM3.0/BUILD-405");
    case ConvertTarget::Version270: return QString();
    }
    return QString();
}

QString ConvertOutputFolder(const QString &sourceFolder, ConvertTarget target)
{
    // Without cleaning, "/jobs/" would give "/jobs/-186", a folder inside the source, instead of
    // "/jobs-186".
    QString folder = QDir::cleanPath(sourceFolder);
    return folder + Suffix(target);
}

TConvertResult ConvertFiles(const TConvertRequest &request, const ConvertProgress &progress)
{
    Converter converter(request, progress);
    return converter.Run(request);
}

} // namespace lx
