#pragma once
// A zip archive opened read-only, whose parts are read whole with a cap on
// their unpacked size (office files: workbooks, Word documents).
#include <QByteArray>
#include <QString>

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

private:
    zip *m_zip = nullptr;
};

} // namespace lx
