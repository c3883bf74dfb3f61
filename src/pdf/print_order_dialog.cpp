/*
 * Carries out the actions ticked in the dialog when OK is pressed. The first step saves a template
 * and a job file of the same base name, and the last writes a PDF order sheet beside them. The
 * template path chosen in the first step is the only link between the two, so without it no sheet
 * is made. A step that fails returns false, which keeps the dialog open, while files written by
 * earlier steps stay on disk.
 */
#include "pdf/print_order_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include "files/job_file.h"
#include "files/material_file.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "pdf/order_sheet.h"
#include "platform/ini_file.h"
#include "platform/notifier.h"
#include "settings/dialog_controls_widget.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"

namespace lx {

namespace {

constexpr int kTemplateFilterText = 98252;
constexpr int kNoTemplateText = 98253;
constexpr int kOverwriteText = 98254;
constexpr int kSheetFailedText = 98255;
constexpr int kMetafileText = 98256;

// A translated text without the placeholder still shows the argument, since it is then added at
// the end: "Replace %1?" takes it in the middle, "Failed: " gets it behind.
QString WithArgument(const QString &text, const QString &argument)
{
    return text.contains(QLatin1String("%1")) ? text.arg(argument) : text + argument;
}

} // namespace

TPrintOrderDlg::TPrintOrderDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent), m_store(store), m_translation(store, TranslationSlot::PrintOrderDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("PrintOrderDlg"));
    PrintOrderCheck = NamedCheck("PrintOrderCheck", QString());
    PrintPreviewCheck = NamedCheck("PrintPreviewCheck", QString());
    SaveFilesCheck = NamedCheck("SaveFilesCheck", QString());
    auto *column = new QVBoxLayout(contentArea());
    column->setContentsMargins(0, 0, 0, 0);
    // All three start ticked, so OK without any change saves the files and writes the sheet with
    // its preview.
    for (QCheckBox *box : {PrintOrderCheck, PrintPreviewCheck, SaveFilesCheck}) {
        box->setChecked(true);
        column->addWidget(box);
    }
    Translate();
}

void TPrintOrderDlg::Translate()
{
    setWindowTitle(m_store.GetText(27450));
    PrintOrderCheck->setText(m_store.GetText(27451));
    PrintPreviewCheck->setText(m_store.GetText(27452));
    SaveFilesCheck->setText(m_store.GetText(27453));
    OKButton->setText(m_store.GetText(178));
    CancelButton->setText(m_store.GetText(179));
}

bool TPrintOrderDlg::OKButtonClick()
{
    // Cleared first, so that a run that ends early does not leave OrderSheetFile() naming the
    // sheet of an earlier one.
    m_orderSheet.clear();
    if (!CurrentJob)
        return true;
    TBMJob &job = *CurrentJob;

    // 1. The template and the job beside it. Without a chosen template the
    // job keeps its name.
    QString templateFile;
    if (SaveFilesCheck->isChecked()) {
        const QString folder = ProgramOptions ? ProgramOptions->DirTemplate : QString();
        const QString filter = m_store.GetText(kTemplateFilterText) + QStringLiteral("|*.lqt");
        // An unset chooser must not be called, so it counts as a cancelled dialog. Cancelling does
        // not end the run: templateFile stays empty and the sheet step below reports it.
        const std::optional<QString> chosen =
            ChooseTemplateFile ? ChooseTemplateFile(folder, QStringLiteral("Matrix.lqt"), filter) : std::nullopt;
        if (chosen && !chosen->isEmpty()) {
            templateFile = *chosen;
            if (QFileInfo(templateFile).suffix().isEmpty())
                templateFile += QStringLiteral(".lqt");
            const QFileInfo info(templateFile);
            // Only the last suffix is cut off: "Order.v2.lqt" gives "Order.v2.qxf". The question
            // comes before either file is written, so answering No changes nothing.
            const QString jobFile = info.dir().filePath(info.completeBaseName() + QStringLiteral(".qxf"));
            if (QFileInfo::exists(jobFile)
                && !AskYesNo(WithArgument(m_store.GetText(kOverwriteText), QDir::toNativeSeparators(jobFile)), {},
                             MessageButton::No))
                return false;
            try {
                WriteMaterialFile(job, templateFile);
            } catch (const IniWriteError &e) {
                ShowError(QString::fromUtf8(e.what()));
                return false;
            }
            // The job carries the new name while it is saved and keeps it on success. After a
            // failed save it gets its old name back, though the template written above remains.
            const QString previousName = job.FileName;
            job.FileName = jobFile;
            if (!SaveToFile(job, QString())) {
                job.FileName = previousName;
                return false;
            }
        }
    }

    // 2.
    if (!PrintPreviewCheck->isChecked() && !PrintOrderCheck->isChecked())
        return true;

    // 3. The order sheet beside the template; no template, no sheet.
    if (PrintOrderCheck->isChecked()) {
        if (templateFile.isEmpty()) {
            ShowInfo(m_store.GetText(kNoTemplateText));
            return true;
        }
        const QFileInfo info(templateFile);
        const QString target = info.dir().filePath(info.completeBaseName() + QStringLiteral(".pdf"));
        QImage preview;
        // The first source available wins: the dialog's own picture, then the drawing hook, then
        // the stored preview image. With the box unticked the image stays null.
        if (PrintPreviewCheck->isChecked()) {
            if (PreviewPicture)
                preview = PreviewPicture();
            else if (JobFileHooks.DrawPreview)
                preview = JobFileHooks.DrawPreview(job);
            else
                preview = JobPreviewImage;
        }
        const QString layout = QDir(ProgramDir()).filePath(QLatin1String(OrderSheetLayoutFile));
        const TOrderSheetResult r = WriteOrderSheet(target, layout, ProgramDir(), preview, PlayMetafile);
        if (r.MetafileSkipped)
            ShowWarning(m_store.GetText(kMetafileText));
        if (!r.Written) {
            // The template and job are already saved here. Pressing OK again with the same name
            // therefore asks about overwriting the job file.
            ShowError(WithArgument(m_store.GetText(kSheetFailedText), r.Error));
            return false;
        }
        m_orderSheet = target;
    }
    return true;
}

} // namespace lx
