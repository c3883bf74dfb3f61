#pragma once
// A zip archive opened read-only, whose parts are read whole with a cap on
// their unpacked size (office files: workbooks, Word documents).
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

struct zip;

namespace lx {

class TZipArchive {
public:
    // Check IsOpen(); a file that is no zip archive leaves it closed.
    explicit TZipArchive(const QString &path);
    ~TZipArchive();
    TZipArchive(const TZipArchive &) = delete;
    TZipArchive &operator=(const TZipArchive &) = delete;

    bool IsOpen() const { return m_zip != nullptr; }
    // The part named (without regard to case), or none with a reason:
    // missing, larger than maxBytes unpacked ("too large"), or damaged.
    std::optional<QByteArray> Part(const QString &name, qint64 maxBytes, QString *error) const;
    // The unpacked size the archive states for the part (without regard
    // to case; Part holds it to that size), or none when it is missing.
    std::optional<qint64> PartSize(const QString &name) const;
    // Every part's name in archive order (folders included).
    QStringList PartNames() const;

private:
    zip *m_zip = nullptr;
};

// A new archive of the named parts in the given order, deflated, as bytes;
// none with a reason when libzip refuses.
std::optional<QByteArray> BuildZipArchive(const QList<QPair<QString, QByteArray>> &parts, QString *error);

} // namespace lx
