#pragma once
// Stand-ins for the service objects of subsystems that are not in the
// program yet (label and marker printers). The start-up creates them in
// their place in the creation order and frees them where the real ones are
// freed; each subsystem replaces its stand-in with the real class when it
// arrives. They hold only what the shell itself reads or writes.
#include <cstdint>
#include <memory>

#include "autojob/auto_job_process.h" // TAutoJobProcess: the Auto-Job interpreter
#include "autojob/auto_job_thread.h"  // TAutoJobThread: the polling thread, created paused
#include "editor/rulers.h" // TRuler: the rulers of the drawing surface
#include "import/import_tools.h" // TImportTools: the engraving-data import and its tool choices
#include "model/sheet_matrix.h" // SheetMatrix: the sheet composer's record
#include "pdf/part_list_tools.h" // TPDFListTools: the PDF part lists of sign sets
#include "pdf/pdf_tools.h" // TPDFTools: the PDF objects and PDF output service
#include "printers/printer_script.h" // TPrinterScript: the printer-language scripts
#include "printers/raw_print.h" // TSpooler and the global Spooler
#include "printers/valentin_convert.h" // TValentinConvert and the global ValentinConverter
#include "printers/marker.h" // TMarker: the two-colour cable marker
#include "production/calc_tools.h"
#include "production/material_parameter.h"
#include "production/fa_database.h" // TLudexFADataBase, TLudexFADefaults: the article workbooks
#include "production/fa_project.h"  // TLudexFAProject: the current production article
#include "production/order_data.h"  // TLudexOrderData: the order of the ERP export

namespace lx {

struct TProgramOptionValues;

extern std::unique_ptr<TMarker> Marker;
extern std::unique_ptr<TAutoJobProcess> AutoJobProcess;
extern std::unique_ptr<TAutoJobThread> AutoJobThread;
extern std::unique_ptr<TPrinterScript> PrinterScript;
extern std::unique_ptr<TRuler> HorizontalRuler;
extern std::unique_ptr<TRuler> VerticalRuler;
extern std::unique_ptr<TPDFTools> PDFTools;
extern std::unique_ptr<TPDFListTools> PDFListTools;
extern std::unique_ptr<TCalcTools> CalcTools;
extern std::unique_ptr<TImportTools> ImportTools;
extern std::unique_ptr<TLudexFAProject> FAProject;
extern std::unique_ptr<TLudexFADataBase> FADataBase;
extern std::unique_ptr<TLudexFADefaults> FADefaults;
extern std::unique_ptr<TLudexOrderData> OrderData;
extern std::unique_ptr<TMaterialParameter> MaterialParameter;

} // namespace lx
