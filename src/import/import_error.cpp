#include "import/import_error.h"

#include <QFile>
#include <QFileInfo>

#include "i18n/language_text_store.h"
#include "platform/notifier.h"

namespace lx {

QString ImportErrorMessage(const ImportFileError &error, const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName().isEmpty() ? fileName : QFileInfo(fileName).fileName();
    const QString offset = QString::number(error.Offset);
    const TLanguagePropertyDialog &texts = LanguagePropertyDialog();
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
    }
    return texts.GetText(17530).arg(name);
}

void ShowImportError(const ImportFileError &error, const QString &fileName)
{
    ShowError(ImportErrorMessage(error, fileName), LanguagePropertyDialog().GetText(51));
}

QByteArray ReadWholeFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportFileError(ImportFileError::Reason::Unreadable);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ImportFileError(ImportFileError::Reason::Unreadable);
    return bytes;
}

} // namespace lx
