#pragma once
// The laser send: the current job's sheet pages as one laser job file in
// the send folder (raster part and vector part per page), filed in the
// laser spool list, and the laser output path of the dispatcher.
#include <QImage>
#include <QString>
#include <QTime>

#include <cstdint>
#include <functional>

#include "machines/machine_send.h"
#include "output/output_services.h"

namespace lx {

class LaserJobFile;
class TProgramOption;

struct LaserSendSettings {
    MachineSendSettings Machine;   // send folder, travel, feeder, buffered pages, tools
    bool UseProtocolFile = false;  // [LASERCONTROL] USEPROTOCOLFILE
    int StepResolution = 40;       // [LASERCONTROL] LASERSTEPRES, pixels per mm
    QString ProtocolFile;          // where the raster runs are traced ("Laser.plt" in the temp folder)
    std::int32_t XOrigin = 0, YOrigin = 0;         // [PROGRAM] XORIGIN, YORIGIN
    std::int32_t PlateWidth = 0, PlateHeight = 0;  // [OBJDEF] PLATEWIDTH, PLATEHEIGHT
};
LaserSendSettings LaserSendSettingsFromOptions(const TProgramOption &options);

// The laser control window and the spooler window. Empty members: no window.
struct LaserSendHooks {
    std::function<QTime()> Now;                         // empty: the clock
    std::function<void()> ControlShown;                 // a page's raster part starts
    std::function<void(int textNumber, int percent)> Progress;
    std::function<void(const QImage &band, int rowsDone, int rows)> BandDone;
    std::function<void()> ControlClosed;                // on every way out of a page
    std::function<void()> ShowSpooler;                  // after the job was filed
};
LaserSendHooks &LaserSendHooksRef();

// Pixels per mm of a job: LASERSTEPRES while the protocol file is on, else 40.
int LaserJobResolution(const LaserSendSettings &settings);

// The send of the current job, whose sheet (SheetMatrix) is laid out:
// totalCopies labels over pages of across x down copies. Restores the job,
// the options' machine protocol and the job's layout kind on every way out.
OutputResult SendJobToLaser(const LaserSendSettings &settings, std::int32_t totalCopies);

// The dispatcher's laser path: the print panel's range, the copies into the
// job's laser parameters (the laser makes them), the send, the counter.
OutputResult OutputLaser();

// Installs OutputLaser as OutputPaths().Laser and the network target of
// the machine send (a fresh ".plt" file in the send folder named after the job).
void InstallLaserOutput();

// The network target: "<send folder>/<job name>.plt", or with "-2", "-3", ...
// when that exists, claimed by creating it; never a laser job file of the
// spool list. Empty (and error) when the folder is empty or not writable.
QString ClaimNetworkTarget(const QString &sendFolder, const QString &jobFileName, QString *error = nullptr);

} // namespace lx
