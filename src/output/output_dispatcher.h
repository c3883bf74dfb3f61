#pragma once
// The one entry through which the main window, the print panel, the print
// loops and Auto-Job produce the current job on the device of its output
// mode (0 engraving, 1 laser, 2 printers, 3 printer script, 4 marker,
// 5 PDF), and the dispatcher's own helpers: the daily reset of the print
// counter, the two-part engraving output, the module and control-line
// printing of the printers mode, the marker output, the PDF numbering check
// and the device buttons.
//
// A run: the busy byte (PaintFlags.OutputRunning) guards against a second
// run, the spool list and the cell counters are taken, the print counter
// may be reset once a day, the device's path runs (output_services.h), and
// only when it reports Done the completion message (text 27701) and the
// counter and copies resets follow. Whatever the result, the print counter
// is shown and the cell counters are put back.
#include <QString>
#include <QStringList>

#include <cstdint>

#include "output/output_services.h"
#include "platform/file_name_list.h"

namespace lx {

class TBMObject;

// The completion message: text 27701, the ports sent to, and the file
// written, or the first of several and how many more.
QString OutputDoneText(const TFileNameList &written, const QStringList &sentTo = {});

// The completion message's note of the characters the engraving fonts in
// use lack (drawn as nothing): empty when none, else a paragraph naming each
// with its code point, as "x (U+0078)".
QString MissingCharactersNote(const QString &characters);
// The closing message's note of the first barcode the output could not
// encode (the labels show the reason in its place), naming its row where
// known; empty when every barcode was encoded. Taken once: the record is
// cleared.
QString RefusedBarcodeNote();

// Produces the current job on its device; the result of the device's
// path (Cancelled also for a nested call and for nothing to do).
OutputResult OutputJob(bool showDoneMessage);

// With RESETPRINTCOUNTERONDATECHANGE: on the first output of a day the
// job's print counter becomes 0 and RESETPRINTCOUNTERLASTDATE
// ("dd-mm-yyyy") is written to the main settings at once; a failed write
// is reported and the output goes on. True when it reset.
bool ResetPrintCounterOnNewDay();

// ---- two-part engraving ----
inline constexpr std::int32_t SplitEngravingX = 14000; // model units: 140 mm

// Mode 0: the objects wholly between minX and maxX become part one (part
// flag 1), all others not; mode 1: the part flags are swapped. The plate
// and data headers keep their flags. Engraving modes are never touched.
void MarkObjectsInXRange(std::uint8_t mode, std::int32_t minX, std::int32_t maxX);
// Every object is output again; with clearPartFlag the part flags become 0.
void MarkAllObjectsForOutput(bool clearPartFlag);
// Whether the engraving output writes the object: always, but during one
// part of the two-part output only that part's objects (data headers
// always).
bool ObjectInOutput(const TBMObject &object);
// Plate start point, machine offsets, and the output transform with the
// layout kind (4 when turned, else 0).
void SetSplitEngravingPlacement(std::int16_t position, std::int32_t xOffset, std::int32_t yOffset, bool turned);
// The plate in two plot files, "<name> - 1.plt" left of 140 mm turned by
// 180 degrees, "<name> - 2.plt" the rest.
OutputResult OutputSplitEngraving();

// ---- printers mode ----
// Module printing: each label block of the text list as its own print.
OutputResult PrintLabelModules();
// Control-line printing: the sections between control lines, each followed
// by its control line.
OutputResult PrintControlLineSections();

// ---- marker and PDF ----
OutputResult OutputMarker();
// Before a numbered PDF output: when earlier numbered files of the output
// name exist, asks whether to trash them (Yes: numbering from 1), go on
// numbering after the highest (No) or give up (Cancel: false).
bool PreparePdfNumbering();
// The name outputs give the files of a job: its file name without folder
// and extension; for a job never saved (no name, or the untitled name) the
// untitled name of the user's language.
QString JobOutputName(const QString &jobFileName);
// The PDF output's file name: the one chosen in the PDF options, or the
// current job's name while the option holds the factory "unbenannt.pdf"
// or nothing.
QString PdfOutputFileName();
// The folder the numbered PDF files go to (with CREATESUBFOLDER the
// subfolder named after the output name) and that name without extension.
QString PdfOutputBaseName();
QString PdfOutputFolder();

// ---- device buttons of the print panel ----
// Sets the job's output mode (leaving the material layout view for the
// printer, engraver and laser; the printer clears the plate's frame
// switch) and updates the print panel unless it is being filled.
void SelectOutputDevice(std::uint8_t outputMode);

} // namespace lx
