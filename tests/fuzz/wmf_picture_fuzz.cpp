// libFuzzer target: metafiles played by libwmf into SVG and drawn by Qt's
// SVG renderer. A file it cannot play is an ImportFileError; a picture is
// never larger than the cap.
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "import/import_error.h"
#include "import/metafile_picture.h"

#include "fuzz_seeds.h"

using namespace lx;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QGuiApplication app(*argc, *argv);
    fuzz::WriteSeeds({{QStringLiteral("many_records.wmf"), fuzz::ManyLineRecords(300000)},
                      {QStringLiteral("some_records.wmf"), fuzz::ManyLineRecords(2000)}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray wmf(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const QImage image = RenderMetafilePicture(wmf, 1);
        if (qint64(image.width()) * image.height() > (qint64(64) << 20))
            std::abort();
    } catch (const ImportFileError &) {
    }
    return 0;
}
