#include "i18n/user_file_message.h"

#include <QDir>

#include <algorithm>

#include "i18n/language_text_store.h"

namespace lx {

QString UserFileRefusalText(const QString &path, UserFileProblem problem, const QString &reason, qint64 maxBytes)
{
    const QString name = QDir::toNativeSeparators(path);
    const TLanguagePropertyDialog &texts = LanguagePropertyDialog();
    switch (problem) {
    case UserFileProblem::None: return {};
    case UserFileProblem::NotRegular: return texts.GetText(99810).arg(name);
    case UserFileProblem::TooLarge: {
        // Whole megabytes, rounded up, so the figure is never below the limit.
        const qint64 mb = std::max<qint64>(1, (maxBytes + 1024 * 1024 - 1) / (1024 * 1024));
        return texts.GetText(99811).arg(name, QString::number(mb));
    }
    case UserFileProblem::Unreadable: return texts.GetText(99812).arg(name, reason);
    }
    return {};
}

} // namespace lx
