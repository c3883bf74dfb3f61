// Registers PCX with Qt's picture loading, linked into the program (Qt 6
// has no PCX plug-in of its own), so that every QImageReader and
// QImage::load of the program opens ".pcx" files.
#define QT_STATICPLUGIN
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QIODevice>
#include <QVariant>

#include "render/pcx_image.h"

namespace lx {

namespace {

// Peeks, so the bytes are still there for read. The version byte at 1 is not looked at here;
// LoadFromBytes decides on it later.
bool LooksLikePcx(QIODevice *device)
{
    const QByteArray head = device ? device->peek(4) : QByteArray();
    return head.size() == 4 && std::uint8_t(head[0]) == 10 && std::uint8_t(head[2]) == 1;
}

class PcxHandler final : public QImageIOHandler {
public:
    bool canRead() const override
    {
        if (!LooksLikePcx(device()))
            return false;
        setFormat("pcx");
        return true;
    }
    bool read(QImage *image) override
    {
        // No more than the longest picture takes: a device may not end.
        QIODevice *in = device();
        // A sequential device cannot tell its size in advance, so for it the limit is enforced by
        // the count in the loop, which overshoots by at most one piece of 1 MiB.
        if (!in->isSequential() && in->size() - in->pos() > PcxMaxFileBytes)
            return false;
        QByteArray bytes;
        for (;;) {
            const QByteArray piece = in->read(1 << 20);
            if (piece.isEmpty())
                break;
            bytes += piece;
            if (bytes.size() > PcxMaxFileBytes)
                return false;
        }
        // Decoded into a local image, so the caller's image is untouched on failure.
        QImage decoded;
        if (DecodePcx(bytes, decoded) != PcxError::None)
            return false;
        *image = decoded;
        return true;
    }
    bool write(const QImage &image) override
    {
        QByteArray bytes;
        return EncodePcx(image, bytes) == PcxError::None && device()->write(bytes) == bytes.size();
    }
    bool supportsOption(ImageOption option) const override { return option == Size; }
    // Answers from the first 12 header bytes without decoding or consuming them, with the same
    // inclusive edges as LoadFromBytes: 0 to 639 gives 640. It has to be asked before read, which
    // moves the device on.
    QVariant option(ImageOption option) const override
    {
        if (option != Size || !device())
            return {};
        const QByteArray head = device()->peek(12);
        if (head.size() < 12)
            return {};
        auto word = [&](int at) { return int(std::uint8_t(head[at]) | (std::uint8_t(head[at + 1]) << 8)); };
        return QSize(word(8) - word(4) + 1, word(10) - word(6) + 1);
    }
};

} // namespace

class PcxImagePlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "pcx_image_plugin.json")
public:
    // A named format is answered by name alone, whatever the device holds. With an empty format
    // the content decides about reading, while writing just needs a writable device.
    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override
    {
        if (format.compare("pcx", Qt::CaseInsensitive) == 0)
            return CanRead | CanWrite;
        if (!format.isEmpty())
            return {};
        Capabilities caps;
        if (device && device->isReadable() && LooksLikePcx(device))
            caps |= CanRead;
        if (device && device->isWritable())
            caps |= CanWrite;
        return caps;
    }
    // The caller owns the new handler, as Qt's plug-in interface lays down; the device is merely
    // borrowed.
    QImageIOHandler *create(QIODevice *device, const QByteArray &format) const override
    {
        auto *handler = new PcxHandler;
        handler->setDevice(device);
        handler->setFormat(format.isEmpty() ? QByteArray("pcx") : format);
        return handler;
    }
};

} // namespace lx

#include "pcx_image_plugin.moc"
