/*
 * Builds the settings windows on first use, gives each the program options, the language texts and
 * the main window as parent, and fills the callbacks through which it reaches fonts, grid, text
 * list and job. Commands and the configuration dialog go through accessors, so a repeated opening
 * meets the same window again. The callbacks look up globals such as ProgramOptions when they run,
 * not when they are set. Where stored values matter to the main window, AfterStore or the dialog's
 * result triggers the refresh.
 */
#include "shell/settings_windows_view.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QTreeWidget>

#include "editor/editor_state.h"
#include "editor/properties/engraving_font_files.h"
#include "editor/graph_grid.h"
#include "render/text_group_layout.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/ini_file.h"
#include "platform/notifier.h"
#include "render/engraving_font_preview.h"
#include "render/truetype_font_list.h"
#include "settings/configuration_dialog.h"
#include "settings/display_options_dialog.h"
#include "settings/editor_options_dialog.h"
#include "settings/engrave_parameter_dialog.h"
#include "settings/laser_parameter_dialog.h"
#include "shell/text_list_panel_view.h"
#include "settings/machine_property_dialog.h"
#include "settings/length_fields.h"
#include "settings/object_defaults_dialog.h"
#include "settings/program_option.h"
#include "printers/marker_setup_dialog.h"
#include "shell/edition.h"
#include "shell/machine_menu_view.h"
#include "shell/main_window.h"
#include "output/output_state.h"
#include "shell/print_panel_view.h"
#include "shell/shell_hooks.h"
#include "shell/shell_state.h"
#include "texts/text_list_grid.h"
#include "texts/spell_settings_dialog.h"

