#pragma once
// The print panel of the main window as the output dispatcher sees it: the
// range buttons, the range edits, the printed counter, the text list and
// the device buttons. Installed into OutputServices() while the main
// window lives.
#include <QTimer>

#include "output/output_services.h"
#include "output/print_panel_counts.h"
#include "i18n/language_text_store.h"

namespace lx {

class TForm1;
class TMarkerSetup2Dlg;
class TProgressDlg;

class TPrintPanelView : public TPrintPanel {
public:
    explicit TPrintPanelView(TForm1 &form);
    ~TPrintPanelView() override;
    TPrintPanelView(const TPrintPanelView &) = delete;
    TPrintPanelView &operator=(const TPrintPanelView &) = delete;

    PrintRange Range() const override;
    void SetRange(PrintRange range) override;
    QString StartValueText() const override;
    void SetStartValueText(const QString &text) override;
    QString LastValueText() const override;
    void SetLastValueText(const QString &text) override;
    void ShowPrintedCount(const QString &text) override;
    void RepaintTextList() override;
    // Every text of the panel: values, totals, sizes, device, tab caption.
    void OutputModeChanged() override;
    bool Updating() const override { return m_updating; }
    // The marker's material layout view of the current job.
    void ShowSingleLabelView() override;
    void ShowMaterialLayoutView() override;
    void ShowSignNumber(std::int32_t number) override;

    QString StartLabelText() const override;
    void SetStartLabelText(const QString &text) override;
    bool RefreshStartLabel() const override;

    // Checks the device button of the job's output mode without choosing it.
    void ShowOutputMode(std::uint8_t outputMode);
    void UpdatePrintPanel();
    // What the panel counts from: range, rows, values, labels across and down.
    TPrintPanelCountInput CountInput() const;
    // While frozen the refresh does nothing.
    void SetFrozen(bool frozen) { m_frozen = frozen; }
    // The edits take their values on Enter and when left; the range
    // buttons and the order box refresh the panel.
    void ConnectControls();
    TForm1 &Form() const { return m_form; }
    // The refresh an edit queued, run now (before an output that reads the panel).
    void RunPendingRefresh();

private:
    // A number field left: a whole number (at least min) is stored and the
    // panel refreshed; anything else is named in a message and undone.
    struct TNumberField;
    void NumberFieldLeft(const TNumberField &field);
    void RefreshAfterEdit();
    void RefreshNow();
    QString EditText(const char *name) const;
    void SetEditText(const char *name, const QString &text);
    // The refresh's writing of a field: not while the user is typing in it.
    void ShowFieldValue(const char *name, const QString &text);
    // The counter tab's caption with the job's print counter.
    void ShowCounterLabel(const QString &count);

    TForm1 &m_form;
    bool m_updating = false;
    bool m_frozen = false;
    std::int32_t m_startLabel = 1;
    QTimer m_refresh;
    // The computed texts follow the language.
    TranslationStepRegistration m_translation;
};

// Wires the print command, the device buttons, the save dialog of the
// engraving output and the panel into the output dispatcher, for the
// lifetime of the main window.
void InstallOutputCommands(TForm1 &form);
// The panel's counts, counter and device shown afresh (nothing before
// InstallOutputCommands). A field the user is typing in is left alone.
void RefreshPrintPanel();
// The output's progress window, made now if it is not yet; null before
// InstallOutputCommands.
TProgressDlg *OutputProgressWindow();

// The set-up dialog of the current job's output device: the machine's,
// the laser parameters, the label printer's, the Valentin printer's
// properties, the marker set-up with the plate as its picture (marker
// mode) or the PDF options (PDF mode; fileNameRequired when an output
// follows). Then the panel is refreshed. True when the user cancelled.
bool SetupPrinterAndMarker(bool fileNameRequired);

// The marker set-up window of the main window, made on first use.
TMarkerSetup2Dlg &MarkerSetup2Dlg();

// False, after a message giving the longest label, when the cable
// transport is on and the marker's label is longer than it can wind.
bool CheckMarkerLength();

} // namespace lx
