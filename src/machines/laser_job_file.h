#pragma once
// The laser job file: what the laser's spooler takes from the send folder.
// A job has a focus piece and a power table, then per sheet page an
// optional raster part (the sheet painted at the laser's step resolution,
// sent row by row, alternately forward and backward) and the page's vector
// part (the machine output of the page, appended as it stands). A long
// raster part goes on in continuation files "<spool name>.2", ".3", ...
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

#include "model/laser_parameter_set.h"

namespace lx {

class TLaserSpoolList;

// Round(length / 100 x resolution): model units (1/100 mm) to laser pixels.
std::int32_t ModelToLaserPixels(std::int64_t length, int resolution);

// ":a1," or ":a0," with RASTERFOCUSKORR.
QByteArray LaserFocusPiece(const TLaserParameterSet &p);
// "p" and the 256 entries "hi,lo,".
QByteArray LaserPowerTable(const TLaserParameterSet &p);

// The bytes of one row of image (its first width pixels), appended to out.
// Colour mode 0: eight pixels a byte, the first in the top bit, a pixel set
// when it is not pure white; 1: one darkness byte a pixel, lowered along the
// row by the power correction. Backward takes the columns from the right.
void LaserEncodeRowForward(const QImage &image, int row, int width, int colorMode, int powerCorrection, QByteArray &out);
void LaserEncodeRowBackward(const QImage &image, int row, int width, int colorMode, int powerCorrection,
                            QByteArray &out);

// What one raster part needs besides the job's laser parameters.
struct LaserRasterPart {
    std::int32_t SheetWidth = 0, SheetHeight = 0; // model units
    bool StartMove = false;                       // write "M x,y," before the raster
    std::int32_t StartX = 0, StartY = 0;          // the start position (model units)
    // Paints rows firstRow .. firstRow + band.height() - 1 of the sheet into
    // band, which comes cleared to white (Format_RGB32, the raster width wide).
    std::function<void(QImage &band, std::int32_t firstRow)> PaintBand;
    // Per band: rows done, rows in all (the progress bar and preview strip).
    std::function<void(const QImage &band, int rowsDone, int rows)> BandDone;
};

inline constexpr int LaserBandRows = 500;

class LaserJobFile {
public:
    LaserJobFile() = default;
    ~LaserJobFile();
    LaserJobFile(const LaserJobFile &) = delete;
    LaserJobFile &operator=(const LaserJobFile &) = delete;

    // Claims a spool name in the list's folder and starts the job file with
    // the focus piece and the power table. resolution: pixels per mm, fixed
    // for the whole job. protocolFile (may be empty): where the raster runs
    // are traced as pen strokes. False and error when the file cannot be made.
    bool Open(TLaserSpoolList &spool, const TLaserParameterSet &params, int resolution, const QString &protocolFile,
              const QTime &now, QString *error);
    // Colour modes the row encoders know.
    static bool ColorModeKnown(int mode) { return mode == 0 || mode == 1; }

    // One page's raster part. False (and error) on a write error.
    bool WriteRasterPart(const LaserRasterPart &part, QString *error);
    // Appends a finished file (the page's vector part). False on a read or write error.
    bool AppendFile(const QString &path, QString *error);
    // Closes the job file; false when the last bytes could not be written.
    bool Close(QString *error);
    // Closes and removes the job file and its continuation files.
    void Discard();

    const QString &SpoolName() const { return m_name; }
    // Every file of the job, the job file first.
    const QStringList &Files() const { return m_files; }
    int Resolution() const { return m_resolution; }
    std::int32_t RasterWidth() const { return m_width; }
    std::int32_t RasterHeight() const { return m_height; }

private:
    bool Write(const char *data, qsizetype size);
    bool Write(const QByteArray &bytes) { return Write(bytes.constData(), bytes.size()); }
    bool FlushBuffer();
    bool Continue();
    void Protocol(const QByteArray &text);
    void ProtocolRuns(const QByteArray &row, bool forward);

    TLaserParameterSet m_params = TLaserParameterSet::Zeroed();
    QString m_folder, m_name;
    QStringList m_files;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<QFile> m_protocol;
    QByteArray m_buffer;
    int m_continuation = 1;
    int m_resolution = 40;
    std::int32_t m_width = 0, m_height = 0;
    bool m_failed = false;
    QString m_error;
};

} // namespace lx
