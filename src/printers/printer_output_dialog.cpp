/*
 * Builds and runs the label printer's output dialog and carries its result into the job.
 * ProcessLabelPrinterSetup copies the job's printer name, printer block and driver settings into
 * the dialog's public fields; LoadFromOptions turns these and ProgramOptions into widgets and
 * working copies; StoreToOptions writes them back once ReadFields accepts the input. Printer
 * changes and the properties dialog touch just the working copies m_mode and m_driver. The mark
 * shape instead goes into ProgramOptions at once, and reject restores it from m_openedShape.
 * Layout and the public fields must be set before each run, since the one shared dialog keeps
 * them.
 */
#include "printers/printer_output_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_device.h"
#include "platform/ini_file.h"
#include "platform/notifier.h"
#include "platform/printer_service.h"
#include "printers/printer_settings.h"
#include "settings/dialog_controls_widget.h"
#include "settings/length_fields.h"
#include "settings/program_option.h"

namespace lx {

namespace {

QLineEdit *Edit(const char *name)
{
    auto *e = NamedEdit(name);
    e->setMaximumWidth(90);
    return e;
}

} // namespace

// Widgets are created with empty captions; Translate fills them at the end and again on each call,
// so a caption set only here would stay blank or in the old language.
TLudexPrinterDlg::TLudexPrinterDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent), m_store(store), m_translation(store, TranslationSlot::LudexPrinterDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("LudexPrinterDlg"));
    // The QPrintDialog works directly on the caller's QPrinter, so an accepted dialog leaves its
    // choices in that object for CapturePrinterSettings to read.
    RunPrintDialog = [](QPrinter &printer, QWidget *owner) {
        QPrintDialog dialog(&printer, owner);
        return dialog.exec() == QDialog::Accepted;
    };

    auto *content = new QVBoxLayout(contentArea());
    content->setContentsMargins(0, 0, 0, 0);
    auto *printerRow = new QHBoxLayout;
    PrintNameLabel = NamedLabel("PrintNameLabel", QString());
    PrinterComboBox = Named(new QComboBox, "PrinterComboBox");
    PrinterComboBox->setMinimumWidth(260);
    PrintNameLabel->setBuddy(PrinterComboBox);
    PropertiesButton = Named(new QPushButton, "PropertiesButton");
    printerRow->addWidget(PrintNameLabel);
    printerRow->addWidget(PrinterComboBox, 1);
    printerRow->addWidget(PropertiesButton);
    content->addLayout(printerRow);

    StandardDlgPanel = Named(new QWidget, "StandardDlgPanel");
    auto *standard = new QVBoxLayout(StandardDlgPanel);
    standard->setContentsMargins(0, 0, 0, 0);
    auto *copiesGrid = new QGridLayout;
    NoOfCopiesEdit = LabelledEdit("NoOfCopiesEdit", QString());
    NoOfCopiesEdit->setMaximumWidth(90);
    EditLabel(NoOfCopiesEdit)->setObjectName(QStringLiteral("CopyLabel"));
    AddEditRow(copiesGrid, NoOfCopiesEdit);
    copiesGrid->setColumnStretch(2, 1);
    standard->addLayout(copiesGrid);
    UsePrintPageSizeCheck = NamedCheck("UsePrintPageSizeCheck", QString());
    UsePrintMarkCheckBox = NamedCheck("UsePrintMarkCheckBox", QString());
    standard->addWidget(UsePrintPageSizeCheck);
    standard->addWidget(UsePrintMarkCheckBox);

    PrintPageMarksPanel = Named(new QWidget, "PrintPageMarksPanel");
    auto *marks = new QGridLayout(PrintPageMarksPanel);
    marks->setContentsMargins(20, 0, 0, 0);
    ModeLabel = NamedLabel("ModeLabel", QString());
    PrintMarkShapeComboBox = Named(new QComboBox, "PrintMarkShapeComboBox");
    // The two items must exist before Translate runs, because setItemText does nothing for a
    // missing index. Their order is fixed: the index plus 1 is the stored shape, so index 0 is
    // shape 1 and index 1 is shape 2.
    PrintMarkShapeComboBox->addItems({QString(), QString()});
    ModeLabel->setBuddy(PrintMarkShapeComboBox);
    AddRow(marks, ModeLabel, PrintMarkShapeComboBox);
    PrintMarkSizeEdit = LabelledEdit("PrintMarkSizeEdit", QString());
    PrintMarkSizeEdit->setMaximumWidth(90);
    EditLabel(PrintMarkSizeEdit)->setObjectName(QStringLiteral("PrintMarkSizeLabel"));
    PrintMarkSizeUnit = NamedLabel("PrintMarkSizeUnit", QString());
    AddEditRow(marks, PrintMarkSizeEdit, PrintMarkSizeUnit);
    BorderAllowanceEdit = LabelledEdit("BorderAllowanceEdit", QString());
    BorderAllowanceEdit->setMaximumWidth(90);
    EditLabel(BorderAllowanceEdit)->setObjectName(QStringLiteral("AddonLabel"));
    AddonUnit = NamedLabel("AddonUnit", QString());
    AddEditRow(marks, BorderAllowanceEdit, AddonUnit);
    FixedDYCheckBox = NamedCheck("FixedDYCheckBox", QString());
    // This field has no label of its own; the check box in front of it serves as its caption, and
    // ReadFields names it by the check box's text.
    FixedDYDistanceEdit = Edit("FixedDYDistanceEdit");
    FixedDYUnit = NamedLabel("FixedDYUnit", QString());
    AddRow(marks, FixedDYCheckBox, FixedDYDistanceEdit, FixedDYUnit);
    marks->setColumnStretch(3, 1);
    standard->addWidget(PrintPageMarksPanel);
    auto *saveRow = new QHBoxLayout;
    SaveAsDefaultButton = Named(new QPushButton, "SaveAsDefaultButton");
    saveRow->addWidget(SaveAsDefaultButton);
    saveRow->addStretch(1);
    standard->addLayout(saveRow);
    content->addWidget(StandardDlgPanel);

    CutterPrintSettingsPanel = Named(new QWidget, "CutterPrintSettingsPanel");
    auto *cutter = new QVBoxLayout(CutterPrintSettingsPanel);
    CutterQuestionLabel = NamedLabel("CutterQuestionLabel", QString());
    CutterQuestionLabel->setWordWrap(true);
    cutter->addWidget(CutterQuestionLabel);
    content->addWidget(CutterPrintSettingsPanel);
    content->addStretch(1);

    connect(PrinterComboBox, &QComboBox::currentIndexChanged, this, &TLudexPrinterDlg::PrinterChanged);
    connect(PropertiesButton, &QPushButton::clicked, this, &TLudexPrinterDlg::PropertiesButtonClick);
    connect(UsePrintMarkCheckBox, &QCheckBox::toggled, PrintPageMarksPanel, &QWidget::setVisible);
    connect(PrintMarkShapeComboBox, &QComboBox::currentIndexChanged, this, &TLudexPrinterDlg::ShapeChanged);
    // Saves the fields as program defaults without closing the dialog. The border allowance is
    // left out because it belongs to the job, not to ProgramOptions.
    connect(SaveAsDefaultButton, &QPushButton::clicked, this, [this] {
        Values v;
        if (!ReadFields(v))
            return;
        TakeOptions(v, false);
        // From here on the saved shape counts as the opened one, otherwise a later Cancel would
        // put the older shape back over the default just saved.
        m_openedShape = ProgramOptions ? ProgramOptions->PrintPageMarksShape : m_openedShape;
        if (ProgramOptions) {
            try {
                ProgramOptions->SaveSettings();
            } catch (const IniWriteError &e) {
                ShowError(e.what());
                return;
            }
        }
        ShowMessage({m_store.GetText(45120), m_store.GetText(45121), MessageIcon::Information, MessageButton::Ok});
    });
    Translate();
}

