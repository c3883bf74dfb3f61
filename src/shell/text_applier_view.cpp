/*
 * Writes language texts to Qt objects and reads them back, choosing the property by the class of
 * the object. ApplyTextAssignments fetches the texts by number, finds each component through the
 * lookup and passes single texts to SetComponentText, while it fills combo boxes itself.
 * ComponentText tests the classes in the same order as SetComponentText and must keep doing so, or
 * it would read another property than the one written.
 */
#include "shell/text_applier_view.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QSignalBlocker>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>

#include "i18n/language_text_store.h"

namespace lx {

namespace {

// The tab widget a page belongs to, through the tab widget's own stack.
QTabWidget *TabWidgetOf(const QWidget *page)
{
    // The direct parent of a page is the stacked widget inside the tab widget, so the tab widget
    // is the grandparent.
    QWidget *stack = page->parentWidget();
    return stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
}

} // namespace

void SetComponentText(QObject *component, TextProperty property, const QString &text)
{
    if (!component)
        return;
    // Goes by property name, so it works for each class of object; where no such property is
    // declared, Qt adds a dynamic one that ComponentText can read back.
    if (property == TextProperty::Title) {
        component->setProperty("title", text);
        return;
    }
    // An action is no QWidget, so it has to be dealt with before the cast below gives up on it.
    if (auto *action = qobject_cast<QAction *>(component)) {
        if (property == TextProperty::Hint) {
            action->setToolTip(text);
            action->setStatusTip(text);
        } else {
            action->setText(text);
        }
        return;
    }
    auto *widget = qobject_cast<QWidget *>(component);
    if (!widget)
        return;
    if (property == TextProperty::Hint) {
        widget->setToolTip(text);
        return;
    }
    // Classes with a text of their own come before the tab test, so a label used as a page gets
    // the text itself. The indexOf check makes sure the widget really is a page of that tab
    // widget.
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->setText(text);
    else if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(text);
    else if (QTabWidget *tabs = TabWidgetOf(widget); tabs && tabs->indexOf(widget) >= 0)
        tabs->setTabText(tabs->indexOf(widget), text);
    else
        widget->setWindowTitle(text); // toolbars, the menu bar
}

QString ComponentText(const QObject *component, TextProperty property)
{
    if (!component)
        return {};
    if (property == TextProperty::Title)
        return component->property("title").toString();
    if (auto *action = qobject_cast<const QAction *>(component))
        return property == TextProperty::Hint ? action->toolTip() : action->text();
    auto *widget = qobject_cast<const QWidget *>(component);
    if (!widget)
        return {};
    if (property == TextProperty::Hint)
        return widget->toolTip();
    if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text();
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    // indexOf wants a non-const pointer but only compares it, so the cast changes nothing.
    if (QTabWidget *tabs = TabWidgetOf(widget); tabs && tabs->indexOf(const_cast<QWidget *>(widget)) >= 0)
        return tabs->tabText(tabs->indexOf(const_cast<QWidget *>(widget)));
    return widget->windowTitle();
}

void ApplyTextAssignments(std::span<const TTextAssignment> assignments, const std::vector<TListAssignment> &lists,
                          const ComponentLookup &lookup, const TLanguagePropertyDialog &store)
{
    for (const TTextAssignment &a : assignments) {
        const QString text = store.GetText(a.number);
        SetComponentText(lookup(QString::fromLatin1(a.component)), a.property, a.plain ? WithoutMnemonics(text) : text);
    }

    for (const TListAssignment &list : lists) {
        // The cast of a null pointer is null, so a name that is not found is skipped just like a
        // component that is no combo box.
        auto *combo = qobject_cast<QComboBox *>(lookup(QString::fromLatin1(list.component)));
        if (!combo)
            continue;
        if (list.rebuild) {
            // The entry chosen is a value (the copy order of the print
            // panel): it stays chosen, and nobody hears of a change that
            // touched only the texts.
            const QSignalBlocker quiet(combo);
            // Must be read before clear(), which sets the index to -1.
            const int chosen = combo->currentIndex();
            combo->clear();
            for (int number : list.numbers)
                combo->addItem(store.GetText(number));
            combo->addItems(list.fixedEntries);
            // Index 2 stays 2 in a new list of three entries, but falls back to 0 in a list of
            // two; an empty list gets -1.
            combo->setCurrentIndex(chosen >= 0 && chosen < combo->count() ? chosen : combo->count() > 0 ? 0 : -1);
            continue;
        }
        // Without rebuild the entries are renamed in place and missing ones added. Surplus entries
        // stay: with five entries and three numbers, the last two keep their texts.
        for (int k = 0; k < int(list.numbers.size()); ++k) {
            const QString text = store.GetText(list.numbers[std::size_t(k)]);
            if (k < combo->count())
                combo->setItemText(k, text);
            else
                combo->addItem(text);
        }
    }
}

} // namespace lx
