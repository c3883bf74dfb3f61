#pragma once
// Small parts the settings windows share: controls carrying their component
// name, captions put on whatever shows them (a label, a button, a group, the
// label beside an edit, a tab), and a grid of labelled rows.
#include <QString>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QObject;
class QTableWidget;
class QWidget;

namespace lx {

template <class W>
W *Named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Named controls as the settings windows make them; a plain edit is kept
// narrow, as number fields are.
QGroupBox *NamedGroup(const char *name, const QString &title);
QLabel *NamedLabel(const char *name, const QString &text);
QCheckBox *NamedCheck(const char *name, const QString &text);
QLineEdit *NamedEdit(const char *name);

// The text of a grid cell; empty where the cell has no item.
QString GridCellText(const QTableWidget *grid, int row, int col);
// Puts text into a grid cell, reusing its item.
void SetGridCellText(QTableWidget *grid, int row, int col, const QString &text);

// An edit with its own label (the label shows the edit's caption and is its
// buddy); SetCaption on the edit sets the label.
QLineEdit *LabelledEdit(const char *name, const QString &caption, QLabel **label = nullptr);
// The label of an edit made by LabelledEdit.
QLabel *EditLabel(const QLineEdit *edit);

// The caption of a window, label, button, group box, tab page (by its tab
// widget) or labelled edit.
void SetCaption(QObject *control, const QString &text);
// The hint (tool tip).
void SetHint(QWidget *control, const QString &text);
// A caption as a message names its field: without "&" and the closing colon.
QString FieldNameOfCaption(QString caption);
// The name of a field as a message gives it: the caption of its own label
// (a labelled edit's, or a label of its window that has it as buddy);
// empty when it has none.
QString FieldNameOf(const QWidget *field);

// Adds label, field and an optional unit label as one row of grid.
void AddRow(QGridLayout *grid, QWidget *label, QWidget *field, QWidget *unit = nullptr);
// Adds a labelled edit (its label first) and an optional unit label.
void AddEditRow(QGridLayout *grid, QLineEdit *edit, QWidget *unit = nullptr);

} // namespace lx
