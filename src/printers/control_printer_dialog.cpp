/*
 * Shows a modal dialog for the control print settings in the global program options: two switches
 * and a printer chosen from those the printer service names. Loading fills the controls from
 * ProgramOptions and storing writes them back; both cope with options that do not exist.
 */
#include "printers/control_printer_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

#include "model/program_state.h"
#include "platform/printer_service.h"
#include "settings/dialog_controls_widget.h"
#include "settings/program_option.h"

namespace lx {

TControlPrinterDlg::TControlPrinterDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent)
    , UseControlPrinterCheckBox(NamedCheck("UseControlPrinterCheckBox", QString()))
    , ControlPrintToFileCheckBox(NamedCheck("ControlPrintToFileCheckBox", QString()))
    , PrinterLabel(NamedLabel("PrinterLabel", QString()))
    , PrinterComboBox(Named(new QComboBox, "PrinterComboBox"))
    , m_store(store)
    , m_translation(store, TranslationSlot::ControlPrinterDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("ControlPrinterDlg"));
    PrinterComboBox->setMinimumWidth(260);
    auto *grid = new QGridLayout(contentArea());
    grid->addWidget(UseControlPrinterCheckBox, 0, 0, 1, 2);
    grid->addWidget(ControlPrintToFileCheckBox, 1, 0, 1, 2);
    grid->addWidget(PrinterLabel, 2, 0);
    grid->addWidget(PrinterComboBox, 2, 1);
    PrinterLabel->setBuddy(PrinterComboBox);
    Translate();
}

// Runs from the constructor and again whenever the registered translation step is called, so a
// caption set elsewhere would keep its old language.
void TControlPrinterDlg::Translate()
{
    setWindowTitle(m_store.GetText(97257));
    UseControlPrinterCheckBox->setText(m_store.GetText(97258));
    ControlPrintToFileCheckBox->setText(m_store.GetText(97259));
    PrinterLabel->setText(m_store.GetText(97260));
    OKButton->setText(m_store.GetText(178));
    CancelButton->setText(m_store.GetText(179));
}

bool TControlPrinterDlg::Execute() { return exec() == QDialog::Accepted; }

void TControlPrinterDlg::LoadFromOptions()
{
    const TProgramOption *o = ProgramOptions;
    // Asked for at each load, so the list follows printers that were added or removed since the
    // dialog was built.
    QStringList names = CurrentPrinterService().PrinterNames();
    // Without regard to case, "alpha" comes before "Beta"; a plain comparison would put the
    // capital first.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    // The dialog object is reused, so the former names must go before the new ones are added. The
    // box then has the order of names, which lets an index found in names select the same entry in
    // the box.
    PrinterComboBox->clear();
    PrinterComboBox->addItems(names);
    UseControlPrinterCheckBox->setChecked(o && o->UseControlPrint);
    ControlPrintToFileCheckBox->setChecked(o && o->ControlPrintToFile);
    // A printer that is gone leaves the box without a choice.
    PrinterComboBox->setCurrentIndex(o ? int(names.indexOf(o->ControlPrinterName)) : -1);
}

bool TControlPrinterDlg::StoreToOptions()
{
    TProgramOption *o = ProgramOptions;
    // Without options there is nothing to store, and true lets the dialog close.
    if (!o)
        return true;
    o->UseControlPrint = UseControlPrinterCheckBox->isChecked();
    o->ControlPrintToFile = ControlPrintToFileCheckBox->isChecked();
    // Without a choice the stored name stays (its printer may come back).
    if (PrinterComboBox->currentIndex() >= 0)
        o->ControlPrinterName = PrinterComboBox->currentText();
    return true;
}

TControlPrinterDlg &ControlPrinterDlg(QWidget *parent)
{
    // Turns null when the dialog is deleted with its parent, so the next call builds a fresh one;
    // the parent counts only at that moment.
    static QPointer<TControlPrinterDlg> dialog;
    if (!dialog)
        dialog = new TControlPrinterDlg(LanguagePropertyDialog(), parent);
    return *dialog;
}

} // namespace lx
