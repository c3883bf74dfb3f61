#pragma once
// The sources a table is imported from, read into entries: one wide string
// per text line, workbook row or cell, Word paragraph or table row. No
// window and no text list is touched; a source that cannot be read is
// refused with a problem and a technical detail, and SourceProblemMessage
// words it for the user.
#include <QString>
#include <QStringList>

#include <optional>

namespace lx {

struct TWorkbookSheet;

struct TTableSourceLimits {
    qint64 MaxFileBytes = 256ll * 1024 * 1024;
    qint64 MaxEntries = 2'000'000;
    int ToolTimeoutMs = 30'000;                      // antiword
    qint64 MaxToolOutputBytes = 64ll * 1024 * 1024; // antiword's text
    QString Antiword = QStringLiteral("antiword");  // the program, found on the path
};

enum class SourceProblem {
    None,
    Unreadable,    // missing, no permission, a read error
    TooLarge,      // the file, the entries or the program's output over the cap
    NotAWorkbook,
    NotADocument,
    ToolMissing,   // antiword is not installed
    ToolFailed,    // antiword failed or took too long
    Empty,         // nothing but blanks and line breaks
    NotText,       // NUL bytes, or mostly characters no text holds
};

struct TSourceRefusal {
    SourceProblem Problem = SourceProblem::None;
    QString Detail; // technical, for the second paragraph of the message
};

// The message naming the file, in the user's language, with the detail.
QString SourceProblemMessage(const QString &path, const TSourceRefusal &refusal);

// Breaks text into lines at CR LF, LF or CR; a final line break adds no
// empty line.
QStringList SplitTextLines(const QString &text);

// The bytes of a file to import: refused as Unreadable when it is missing,
// unreadable or no regular file (a pipe, a device, a folder), as TooLarge
// beyond limits.MaxFileBytes; never read further than that.
std::optional<QByteArray> ReadSourceBytes(const QString &path, TSourceRefusal *refusal,
                                          const TTableSourceLimits &limits = {});

// A text file, decoded by DecodeTextBytes (a byte-order mark, else UTF-8
// when valid, else the system code page), split into lines. A file without
// a character to import is refused as Empty, one that is no text (a NUL
// outside UTF-16 or UTF-32, or more than one in twenty characters a control
// character no text holds) as NotText.
std::optional<QStringList> ReadTextFileEntries(const QString &path, TSourceRefusal *refusal,
                                               const TTableSourceLimits &limits = {});

// A ".TBL" table file: lines decoded as a text file; the first line loses
// everything up to and including its last NUL. Empty as for a text file
// (its NULs and code-16 separators are its own).
std::optional<QStringList> ReadTableFileEntries(const QString &path, TSourceRefusal *refusal,
                                                const TTableSourceLimits &limits = {});

// The column separator of a text file's entries: preferred when some of the
// first lines hold it (or it is empty); else ";", a tab or "," when most of
// them hold it, in that order; else preferred.
QString DelimiterOfEntries(const QStringList &entries, const QString &preferred);

// Word documents: one entry per paragraph; a table row is one entry of its
// cells joined by WordCellSeparator. A .docx (a zip archive) is read from
// word/document.xml, a .doc through antiword; the kind is told by the
// file's first bytes.
inline const QString WordCellSeparator = QStringLiteral("\n\r");
std::optional<QStringList> ReadWordEntries(const QString &path, TSourceRefusal *refusal,
                                           const TTableSourceLimits &limits = {});
// The paragraphs and table rows of a document.xml.
std::optional<QStringList> WordDocumentXmlEntries(const QByteArray &xml, QString *error,
                                                  qint64 maxEntries = 2'000'000);

// A sheet read from its top left corner to the last used row and column:
// each cell one entry (cells), or each row one entry of every cell followed
// by delimiter.
QStringList SheetEntries(const TWorkbookSheet &sheet, const QString &delimiter, bool cells);

// Clipboard text line by line; removeQuote drops a leading double quote and
// then a trailing one; cells cuts each line at every delimiter.
QStringList ClipboardEntries(const QString &text, const QString &delimiter, bool removeQuote, bool cells);

} // namespace lx
