#include "shell/file_dialog_service.h"

#include <QFileInfo>

#include <memory>

#include <QColor>
#include <QPainter>

#include "files/job_file.h"
#include "files/symbol_file.h"
#include "model/bm_job.h"
#include "model/job_file_format.h"
#include "platform/user_file_read.h"

namespace lx {

namespace {

class CancellingFileDialogs final : public TFileDialogService {
public:
    TFileDialogAnswer Run(const TFileDialogRequest &request) override
    {
        TFileDialogAnswer answer;
        answer.FilterIndex = request.FilterIndex;
        return answer;
    }
};

CancellingFileDialogs &Cancelling()
{
    static CancellingFileDialogs service;
    return service;
}

TFileDialogService *gService = nullptr;

} // namespace

TFileDialogService &FileDialogs()
{
    return gService ? *gService : Cancelling();
}

TFileDialogService *SetFileDialogService(TFileDialogService *service)
{
    TFileDialogService *previous = gService;
    gService = service;
    return previous;
}

QStringList FileDialogNameFilters(const QString &filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &p : patterns)
            p = p.trimmed();
        out << parts.at(i).trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

QString WithDefaultExtension(const QString &fileName, const QString &extension)
{
    if (fileName.isEmpty() || extension.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + QLatin1Char('.') + extension;
}

bool ReadHeader(const QString &path, TJobHeaderPreview &preview, QString *error)
{
    // A job of its own with a plate: the reader starts from it and from a
    // fresh default object, never from the program's. Only the header is
    // read, and a pipe or a device named like a job is refused unopened.
    TBMJob scratch;
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    scratch.AddObject(std::move(plate));
    const TBMObject defaultObject;
    TJobFileReadSettings settings;
    settings.HeaderAndPlateOnly = true;
    QString reason;
    const std::unique_ptr<TJobFileContent> content = ReadJobFileAt(path, scratch, defaultObject, settings, reason);
    if (!content) {
        // A damaged file only leaves the preview empty.
        if (error)
            *error = reason;
        return false;
    }
    preview.InfoLines = content->Job.JobInfo;
    preview.Preview = content->Header.Preview;
    return true;
}

QImage SymbolPreviewPicture(const QString &path, bool showPreview, const QColor &window)
{
    QImage picture(SymbolPreviewSide, SymbolPreviewSide, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QFileInfo info(path);
    if (info.suffix().compare(QLatin1String("bms"), Qt::CaseInsensitive) != 0 || !info.isFile())
        return picture;
    if (!showPreview) {
        picture.fill(window);
        return picture;
    }
    // A symbol's header and picture come first; a huge file is no symbol.
    constexpr qint64 kLargestSymbol = 64 * 1024 * 1024;
    const TUserFileRead read = ReadUserFile(path, kLargestSymbol);
    if (!read)
        return picture;
    QImage preview;
    try {
        preview = ReadSymbolData(read.Bytes, true).Preview;
    } catch (const std::exception &) {
        // Browsing past a damaged file only shows white.
        return picture;
    }
    if (preview.isNull())
        return picture;
    QPainter p(&picture);
    p.drawImage(QPoint(3, 3), preview, QRect(0, 0, 69, 69));
    return picture;
}

} // namespace lx
