#pragma once
// What the user is told when a file they named is refused by the reader
// (platform/user_file_read.h): in their language, naming the file.
#include <QString>

#include "platform/user_file_read.h"

namespace lx {

// Empty for UserFileProblem::None. maxBytes is the limit the caller gave.
QString UserFileRefusalText(const QString &path, UserFileProblem problem, const QString &reason, qint64 maxBytes);
inline QString UserFileRefusalText(const QString &path, const TUserFileRead &read, qint64 maxBytes)
{
    return UserFileRefusalText(path, read.Problem, read.Reason, maxBytes);
}

class TLanguagePropertyDialog;
// The same in the language of texts (a window's own store).
QString UserFileRefusalText(const TLanguagePropertyDialog &texts, const TUserFileRefusal &refusal);

} // namespace lx
