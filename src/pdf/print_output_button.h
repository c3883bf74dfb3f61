#pragma once
// The print panel's output button: the run of the current output mode over
// the panel's range, in sections at the text list's job ends, with the cut
// data run after a print with print marks, and for PDF with the check
// copies, the merged file and the opening of the results. What it switches
// (range, copies, plate and material sizes, CREATEPRINTDATA, the print
// side, the running flag, the window) comes back on every way out.
#include <QString>

#include <functional>

#include "output/output_services.h"

namespace lx {

// What the button asks of the main window; empty hooks do nothing.
struct TPrintOutputHooks {
    // The set-up dialogs of the output mode; true when cancelled.
    std::function<bool()> SetupPrinterAndMarker;
    // The label printer's set-up of the cut data run; true when cancelled.
    std::function<bool()> CutDataPrinterSetup;
    std::function<void(bool enabled)> EnableWindow;
    // After the run: the text list repainted, the whole document shown,
    // the application password asked for.
    std::function<void()> RefreshTextList;
    std::function<void()> ShowWholeDocument;
    std::function<void()> AskAppPassword;
    // Opens one produced file; empty: the system's viewer.
    std::function<bool(const QString &file)> OpenFile;
};

// PrintOutputButtonClick. Returns the last run's result; Cancelled when
// nothing ran (an output already running, or the set-up cancelled).
OutputResult RunPrintOutputButton(const TPrintOutputHooks &hooks);

} // namespace lx
