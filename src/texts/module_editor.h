#pragma once
// Module printing: the text rows of the text list fall into modules, each
// printed as one label with its own settings. The editor works on a copy of
// the list; command rows in column 1 mark the modules:
//   row 1          ":#moduleprinting;" (with ":#DL" n ";": label widths
//                  from column n)
//   end of module  ":#labelend;" followed by the module's settings
// A module's text rows carry its number in their header cells.
#include <QString>

#include <optional>

#include "texts/text_list_grid.h"

namespace lx {

class TLanguagePropertyDialog;

inline constexpr const char *ModulePrintingCommand = ":#moduleprinting";
inline constexpr const char *LabelEndCommand = ":#labelend";

// The settings of one module as the window's fields hold them (as typed).
struct TModuleSettings {
    QString Copies = QStringLiteral("1");
    bool ShowComment = false;
    bool CommentText = false; // "Kommentar:" chosen, else the running number
    QString Size = QStringLiteral("10");
    QString X = QStringLiteral("10");
    QString Y = QStringLiteral("10");
    QString Comment;
    bool LabelCut = false;
    bool Pause = false;
    bool operator==(const TModuleSettings &) const = default;
};

// The settings text after ":#labelend;"; nothing when the copies field is
// no whole number.
std::optional<QString> BuildModuleSettings(const TModuleSettings &settings);
// The fields read back from an end row, by position (settings typed out of
// order give whatever stands at the expected places). Fields the row does
// not name keep their values.
void ParseModuleSettings(const QString &endRow, TModuleSettings &settings);

// The caption a command cell shows: text 39402 for module printing, 39403
// for a module end, empty for any other text.
QString ModuleCellCaption(const QString &cell, TLanguagePropertyDialog &store);

class TModuleEditor {
public:
    // newRowText: what a new module's first row holds (text 39423).
    explicit TModuleEditor(QString newRowText);

    TTextListGrid Grid;
    QString NewRowText;

    void LoadFromGrid(const TTextListGrid &grid);
    void SaveToGrid(TTextListGrid &grid) const;

    bool IsEndRow(int row) const;
    bool IsCommandRow(int row) const; // column 1 holds ":#"
    // From row down, the first end row; -1 when none follows.
    int FindModuleEnd(int row) const;

    void InsertModuleRow(int row);
    // Nothing with 3 rows or fewer, nor on a command row unless force.
    bool DeleteModuleRow(int row, bool force);
    void InsertModuleColumn(int col);
    void RemoveLastModuleColumn();
    void NumberModuleRows();

    // EditModules before the window: one module of all rows when the list
    // has none (an empty list gets NewRowText), the rows numbered. True and
    // the column when row 1 takes label widths from a column.
    struct TWidthColumn {
        bool Used = false;
        QString Column;
    };
    TWidthColumn Prepare();
    // After "Übernehmen": with used, row 1 takes its widths from column.
    void Finish(bool used, const QString &column);

    // The settings of the module around row (its end row found below);
    // false, and settings unchanged, when no end row follows.
    bool ReadModuleAt(int row, TModuleSettings &settings) const;
    // The window's buttons on the current row; false when nothing changed.
    bool ChangeModule(int row, const QString &settingsText);
    bool InsertModuleEnd(int row, const QString &settingsText);
    bool DeleteModule(int row, int *newCurrentRow = nullptr);
    bool InsertTextRow(int row);
    bool DeleteTextRow(int row);
    void InsertTextColumn(int col);
    void DeleteTextColumn(int col);

private:
    QString Col1(int row) const { return Grid.Cell(1, row); }
    int EndRowCount() const;
};

} // namespace lx
