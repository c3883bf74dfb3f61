#include "shell/print_panel_view.h"

#include <QLabel>

#include "printers/marker_heads.h"
#include "printers/matrix_preview.h"
#include "printers/print_run.h"
#include "printers/printer_output_dialog.h"
#include "printers/raw_print.h"
#include "printers/control_printer_dialog.h"
#include "printers/print_area_offset_dialog.h"
#include "printers/printer_info_window.h"
#include "printers/progress_dialog.h"
#include "printers/rv2_test_dialog.h"
#include "printers/valentin_convert.h"
#include "printers/valentin_property_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "machines/engraver_setup_dialog.h"
#include "machines/engraving_output.h"
#include "machines/laser_control_window.h"
#include "machines/laser_send.h"
#include "machines/machine_send.h"
#include "machines/run_time_window.h"
#include "machines/send_form_dialog.h"
#include "machines/serial_send_window.h"
#include "machines/split_plate.h"
#include "machines/split_plate_dialog.h"
#include "machines/usb_machine_link.h"
#include "editor/editor_state.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_device.h"
#include "output/output_dispatcher.h"
#include "output/output_state.h"
#include "pdf/pdf_options_dialog.h"
#include "pdf/pdf_output.h"
#include "production/calc_memo_dialog.h"
#include "production/calc_tools.h"
#include "shell/later_services.h"
#include "render/paint_flags.h"
#include "settings/program_option.h"
#include "shell/file_dialog_service.h"
#include "shell/main_window.h"

namespace lx {

namespace {

struct TRangeButton {
    PrintRange range;
    const char *name;
};
constexpr TRangeButton kRangeButtons[] = {{PrintRange::All, "PrintAllButton"},
                                          {PrintRange::Selection, "PrintSelectionButton"},
                                          {PrintRange::Pages, "PrintPagesButton"},
                                          {PrintRange::Area, "PrintAreaButton"}};

struct TDeviceButton {
    std::uint8_t mode;
    const char *name;
};
constexpr TDeviceButton kDeviceButtons[] = {{OutputMode::Printers, "LabelprinterButton"},
                                            {OutputMode::Engraving, "EngraverButton"},
                                            {OutputMode::Laser, "LaserButton"},
                                            {OutputMode::PrinterScript, "PrintValentinButton"},
                                            {OutputMode::Marker, "MarkerButton"},
                                            {OutputMode::Pdf, "LudexPDFRadioButton"}};

QAbstractButton *Button(const TForm1 &form, const char *name)
{
    return qobject_cast<QAbstractButton *>(form.Component(QLatin1String(name)));
}

} // namespace

TPrintPanelView::TPrintPanelView(TForm1 &form) : m_form(form) {}

TPrintPanelView::~TPrintPanelView() = default;

PrintRange TPrintPanelView::Range() const
{
    for (const TRangeButton &b : kRangeButtons)
        if (QAbstractButton *button = Button(m_form, b.name); button && button->isChecked())
            return b.range;
    return PrintRange::All;
}

void TPrintPanelView::SetRange(PrintRange range)
{
    for (const TRangeButton &b : kRangeButtons)
        if (b.range == range)
            if (QAbstractButton *button = Button(m_form, b.name))
                button->setChecked(true);
}

QString TPrintPanelView::EditText(const char *name) const
{
    auto *edit = qobject_cast<QLineEdit *>(m_form.Component(QLatin1String(name)));
    return edit ? edit->text() : QString();
}

void TPrintPanelView::SetEditText(const char *name, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(m_form.Component(QLatin1String(name))))
        edit->setText(text);
}

QString TPrintPanelView::StartValueText() const
{
    return EditText("StartPrintValueEdit");
}

void TPrintPanelView::SetStartValueText(const QString &text)
{
    SetEditText("StartPrintValueEdit", text);
}

QString TPrintPanelView::LastValueText() const
{
    return EditText("LastPrintValueEdit");
}

void TPrintPanelView::SetLastValueText(const QString &text)
{
    SetEditText("LastPrintValueEdit", text);
}

void TPrintPanelView::ShowPrintedCount(const QString &text)
{
    SetEditText("PrintedEdit", text);
}

void TPrintPanelView::RepaintTextList()
{
    if (auto *list = qobject_cast<QWidget *>(m_form.Component(QStringLiteral("TextList"))))
        list->update();
}

void TPrintPanelView::OutputModeChanged()
{
    // The full panel update comes with the print panel; until then the
    // device button and the counter.
    if (!CurrentJob)
        return;
    ShowOutputMode(CurrentJob->OutputMode);
    ShowPrintedCount(QString::number(CurrentJob->PrintedCount));
    // The device tab names the printer the job prints on now.
    if (auto *label = qobject_cast<QLabel *>(m_form.Component(QStringLiteral("PrinterNameLabel"))))
        label->setText(CurrentJob->PrinterName);
}

void TPrintPanelView::ShowMaterialLayoutView()
{
    if (!CurrentJob || !Marker)
        return;
    lx::ShowMaterialLayoutView(*CurrentJob, *Marker, MainMaterialLayoutView(), ObjectSelection.get());
    m_form.RepaintSurface();
}

