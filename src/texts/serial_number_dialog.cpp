/*
 * Lets the user define a serial number as columns of a small grid and builds one text per plate
 * from them. The grid is the only store of the entries: buttons and line edits write into column
 * m_column, and SetMode loads the fields from it again. Each show starts with one fresh numeric
 * entry through FormShow. OK first takes over the field that still has the focus, then hands
 * Entries() to BuildSerialTexts and closes only if that reports no fault. The result stays in
 * SerialTexts after the grid has been reset.
 */
#include "texts/serial_number_dialog.h"

#include <algorithm>

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "settings/dialog_controls_widget.h"

namespace lx {

// Translate writes into m_labels and the grid, so the body calls it last, when the labels exist.
// The widgets are made without a parent; adding the inner layouts to the dialog's layout makes
// them children of the dialog, which then deletes them.
TAutoNoDialog::TAutoNoDialog(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , AutoNoGrid(Named(new QTableWidget(4, 2), "AutoNoGrid"))
    , VNoButton(Named(new QPushButton(QStringLiteral("N")), "VNoButton"))
    , VAlButton(Named(new QPushButton(QStringLiteral("A")), "VAlButton"))
    , ConstButton(Named(new QPushButton(QStringLiteral("C")), "ConstButton"))
    , AddButton(Named(new QPushButton(QStringLiteral("+")), "AddButton"))
    , DelButton(Named(new QPushButton(QStringLiteral("-")), "DelButton"))
    , StartEdit(Named(new QLineEdit, "StartEdit"))
    , StopEdit(Named(new QLineEdit, "StopEdit"))
    , StepEdit(Named(new QLineEdit, "StepEdit"))
    , EntryEdit(Named(new QLineEdit, "EntryEdit"))
    , PlatesEdit(Named(new QLineEdit, "PlatesEdit"))
    , OKButton(Named(new QPushButton, "OKButton"))
    , CancelButton(Named(new QPushButton, "CancelButton"))
    , m_store(store)
    , m_translation(store, TranslationSlot::AutoNoDialog, [this] { Translate(); })
{
    setObjectName(QStringLiteral("AutoNoDialog"));
    AutoNoGrid->horizontalHeader()->hide();
    AutoNoGrid->verticalHeader()->hide();
    AutoNoGrid->horizontalHeader()->setDefaultSectionSize(40);
    AutoNoGrid->verticalHeader()->setDefaultSectionSize(20);
    AutoNoGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AutoNoGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    AutoNoGrid->setSelectionBehavior(QAbstractItemView::SelectColumns);
    AutoNoGrid->setMinimumSize(330, 4 * 20 + 24);

    auto *layout = new QVBoxLayout(this);
    auto *entryButtons = new QHBoxLayout;
    for (QPushButton *b : {VNoButton, VAlButton, ConstButton, AddButton, DelButton}) {
        // An auto-default button becomes the default as soon as it has the focus, and Enter would
        // then change the entries instead of pressing OK.
        b->setAutoDefault(false);
        b->setFixedWidth(32);
        entryButtons->addWidget(b);
    }
    entryButtons->addStretch();
    layout->addLayout(entryButtons);
    layout->addWidget(AutoNoGrid);
    auto *fields = new QGridLayout;
    // This order fixes the rows of the form and must match the texts in Translate, which fills
    // m_labels by the same index.
    QLineEdit *const edits[] = {StartEdit, StopEdit, StepEdit, EntryEdit, PlatesEdit};
    for (int i = 0; i < 5; ++i) {
        m_labels[i] = new QLabel;
        m_labels[i]->setBuddy(edits[i]);
        fields->addWidget(m_labels[i], i, 0);
        fields->addWidget(edits[i], i, 1);
    }
    layout->addLayout(fields);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    OKButton->setDefault(true);

    connect(VNoButton, &QPushButton::clicked, this, [this] { EntryButtonClick(SerialEntryKind::Numeric); });
    connect(VAlButton, &QPushButton::clicked, this, [this] { EntryButtonClick(SerialEntryKind::Alphabetic); });
    connect(ConstButton, &QPushButton::clicked, this, [this] { EntryButtonClick(SerialEntryKind::Constant); });
    connect(AddButton, &QPushButton::clicked, this, &TAutoNoDialog::AddButtonClick);
    connect(DelButton, &QPushButton::clicked, this, &TAutoNoDialog::DelButtonClick);
    // A click on a caption arrives as column 0, which SelectColumn ignores.
    connect(AutoNoGrid, &QTableWidget::cellClicked, this, [this](int, int column) { SelectColumn(column); });
    connect(StartEdit, &QLineEdit::editingFinished, this, [this] { FieldLeft(1, StartEdit); });
    connect(StopEdit, &QLineEdit::editingFinished, this, [this] { FieldLeft(2, StopEdit); });
    connect(StepEdit, &QLineEdit::editingFinished, this, [this] { FieldLeft(3, StepEdit); });
    // Writes row 1 like StartEdit, since a constant keeps its text in Start; SetMode enables just
    // one of the two at a time.
    connect(EntryEdit, &QLineEdit::editingFinished, this, [this] { FieldLeft(1, EntryEdit); });
    connect(PlatesEdit, &QLineEdit::editingFinished, this, [this] { PlatesLeft(); });
    connect(OKButton, &QPushButton::clicked, this, &TAutoNoDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &TAutoNoDialog::reject);
    ResetGrid();
    Translate();
}

TAutoNoDialog::~TAutoNoDialog() = default;

// Runs again at each show: setItem deletes the old caption item it replaces, and the entry columns
// are not touched.
void TAutoNoDialog::Translate()
{
    setWindowTitle(m_store.GetText(19001));
    const QString labels[] = {m_store.GetText(19002), m_store.GetText(19003), m_store.GetText(19004),
                              m_store.GetText(19005), m_store.GetText(19006)};
    for (int i = 0; i < 5; ++i)
        m_labels[i]->setText(labels[i]);
    VNoButton->setToolTip(m_store.GetText(19007));
    VAlButton->setToolTip(m_store.GetText(19008));
    ConstButton->setToolTip(m_store.GetText(19009));
    AddButton->setToolTip(m_store.GetText(19010));
    DelButton->setToolTip(m_store.GetText(19011));
    OKButton->setText(m_store.GetText(178));
    CancelButton->setText(m_store.GetText(179));
    // Row 2 holds the stop value: its caption is the "Max." of the field.
    QString stop = m_store.GetText(19003);
    // A label such as "&Max.:" becomes "Max.", because a grid cell has no accelerator.
    stop.remove(u'&');
    if (stop.endsWith(u':'))
        stop.chop(1);
    const QString captions[] = {QString(), MessageText(265), stop, m_store.GetText(19012)};
    for (int row = 0; row < 4; ++row)
        AutoNoGrid->setItem(row, 0, new QTableWidgetItem(captions[row]));
    // The length of the captions depends on the language, so the width is measured after the new
    // items are in place.
    FitCaptionColumn();
}

void TAutoNoDialog::FitCaptionColumn()
{
    // At least 30 pixels, and wide enough that no caption is cut.
    int width = 30;
    for (int row = 0; row < AutoNoGrid->rowCount(); ++row)
        if (const QTableWidgetItem *item = AutoNoGrid->item(row, 0))
            width = std::max(width, AutoNoGrid->fontMetrics().horizontalAdvance(item->text()) + 12);
    AutoNoGrid->setColumnWidth(0, width);
}

// Grid column c becomes element c - 1, because column 0 holds the captions. Rows 0 to 3 are kind
// code, start, stop and step, in the order of the SerialEntry fields. A cell without an item reads
// as empty, and an empty code gives kind None.
std::vector<SerialEntry> TAutoNoDialog::Entries() const
{
    const auto cell = [this](int row, int column) {
        const QTableWidgetItem *item = AutoNoGrid->item(row, column);
        return item ? item->text() : QString();
    };
    std::vector<SerialEntry> entries;
    for (int c = 1; c < AutoNoGrid->columnCount(); ++c)
        entries.push_back({SerialEntryKindFromCode(cell(0, c)), cell(1, c), cell(2, c), cell(3, c)});
    return entries;
}

void TAutoNoDialog::SetEntry(int column, const SerialEntry &entry)
{
    const QString rows[] = {SerialEntryKindCode(entry.Kind), entry.Start, entry.Stop, entry.Step};
    for (int row = 0; row < 4; ++row)
        AutoNoGrid->setItem(row, column, new QTableWidgetItem(rows[row]));
}

void TAutoNoDialog::SelectColumn(int column)
{
    if (column < 1 || column >= AutoNoGrid->columnCount())
        return;
    // Must be set before SetMode, which loads the fields from this column.
    m_column = column;
    AutoNoGrid->setCurrentCell(0, column);
    const SerialEntryKind kind = Entries()[std::size_t(column - 1)].Kind;
    // A blank column has no kind of its own, so the present mode stays.
    SetMode(kind == SerialEntryKind::None ? m_mode : kind);
}

// Shows the entry of m_column in the fields that belong to the mode. setText does not emit
// editingFinished, so loading a text does not write it back to the grid.
void TAutoNoDialog::SetMode(SerialEntryKind mode)
{
    m_mode = mode;
    const bool constant = mode == SerialEntryKind::Constant;
    const SerialEntry entry = Entries()[std::size_t(m_column - 1)];
    StartEdit->setText(constant ? QString() : entry.Start);
    StopEdit->setText(constant ? QString() : entry.Stop);
    StepEdit->setText(constant ? QString() : entry.Step);
    for (QLineEdit *e : {StartEdit, StopEdit, StepEdit})
        e->setEnabled(!constant);
    EntryEdit->clear();
    EntryEdit->setEnabled(constant);
}

// Replaces the whole current entry by the defaults of the kind. The grid is written first because
// SetMode reads the fields from it.
void TAutoNoDialog::EntryButtonClick(SerialEntryKind kind)
{
    SetEntry(m_column, DefaultSerialEntry(kind));
    SetMode(kind);
}

// The new entry takes the column of the current one and becomes current itself. With m_column 2,
// the old entry moves to column 3 and the new one is edited in column 2.
void TAutoNoDialog::AddButtonClick()
{
    AutoNoGrid->insertColumn(m_column);
    SetEntry(m_column, DefaultSerialEntry(m_mode));
    SelectColumn(m_column);
}

void TAutoNoDialog::DelButtonClick()
{
    // Two columns are the captions and one entry; that entry must remain, as m_column has to point
    // to one.
    if (AutoNoGrid->columnCount() <= 2)
        return;
    AutoNoGrid->removeColumn(m_column);
    // Removing the last column leaves m_column past the end: with four columns and m_column 3,
    // three remain and min(3, 2) selects column 2.
    SelectColumn(std::min(m_column, AutoNoGrid->columnCount() - 1));
}

void TAutoNoDialog::FieldLeft(int row, QLineEdit *edit)
{
    // StartEdit and EntryEdit share row 1, so a disabled edit must not overwrite what the enabled
    // one stored.
    if (edit->isEnabled())
        AutoNoGrid->setItem(row, m_column, new QTableWidgetItem(edit->text()));
}

// Takes over the typed count, or reports it and puts the last valid PlateCount back into the
// field. Only the number format is checked here; BuildSerialTexts judges the range.
bool TAutoNoDialog::PlatesLeft()
{
    if (ParseSerialPlateCount(PlatesEdit->text(), PlateCount))
        return true;
    ShowMessage({MessageText(1), QString(), MessageIcon::Warning, MessageButton::Ok});
    PlatesEdit->setText(QString::number(PlateCount));
    return false;
}

void TAutoNoDialog::FormShow()
{
    // Texts of an earlier run must not be taken for the result of this one.
    SerialTexts.clear();
    ResetGrid();
    SetEntry(1, DefaultSerialEntry(SerialEntryKind::Numeric));
    Translate();
    PlateCount = 1;
    PlatesEdit->setText(QStringLiteral("1"));
    m_column = 1;
    // Needs m_column and the default entry in the grid, since it fills the fields from them.
    SetMode(SerialEntryKind::Numeric);
    AutoNoGrid->setCurrentCell(0, 1);
}

void TAutoNoDialog::ResetGrid()
{
    // Shrinking to the caption column deletes every entry column; growing again gives an empty
    // column 1. The captions survive.
    AutoNoGrid->setColumnCount(1);
    AutoNoGrid->setColumnCount(2);
    FitCaptionColumn();
    SetEntry(1, SerialEntry{});
    m_column = 1;
}

void TAutoNoDialog::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

// Closes only with a complete result. After a bad plate count or a fault the dialog stays open and
// the grid keeps its entries, so the user can correct them.
void TAutoNoDialog::accept()
{
    // Enter presses OK while a field still holds its text.
    for (QLineEdit *e : {StartEdit, StopEdit, StepEdit, EntryEdit})
        if (e->hasFocus())
            FieldLeft(e == StopEdit ? 2 : e == StepEdit ? 3 : 1, e);
    if (PlatesEdit->hasFocus() && !PlatesLeft())
        return;
    // Up to MaxSerialPlates texts are built. The cursor is restored before a fault is shown, so
    // the message does not appear under a wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SerialTextsResult result = BuildSerialTexts(Entries(), PlateCount);
    QApplication::restoreOverrideCursor();
    if (!result.Ok()) {
        ShowMessage({SerialFaultMessage(result, m_store), QString(), MessageIcon::Warning, MessageButton::Ok});
        return;
    }
    SerialTexts = std::move(result.Texts);
    QDialog::accept();
    // The texts have already been moved to SerialTexts, so clearing the entries does not affect
    // them.
    ResetGrid();
}

// Escape ends here as well as the Cancel button; the caller then finds an empty list.
void TAutoNoDialog::reject()
{
    SerialTexts.clear();
    QDialog::reject();
    ResetGrid();
}

} // namespace lx
