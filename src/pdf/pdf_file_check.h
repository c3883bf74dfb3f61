#pragma once
// A PDF named for reading is looked at before poppler or qpdf opens it by
// its name: they would wait on a pipe for good, and a sparse file of many
// gigabytes sends them scanning it whole for a cross-reference table.
#include <QString>

namespace lx {

// Print files with many large pictures reach a gigabyte; twice that is
// beyond any real one.
inline constexpr qint64 PdfMaxFileBytes = qint64(2) << 30;

// True for a regular file (links followed) of at most PdfMaxFileBytes.
// Otherwise false with the user's message naming the file in *error: the
// usual "cannot be read" for a missing or unreadable file, the refusal for
// a pipe, a device, a folder or a file too large (nothing is opened).
bool CheckPdfFileToRead(const QString &path, QString *error);

} // namespace lx