void TLudexPrinterDlg::Translate()
{
    const TLanguagePropertyDialog &t = m_store;
    SetCaption(this, t.GetText(97110));
    SetCaption(PrintNameLabel, t.GetText(97111));
    SetCaption(PropertiesButton, t.GetText(97112));
    SetCaption(NoOfCopiesEdit, t.GetText(97113));
    SetCaption(UsePrintPageSizeCheck, t.GetText(97114));
    SetCaption(UsePrintMarkCheckBox, t.GetText(97115));
    SetCaption(ModeLabel, t.GetText(97116));
    PrintMarkShapeComboBox->setItemText(0, t.GetText(97117));
    PrintMarkShapeComboBox->setItemText(1, t.GetText(97118));
    SetCaption(PrintMarkSizeEdit, t.GetText(97119));
    SetCaption(BorderAllowanceEdit, t.GetText(97120));
    SetCaption(FixedDYCheckBox, t.GetText(97121));
    SetCaption(SaveAsDefaultButton, t.GetText(97123));
    SetCaption(CutterQuestionLabel, t.GetText(97124));
    SetCaption(OKButton, t.GetText(178));
    SetCaption(CancelButton, t.GetText(179));
    // The unit is read anew on each call, so the labels follow a changed length unit as soon as
    // LoadFromOptions calls Translate.
    const QString unit = CurrentLengthUnit().name;
    for (QLabel *l : {PrintMarkSizeUnit, AddonUnit, FixedDYUnit})
        l->setText(unit);
}

