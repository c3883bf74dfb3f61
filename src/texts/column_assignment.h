#pragma once
// The column assignment dialog's logic, apart from its window: what the
// controls show when it opens, the "add column name" button, and what OK
// makes of the controls. The settings are kept between uses; with
// ApplyToSelection the caller reads them from the selected variable text
// before and writes them into the selected variable texts after.
#include <QString>
#include <QStringList>

#include "texts/variable_text_fill.h"

namespace lx {

class TBMJob;

// The radio group "Spaltentrennung".
enum class ColumnJoin { LineBreak = 0, Separator = 1, None = 2 };
// The two delimiter choices: "individuell", "Tabulator", "Tabulator, Tabulator".
enum class DelimiterChoice { Individual = 0, Tab = 1, TwoTabs = 2 };

// The state of the dialog's controls.
struct TLayoutOrderForm {
    QStringList ColumnNames;  // TextListColsComboBox: the data headers, "*" removed
    int ChosenColumn = 0;     // its index
    QString UseCols;
    ColumnJoin Join = ColumnJoin::None;
    DelimiterChoice LineBreakChoice = DelimiterChoice::Individual;
    QString LineBreakEdit;    // ZeilenTrennEdit
    DelimiterChoice SeparatorChoice = DelimiterChoice::Individual;
    QString SeparatorEdit;    // SeparationStrEdit
    bool ManualSeparators = false;
};

// A tab, two tabs, or any other text (kept in the edit).
DelimiterChoice ChoiceForText(const QString &text);
QString TextForChoice(DelimiterChoice choice, const QString &edit);

class TLayoutOrderLogic {
public:
    bool ApplyToSelection = true;
    TColumnSettings Settings;

    // The controls for the kept settings; divString is the options'
    // separator, shown when neither line break nor separator is chosen.
    TLayoutOrderForm Prepare(const QString &divString) const;
    // "Hinzufügen": "@" and the chosen header, unless an item names it already.
    static void AddColumnName(TLayoutOrderForm &form);
    // The first item of the column list that is neither a number nor a
    // header reference; empty when the list is valid (an empty list means
    // no columns).
    static QString InvalidColumnItem(const QString &list);
    // OK: false (nothing changed, badItem set) when the column list is not
    // valid; otherwise the settings take the controls.
    bool Apply(const TLayoutOrderForm &form, QString *badItem = nullptr);
};

// Writes the settings into every selected variable text (bit 0) of job
// after the plate; one without columns loses its lines. The count written.
int WriteColumnSettingsToSelection(TBMJob &job, const TColumnSettings &settings);

} // namespace lx
