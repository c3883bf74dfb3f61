/*
 * Turns a job into the ready-made texts and switches of the information bars. FileInfoTexts
 * collects them, with FormatLength for the plate size and InfoLine for the job's info lines, whose
 * known placeholders Shown replaces by texts in the current language. Nothing is stored between
 * calls, so a change of language or job needs a new call.
 */
#include "shell/file_info.h"

#include <QFileInfo>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "platform/message_texts.h"

namespace lx {

// The format only supplies the number of decimals: "0.00" has its point at 1 and length 4, so 4 -
// 1 - 1 = 2 and 12.5 becomes "12.50". A format without a point gives none.
QString FormatLength(double value, const QString &lengthFormat)
{
    const int point = lengthFormat.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(lengthFormat.size()) - point - 1;
    return QString::number(value, 'f', decimals);
}

namespace {

// A new job's info lines hold placeholders in the language of the program
// that made the job (and, for the material, a fixed text the file format
// keeps); the bar shows them in the language in use now.
QString Shown(const QString &line)
{
    static const QStringList notSpecified = {QStringLiteral("keine Angaben"), QStringLiteral("not specified")};
    static const QStringList noMaterial = {QStringLiteral("Kein Material gewähl"), QStringLiteral("Kein Material gewählt"),
                                           QStringLiteral("No material chosen")};
    static const QStringList newPlate = {QStringLiteral("neues Schild"), QStringLiteral("new plate")};
    // Trimmed for the comparison only; a line that is no placeholder is returned with its blanks.
    const QString trimmed = line.trimmed();
    if (notSpecified.contains(trimmed, Qt::CaseInsensitive))
        return MessageText(169);
    if (newPlate.contains(trimmed, Qt::CaseInsensitive))
        return MessageText(103);
    if (noMaterial.contains(trimmed, Qt::CaseInsensitive)) {
        const QString text = LanguagePropertyDialog().GetText(91550);
        return text.isEmpty() ? line : text;
    }
    return line;
}

// A job with too few info lines is treated as one that says "not specified".
QString InfoLine(const TBMJob &job, int line)
{
    return line < job.JobInfo.size() ? Shown(job.JobInfo.at(line)) : MessageText(169);
}

} // namespace

TFileInfoTexts FileInfoTexts(const TBMJob &job, const QString &lengthFormat)
{
    TFileInfoTexts t;
    const TBMObject &plate = job.Plate();
    // A factor of 0 would divide by zero, so 100 stands in: a width of 5000 then shows as 50.
    const double factor = job.UnitFactor != 0 ? job.UnitFactor : 100;
    t.plateSize = FormatLength(plate.Width / factor, lengthFormat) + u'*'
                  + FormatLength(plate.Height / factor, lengthFormat) + u' ' + job.UnitName;
    t.lines = QString::number(job.LayoutLineCount);
    t.columns = QString::number(job.LayoutColumnCount);
    t.multipleEngrave = MessageText(plate.EngraveParams.MatrixFlag != 0 ? 58 : 59);
    t.fileName = QFileInfo(job.FileName).fileName();
    t.material = InfoLine(job, 5);
    t.materialComment = InfoLine(job, 4);
    t.materialComment2 = InfoLine(job, 6);
    t.showAdditionalComment = job.ShowCommentHint != 0;
    t.passwordLocked = job.PasswordProtected != 0;
    // Both conditions are needed: a protected job with another level keeps its text list.
    t.textListEnabled = !(job.PasswordProtected != 0 && job.PasswordLevel == 1);
    return t;
}

} // namespace lx