void TLudexPrinterDlg::LoadFromOptions()
{
    // Filling the widgets emits the same signals as a user's choice. While m_loading is set,
    // PrinterChanged and ShapeChanged ignore them; without it, refilling the printer list would
    // capture fresh settings over the job's m_mode and m_driver.
    m_loading = true;
    m_mode = DeviceMode;
    m_driver = DriverSettings;
    PrinterComboBox->clear();
    PrinterComboBox->addItems(CurrentPrinterService().PrinterNames());
    QString current = PrinterName;
    // A printer name that is no longer installed falls back to the default printer. If that is not
    // in the list either, findText gives -1 and the box shows no selection.
    if (PrinterComboBox->findText(current) < 0)
        current = CurrentPrinterService().DefaultPrinterName();
    PrinterComboBox->setCurrentIndex(PrinterComboBox->findText(current));
    StandardDlgPanel->setVisible(Layout != 2);
    CutterPrintSettingsPanel->setVisible(Layout == 2);
    UsePrintMarkCheckBox->setVisible(true);

    const TLengthUnit unit = CurrentLengthUnit();
    const TProgramOption *o = ProgramOptions;
    // The clamp keeps the combo index valid: a stored 0 becomes shape 1 and index 0, a stored 5
    // becomes shape 2 and index 1.
    m_openedShape = o ? std::clamp<std::uint8_t>(o->PrintPageMarksShape, 1, 2) : 1;
    PrintMarkShapeComboBox->setCurrentIndex(m_openedShape - 1);
    NoOfCopiesEdit->setText(QString::number(o ? std::max<std::int32_t>(1, o->CopyCount) : 1));
    UsePrintPageSizeCheck->setChecked(o && o->UsePrintPageSize);
    UsePrintMarkCheckBox->setChecked(o && o->UsePrintMarks);
    // toggled fires only when the state changes, so the panel is set explicitly for a check box
    // that already had the loaded state.
    PrintPageMarksPanel->setVisible(UsePrintMarkCheckBox->isChecked());
    PrintMarkSizeEdit->setText(LengthText(o ? o->GetPrintMarkSize() : 0, unit));
    BorderAllowanceEdit->setText(LengthText(CurrentJob ? CurrentJob->BorderAllowance : 0, unit));
    FixedDYCheckBox->setChecked(o && o->FixedY);
    FixedDYDistanceEdit->setText(LengthText(o ? o->FixedYDistance : 0, unit));
    Translate();
    m_loading = false;
}

// Checks the copies first, then the three lengths, and stops at the first bad field. v may then be
// partly filled, so callers must drop it on false. Nothing outside v and the focus is changed,
// which lets both callers validate before they write.
bool TLudexPrinterDlg::ReadFields(Values &v)
{
    const TLengthUnit unit = CurrentLengthUnit();
    // Shows the message, puts the cursor into the field with its text selected and returns false,
    // so callers can return its result directly. A translated text without %1 gets the field name
    // appended, as arg would have no place to put it.
    const auto refuse = [this](QLineEdit *edit, const QString &caption) {
        const QString message = m_store.GetText(97125);
        ShowError(message.contains(QLatin1String("%1")) ? message.arg(FieldNameOfCaption(caption)) : message + FieldNameOfCaption(caption));
        edit->setFocus();
        edit->selectAll();
        return false;
    };
    bool ok = false;
    // Empty text, letters, a number beyond int and anything below 1 are all refused.
    v.copies = NoOfCopiesEdit->text().trimmed().toInt(&ok);
    if (!ok || v.copies < 1)
        return refuse(NoOfCopiesEdit, m_store.GetText(97113));
    struct Length {
        QLineEdit *edit;
        int caption;
        std::int32_t *target;
    };
    // The array order is the order of checking. The fixed distance must be a valid length even
    // while its check box is off.
    for (const Length &l : {Length{PrintMarkSizeEdit, 97119, &v.markSize}, Length{BorderAllowanceEdit, 97120, &v.allowance},
                            Length{FixedDYDistanceEdit, 97121, &v.fixedDistance}}) {
        const std::optional<std::int32_t> value = LengthFromText(l.edit->text(), unit);
        if (!value)
            return refuse(l.edit, m_store.GetText(l.caption));
        *l.target = *value;
    }
    return true;
}

