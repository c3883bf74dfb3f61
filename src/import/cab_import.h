#pragma once
// Label data in the cab printer command language, as host systems send it
// over a serial line: one command per line, its letter first, then the
// parameters separated by "," (blanks do not count) and, after a ";", a
// trailing text. Lengths are millimetres and become model units (x 100,
// halves to even). TImportCAB turns the lines into the current job (label
// size, offsets, fixed texts, barcodes) or into Valentin printer records.
//
// Every line is read before anything changes: a line whose number does not
// convert leaves the job as it was and names the line.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace lx {

class TBMJob;
class TBMObject;
class TLanguagePropertyDialog;

// One command read from a line.
struct TCabCommand {
    enum class Kind { Clear, Options, Offsets, Layout, Text, Barcode };
    Kind What = Kind::Clear;
    bool RotatedLayout = false;      // "O" with an option beginning with "R"
    std::int32_t X = 0, Y = 0;       // "D", "T", "B"; "S": left and top border
    std::int32_t Height = 0;         // "S": label height; "T", "B": text or bar height
    std::int32_t Pitch = 0;          // "S"
    std::int32_t Width = 0;          // "S"
    std::int32_t Rotation = 0;       // "T", "B": degrees
    QString Text;                    // "T", "B"
};

// A line that could not be read: its 1-based number and text.
struct TCabLineError {
    int Line = 0;
    QString Text;
};

class TImportCAB {
public:
    // The commands of the lines, in order; lines of other commands are
    // passed over. No value and *error when a number does not convert.
    static std::optional<std::vector<TCabCommand>> ReadLines(const QStringList &lines, TCabLineError *error);
    // The commands into the job; texts and barcodes start from defaults.
    static void ApplyCommands(TBMJob &job, const std::vector<TCabCommand> &commands, const TBMObject &defaults);
    // ReadLines, then ApplyCommands. False (job unchanged) with the message
    // naming the line in *message.
    static bool ProcessLines(TBMJob &job, const QStringList &lines, const TBMObject &defaults,
                             const TLanguagePropertyDialog &language, QString *message);

    // The lines as Valentin records, each SOH, text, ETB, CR LF, closed by
    // the print records. No value and *error on a bad number.
    static std::optional<QByteArray> Convert(const QStringList &lines, TCabLineError *error);

    // "Zeile n der Etikettendaten ..." for an error.
    static QString ErrorMessage(const TCabLineError &error, const TLanguagePropertyDialog &language);
};

// Text received on the line split into lines at CR; LF characters are dropped.
QStringList SplitCabLines(const QByteArray &data);

} // namespace lx
