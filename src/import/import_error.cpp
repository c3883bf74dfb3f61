/*
 * Turns import failures into messages for the user and reads files under a size limit.
 * ReadWholeFile converts the problem reported by the reader into an ImportFileError; an importer
 * lets it travel up to a catch, where ShowImportError picks the text for its reason.
 */
#include "import/import_error.h"

#include <QFileInfo>

#include <algorithm>

#include "i18n/language_text_store.h"
#include "platform/notifier.h"
#include "platform/user_file_read.h"

namespace lx {

QString ImportErrorMessage(const ImportFileError &error, const QString &fileName)
{
    // A path ending in a slash has no file name part; the text is then shown as it was passed.
    const QString name = QFileInfo(fileName).fileName().isEmpty() ? fileName : QFileInfo(fileName).fileName();
    const QString offset = QString::number(error.Offset);
    const TLanguagePropertyDialog &texts = LanguagePropertyDialog();
    // Line positions have their own texts for four reasons; the remaining reasons share the
    // general one in the default branch.
    if (error.OffsetIsLine) {
        switch (error.What) {
        case ImportFileError::Reason::BadNumber: return texts.GetText(17533).arg(name, offset);
        case ImportFileError::Reason::Truncated: return texts.GetText(17534).arg(name, offset);
        case ImportFileError::Reason::TooLarge: return texts.GetText(17536).arg(name, offset);
        case ImportFileError::Reason::OverBudget: return texts.GetText(88350).arg(name, offset);
        default: return texts.GetText(17535).arg(name, offset);
        }
    }
    switch (error.What) {
    // Passing both values to one arg call fills them in a single pass, so a "%2" inside a file
    // name is not taken for a placeholder.
    case ImportFileError::Reason::BadNumber: return texts.GetText(17525).arg(name, offset);
    case ImportFileError::Reason::Truncated: return texts.GetText(17526).arg(name, offset);
    case ImportFileError::Reason::BadPicture: return texts.GetText(17527).arg(name);
    case ImportFileError::Reason::TooLarge: return texts.GetText(17528).arg(name);
    case ImportFileError::Reason::Damaged: return texts.GetText(17529).arg(name, offset);
    case ImportFileError::Reason::Unreadable: return texts.GetText(17530).arg(name);
    case ImportFileError::Reason::UnknownKind: return texts.GetText(17531).arg(name);
    case ImportFileError::Reason::FontCutOff: return texts.GetText(17550).arg(name, offset);
    case ImportFileError::Reason::FontTooLarge: return texts.GetText(17551).arg(name);
    case ImportFileError::Reason::FontEmpty: return texts.GetText(17552).arg(name);
    case ImportFileError::Reason::OverBudget: return texts.GetText(88351).arg(name);
    case ImportFileError::Reason::NotRegular: return texts.GetText(99870).arg(name);
    case ImportFileError::Reason::FileTooLarge: {
        // Whole megabytes, rounded up, so the figure is never below the limit.
        const std::int64_t mb = std::max<std::int64_t>(1, (error.LimitBytes + (1 << 20) - 1) >> 20);
        // The default limit of 288 MB gives exactly 288, one byte more would give 289, and a limit
        // left at 0 still shows 1.
        return texts.GetText(99871).arg(name, QString::number(mb));
    }
    }
    // Reached only by a value outside the enumeration, since the switch handles every named
    // reason.
    return texts.GetText(17530).arg(name);
}

void ShowImportError(const ImportFileError &error, const QString &fileName)
{
    ShowError(ImportErrorMessage(error, fileName), LanguagePropertyDialog().GetText(51));
}

QByteArray ReadWholeFile(const QString &fileName, std::int64_t maxBytes)
{
    TUserFileRead read = ReadUserFile(fileName, maxBytes);
    switch (read.Problem) {
    case UserFileProblem::None: break;
    case UserFileProblem::Unreadable: throw ImportFileError(ImportFileError::Reason::Unreadable);
    case UserFileProblem::NotRegular: throw ImportFileError(ImportFileError::Reason::NotRegular);
    case UserFileProblem::TooLarge: {
        ImportFileError error(ImportFileError::Reason::FileTooLarge);
        // The message takes its megabyte figure from here, so it names the limit of this call and
        // not the default.
        error.LimitBytes = maxBytes;
        throw error;
    }
    }
    // A member is not moved implicitly on return; the explicit move hands the bytes over without
    // sharing them.
    return std::move(read.Bytes);
}

} // namespace lx