void TPrintPanelView::ShowSingleLabelView()
{
    if (!CurrentJob || !Marker || !MainMaterialLayoutView().Shown)
        return;
    lx::ShowSingleLabelView(*CurrentJob, *Marker, MainMaterialLayoutView(), ObjectSelection.get());
    m_form.RepaintSurface();
}

void TPrintPanelView::ShowSignNumber(std::int32_t number)
{
    // The sheet preview counts pages, the single sign the signs.
    if (auto *edit = qobject_cast<QLineEdit *>(m_form.Component(QStringLiteral("PresentSignNoEdit"))))
        edit->setText(QString::number(PaintFlags.MatrixPreviewShown
                                          ? MatrixPageOfSign(number, MatrixLabelsPerSheet())
                                          : number));
    m_form.RepaintSurface();
}

void TPrintPanelView::ShowOutputMode(std::uint8_t outputMode)
{
    m_updating = true;
    for (const TDeviceButton &b : kDeviceButtons)
        if (b.mode == outputMode)
            if (QAbstractButton *button = Button(m_form, b.name))
                button->setChecked(true);
    m_updating = false;
}

namespace {

std::unique_ptr<TPrintPanelView> &InstalledPanel()
{
    static std::unique_ptr<TPrintPanelView> panel;
    return panel;
}

QPointer<TProgressDlg> &InstalledProgress()
{
    static QPointer<TProgressDlg> progress;
    return progress;
}

void UninstallOutputCommands()
{
    if (InstalledProgress() && &ProgressDlg() == InstalledProgress().data())
        SetProgressDlg(nullptr);
    TOutputServices &services = OutputServices();
    if (services.Panel == InstalledPanel().get())
        services.Panel = nullptr;
    services.ChooseSaveFile = nullptr;
    services.RawSink = nullptr;
    MachineSendHooksRef().SplitPlateDialog = nullptr;
    MachineSendHooksRef().SendDialog = nullptr;
    UninstallSerialSendWindow();
    UninstallLaserWindows();
    MachineSendHooksRef().NetworkTarget = nullptr;
    NbfOutputHooks = NbfHooks();
    InstalledPanel().reset();
}

} // namespace

