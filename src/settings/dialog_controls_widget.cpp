/*
 * Builds the named controls and labelled grid rows of the settings windows and sets or reads their
 * texts. LabelledEdit ties a label to its edit twice, as buddy and through a dynamic property;
 * EditLabel follows the property, and SetCaption, FieldNameOf and AddEditRow use it to get from
 * the edit to its label. Controls are created without a parent and get one when they are added to
 * the layout of a widget.
 */
#include "settings/dialog_controls_widget.h"

#include <QTableWidget>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>

namespace lx {

namespace {

constexpr const char *kLabelProperty = "lxEditLabel";

} // namespace

QLineEdit *LabelledEdit(const char *name, const QString &caption, QLabel **label)
{
    auto *edit = Named(new QLineEdit, name);
    auto *l = new QLabel(caption);
    l->setObjectName(QLatin1String(name) + QStringLiteral("Label"));
    l->setBuddy(edit);
    // Stored as a QObject pointer because EditLabel reads that type back; an edit without the
    // property gives null there.
    edit->setProperty(kLabelProperty, QVariant::fromValue<QObject *>(l));
    if (label)
        *label = l;
    return edit;
}

QLabel *EditLabel(const QLineEdit *edit)
{
    return qobject_cast<QLabel *>(edit->property(kLabelProperty).value<QObject *>());
}

void SetCaption(QObject *control, const QString &text)
{
    if (!control)
        return;
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        if (QLabel *label = EditLabel(edit))
            label->setText(text);
        // Ends here even when the edit has no label, so a caption never overwrites what the user
        // typed.
        return;
    }
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->setText(text);
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        return button->setText(text);
    if (auto *group = qobject_cast<QGroupBox *>(control))
        return group->setTitle(text);
    if (auto *widget = qobject_cast<QWidget *>(control)) {
        // A tab page sits in the stack of its tab widget.
        if (auto *stack = qobject_cast<QStackedWidget *>(widget->parentWidget()))
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget())) {
                tabs->setTabText(tabs->indexOf(widget), text);
                return;
            }
        // A child widget that is none of the kinds above keeps its state; only a top-level window
        // has a title to set.
        if (widget->isWindow())
            widget->setWindowTitle(text);
    }
}

void SetHint(QWidget *control, const QString &text)
{
    if (control)
        control->setToolTip(text);
}

QString FieldNameOfCaption(QString caption)
{
    // "&Breite: " becomes "Breite: ", then "Breite:" and at last "Breite". Trimming has to come
    // before the colon test, which would miss a colon followed by a space.
    caption.remove(QLatin1Char('&'));
    caption = caption.trimmed();
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption;
}

QString FieldNameOf(const QWidget *field)
{
    if (!field)
        return {};
    if (auto *edit = qobject_cast<const QLineEdit *>(field))
        if (QLabel *label = EditLabel(edit))
            return FieldNameOfCaption(label->text());
    // Searches the whole window, so the label need not share the field's parent.
    for (const QLabel *label : field->window()->findChildren<QLabel *>())
        if (label->buddy() == field)
            return FieldNameOfCaption(label->text());
    return {};
}

void AddRow(QGridLayout *grid, QWidget *label, QWidget *field, QWidget *unit)
{
    // An empty QGridLayout already reports one row, so the first row added becomes row 1 and row 0
    // stays empty.
    const int row = grid->rowCount();
    if (label)
        grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    if (unit)
        grid->addWidget(unit, row, 2);
}

void AddEditRow(QGridLayout *grid, QLineEdit *edit, QWidget *unit)
{
    AddRow(grid, EditLabel(edit), edit, unit);
}

QGroupBox *NamedGroup(const char *name, const QString &title)
{
    return Named(new QGroupBox(title), name);
}

QLabel *NamedLabel(const char *name, const QString &text)
{
    return Named(new QLabel(text), name);
}

QCheckBox *NamedCheck(const char *name, const QString &text)
{
    return Named(new QCheckBox(text), name);
}

QLineEdit *NamedEdit(const char *name)
{
    auto *e = Named(new QLineEdit, name);
    e->setMaximumWidth(90);
    return e;
}

QString GridCellText(const QTableWidget *grid, int row, int col)
{
    const QTableWidgetItem *item = grid->item(row, col);
    return item ? item->text() : QString();
}

void SetGridCellText(QTableWidget *grid, int row, int col, const QString &text)
{
    // An existing item keeps its flags and formatting; a new one belongs to the table after
    // setItem.
    if (QTableWidgetItem *item = grid->item(row, col))
        item->setText(text);
    else
        grid->setItem(row, col, new QTableWidgetItem(text));
}

} // namespace lx
