#pragma once
// The global service objects of the program, created by the main window in
// a fixed order (later ones may use earlier ones) and freed at shut-down.
// The creation is split where the main window does its own steps between.
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "shell/shell_state.h"

namespace lx {

// The names of the services in the order they come into being.
inline constexpr std::array<const char *, 31> ServiceCreationOrder = {
    "UserData",        "InternalClipboard", "GraphGrid",     "Marker",         "MarkerConvert",
    "ValentinConverter", "Spooler",         "ProgramOptions", "AutoJobProcess", "AutoJobThread",
    "PrinterScript",   "EngraveEngine",     "UndoJob",       "ZoomHistory",    "DefaultObject",
    "HorizontalRuler", "VerticalRuler",     "ObjectSelection", "ScreenFactors", "CurrentJob",
    "SheetMatrix",     "PDFTools",          "PDFListTools",  "CalcTools",      "ImportTools",
    "FAProject",       "FADataBase",        "FADefaults",    "OrderData",      "MaterialParameter",
    "MainWindowStrings",
};

// Told the name of each service right after it exists (tests, benchmark).
extern std::function<void(const char *name)> ServiceCreatedObserver;
void NoteServiceCreated(const char *name);

extern std::unique_ptr<TZoomHistory> ZoomHistory;

// Users, clipboard, grid, marker objects, spooler, the options (which load
// all settings here and hand the language store its options), Auto-Job,
// printer script and the painter.
void CreateBasicServices();
// Undo job with its one object, zoom history, default object (kind 1),
// rulers, selection and screen mapping.
void CreateEditorServices();
// The current job, named untitledName, with its plate as item 0 and no
// unsaved changes; then the sheet composer.
void CreateCurrentJob(const QString &untitledName);
// PDF tools, part list, costing, import and production-order objects.
void CreateLateServices();

// What the main window frees when it is destroyed; the rest lives until
// the process ends.
void ReleaseServicesAtShutdown();
// Frees everything and sets the program state back (tests, benchmark).
void ResetAllServices();

} // namespace lx
