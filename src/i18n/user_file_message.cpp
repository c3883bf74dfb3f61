/*
 * Turns a refused file into one message for the user: the problem picks the text, which is filled
 * with the file's path and, depending on the problem, the limit or the reason.
 */
#include "i18n/user_file_message.h"

#include <QDir>

#include <algorithm>

#include "i18n/language_text_store.h"

namespace lx {

QString UserFileRefusalText(const QString &path, UserFileProblem problem, const QString &reason, qint64 maxBytes)
{
    return UserFileRefusalText(LanguagePropertyDialog(), {path, problem, reason, maxBytes});
}

QString UserFileRefusalText(const TLanguagePropertyDialog &texts, const TUserFileRefusal &refusal)
{
    const QString name = QDir::toNativeSeparators(refusal.Path);
    QString shown;
    switch (refusal.Problem) {
    case UserFileProblem::None: return {};
    case UserFileProblem::NotRegular:
        if (const QString t = texts.GetText(99810); !t.isEmpty())
            shown = t.arg(name);
        break;
    case UserFileProblem::TooLarge:
        if (const QString t = texts.GetText(99811); !t.isEmpty()) {
            // Whole megabytes, rounded up, so the figure is never below the limit.
            const qint64 mb = std::max<qint64>(1, (refusal.MaxBytes + 1024 * 1024 - 1) / (1024 * 1024));
            // A limit of 1500000 bytes reads as 2, a limit of 0 as 1.
            shown = t.arg(name, QString::number(mb));
        }
        break;
    case UserFileProblem::Unreadable:
        // Both values go in with one arg call, so a "%2" inside the path is not taken for the
        // place of the reason.
        if (const QString t = texts.GetText(99812); !t.isEmpty())
            shown = t.arg(name, refusal.Reason);
        break;
    }
    // A store without the texts still names the file.
    if (shown.isEmpty())
        shown = UserFileProblemDescription(refusal.Path, refusal.Problem, refusal.Reason);
    return shown;
}

} // namespace lx
