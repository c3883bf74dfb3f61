#pragma once
// The sends of the output menu: "&Senden" to the default machine into the
// send folder, the transform of sending, and a machine of the machine menu.
#include <QString>

#include <cstdint>

#include "output/output_services.h"

namespace lx {

class TBMJob;
struct TProgramOptionValues;

// [MACHINE] LASERCODE ("LS"): a machine whose name holds it takes the
// laser output from the machine menu.
QString MachineLaserCode();
bool IsLaserMachineName(const QString &machineName, const QString &code);

// Engraving mode only (else nothing): the engraving data of the default
// machine into the send folder's "Gravur.plt", then the message. The
// forced file name is cleared on every way out, so the next file output
// asks again.
OutputResult SendToDefaultMachine();

// The transform of sending (0 normal, 1 mirrored in X, 2 mirrored in Y,
// 3 turned left, 5 turned right), kept in the job.
void SetSendTransform(TBMJob &job, std::uint8_t transform);

// The machine menu's entry of that machine (its 1-based list position):
// sorted by tool width when it asks for it, sent through the laser output
// when its name holds the laser code, else the engraving output. The job's
// order and the default machine come back on every way out.
OutputResult SendToMenuMachine(int machineIndex);

} // namespace lx
