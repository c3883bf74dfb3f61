#pragma once
// A file that an import cannot read whole. The import then adds nothing to
// the job; the message names the file (and for plots the byte offset) in
// the user's language.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>

#include "import/import_budget.h"

namespace lx {

class ImportFileError : public std::runtime_error {
public:
    enum class Reason {
        BadNumber,      // a plot number that does not convert (offset set)
        Truncated,      // a metafile ending inside a record or bitmap (offset set)
        BadPicture,     // a picture that does not decode
        TooLarge,       // sizes beyond what the import accepts
        Damaged,        // a header or record that cannot be (offset set)
        UnknownKind,    // an extension no import reads
        Unreadable,     // the file cannot be opened
        FontCutOff,     // a logo font ending inside its tables (offset set)
        FontTooLarge,   // a logo font drawing beyond the range or work the import accepts
        FontEmpty,      // a logo font whose glyphs draw nothing
        OverBudget,     // more objects, points or memory than one import may take
        NotRegular,     // a pipe, a device or a folder instead of a file
        FileTooLarge,   // more bytes than the import reads (LimitBytes set)
    };
    ImportFileError(Reason reason, std::int64_t offset = -1)
        : std::runtime_error("import file error"), What(reason), Offset(offset)
    {
    }
    // Text files (drawings) name the line instead of the byte.
    static ImportFileError AtLine(Reason reason, std::int64_t line)
    {
        ImportFileError e(reason, line);
        e.OffsetIsLine = true;
        return e;
    }
    Reason What;
    std::int64_t Offset; // -1: none
    bool OffsetIsLine = false;
    std::int64_t LimitBytes = 0; // FileTooLarge: the limit the import read to
};

// The message for the user: the reason, the file name and the byte offset.
QString ImportErrorMessage(const ImportFileError &error, const QString &fileName);
// That message in an error box.
void ShowImportError(const ImportFileError &error, const QString &fileName);

// The file's bytes, at most maxBytes of them: Unreadable when it cannot be
// opened or read whole, NotRegular for a pipe, a device or a folder (never
// opened), FileTooLarge beyond maxBytes (never read).
QByteArray ReadWholeFile(const QString &fileName, std::int64_t maxBytes = kImportMaxFileBytes);

} // namespace lx