namespace lx {

TSettingsWindows::TSettingsWindows(TForm1 &form) : m_form(form) {}

// No window is made here: the accessor inside each handler builds it when the command first runs.
// The handlers capture this, so the object must live as long as the form can call them.
void TSettingsWindows::RegisterCommands()
{
    m_form.SetCommandHandler(QStringLiteral("ObjectDefaults"), [this] { ObjectDefaultsWin().exec(); });
    // Here the dialog's result decides about the refresh. Object defaults, editor options and
    // engraving parameters drop the result of exec, because their AfterStore callback does that
    // work.
    m_form.SetCommandHandler(QStringLiteral("DisplayOptions"), [this] {
        if (DisplaySetupWin().EditDisplayOptions())
            m_form.ApplyOptionsToWindows();
    });
    m_form.SetCommandHandler(QStringLiteral("EditorOptions"), [this] { EditOptWin().exec(); });
    m_form.SetCommandHandler(QStringLiteral("EngraveParameters"), [this] { GravParaWin().exec(); });
    m_form.SetCommandHandler(QStringLiteral("LaserParameters"), [this] { LaserParameterWin().exec(); });
}

TStandardWin &TSettingsWindows::ObjectDefaultsWin()
{
    // A QPointer turns null when its window is deleted, so this test also covers a window
    // destroyed elsewhere. The callbacks are set inside the block because a newly made window
    // needs all of them again.
    if (!m_standardWin) {
        m_standardWin = new TStandardWin(*ProgramOptions, LanguagePropertyDialog(), &m_form);
        // The engraving fonts in the order the object-properties window keeps them.
        m_standardWin->EngravingFonts = [] {
            // The folder is read only while the list is empty; a list with entries is returned as
            // it stands.
            if (EngravingFontFiles().isEmpty())
                ReadEngravingFontFiles(ProgramOptions->DirQuvian);
            return EngravingFontFiles();
        };
        m_standardWin->TrueTypeFonts = [] { return TrueTypeFontList(); };
        m_standardWin->FontPreviewFile = [](const QString &font) {
            return FindFontPreview({ProgramOptions->DirQuvian, DefaultFontPreviewCacheFolder()}, font);
        };
        m_standardWin->AfterStore = [this] { ObjectDefaultsStored(); };
        m_standardWin->ApplyTextFonts = [this] {
            if (TTextListPanel *panel = TextListPanelOf(m_form))
                panel->ApplyTextFonts();
        };
    }
    return *m_standardWin;
}

// Runs as the window's AfterStore callback, so m_standardWin is set whenever it is reached that
// way; it reads the check box straight from that window and must not be called before the window
// exists.
void TSettingsWindows::ObjectDefaultsStored()
{
    m_form.ApplyObjectDefaults();
    const bool kerning = m_standardWin->UseKerning->isChecked();
    // The two menu items are kept opposite, so one of them is checked and the other is not. An
    // action the form does not have is skipped.
    if (QAction *item = m_form.Action(QStringLiteral("KerningTBXItem")))
        item->setChecked(kerning);
    if (QAction *item = m_form.Action(QStringLiteral("UndoKerningTBXItem")))
        item->setChecked(!kerning);
    // Every object is built anew with the new defaults.
    if (CurrentJob) {
        const auto &objects = CurrentJob->Objects();
        // Starts at 1 because object 0 is the plate, which CreateCurrentJob adds first.
        for (std::size_t i = 1; i < objects.size(); ++i) {
            TBMObject &o = *objects[i];
            o.ClearPoints();
            if (o.Kind == ObjectKind::DataHeader && o.TextFlags.Has(1))
                RecalcHeaderGeometry(*CurrentJob, o);
        }
    }
    const TLengthUnit u = CurrentLengthUnit();
    // Both fields are found by name. A missing component, or one that is no QLineEdit, gives null
    // from the cast and is passed over.
    if (auto *edit = qobject_cast<QLineEdit *>(m_form.Component(QStringLiteral("DrillDiameterEdit"))))
        edit->setText(LengthText(ProgramOptions->DrillMeas, u));
    if (auto *edit = qobject_cast<QLineEdit *>(m_form.Component(QStringLiteral("ToolWidthEdit"))))
        edit->setText(LengthText(ProgramOptions->DrillCutter, u));
    // Comes last, so that the surface is drawn with the cleared points and the new defaults.
    m_form.RepaintSurface();
}

TDisplaySetupWin &TSettingsWindows::DisplaySetupWin()
{
    if (!m_displaySetupWin) {
        m_displaySetupWin = new TDisplaySetupWin(*ProgramOptions, LanguagePropertyDialog(), &m_form);
        m_displaySetupWin->OptionsAreDefault = [] { return ProgramOptions->DisplaySettingsUnchanged(); };
        m_displaySetupWin->ScreenFonts = [] { return TrueTypeFontList(); };
        m_displaySetupWin->TextListColumnWidths = [] {
            QList<int> widths;
            // Column 0 is left out, so entry 0 of the list belongs to column 1.
            // SetTextListColumnWidths relies on the same shift.
            for (int c = 1; c < TextList().ColCount(); ++c)
                widths.append(TextList().ColWidth(c));
            return widths;
        };
        m_displaySetupWin->SetTextListColumnWidths = [this](const QList<int> &widths) {
            // Stops at whichever ends first, the columns or the list. With four columns and the
            // widths 40 and 60, column 1 gets 40, column 2 gets 60, and c = 3 fails on 2 < 2, so
            // column 3 keeps its width.
            for (int c = 1; c < TextList().ColCount() && c - 1 < widths.size(); ++c)
                TextList().SetColWidth(c, widths[c - 1]);
            m_form.RepaintSurface();
        };
        m_displaySetupWin->WriteTextListKey = [](const QString &key, const QString &value) {
            // A failed write is reported here, so that the exception does not travel out of the
            // callback into the dialog.
            try {
                ProgramOptions->Settings().WriteString(QStringLiteral("TEXTLIST"), key, value);
            } catch (const IniWriteError &e) {
                ShowError(QString::fromStdString(e.what()));
            }
        };
    }
    return *m_displaySetupWin;
}

TEditOptWin &TSettingsWindows::EditOptWin()
{
    if (!m_editOptWin) {
        m_editOptWin = new TEditOptWin(*ProgramOptions, LanguagePropertyDialog(), &m_form);
        m_editOptWin->OptionsAreDefault = [] { return ProgramOptions->GridSettingsUnchanged(); };
        // An empty optional tells the window that there is no grid at the moment, as distinct from
        // a grid with snapping off.
        m_editOptWin->LiveGrid = []() -> std::optional<TEditOptWin::TGridState> {
            if (!GraphGrid)
                return std::nullopt;
            return TEditOptWin::TGridState{GraphGrid->StepX, GraphGrid->StepY, GraphGrid->Snap != 0};
        };
        m_editOptWin->AfterStore = [this] {
            // The options are applied before the repaint, so that the repaint already uses them.
            m_form.ApplyDisplayOptions();
            m_form.RepaintSurface();
        };
    }
    return *m_editOptWin;
}

// The dialog belongs to the caller. The callbacks capture this object as well, so it has to
// outlive the dialog's use of them.
void TSettingsWindows::WireConfiguration(TPrgConfigDialog &dialog)
{
    dialog.Edition = EditionState;
    dialog.OutputDeviceSet = OutputDeviceMask;
    dialog.VersionText = ProgramVersionText;
    dialog.SelectAboutPage();
    // The spelling callback keeps this address as the parent of its own dialog. The callback is
    // stored in the very dialog it points to, so the address is good for as long as the callback
    // is.
    TPrgConfigDialog *d = &dialog;
    dialog.EditMachine = [this](int index) {
        // The machine window is one shared instance, so the index has to be set before each run;
        // otherwise it would still hold the machine edited last.
        MachinePropertyDialog().MachineIndex = index;
        return MachinePropertyDialog().EditMachine();
    };
    dialog.EditGgisSettings = [this] { GGISPropertyDialog().EditSerialSettings(); };
    dialog.SpellCheckSetup = [d] {
        TSpellSettingsDialog settings(d);
        settings.exec();
    };
    dialog.TwoColourPrinterSetup = [] {
        if (!CurrentJob)
            return;
        // From the configuration the job turns to the marker, with every
        // tab shown; afterwards the set-up shows only its first tab again,
        // however it was opened before.
        CurrentJob->OutputMode = OutputMode::Marker;
        TMarkerSetup2Dlg &marker = MarkerSetup2Dlg();
        marker.ExpertMode = true;
        SetupPrinterAndMarker(false);
        marker.ExpertMode = false;
    };
    dialog.AfterOk = [this] {
        // The default machine is selected before the menu is rebuilt, so that the menu is made
        // with the new selection in force.
        ProgramOptions->SelectMachine(ProgramOptions->MachineDefaultIndex);
        RebuildMachineMenu(m_form);
        // The machines edited here are kept at once: the main settings are
        // saved only on request, and the edits would be lost at the end.
        try {
            ProgramOptions->SaveMachineList();
        } catch (const IniWriteError &e) {
            ShowError(QString::fromUtf8(e.what()));
        }
    };
    // Without a job the answer is false: there is nothing to save.
    dialog.JobUnsaved = [] { return CurrentJob && !CurrentJob->Saved; };
    dialog.SaveJob = [this] { m_form.Speichern2Click(); };
    dialog.EndProgram = [this] { m_form.close(); };
}

TGravParaWin &TSettingsWindows::GravParaWin()
{
    if (!m_gravParaWin) {
        m_gravParaWin = new TGravParaWin(*ProgramOptions, LanguagePropertyDialog(), &m_form);
        m_gravParaWin->AfterStore = [this] {
            m_form.RepaintSurface();
            m_form.ApplyOptionsToWindows();
            m_form.UpdateFileInfo();
        };
    }
    return *m_gravParaWin;
}

TLaserparameter &TSettingsWindows::LaserParameterWin()
{
    // This window gets no callbacks, so storing its values triggers nothing in the main window
    // from here.
    if (!m_laserWin)
        m_laserWin = new TLaserparameter(*ProgramOptions, LanguagePropertyDialog(), &m_form);
    return *m_laserWin;
}

TMachinePropertyDialog &TSettingsWindows::MachinePropertyDialog()
{
    if (!m_machineDialog)
        m_machineDialog = new TMachinePropertyDialog(*ProgramOptions, LanguagePropertyDialog(), &m_form);
    return *m_machineDialog;
}

TGGISPropertyDialog &TSettingsWindows::GGISPropertyDialog()
{
    if (!m_ggisDialog)
        m_ggisDialog = new TGGISPropertyDialog(*ProgramOptions, LanguagePropertyDialog(), &m_form);
    return *m_ggisDialog;
}

} // namespace lx
