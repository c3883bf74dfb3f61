/*
 * Builds a small dialog that asks for a tolerance and a closing option and starts the optimisation
 * of the first marked curve. The tolerance goes to OptimizeFirstMarkedCurve as typed, and its
 * result decides whether the dialog is accepted, rejected or stays open for another try. The
 * tolerance returns to its default each time the dialog is shown, while the check box keeps its
 * state. All visible texts come from the language store through Translate, which replaces the
 * German ones set during construction.
 */
#include "editor/optimize_curve_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/curve_optimize.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "settings/number_field_check.h"

namespace lx {

// The widgets are declared before m_translation and thus exist before the callback that writes
// their texts is registered.
TOptimizeCurveDlg::TOptimizeCurveDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , ToleranceLabel(new QLabel(QStringLiteral("Toleranz:")))
    , ToleranceEdit(new QLineEdit)
    , AutoCloseCheckBox(new QCheckBox(QStringLiteral("Objekt automatisch schliessen")))
    , StartOptButton(new QPushButton(QStringLiteral("Optimierung starten")))
    , CancelButton(new QPushButton(QStringLiteral("Abbrechen")))
    , m_store(store)
    , m_translation(store, TranslationSlot::OptimizeCurveDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("OptimizeCurveDlg"));
    setWindowTitle(QStringLiteral("Kontur optimieren"));
    ToleranceLabel->setObjectName(QStringLiteral("ToleranceLabel"));
    ToleranceEdit->setObjectName(QStringLiteral("ToleranceEdit"));
    AutoCloseCheckBox->setObjectName(QStringLiteral("AutoCloseCheckBox"));
    StartOptButton->setObjectName(QStringLiteral("StartOptButton"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    AutoCloseCheckBox->setChecked(true);
    // Pressing Enter in the tolerance field starts the optimisation.
    StartOptButton->setDefault(true);

    auto *row = new QHBoxLayout;
    row->addWidget(ToleranceLabel);
    row->addWidget(ToleranceEdit, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(StartOptButton);
    buttons->addWidget(CancelButton);
    // The widgets were created without a parent; through this layout they become children of the
    // dialog, which then deletes them.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(AutoCloseCheckBox);
    layout->addLayout(buttons);

    connect(StartOptButton, &QPushButton::clicked, this, &TOptimizeCurveDlg::StartOptButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TOptimizeCurveDlg::CancelButtonClick);
    Translate();
    FormShow();
}

void TOptimizeCurveDlg::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TOptimizeCurveDlg::FormShow()
{
    // With no length format set, the default is shown with two decimals.
    ToleranceEdit->setText(FormatFloat(LengthFormat.isEmpty() ? QStringLiteral("0.00") : LengthFormat, 0.2));
}

void TOptimizeCurveDlg::StartOptButtonClick()
{
    switch (OptimizeFirstMarkedCurve(ToleranceEdit->text(), AutoCloseCheckBox->isChecked())) {
    case OptimizeCurveResult::Done:
        accept();
        break;
    // Closes without a message, as a cancelled dialog would.
    case OptimizeCurveResult::NothingMarked:
        reject();
        break;
    case OptimizeCurveResult::BadTolerance: {
        MessageBoxRequest request;
        request.text = MessageText(1);
        request.caption = MessageText(51);
        request.icon = MessageIcon::Error;
        request.buttons = MessageButton::Ok;
        ShowMessage(request);
        // Focus and full selection let the next keystroke replace the refused value.
        ToleranceEdit->setFocus();
        ToleranceEdit->selectAll();
        break;
    }
    }
}

// Writes texts only, so it can run again at any time without losing the tolerance typed or the
// check box state.
void TOptimizeCurveDlg::Translate()
{
    setWindowTitle(m_store.GetText(35000));
    ToleranceLabel->setText(m_store.GetText(35001));
    ToleranceEdit->setToolTip(m_store.GetText(35002));
    AutoCloseCheckBox->setText(m_store.GetText(35003));
    StartOptButton->setText(m_store.GetText(35004));
    CancelButton->setText(m_store.GetText(179));
}

} // namespace lx
