#pragma once
// Symbol files (".bms"): a reusable group of drawing objects with a 70 x 70
// preview. The marked objects of the current job are saved as a symbol;
// inserting one adds its objects to the current job as one new group.
//
// File: a 256-byte header (a short string, the rest padding), 70 rows of
// 70 pixels as Windows colour values, an int32 count and that many object
// records of the job file.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

namespace lx {

class TBMJob;
class TBMObject;
struct TMachineGroupValues;
struct TRectL;

// Written by this program: records of the current job-file version.
inline constexpr const char *SymbolFileHeader = "BRAKMEL98|SYMBOL|VERSION1.0|254";
// Earlier files: records of "V1.5/BUILD194".
inline constexpr const char *OldSymbolFileHeader = "BRAKMEL98|SYMBOL|VERSION1.0";

// The outlines of the job's marked objects (raw points, from item 1 on)
// black on white, scaled into 70 x 70 pixels with their proportions kept;
// box is the selection's rectangle. A box without width takes the scale of
// its height and the other way round; an empty box draws nothing.
QImage DrawSymbolPreview(const TBMJob &job, const TRectL &box);

// Writes the marked objects of CurrentJob as a symbol file, with the
// preview of the selection (ObjectSelection's rectangle, else the marked
// objects' enclosing rectangles), which also goes to the main window's
// preview picture. A file that cannot be written shows the reason and
// gives false; the old file stays.
bool SaveSymbol(const QString &fileName, QString *error = nullptr);

// A symbol file's bytes: the header, the 70 x 70 preview, the count and the
// records in the current version.
QByteArray WriteSymbolData(const QImage &preview, const std::vector<const TBMObject *> &objects,
                           const TMachineGroupValues &machine);

struct TSymbolFileContent {
    int Version = 0; // job-file version of the records; 0: the header is no symbol's
    QImage Preview;
    std::vector<std::unique_ptr<TBMObject>> Objects;
};
// Reads a symbol file's bytes (the objects only unless previewOnly). Throws
// JobFileFormatError for a damaged file; the content is then discarded.
TSymbolFileContent ReadSymbolData(const QByteArray &data, bool previewOnly);

// A larger file is refused unread: no symbol comes near it.
inline constexpr qint64 MaxSymbolFileBytes = 256ll * 1024 * 1024;

// What LoadSymbol did.
enum class SymbolLoadResult {
    Inserted,    // the objects are in the job (or, preview only, the preview shown)
    NotASymbol,  // another header: nothing happened but the marks were cleared
    Failed,      // the file is missing or damaged: the reason was shown, nothing inserted
};

// Reads a symbol file into CurrentJob: shows its preview (through
// JobFileHooks.ShowPreview, else JobPreviewImage) and sets the job's
// VersionTag to the version of its records; unless previewOnly, appends
// its objects with DefaultObject's engraving parameters and FromSymbol set
// and groups them under NextFreeGroup. The marks are cleared before and
// after. A file that fails part-way inserts nothing.
SymbolLoadResult LoadSymbol(const QString &fileName, bool previewOnly, QString *error = nullptr);

} // namespace lx
