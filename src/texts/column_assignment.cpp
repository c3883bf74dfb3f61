/*
 * Converts between the kept column settings and the state of the dialog's controls, and writes the
 * settings into job objects. Prepare builds a form from Settings and the text list's headers,
 * AddColumnName extends the form's column list, and Apply checks the form and stores it. Apply
 * touches Settings only after the column list has passed, so a refused form leaves no partial
 * change.
 */
#include "texts/column_assignment.h"

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "texts/column_list.h"
#include "texts/text_list_grid.h"

namespace lx {

DelimiterChoice ChoiceForText(const QString &text)
{
    if (text == QLatin1String("\t"))
        return DelimiterChoice::Tab;
    if (text == QLatin1String("\t\t"))
        return DelimiterChoice::TwoTabs;
    return DelimiterChoice::Individual;
}

// Inverse of ChoiceForText: the edit's text counts only for Individual.
QString TextForChoice(DelimiterChoice choice, const QString &edit)
{
    switch (choice) {
    case DelimiterChoice::Tab: return QStringLiteral("\t");
    case DelimiterChoice::TwoTabs: return QStringLiteral("\t\t");
    case DelimiterChoice::Individual: break;
    }
    return edit;
}

TLayoutOrderForm TLayoutOrderLogic::Prepare(const QString &divString) const
{
    TLayoutOrderForm f;
    const TTextListGrid &g = TextList();
    // Headers stand in row 0. Grid column 0 is left out, so index 0 of ColumnNames is grid column
    // 1.
    for (int c = 1; c < g.ColCount(); ++c) {
        QString h = g.Cell(c, 0);
        if (h.startsWith(QLatin1Char('*')))
            h.remove(0, 1);
        f.ColumnNames.append(h);
    }
    f.ChosenColumn = 0;
    f.UseCols = ShownColumnList(Settings.Columns);
    // Splits a delimiter into choice and edit: a tab gives Tab and an empty edit, ";" gives
    // Individual and ";".
    const auto show = [](const QString &text, DelimiterChoice &choice, QString &edit) {
        choice = ChoiceForText(text);
        edit = choice == DelimiterChoice::Individual ? text : QString();
    };
    if (Settings.LineBreak || Settings.Separator) {
        if (Settings.LineBreak) {
            f.Join = ColumnJoin::LineBreak;
            show(Settings.LineBreakText, f.LineBreakChoice, f.LineBreakEdit);
        }
        // Tested last, so Separator is shown when both flags are set.
        if (Settings.Separator)
            f.Join = ColumnJoin::Separator;
    } else {
        f.Join = ColumnJoin::None;
        show(divString, f.LineBreakChoice, f.LineBreakEdit);
    }
    show(Settings.SeparatorText, f.SeparatorChoice, f.SeparatorEdit);
    f.ManualSeparators = Settings.ManualSeparators;
    return f;
}

void TLayoutOrderLogic::AddColumnName(TLayoutOrderForm &form)
{
    // The index is -1 when the combo box has no entry.
    if (form.ChosenColumn < 0 || form.ChosenColumn >= form.ColumnNames.size())
        return;
    const QString item = QLatin1Char('@') + form.ColumnNames.at(form.ChosenColumn);
    QString &text = form.UseCols;
    if (text.isEmpty() || IsNoColumnsText(text)) {
        text = item;
        return;
    }
    // Whole items: a name inside a longer name is another column.
    for (const QString &entry : text.split(QLatin1Char(','))) {
        // With "@Name2" in the list, a plain text search would also find "@Name" and refuse to add
        // it.
        const TColumnItem parts = SplitColumnItem(entry);
        if (parts.Reference == item)
            return;
    }
    // A list already ending in a comma gets no second one, which would make an empty item.
    if (!text.endsWith(QLatin1Char(',')))
        text += QLatin1Char(',');
    text += item;
}

QString TLayoutOrderLogic::InvalidColumnItem(const QString &list)
{
    if (list.isEmpty() || IsValidColumnList(list, true))
        return {};
    for (const QString &entry : list.split(QLatin1Char(',')))
        if (!IsValidColumnList(entry, false))
            return entry;
    return list;
}

bool TLayoutOrderLogic::Apply(const TLayoutOrderForm &form, QString *badItem)
{
    const QString bad = InvalidColumnItem(form.UseCols);
    if (!form.UseCols.isEmpty() && !IsValidColumnList(form.UseCols, true)) {
        if (badItem)
            *badItem = bad;
        return false;
    }
    Settings.Columns = form.UseCols.isEmpty() ? NoColumnsText() : form.UseCols;
    Settings.LineBreak = form.Join == ColumnJoin::LineBreak;
    // The text of a join not chosen is dropped. With None both texts end up empty, so the options'
    // separator shown by Prepare is not stored.
    Settings.LineBreakText = Settings.LineBreak ? TextForChoice(form.LineBreakChoice, form.LineBreakEdit) : QString();
    Settings.Separator = form.Join == ColumnJoin::Separator;
    Settings.SeparatorText = Settings.Separator ? TextForChoice(form.SeparatorChoice, form.SeparatorEdit) : QString();
    Settings.ManualSeparators = form.ManualSeparators;
    return true;
}

int WriteColumnSettingsToSelection(TBMJob &job, const TColumnSettings &settings)
{
    int n = 0;
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (o.Kind != ObjectKind::DataHeader || !o.Marked || !o.TextFlags.Has(0))
            continue;
        WriteColumnSettings(o, settings);
        // Checked after the write, because the column list is kept in the object's name.
        if (IsNoColumnsText(o.Name)) {
            o.ClearLines();
            o.ClearQuantities();
            o.NeedsRefresh = 1;
        }
        ++n;
    }
    return n;
}

} // namespace lx
