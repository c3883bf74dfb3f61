#pragma once
// Reading Auto-Job scripts: the bytes as text (a byte-order mark decides;
// without one, UTF-8 when the bytes are valid UTF-8, else Windows-1252),
// split into lines; and the paths scripts name, held inside their folders.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

#include "platform/user_file_read.h"

namespace lx {

// Far beyond any script; a larger file is refused unread.
inline constexpr qint64 MaxScriptFileBytes = 16ll * 1024 * 1024;

QString DecodeScriptBytes(const QByteArray &bytes);
// Lines as a script file: UTF-16 (little-endian) with byte-order mark,
// each line ended by CR LF.
QByteArray EncodeScriptLines(const QStringList &lines);

// The lines saved (atomically, encoded as above) under name with ".lpj"
// added: with strict unless it ends in ".lpj", else unless it holds it.
// The path, or empty after an error message.
QString SaveScriptFile(const QString &name, const QStringList &lines, bool strict);

// Lines split at CR LF, LF or CR; a last line break adds no empty line.
QStringList SplitScriptLines(const QString &text);

// The lines of a script file (or a list or data file written like one),
// read through ReadUserFile with MaxScriptFileBytes: none when it is
// missing, unreadable, no regular file or larger; refusal (when given)
// then says why.
std::optional<QStringList> ReadScriptFileLines(const QString &path, TUserFileRead *refusal = nullptr);

// A script line as the interpreter reads it outside data blocks: tabs
// removed (with removeTabs, unless the line sets a separator), a line
// starting with "/" empty, "//...//" pairs cut out, a last unpaired "//"
// ending the line.
QString StripScriptComments(QString line, bool removeTabs);
// Whether nothing but blanks of the line is left for the interpreter (a
// comment line); an empty line is no comment.
bool IsScriptCommentLine(const QString &line);

// A path named by a script or a table cell, resolved inside folder: a
// bare or relative name is taken below folder, "\" counts as "/", the
// name is found without regard to case, and the canonical path (links
// followed) must lie below the canonical folder. Empty when the path
// climbs out with "..", lies outside, or a link leads out. A file that
// does not exist is allowed (its folder must still lie inside).
QString ConfineScriptPath(const QString &value, const QString &folder);

} // namespace lx
