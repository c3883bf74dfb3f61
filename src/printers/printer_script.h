#pragma once
// Printer scripts: command lines in the Valentin printer language that the
// printer stores and fills. TPrinterScript holds a script as composed and as
// framed for the printer, writes it to a file or sends it as one RAW
// document, and generates the field lines of the job's texts ("AM" field
// definitions, "BM" field contents). The command sets are the fixed-width
// layout and I/O records the script editor inserts.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace lx {

class TBMJob;
class TBMObject;
class TLanguagePropertyDialog;

// Framing of each line: SOH, line, ETB; or "^", line, "_".
namespace ScriptFraming {
inline constexpr int SohEtb = 1;
inline constexpr int Caret = 2;
} // namespace ScriptFraming

inline constexpr const char *PrintScriptDocumentName = "Dokument zum Drucken";
// The print command after each text-list row of a script.
inline constexpr const char *PrintRowCommand = "FBC---r1-------";

class TPrinterScript {
public:
    QStringList Lines;             // as composed, no framing
    QList<QByteArray> FramedLines; // 8-bit, each framed

    // FramedLines from Lines: each cut after its first CR (the CR stays).
    void FrameLines(int mode);
    // FramedLines as a text file, each line followed by CR LF; an empty
    // script gives an empty file. Atomic: false with the reason in *error.
    bool SaveToFile(const QString &path, QString *error = nullptr) const;
    // FramedLines as one RAW document to the queue, nothing between the
    // lines. False after the raw output's message.
    bool PrintRaw(const QString &printerName) const;
    // The framed bytes as they go out.
    QByteArray FramedBytes() const;

    // Per line of every fixed text of the job: its AM line (at the bottom
    // left of the line's first character, anchor 7) and its BM line.
    static QStringList FixedTextFieldLines(const TBMJob &job);
    // One AM line per variable text of the job.
    static QStringList VariableFieldLines(const TBMJob &job);
    // AM lines for every variable text of every copy across the sheet; with
    // data also the BM lines per text-list row and the print command per
    // row. A variable text whose column reference is no number gives no
    // list and the message naming it in *error.
    // The cells are those of TextList as shown for output.
    static std::optional<QStringList> SheetFieldLines(const TBMJob &job, bool withData, std::int32_t copiesAcross,
                                                      std::int32_t columnGap, const TLanguagePropertyDialog &language,
                                                      QString *error);
};

// One AM line: field index, position, rotation (tenths of a degree; an
// angle that is no quarter turn writes no rotation position), height and
// anchor digit.
QString FieldDefinitionLine(int index, std::int32_t x, std::int32_t y, std::int32_t rotation, std::int32_t height,
                            int anchor);
// Position and anchor digit of a text from its alignment flags.
struct TFieldAnchor {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    int Anchor = 1;
};
TFieldAnchor TextFieldAnchor(const TBMObject &header);

// The script editor's command sets.
enum class ScriptCommandSet {
    LabelHeight,
    LabelWidth,
    LabelHeightAndWidth,
    Offsets,
    MatrixDefinition,
    PrintStart,
    SimulateExternalStart,
};
// The lines of a set from the job's plate and layout. A number wider than
// its field gives no lines and the message in *error (a cut number would
// set another size).
std::optional<QStringList> CommandSetLines(ScriptCommandSet set, const TBMJob &job, std::int32_t platesAcross,
                                           const TLanguagePropertyDialog &language, QString *error);

// Text-list row `row` for "Texttabelle aus Ludex verwenden": the BM line of
// every data column of TextList (as shown for output), then the print
// command.
QStringList TextListRowLines(int row);

} // namespace lx