// Writes the checked values and the check boxes to ProgramOptions in memory; only the save button
// also calls SaveSettings. Without ProgramOptions, just the job's allowance can be taken.
void TLudexPrinterDlg::TakeOptions(const Values &v, bool withAllowance)
{
    if (TProgramOption *o = ProgramOptions) {
        // The shape is set before the mark size, the same order in which ShapeChanged sets the
        // shape and then reads the size.
        o->PrintPageMarksShape = std::uint8_t(PrintMarkShapeComboBox->currentIndex() + 1);
        o->UsePrintPageSize = UsePrintPageSizeCheck->isChecked();
        o->UsePrintMarks = UsePrintMarkCheckBox->isChecked();
        o->CopyCount = v.copies;
        o->SetPrintMarkSize(v.markSize);
        o->FixedY = FixedDYCheckBox->isChecked();
        o->FixedYDistance = v.fixedDistance;
    }
    if (withAllowance && CurrentJob)
        CurrentJob->BorderAllowance = v.allowance;
}

// Nothing is written unless every field is valid. The working copies then become the public
// fields, from which ProcessLabelPrinterSetup takes them into the job.
bool TLudexPrinterDlg::StoreToOptions()
{
    Values v;
    if (!ReadFields(v))
        return false;
    TakeOptions(v, true);
    PrinterName = PrinterComboBox->currentText();
    DeviceMode = m_mode;
    DriverSettings = m_driver;
    return true;
}

// m_openedShape holds the shape found on loading, or the one last saved as default.
void TLudexPrinterDlg::reject()
{
    // The shape switches at once; Cancel puts it back.
    if (ProgramOptions)
        ProgramOptions->PrintPageMarksShape = m_openedShape;
    BaseDialog::reject();
}

// Picking another printer replaces the working settings with those captured for that queue. An
// index of -1, as after clearing the list, names no printer and is skipped.
void TLudexPrinterDlg::PrinterChanged(int index)
{
    if (m_loading || index < 0)
        return;
    CapturePrinterSettings(PrinterComboBox->itemText(index), m_mode, m_driver);
}

// The new shape has to be in ProgramOptions before GetPrintMarkSize is called, so that the size
// field shows the value that goes with it.
void TLudexPrinterDlg::ShapeChanged(int index)
{
    if (m_loading || index < 0 || !ProgramOptions)
        return;
    ProgramOptions->PrintPageMarksShape = std::uint8_t(index + 1);
    PrintMarkSizeEdit->setText(LengthText(ProgramOptions->GetPrintMarkSize(), CurrentLengthUnit()));
}

void TLudexPrinterDlg::PropertiesButtonClick()
{
    const QString name = PrinterComboBox->currentText();
    QPrinter printer(QPrinter::HighResolution);
    if (!SelectPrinter(printer, name)) {
        // No such printer: the print dialog alone, nothing taken.
        QPrinter fallback(QPrinter::HighResolution);
        RunPrintDialog(fallback, this);
        return;
    }
    // The dialog starts from the job's settings for this queue.
    if (const std::optional<TPrinterSettings> s = PrinterSettingsFromChoice(m_mode); s && s->Queue == name)
        ApplySettingsToPrinter(printer, *s);
    if (!RunPrintDialog(printer, this))
        return;
    // The result goes into the working copies only and reaches the job through StoreToOptions, so
    // cancelling the outer dialog still discards it.
    CapturePrinterSettings(name, m_mode, m_driver, &printer);
}

// Needs a current job. The return value is true for cancelled, not for success, and in that case
// the job is left as it was.
bool ProcessLabelPrinterSetup(int mode, TLudexPrinterDlg &dialog)
{
    TBMJob &job = RequireCurrentJob();
    // Any mode other than 2 gives the standard layout.
    dialog.Layout = std::uint8_t(mode == 2 ? 2 : 1);
    dialog.PrinterName = job.PrinterName;
    dialog.DeviceMode = job.PrinterChoice;
    dialog.DriverSettings = job.PrinterDriverSettings;
    const bool cancelled = dialog.EditPrinterSettings();
    if (cancelled)
        return true;
    job.PrinterChoice = dialog.DeviceMode;
    job.PrinterDriverSettings = dialog.DriverSettings;
    job.PrinterName = dialog.PrinterName;
    // Comes last, because the output area is to be updated with the new printer values already in
    // the job.
    UpdateJobOutputArea(job);
    return false;
}

// exec is modal, so the public fields can be read as soon as this returns.
bool TLudexPrinterDlg::EditPrinterSettings()
{
    return exec() != QDialog::Accepted;
}

// Created on the first call, which therefore needs a running QApplication, and never deleted, so
// no widget destructor runs at program exit.
TLudexPrinterDlg &LudexPrinterDlg()
{
    static TLudexPrinterDlg *dialog = new TLudexPrinterDlg;
    return *dialog;
}

} // namespace lx
