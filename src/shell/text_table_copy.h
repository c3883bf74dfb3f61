#pragma once
// The safety copy of the job while the text table editor is open: a private
// file in the user's cache folder, so that two editors never share one, read
// back whole on Cancel and removed when the editor closes.
#include <QString>

#include <cstdint>
#include <memory>

class QTemporaryFile;

namespace lx {

class TBMJob;

class TTextTableSafetyCopy {
public:
    TTextTableSafetyCopy();
    ~TTextTableSafetyCopy();
    TTextTableSafetyCopy(const TTextTableSafetyCopy &) = delete;
    TTextTableSafetyCopy &operator=(const TTextTableSafetyCopy &) = delete;

    // The user's cache folder (XDG).
    static QString DefaultFolder();
    // Writes the job into a new file of folder (empty: DefaultFolder). The
    // job keeps its file name and saved flag. False, with the reason, when
    // the copy cannot be written.
    bool Save(TBMJob &job, QString *reason, const QString &folder = {});
    // Gives the job the objects of the copy back. A copy that cannot be read
    // leaves the job as it is. The job keeps its file name and settings; its
    // saved flag is the one it had when the copy was made.
    bool Restore(TBMJob &job, QString *reason);
    QString FileName() const;

private:
    std::unique_ptr<QTemporaryFile> m_file;
    std::uint8_t m_saved = 1;
};

} // namespace lx
