#pragma once
// Messages of the PDF layer, from the language table; they name the file and,
// where one is concerned, the page.
#include <QString>

namespace lx {

enum class PdfText {
    CannotRead,   // the file cannot be read as PDF
    Encrypted,    // a password is needed
    NoSuchPage,   // the page does not exist
    CannotWrite,  // the file cannot be written
    PageFailed,   // an operation on the page failed
    BadArea,      // a rectangle outside the page
};

QString PdfMessage(PdfText text, const QString &file, int page = 0);

} // namespace lx
