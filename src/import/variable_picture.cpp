#include "import/variable_picture.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <new>

#include "import/import_budget.h"
#include "import/import_error.h"
#include "import/import_filter.h"
#include "import/metafile_picture.h"
#include "platform/ini_file.h"
#include "platform/user_file_read.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"

namespace lx {

namespace {

QString ExistingFile(const QString &path)
{
    const QString found = FindFileIgnoringCase(path);
    return QFileInfo(found).isFile() ? found : QString();
}

// A name from a text list can be anything: the file is read through the
// gate (no pipe waited on, no device read without end) and decoded from
// memory.
bool Decode(const QString &path, QImage &bitmap, const char *format)
{
    TUserFileRead read = ReadUserFile(path, kImportMaxFileBytes);
    if (!read)
        return false;
    QBuffer buffer(&read.Bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (size.isValid() && std::int64_t(size.width()) * size.height() > kImportMaxPixels)
        return false;
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    bitmap = image.convertToFormat(QImage::Format_RGB32);
    return true;
}

VariablePictureKind Fallback(QImage &bitmap)
{
    const bool useError = !ProgramOptions || ProgramOptions->UseGraphicErrorBitmap;
    if (useError) {
        const QString error = ExistingFile(QDir(ProgramDir()).filePath(QStringLiteral("Fehler.jpg")));
        if (!error.isEmpty() && Decode(error, bitmap, "jpg"))
            return VariablePictureKind::ErrorPicture;
    }
    bitmap = QImage(10, 10, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    return VariablePictureKind::Blank;
}

// Rastered at WMFRESOLUTION times its size, or (IMPORTWMFASBMP off) imported
// as vectors at the import dialog's last position and scales, the bitmap
// left as it was. False for a file that cannot be read.
bool LoadMetafile(const QString &path, QImage &bitmap)
{
    const TUserFileRead read = ReadUserFile(path, kImportMaxFileBytes);
    if (!read)
        return false;
    const QByteArray &metafile = read.Bytes;
    if (ProgramOptions && !ProgramOptions->ImportWMFAsBMP)
        return ImportFilter().ImportMetafileVectors(metafile, path);
    try {
        bitmap = RenderMetafilePicture(metafile, ProgramOptions ? ProgramOptions->WMFResolution : 10);
    } catch (const ImportFileError &) {
        return false;
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

} // namespace

VariablePictureKind LoadVariableFieldPictureKind(const QString &fileName, QImage &bitmap)
{
    if (fileName.isEmpty())
        return Fallback(bitmap);
    const QString base = QFileInfo(fileName).fileName();
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot >= 0 ? base.mid(dot) : QString();
    const QString asGiven = ExistingFile(fileName);
    struct Kind {
        const char *suffix;
        VariablePictureKind kind;
    };
    for (const Kind k : {Kind{".bmp", VariablePictureKind::Bmp}, Kind{".jpg", VariablePictureKind::Jpg},
                         Kind{".wmf", VariablePictureKind::Wmf}}) {
        const QString x = QLatin1String(k.suffix);
        const QString withSuffix = ExistingFile(fileName + x);
        const bool applies = !withSuffix.isEmpty() || (!asGiven.isEmpty() && ext.compare(x, Qt::CaseInsensitive) == 0);
        if (!applies)
            continue;
        const QString used = ext.isEmpty() ? withSuffix : (asGiven.isEmpty() ? withSuffix : asGiven);
        if (k.kind == VariablePictureKind::Wmf)
            return LoadMetafile(used, bitmap) ? k.kind : Fallback(bitmap);
        // Only the first kind that applies is loaded; a file that does not
        // decode shows the error picture.
        if (!used.isEmpty() && Decode(used, bitmap, k.kind == VariablePictureKind::Bmp ? "bmp" : "jpg"))
            return k.kind;
        return Fallback(bitmap);
    }
    return Fallback(bitmap);
}

bool LoadVariableFieldPicture(const QString &fileName, QImage &bitmap)
{
    LoadVariableFieldPictureKind(fileName, bitmap);
    return true;
}

} // namespace lx
