#pragma once
// The engraving output path of the dispatcher: the current job with the
// print panel's range and copies, sent to the default machine.
#include <optional>

#include "output/output_services.h"
#include "printers/print_run.h"

namespace lx {

class TBMJob;

// Prepares the job like a printer run (range, copies, start label), sends
// it to the machine and puts everything back on every way out: the border
// line type and print marks options, the border tool correction of the
// plate, generated and temporary objects, the job's text lines. The print
// counter grows by labels x copies, and only when the send was done.
// machineIndex: the machine to send to (1-based); 0 the default machine.
OutputResult OutputEngravingData(int machineIndex = 0);

// Installs it as OutputPaths().EngravingData.
void InstallEngravingOutput();

} // namespace lx
