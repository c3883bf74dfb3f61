/*
 * Creates the program's long-lived objects in stages, links them through hooks and plain pointers,
 * and takes them down again. The unique_ptr variables own the objects; some are also reached
 * through plain pointers such as ProgramOptions, which are set after creation and cleared before
 * release. Hooks that need an object made in another stage look it up when called.
 * ReleaseServicesAtShutdown frees one group of the objects, and ResetAllServices frees further
 * ones and puts global values back for another run.
 */
#include "shell/startup_services.h"

#include "import/variable_picture.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "output/variable_objects_painter.h"
#include "pdf/pdf_object_painter.h"
#include "pdf/pdf_tools.h"
#include "render/barcode_objects.h"
#include "render/contour_painter_hooks.h"
#include "render/engraving_text_strokes.h"
#include "render/truetype_strokes.h"
#include "render/truetype_text_painter.h"

#include "editor/editor_state.h"
#include "render/text_measure.h"
#include "editor/graph_grid.h"
#include "editor/properties/engraving_font_files.h"
#include "editor/object_selection.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/internal_clipboard.h"
#include "model/program_state.h"
#include "platform/ini_file.h"
#include "platform/notifier.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "settings/program_language_options.h"
#include "settings/program_option.h"
#include "settings/user_data.h"
#include "shell/later_services.h"
#include "shell/marker_convert.h"

