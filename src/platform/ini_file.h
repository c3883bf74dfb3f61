#pragma once
// INI files with the private-profile rules the settings rely on: names match
// without regard to case, the first matching key wins, blanks around a value
// and one pair of enclosing quotes are dropped, at most 2,047 characters are
// read. Every write reaches the file at once, through a temporary file and a
// rename; comments and the order of sections and keys survive writes.
// Parsed files are shared per path and re-read when they change on disk.
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <stdexcept>
#include <utility>

#include "platform/code_page.h"
#include "platform/user_file_read.h"

namespace lx {

// "Unable to write to <path>"
class IniWriteError : public std::runtime_error {
public:
    explicit IniWriteError(const QString &path);
    QString path() const { return m_path; }

private:
    QString m_path;
};

// A larger file reads as empty and is not written over.
inline constexpr qint64 MaxIniFileBytes = 64ll * 1024 * 1024;

class IniFile {
public:
    explicit IniFile(QString path, CodePage codePage = CodePage::Cp1252);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    const QString &fileName() const { return m_path; }
    CodePage codePage() const { return m_codePage; }

    // Why a file that is there reads as empty: a pipe, a device or a folder
    // (NotRegular), larger than MaxIniFileBytes (TooLarge), or Unreadable
    // (reason says why). None when it was read or nothing is there. A file
    // a user named is checked with this before its values are taken.
    UserFileProblem ReadProblem(QString *reason = nullptr) const;

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Decimal integer; a value that is not a number gives the default.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // A non-zero integer is true.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
    // Decimal number with "." or "," as separator; the default when malformed.
    double ReadFloat(const QString &section, const QString &key, double defaultValue) const;

    // Throw IniWriteError when the file cannot be written; the file is then unchanged.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);
    void WriteFloat(const QString &section, const QString &key, double value);
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    // Sections in file order; keys of one section in file order.
    QStringList ReadSections() const;
    QStringList ReadSection(const QString &section) const;
    // Every key of a section in file order with its value as ReadString
    // gives it (the first of equal keys only). One pass for bulk readers.
    QList<std::pair<QString, QString>> ReadSectionValues(const QString &section) const;

    // Between BeginUpdate and EndUpdate writes are kept in memory and
    // written once by EndUpdate (which throws IniWriteError on failure).
    // Nested calls are counted.
    void BeginUpdate();
    void EndUpdate();

private:
    struct Impl;
    QString m_path;
    CodePage m_codePage;
    Impl *m_impl;
};

// While a session lives on a thread, a file that thread reads is compared
// with the disk once, at its first read, instead of at every read: for
// loaders that read hundreds of keys in a row. Writes still compare first,
// so a change made meanwhile by another writer is kept, and the first read
// after the session sees it. Sessions nest.
class IniReadSession {
public:
    IniReadSession();
    ~IniReadSession();
    IniReadSession(const IniReadSession &) = delete;
    IniReadSession &operator=(const IniReadSession &) = delete;
};

// Values that begin or end with a blank or are themselves enclosed in quotes
// are written in double quotes, so that they read back as written; line
// breaks in a value become blanks (a value is one line). Keys and sections
// whose names would break the line structure (empty, "=" in a key, "]" in a
// section, line breaks) are refused with std::invalid_argument.

// The reader's rules, shared with the language files' own one-pass reader:
// blanks are what C's isspace calls blank (a no-break space is text); a
// value is trimmed, loses one pair of enclosing quotes and is cut at 2,047
// characters.
bool IniIsBlank(QChar c);
QStringView IniTrimBlanks(QStringView s);
QString IniValueFromRaw(QStringView raw);

// 1250 for POLISH.INI (its texts are Central European), 1252 for all others.
CodePage CodePageForIniFile(const QString &fileName);

// The case-insensitive lookup of a file name that came over from Windows:
// returns the existing path whose components match without regard to case,
// or the path unchanged when nothing matches.
QString FindFileIgnoringCase(const QString &path);

} // namespace lx
