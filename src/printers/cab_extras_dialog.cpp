/*
 * Shows a modal dialog for two values of a job's print layout, a switch and a length, and writes
 * them back when it is confirmed. Execute lends the job to the dialog through m_job while exec
 * runs, and loading and storing work on that pointer. The length is shown and read in the current
 * length unit.
 */
#include "printers/cab_extras_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "model/bm_job.h"
#include "platform/notifier.h"
#include "settings/dialog_controls_widget.h"
#include "settings/length_fields.h"

namespace lx {

TCABExtras::TCABExtras(TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent)
    , USECABBorderCorrCheck(NamedCheck("USECABBorderCorrCheck", QString()))
    , CABBorderXCorrEdit(NamedEdit("CABBorderXCorrEdit"))
    , CABBorderXCorrLabel(NamedLabel("CABBorderXCorrLabel", QString()))
    , UnitLabel(NamedLabel("UnitLabel", QStringLiteral("mm")))
    , m_store(store)
    , m_translation(store, TranslationSlot::PrinterXYOffsetDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("CABExtras"));
    auto *grid = new QGridLayout(contentArea());
    grid->addWidget(USECABBorderCorrCheck, 0, 0, 1, 3);
    grid->addWidget(CABBorderXCorrLabel, 1, 0);
    grid->addWidget(CABBorderXCorrEdit, 1, 1);
    grid->addWidget(UnitLabel, 1, 2);
    CABBorderXCorrLabel->setBuddy(CABBorderXCorrEdit);
    Translate();
}

// Runs from the constructor and again through the registered translation step. The unit label is
// left out, as LoadFromOptions sets it.
void TCABExtras::Translate()
{
    setWindowTitle(m_store.GetText(2156));
    USECABBorderCorrCheck->setText(m_store.GetText(2157));
    CABBorderXCorrLabel->setText(m_store.GetText(2158));
    OKButton->setText(m_store.GetText(178));
    CancelButton->setText(m_store.GetText(179));
}

bool TCABExtras::Execute(TBMJob &job)
{
    // The pointer is set only while the dialog runs; once it is cleared, loading and storing do
    // nothing.
    m_job = &job;
    const bool ok = exec() == QDialog::Accepted;
    m_job = nullptr;
    return ok;
}

void TCABExtras::LoadFromOptions()
{
    if (!m_job)
        return;
    const TLengthUnit unit = CurrentLengthUnit();
    UnitLabel->setText(unit.name);
    USECABBorderCorrCheck->setChecked(m_job->PrinterLayout.UseCabBorder != 0);
    CABBorderXCorrEdit->setText(LengthText(m_job->PrinterLayout.CabBorderXCorr, unit));
}

bool TCABExtras::StoreToOptions()
{
    if (!m_job)
        return true;
    // Parsed before either value is written, so a refused entry leaves the job as it was, and the
    // field is selected for correction.
    const std::optional<std::int32_t> value = LengthFromText(CABBorderXCorrEdit->text(), CurrentLengthUnit());
    if (!value) {
        ShowError(m_store.GetText(97279).arg(m_store.GetText(2158)));
        CABBorderXCorrEdit->setFocus();
        CABBorderXCorrEdit->selectAll();
        return false;
    }
    m_job->PrinterLayout.UseCabBorder = USECABBorderCorrCheck->isChecked() ? 1 : 0;
    m_job->PrinterLayout.CabBorderXCorr = *value;
    // Marks the job as unsaved even when both values are the same as before.
    m_job->Saved = 0;
    return true;
}

TCABExtras &CABExtras(QWidget *parent)
{
    // The QPointer turns null when the dialog is deleted along with its parent, and the next call
    // then builds a new one. While a dialog exists, the parent passed in is ignored.
    static QPointer<TCABExtras> dialog;
    if (!dialog)
        dialog = new TCABExtras(LanguagePropertyDialog(), parent);
    return *dialog;
}

} // namespace lx