namespace lx {

// Told the name of a service once it is made; may be empty.
std::function<void(const char *name)> ServiceCreatedObserver;
std::unique_ptr<TZoomHistory> ZoomHistory;
std::unique_ptr<TMarkerConvert> MarkerConvert;

std::unique_ptr<TMarker> Marker;
std::unique_ptr<TAutoJobProcess> AutoJobProcess;
std::unique_ptr<TAutoJobThread> AutoJobThread;
std::unique_ptr<TPrinterScript> PrinterScript;
std::unique_ptr<TRuler> HorizontalRuler;
std::unique_ptr<TRuler> VerticalRuler;
std::unique_ptr<TPDFTools> PDFTools;
std::unique_ptr<TPDFListTools> PDFListTools;
std::unique_ptr<TCalcTools> CalcTools;
std::unique_ptr<TImportTools> ImportTools;
std::unique_ptr<TLudexFAProject> FAProject;
std::unique_ptr<TLudexFADataBase> FADataBase;
std::unique_ptr<TLudexFADefaults> FADefaults;
std::unique_ptr<TLudexOrderData> OrderData;
std::unique_ptr<TMaterialParameter> MaterialParameter;

namespace {

// The objects behind the plain pointers other folders declare.
std::unique_ptr<TUserData> gUserData;
std::unique_ptr<TProgramOption> gProgramOptions;
std::unique_ptr<ProgramLanguageOptions> gLanguageOptions;
std::unique_ptr<TEngrave> gEngraveEngine;

// The slot is filled before the name is reported, so the observer can already use the object. On a
// repeated call the new object is complete before the old one is destroyed.
template <typename T, typename... Args>
void Create(std::unique_ptr<T> &slot, const char *name, Args &&...args)
{
    slot = std::make_unique<T>(std::forward<Args>(args)...);
    NoteServiceCreated(name);
}

} // namespace

void NoteServiceCreated(const char *name)
{
    if (ServiceCreatedObserver)
        ServiceCreatedObserver(name);
}

// The order counts: the options must be loaded before the marker reads them, and the script
// process and its thread must both exist before they are linked.
void CreateBasicServices()
{
    Create(gUserData, "UserData");
    UserData = gUserData.get();
    PaintFlags.OutputRunning = false;
    Create(InternalClipboard, "InternalClipboard");
    Create(GraphGrid, "GraphGrid");
    Create(Marker, "Marker");
    Create(MarkerConvert, "MarkerConvert");
    Create(ValentinConverter, "ValentinConverter");
    Create(Spooler, "Spooler");

    Create(gProgramOptions, "ProgramOptions");
    ProgramOptions = gProgramOptions.get();
    // Built on the program options, so it is made after them and goes before them in
    // ResetAllServices.
    gLanguageOptions = std::make_unique<ProgramLanguageOptions>(*ProgramOptions);
    LanguagePropertyDialog().SetOptions(gLanguageOptions.get());
    try {
        ProgramOptions->LoadSettings();
    } catch (const IniWriteError &e) {
        // The settings are loaded; only a marker could not be written back.
        ShowError(QString::fromUtf8(e.what()));
    }
    // The marker was made before the options existed, so it can take its values only now, after
    // LoadSettings.
    Marker->LoadFromOptions();
    InstallMarkerJobFileHooks(*Marker);

    Create(AutoJobProcess, "AutoJobProcess");
    // Every script the polling thread finds runs here, on the main thread.
    Create(AutoJobThread, "AutoJobThread", [](const QString &name) {
        // ResetAllServices releases the process before the thread, so a script handed over in
        // between may find no process and is dropped.
        if (AutoJobProcess)
            AutoJobProcess->ProcessFoundScript(name);
    });
    // True lets the thread hand a script over: when there is no process, or when the user is not
    // at work. With a process and a busy user, both halves are false and the script is held back.
    AutoJobThread->SetHandOverGate([] { return !AutoJobProcess || !AutoJobProcess->UserIsAtWork(); });
    // Points into the thread object, which is why ResetAllServices releases the process first.
    AutoJobProcess->BusyFlag = &AutoJobThread->Busy;
    AutoJobProcess->HaltRequested = [] {
        // A failed script with HALTONERROR: polling stays paused until resumed.
        AutoJobThread->Pause();
        if (ProgramOptions)
            ProgramOptions->AutoJobRunning = false;
    };
    Create(PrinterScript, "PrinterScript");
    // The painter draws engraving-font characters through these hooks.
    InstallEngravingFontHooks();
    // Tool-path contours and dimension lines.
    InstallContourPainterHooks();
    // TrueType outlines, filled texts and dot-matrix texts; the text
    // measurers take their TrueType advances from the same font data.
    InstallTrueTypeHooks();
    TrueTypeMeasureHooks.CharAdvance = TrueTypeCharAdvance;
    // Barcodes: encoded through the one barcode component, drawn with their text.
    InstallBarcodeHooks();
    // PDF pages, through the PDF tools made with the later services.
    InstallPdfPainterHooks([] { return PDFTools.get(); });
    // Variable texts, picture lists, PDF files from the list and barcode texts.
    InstallVariableObjectHooks();
    // Looks the PDF tools up at each call, because CreateLateServices makes them separately and
    // ReleaseServicesAtShutdown frees them. While there are none, the page size is left alone.
    VariableObjectServices.ApplyPdfPageSize = [](TBMObject &object) {
        if (!PDFTools)
            return;
        // ApplyPDFPageSize takes no argument, so the object has to be named here first.
        PDFTools->CurrentPDFObject = &object;
        PDFTools->ApplyPDFPageSize();
    };
    // The sheet composer's texts, pictures and list file names.
    VariableObjectServices.CopyCountOfText = [](const TBMObject &object) { return CopyCountOfText(object); };
    VariableObjectServices.TextForCopy = [](TBMObject &object, std::int32_t n) { return TextForCopy(object, n); };
    // Pictures of variable graphic fields through the import's loader.
    VariableObjectServices.LoadVariableFieldPicture = [](const QString &name, QImage &bitmap) {
        return lx::LoadVariableFieldPicture(name, bitmap);
    };
    VariableObjectServices.ResolveListFileName = [](const QString &name) { return ResolveVariablePictureName(name); };
    // Must follow the assignment of ApplyPdfPageSize above, which it passes on to the sheet
    // composer.
    SheetComposerHooks().ApplyPDFPageSize = VariableObjectServices.ApplyPdfPageSize;
    Create(gEngraveEngine, "EngraveEngine");
    EngraveEngine = gEngraveEngine.get();
}

void CreateEditorServices()
{
    Create(UndoJob, "UndoJob");
    // Gives the undo job an object at index 0, where the current job has its plate.
    UndoJob->AddObject(std::make_unique<TBMObject>());
    Create(ZoomHistory, "ZoomHistory");
    ZoomHistoryDepth = 0;
    Create(DefaultObject, "DefaultObject");
    DefaultObject->Kind = ObjectKind::Default;
    Create(HorizontalRuler, "HorizontalRuler", 1);
    Create(VerticalRuler, "VerticalRuler", 2);
    Create(ObjectSelection, "ObjectSelection");
    // A plain value, not an owned object, so it is assigned and reported by hand instead of
    // through Create.
    ScreenFactors = TScreenFactors{};
    NoteServiceCreated("ScreenFactors");
}

void CreateCurrentJob(const QString &untitledName)
{
    Create(CurrentJob, "CurrentJob");
    CurrentJob->FileName = untitledName;
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    // The plate has to be the first object: loops over the job's objects, such as
    // MoveMarkedObjects, start at 1 to leave it out.
    CurrentJob->AddObject(std::move(plate));
    // A job holding just its plate counts as saved, so JobUnsaved in the configuration dialog is
    // false for it.
    CurrentJob->Saved = 1;
    SheetMatrix = TMatrixObj{};
    NoteServiceCreated("SheetMatrix");
}

void CreateLateServices()
{
    Create(PDFTools, "PDFTools");
    Create(PDFListTools, "PDFListTools");
    Create(CalcTools, "CalcTools");
    // The hooks receive a plain pointer, so ReleaseServicesAtShutdown takes it back before it
    // frees the tools.
    InstallCalcToolsHooks(CalcTools.get());
    Create(ImportTools, "ImportTools");
    Create(FAProject, "FAProject");
    Create(FADataBase, "FADataBase");
    Create(FADefaults, "FADefaults");
    Create(OrderData, "OrderData");
    Create(MaterialParameter, "MaterialParameter");
    // Linked last, because the material parameters are made after the calculation tools. The tools
    // only borrow the pointer; MaterialParameter remains the owner.
    CalcTools->Material = MaterialParameter.get();
}

// Frees only some of the services; options, marker and script objects remain. It may run twice, as
// ResetAllServices calls it again and resetting an empty unique_ptr does nothing.
void ReleaseServicesAtShutdown()
{
    InternalClipboard.reset();
    ZoomHistory.reset();
    PDFTools.reset();
    PDFListTools.reset();
    InstallCalcToolsHooks(nullptr);
    CalcTools.reset();
    ImportTools.reset();
    FAProject.reset();
    FADataBase.reset();
    FADefaults.reset();
    OrderData.reset();
}

void ResetAllServices()
{
    ReleaseServicesAtShutdown();
    // The language store has to let go of its options before they are destroyed in the next step.
    LanguagePropertyDialog().SetOptions(nullptr);
    gLanguageOptions.reset();
    // Each plain pointer is cleared before its owner is reset, so that it never points to a
    // destroyed object.
    EngraveEngine = nullptr;
    gEngraveEngine.reset();
    ProgramOptions = nullptr;
    gProgramOptions.reset();
    UserData = nullptr;
    gUserData.reset();
    // The hooks were installed with this marker, so they go before it does.
    RemoveMarkerJobFileHooks();
    Marker.reset();
    MarkerConvert.reset();
    ValentinConverter.reset();
    Spooler.reset();
    AutoJobProcess.reset();
    AutoJobThread.reset();
    PrinterScript.reset();
    HorizontalRuler.reset();
    VerticalRuler.reset();
    SheetMatrix = TMatrixObj{};
    // Released after the calculation tools, which hold a pointer to it.
    MaterialParameter.reset();
    ResetEditorState();
    ForgetEngravingFontFiles();
    ResetProgramState();
    ScreenFactors = TScreenFactors{};
    ZoomHistoryDepth = 0;
    PaintFlags = TPaintFlags{};
    // A forced file name or a cancel of the run before must not reach the next run's output.
    ResetOutputState();
    ResetShellState();
}

} // namespace lx
