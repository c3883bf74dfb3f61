/*
 * Turns the result of the general user-file check into a yes or no for PDF files, with a message
 * chosen by the kind of problem.
 */
#include "pdf/pdf_file_check.h"

#include "i18n/user_file_message.h"
#include "pdf/pdf_messages.h"
#include "platform/user_file_read.h"

namespace lx {

bool CheckPdfFileToRead(const QString &path, QString *error)
{
    QString reason;
    const UserFileProblem problem = CheckUserFile(path, PdfMaxFileBytes, &reason);
    if (problem == UserFileProblem::None)
        return true;
    // error may be null when only the answer matters.
    if (error)
        *error = problem == UserFileProblem::Unreadable ? PdfMessage(PdfText::CannotRead, path)
                                                        : UserFileRefusalText(path, problem, reason, PdfMaxFileBytes);
    return false;
}

} // namespace lx
