/*
 * Names the places in the translation run of ApplyLanguage and sets the order in which they come
 * up. A slot's value picks its list of steps in the language text store, while TranslationOrder
 * decides when that list runs. Keeping the two apart lets a slot run more than once: MessageTexts
 * has the value 17 but stands at position 18 of the order, counted from 0, because ObjektSettings
 * comes a second time ahead of it.
 */
#pragma once
// Every window puts its texts on its controls in one translation step, which
// it registers with the language text store for its slot. ApplyLanguage runs
// the slots in the fixed order below (some slots twice, as the windows
// expect), and within a slot the steps in the order they were registered.
#include <array>
#include <cstddef>

namespace lx {

// The values run from 0 without gaps and the store uses them as indexes; giving an enumerator a
// number of its own would break that. A new slot goes before Count and also into TranslationOrder,
// or the static_assert in language_text_store.cpp stops the build.
enum class TranslationSlot {
    MainWindow,
    Texteingabe,
    TextEdit,
    StandardWin,
    SendProgressWin,
    SelAsciiDlg,
    PrintingDialog,
    PlateDialog,
    ObjektSettings,
    AlignmentDlg,
    LayoAs,
    DisplaySetupWin,
    GravPropWin,
    GravParaWin,
    EditOptWin,
    NewDialog,
    FolderPropertyDialog,
    MessageTexts, // the store's own: LoadMessageTexts
    SymbolWizWin,
    FullScreenPreview,
    RotatePlateWin,
    SplitPlateWin,
    AboutDlg,
    ScalWizWin,
    ImportFilter,
    AusrichtungDialog,
    VTextEingabe,
    AutoNoDialog,
    DepthWindow,
    FontsMissingWin,
    OpenDialogs,
    RunTimeWin,
    SelectUserWin,
    ExtendedTextEditWin,
    UsrManWin,
    PrgConfigDialog,
    LanguageDialog,
    MachinePropertyDialog,
    PrinterLayoutDef,
    ConvertTextDialog,
    PlateDefErrorList,
    SelectLayoutOrder,
    SysVarConfigDlg,
    EngraverSetupDialog,
    LayoutDatabaseDialog,
    OptimizeCurveDlg,
    SignPasswordDialog,
    PrinterXYOffsetDlg,
    OpenTemplateDlg,
    ZintModuleSettings,
    PrintOrderDlg,
    LudexPrinterDlg,
    AutoJobManualDlg,
    AutoJobProcessDlg,
    AutoJobPropDlg,
    PrinterScriptEditorDlg,
    AutoJobSerialDlg,
    AJToolDlg,
    ScaleWizDlg,
    DimensioningDlg,
    ReadTextDataDlg,
    RasterOutputDlg,
    SheetPropDlg,
    GlobalCounterPropDlg,
    ModuleEditorDlg,
    ControlPrinterDlg,
    ProgramPropDlg,
    ReadScanDlg,
    ClearSepDialog,
    ColPropDlg,
    HelpDocCenter,
    PlaceHolderDlg,
    SearchDlg,
    ClipboardDlg,
    JobEditorDlg,
    ImageEditorDlg,
    CalcMemoDlg,
    ImportFilterDlg,
    CalcSettingsDlg,
    CalcMaterialDataDlg,
    MaterialCodeEditorDlg,
    ProductionArticleEditDlg,
    OrderFormDlg,
    WorkStepDlg,
    // Not a slot: it must stay last, as its value is the number of slots. The store has no list
    // for it, so a step must not be registered with it.
    Count
};

inline constexpr std::size_t TranslationSlotCount = std::size_t(TranslationSlot::Count);

// The order of ApplyLanguage. ObjektSettings and PrintingDialog run twice.
inline constexpr std::array TranslationOrder = [] {
    using S = TranslationSlot;
    // The array takes its size from the list, so an entry can be added without changing a count.
    // Dropping the second mention of ObjektSettings or PrintingDialog would still compile, since
    // the check asks for each slot just once; so would an accidental repeat, which runs that
    // slot's steps again.
    return std::array{
        S::MainWindow, S::Texteingabe, S::TextEdit, S::StandardWin, S::SendProgressWin,
        S::SelAsciiDlg, S::PrintingDialog, S::PlateDialog, S::ObjektSettings, S::AlignmentDlg,
        S::LayoAs, S::ObjektSettings, S::DisplaySetupWin, S::GravPropWin, S::GravParaWin,
        S::EditOptWin, S::NewDialog, S::FolderPropertyDialog, S::MessageTexts, S::SymbolWizWin,
        S::FullScreenPreview, S::RotatePlateWin, S::SplitPlateWin, S::AboutDlg, S::ScalWizWin,
        S::ImportFilter, S::AusrichtungDialog, S::VTextEingabe, S::AutoNoDialog, S::DepthWindow,
        S::FontsMissingWin, S::OpenDialogs, S::RunTimeWin, S::SelectUserWin,
        S::ExtendedTextEditWin, S::UsrManWin, S::PrgConfigDialog, S::LanguageDialog,
        S::MachinePropertyDialog, S::PrinterLayoutDef, S::ConvertTextDialog,
        S::PlateDefErrorList, S::SelectLayoutOrder, S::SysVarConfigDlg, S::EngraverSetupDialog,
        S::LayoutDatabaseDialog, S::OptimizeCurveDlg, S::SignPasswordDialog,
        S::PrinterXYOffsetDlg, S::OpenTemplateDlg, S::ZintModuleSettings, S::PrintOrderDlg,
        S::LudexPrinterDlg, S::AutoJobManualDlg, S::AutoJobProcessDlg, S::AutoJobPropDlg,
        S::PrinterScriptEditorDlg, S::AutoJobSerialDlg, S::AJToolDlg, S::PrintingDialog,
        S::ScaleWizDlg, S::DimensioningDlg, S::ReadTextDataDlg, S::RasterOutputDlg,
        S::SheetPropDlg, S::GlobalCounterPropDlg, S::ModuleEditorDlg, S::ControlPrinterDlg,
        S::ProgramPropDlg, S::ReadScanDlg, S::ClearSepDialog, S::ColPropDlg, S::HelpDocCenter,
        S::PlaceHolderDlg, S::SearchDlg, S::ClipboardDlg, S::JobEditorDlg, S::ImageEditorDlg,
        S::CalcMemoDlg, S::ImportFilterDlg, S::CalcSettingsDlg, S::CalcMaterialDataDlg,
        S::MaterialCodeEditorDlg, S::ProductionArticleEditDlg, S::OrderFormDlg, S::WorkStepDlg,
    };
}();

} // namespace lx