void InstallOutputCommands(TForm1 &form)
{
    InstallPrinterOutput();
    InstallRawPrinterOutput();
    InstallPdfOutput();
    InstallEngravingOutput();
    InstallLaserOutput();
    InstallLaserWindows(&form);
    form.SetCommandHandler(QStringLiteral("LaserSpooler"), [] { ShowLaserSpooler(); });
    InstallScriptPrinterOutput();
    MachineSendHooksRef().SplitPlateDialog = [](TBMJob &job, std::int32_t travelY, SplitPlate &split) {
        TSplitPlateWin window(QApplication::activeWindow());
        return window.Execute(job, travelY, split);
    };
    InstallSerialSendWindow(&form);
    MachineSendHooksRef().SendDialog = [&form](TBMJob &, std::int32_t totalCopies) {
        if (!ProgramOptions)
            return false;
        TSendForm dialog(&form);
        dialog.OpenConfiguration = [&form] { form.RunCommand(QStringLiteral("Configuration")); };
        return dialog.Execute(*ProgramOptions, totalCopies);
    };
    form.SetCommandHandler(QStringLiteral("RunTime"), [&form] {
        if (!CurrentJob || !ProgramOptions)
            return;
        TRunTimeWin window(&form);
        window.Execute(*CurrentJob, *ProgramOptions);
        form.RepaintSurface();
    });
    InstallUsbMachineLink();
    if (!InstalledProgress())
        InstalledProgress() = new TProgressDlg(LanguagePropertyDialog(), &form);
    SetProgressDlg(InstalledProgress().data());
    InstalledPanel() = std::make_unique<TPrintPanelView>(form);
    TPrintPanelView *panel = InstalledPanel().get();
    TOutputServices &services = OutputServices();
    services.Panel = panel;
    services.ChooseSaveFile = [](const TSaveFileRequest &request) -> std::optional<QString> {
        TFileDialogRequest dialog;
        dialog.Kind = FileDialogKind::Save;
        dialog.Name = QStringLiteral("SendToFileDialog");
        dialog.Filter = request.Filter;
        dialog.InitialFolder = request.Folder;
        dialog.DefaultExtension = request.DefaultSuffix;
        dialog.OverwritePrompt = true;
        const TFileDialogAnswer answer = FileDialogs().Run(dialog);
        if (!answer.Accepted || answer.FileName.isEmpty())
            return std::nullopt;
        return WithDefaultExtension(answer.FileName, request.DefaultSuffix);
    };
    form.SetCommandHandler(QStringLiteral("Print"), [] {
        // With "show printer settings" the set-up comes first; Cancel there outputs nothing.
        if (CurrentJob && ProgramOptions && ProgramOptions->ShowPrinterSettings && !PaintFlags.OutputRunning
            && SetupPrinterAndMarker(true))
            return;
        OutputJob(true);
    });
    form.SetCommandHandler(QStringLiteral("PrinterSetup"), [] { SetupPrinterAndMarker(false); });
    form.SetCommandHandler(QStringLiteral("PrintStatistics"), [] { CalcUsagePdf(); });
    // The statistics start empty for each calculation and end in the calculation window.
    UsageCalcHooks().ResetStatistics = [] {
        if (CalcTools)
            CalcTools->ResetStatistics();
    };
    UsageCalcHooks().ShowReport = [] {
        if (CalcTools)
            ShowUsageCalculation(*CalcTools);
    };
    // The copy order: whole sets one after another (0) or each label's copies together (1).
    if (auto *order = qobject_cast<QComboBox *>(form.Component(QStringLiteral("SortPrintOutputComboBox")))) {
        if (ProgramOptions)
            order->setCurrentIndex(ProgramOptions->PrintSortMode == 1 ? 1 : 0);
        QObject::connect(order, &QComboBox::currentIndexChanged, order, [panel, &form](int index) {
            if (ProgramOptions && index >= 0)
                ProgramOptions->PrintSortMode = std::uint8_t(index == 1 ? 1 : 0);
            if (!PaintFlags.OutputRunning) {
                panel->OutputModeChanged();
                form.RepaintSurface();
            }
        });
    }
    form.SetCommandHandler(QStringLiteral("PrintAreaOffset"), [&form] {
        static QPointer<TPrinterXYOffsetDlg> dialog;
        if (!dialog)
            dialog = new TPrinterXYOffsetDlg(LanguagePropertyDialog(), &form);
        if (CurrentJob)
            EditPrintAreaOffset(*CurrentJob, *dialog);
    });
    // The RV2 tab: any file raw to the label printer, the printer-script
    // output, the printer's test functions.
    form.SetCommandHandler(QStringLiteral("SendFileToPrinter"), [] {
        if (!CurrentJob)
            return;
        const TLanguagePropertyDialog &t = LanguagePropertyDialog();
        TFileDialogRequest dialog;
        dialog.Kind = FileDialogKind::Open;
        dialog.Name = QStringLiteral("ExtOpenDialog");
        dialog.Title = t.GetText(96890);
        dialog.Filter = t.GetText(96891) + QStringLiteral("|*");
        const TFileDialogAnswer answer = FileDialogs().Run(dialog);
        if (answer.Accepted && !answer.FileName.isEmpty())
            SendFileToPrinter(answer.FileName);
    });
    form.SetCommandHandler(QStringLiteral("ValentinPrint"), [panel] {
        if (!CurrentJob || PaintFlags.OutputRunning)
            return;
        OutputScriptPrinter();
        panel->ShowPrintedCount(QString::number(CurrentJob->PrintedCount));
    });
    form.SetCommandHandler(QStringLiteral("ValentinTest"), [&form] {
        static QPointer<TRV2TestDlg> dialog;
        if (!dialog)
            dialog = new TRV2TestDlg(LanguagePropertyDialog(), &form);
        dialog->exec();
    });
    form.SetCommandHandler(QStringLiteral("ControlPrinter"), [&form] { ControlPrinterDlg(&form).Execute(); });
    form.SetCommandHandler(QStringLiteral("PrinterInfo"), [&form] {
        TPrinterInfoWin &window = PrinterInfoWin(&form);
        window.show();
        window.raise();
    });
    for (const TDeviceButton &b : kDeviceButtons) {
        QAbstractButton *button = Button(form, b.name);
        if (!button)
            continue;
        const std::uint8_t mode = b.mode;
        QObject::connect(button, &QAbstractButton::clicked, button, [panel, mode] {
            if (!panel->Updating())
                SelectOutputDevice(mode);
        });
    }
    if (CurrentJob)
        panel->ShowOutputMode(CurrentJob->OutputMode);
    QObject::connect(&form, &QObject::destroyed, [] { UninstallOutputCommands(); });
}

bool SetupPrinterAndMarker(bool fileNameRequired)
{
    if (!CurrentJob || PaintFlags.OutputRunning)
        return false;
    TBMJob &job = *CurrentJob;
    bool cancelled = false;
    switch (job.OutputMode) {
    case OutputMode::Engraving:
        if (ProgramOptions) {
            cancelled = !EngraverSetupDialog().Execute(job, *ProgramOptions);
            OutputState().OutputCancelled = cancelled;
        }
        break;
    case OutputMode::Printers: cancelled = ProcessLabelPrinterSetup(1, LudexPrinterDlg()); break;
    case OutputMode::PrinterScript: {
        static QPointer<TValentinPropertyDlg> dialog;
        if (!dialog)
            dialog = new TValentinPropertyDlg(LanguagePropertyDialog(), QApplication::activeWindow());
        cancelled = !dialog->Execute(job);
        break;
    }
    case OutputMode::Pdf: {
        TPDFPrintPropDlg &dialog = PDFPrintPropDlg();
        dialog.FileNameRequired = fileNameRequired;
        cancelled = !dialog.Execute();
        dialog.FileNameRequired = true;
        UpdateJobOutputArea(job);
        break;
    }
    default: break;
    }
    if (auto *panel = OutputServices().Panel)
        panel->OutputModeChanged();
    return cancelled;
}

} // namespace lx
