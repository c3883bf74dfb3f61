#pragma once
// What the printer-language editor works with, apart from its window: the
// command catalogue "SYSTEM/RV2_Script.ini" and the demo list
// "SYSTEM/RV2_Demo_Files.ini" of the program folder (read only, found
// without regard to case), the parameter panel a command template asks for,
// and the command lines built from a template and the values entered.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace lx {

class IniFile;
class TLanguagePropertyDialog;
class TPrinterScript;

inline constexpr const char *ScriptCatalogueFile = "SYSTEM/RV2_Script.ini";
inline constexpr const char *ScriptDemoListFile = "SYSTEM/RV2_Demo_Files.ini";

// One option row of a font or counter set: title, value, unit, code.
struct TScriptOption {
    QString Title;
    QString Value;
    QString Unit;
    QString Code;
    bool operator==(const TScriptOption &) const = default;
};
// "title;value;unit;code;" (each part ended by ";").
TScriptOption ParseScriptOption(const QString &row);

struct TScriptDemo {
    QString Title;
    QString File; // full path in the SYSTEM folder
};

// A font or counter set of the catalogue.
struct TScriptSet {
    QString Number;          // the second blank-separated word of its name
    QStringList Fonts;       // font sets only
    std::vector<TScriptOption> Options;
    QString IndexDefault = QStringLiteral("1");
    QString IndexDim = QStringLiteral("1,2,3, ...");
    QString Command;         // the AM or CN template
};

class TScriptCatalogue {
public:
    TScriptCatalogue();
    ~TScriptCatalogue();

    // Opens the catalogue below programDir; false when it is not there (then
    // every count reads 0).
    bool Open(const QString &programDir);
    void Close();
    bool IsOpen() const { return m_ini != nullptr; }

    int SectionCount() const;
    QString SectionTitle(int section) const; // "---" when missing
    int CommandCount(int section) const;
    // Key j + suffix of the section ("_CMD_Title", "_CMD", ...).
    QString Value(int section, int command, const QString &suffix, const QString &defaultValue = {}) const;
    // The first section titled title and its first command titled command;
    // false when there is none.
    bool Find(const QString &sectionTitle, const QString &commandTitle, int *section, int *command) const;

    // The second blank-separated word of a set or font name.
    static QString NumberOfName(const QString &name);
    QStringList FontSetNames() const;    // section Fonttypes
    QStringList CounterSetNames() const; // section Countertypes
    // Font set k (1-based, as listed) / counter set k.
    TScriptSet FontSet(int k) const;
    TScriptSet CounterSet(int k) const;

    // The demo list of programDir; empty when the file is not there.
    static std::vector<TScriptDemo> Demos(const QString &programDir);

private:
    TScriptSet ReadSet(const QString &listSection, const QString &prefix, int k) const;
    std::unique_ptr<IniFile> m_ini;
};

// The panel a command template asks for.
enum class ScriptPanel { None, FontSet, Chain, Counter, TwoValues, OptionValue, Number, NumberComment, OptionList, Port };
ScriptPanel PanelForTemplate(const QString &commandTemplate);

// What the panels hold when a command is composed.
struct TScriptEntry {
    QString Value1, Value2;       // two-value panel
    QString OptionValue;          // the option panel's value field
    int OptionIndex = 0;          // chosen option (0-based)
    QString Number;               // number panel
    QStringList OptionCodes;      // the codes of the S parameter (its "#"-terminated list split)
    int Port = 1;                 // 1..8
    QString PortCode;             // code of the chosen port function
    QString ChainIndex;           // chain panel
    QString Chain;                // chain elements
};

// The line of a command template, or no line with the message in *error
// (the message box has been the caller's). An empty line inserts nothing.
std::optional<QString> ComposeCommand(const QString &commandTemplate, const TScriptEntry &entry,
                                      const TLanguagePropertyDialog &language, QString *error);

// The F command replacements alone (see ComposeCommand).
std::optional<QString> ComposeFCommand(const QString &commandTemplate, const TScriptEntry &entry,
                                       const TLanguagePropertyDialog &language, QString *error);

// The AM line of a font set: its template with the field index, set
// number, font number and option rows.
QString ComposeFontLine(const TScriptSet &set, const QString &fieldIndex, const QString &fontNumber,
                        const std::vector<TScriptOption> &rows);
// The counter line: subtype and mode are chosen indexes.
QString ComposeCounterLine(const TScriptSet &set, const QString &counterIndex, int subtype, int mode,
                           std::vector<TScriptOption> rows);
// A chain element appended: a field index, or a text in quotes.
QString ChainWithIndex(const QString &chain, const QString &index);
QString ChainWithText(const QString &chain, const QString &text);

// The choices of an option row's chooser and what the AM line gets.
QStringList OptionChoices(const QString &code);
// The choosers of a counter set's rows ("t", "m", "v").
QStringList CounterOptionChoices(const QString &code);
QString OptionCellFromChoice(const QString &code, const QString &choice);
QString OptionValueForLine(const QString &code, const QString &cell);

// The files of "Einzeljobs erstellen": folder/row_name for rows 1..count.
// A name with a folder part, "..", or nothing is refused (no value).
std::optional<QStringList> SingleJobFileNames(const QString &folder, const QString &name, int count);

// "Erstellen": the script from the editor or from the text list, framed,
// to a file or as RAW documents to a queue.
struct TScriptProduction {
    QStringList EditorLines;
    int Framing = 1;             // ScriptFraming
    bool ToFile = false;
    QString FileName;            // ToFile: the chosen file (its folder and name for single jobs)
    QString PrinterName;         // otherwise
    bool FromTextList = false;   // "Texttabelle aus Ludex verwenden"
    bool KeepEditorLayout = false; // "Layout aus Editor immer übernehmen"
    bool SingleJobs = false;     // "Einzeljobs erstellen"
};
// False with the message in *error (a raw output has shown its own); the
// files or documents made before a failure stay.
bool ProduceScript(TPrinterScript &script, const TScriptProduction &p, const TLanguagePropertyDialog &language,
                   QString *error);

// The hex view: 8 bytes per row as upper-case hex, and the characters.
struct THexRow {
    QStringList Hex; // up to 8
    QString Text;
};
std::vector<THexRow> HexRows(const QByteArray &data);

} // namespace lx
