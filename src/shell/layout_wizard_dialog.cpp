/*
 * Builds the four-page wizard window and keeps it in step with its TLayoutWizardForm. Input goes
 * one way round: a widget signal passes the new value to m_form, whose handlers may change other
 * values too, and Refresh then writes the whole form back into the widgets. While that happens
 * m_refreshing is set, so that signals caused by the program are not taken for input. showEvent
 * loads the form from the current job, and CreateButtonClick hands it to FinishLayout, runs
 * AfterCreate and closes the window.
 */
#include "shell/layout_wizard_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "editor/undo_steps.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "settings/dialog_controls_widget.h"
#include "settings/program_option.h"
#include "shell/layout_generation.h"

namespace lx {

namespace {

// Indexed by WizardField, like kFieldTexts, m_edits and m_labels. A field inserted or moved in the
// enum needs the same change in both tables, or names and captions land on the wrong edit.
constexpr const char *kFieldNames[WizardFieldCount] = {
    "BreiteEdit", "HoeheEdit", "LeftMarginEdit", "RightMarginEdit", "TopMarginEdit", "BottomMarginEdit",
    "BegrenzungXEdit", "TBOffsetEdit", "TBMultiplierEdit", "AnzRowEdit", "Schwaerzungedit", "AnzColEdit",
    "FirstRowEdit", "LastRowEdit", "ColSpaceEdit",
};
// Caption text of each field's label.
constexpr int kFieldTexts[WizardFieldCount] = {6505, 6506, 6510, 6513, 6515, 6536, 6511, 6534,
                                               6535, 6519, 6546, 6540, 6541, 6542, 6544};

// A QPointer becomes null when the parent window deletes the wizard, so the next LayoAs call makes
// a new one instead of returning a dangling reference.
QPointer<TLayoAs> &Instance()
{
    static QPointer<TLayoAs> wizard;
    return wizard;
}

} // namespace

// The parent counts only on the call that creates the wizard; later calls return the existing one
// unchanged.
TLayoAs &LayoAs(QWidget *parent)
{
    if (!Instance())
        Instance() = new TLayoAs(LanguagePropertyDialog(), parent ? parent : QApplication::activeWindow());
    return *Instance();
}

TLayoAs::TLayoAs(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , PagesNoteBook(Named(new QStackedWidget, "PagesNoteBook"))
    , PercentRadioButton(Named(new QRadioButton, "PercentRadioButton"))
    , AbsoluteRadioButton(Named(new QRadioButton, "AbsoluteRadioButton"))
    , MarginNotebook(Named(new QStackedWidget, "MarginNotebook"))
    , AbsRadioButton(Named(new QRadioButton, "AbsRadioButton"))
    , RelRadioButton(Named(new QRadioButton, "RelRadioButton"))
    , LineSizeGrid(Named(new QTableWidget(1, 2), "LineSizeGrid"))
    , ColPropertyGrid(Named(new QTableWidget(1, 3), "ColPropertyGrid"))
    , VTextFieldsCheck(NamedCheck("VTextFieldsCheck", QString()))
    , CancelButton(Named(new QPushButton, "CancelButton"))
    , PreviousButton(Named(new QPushButton, "PreviousButton"))
    , NextButton(Named(new QPushButton, "NextButton"))
    , CreateButton(Named(new QPushButton, "CreateButton"))
    , m_store(store)
    , m_translation(store, TranslationSlot::LayoAs, [this] { Translate(); })
{
    setObjectName(QStringLiteral("LayoAs"));
    for (int f = 0; f < WizardFieldCount; ++f) {
        m_edits[std::size_t(f)] = NamedEdit(kFieldNames[f]);
        m_edits[std::size_t(f)]->setMaximumWidth(90);
        m_labels[std::size_t(f)] = new QLabel;
        m_labels[std::size_t(f)]->setBuddy(m_edits[std::size_t(f)]);
    }
    // The text number is kept on the label as a property. Translate reads it back from there, so a
    // new caption needs no entry elsewhere to follow a language change.
    const auto caption = [this](int text, bool bold = false) {
        auto *l = new QLabel;
        l->setProperty("textNumber", text);
        l->setWordWrap(true);
        if (bold) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        m_captions << l;
        return l;
    };
    // The "mm" holds only until the window is shown: showEvent writes the job's unit name into the
    // labels collected here. The percent labels below are made directly and so keep their sign.
    const auto unit = [this] {
        auto *l = new QLabel(QStringLiteral("mm"));
        m_unitLabels << l;
        return l;
    };
    const auto row = [this](QGridLayout *g, WizardField f, QWidget *unitLabel) {
        AddRow(g, m_labels[std::size_t(f)], Edit(f), unitLabel);
    };

    // Page 1: size and frame.
    auto *page1 = Named(new QWidget, "PageOne");
    auto *p1 = new QVBoxLayout(page1);
    p1->addWidget(caption(6504, true));
    auto *size = new QGridLayout;
    row(size, WizardField::Breite, unit());
    row(size, WizardField::Hoehe, unit());
    size->setColumnStretch(3, 1);
    p1->addLayout(size);
    p1->addWidget(caption(6509, true));
    // Radio buttons exclude each other within one parent widget. This pair ends up on page one and
    // the size pair on page two, so the two choices stay independent; on a common parent they
    // would need button groups.
    auto *modes = new QHBoxLayout;
    modes->addWidget(PercentRadioButton);
    modes->addWidget(AbsoluteRadioButton);
    modes->addStretch();
    p1->addLayout(modes);
    auto *percentPage = Named(new QWidget, "Precent");
    auto *percent = new QGridLayout(percentPage);
    row(percent, WizardField::BegrenzungX, new QLabel(QStringLiteral("%")));
    row(percent, WizardField::TBOffset, new QLabel(QStringLiteral("%")));
    row(percent, WizardField::TBMultiplier, nullptr);
    percent->setRowStretch(3, 1);
    percent->setColumnStretch(3, 1);
    auto *metricPage = Named(new QWidget, "Metric");
    auto *metric = new QGridLayout(metricPage);
    row(metric, WizardField::LeftMargin, unit());
    row(metric, WizardField::RightMargin, unit());
    row(metric, WizardField::TopMargin, unit());
    row(metric, WizardField::BottomMargin, unit());
    metric->setColumnStretch(3, 1);
    // The order matters: Refresh selects index 0 for the percent frame and 1 for the metric one.
    MarginNotebook->addWidget(percentPage);
    MarginNotebook->addWidget(metricPage);
    p1->addWidget(MarginNotebook);
    p1->addStretch();

    // Page 2: rows.
    auto *page2 = Named(new QWidget, "PageTwo");
    auto *p2 = new QVBoxLayout(page2);
    p2->addWidget(caption(6518, true));
    p2->addWidget(caption(6520));
    auto *rows = new QGridLayout;
    row(rows, WizardField::AnzRow, nullptr);
    row(rows, WizardField::Schwaerzung, nullptr);
    rows->setColumnStretch(3, 1);
    p2->addLayout(rows);
    auto *sizes = new QHBoxLayout;
    sizes->addWidget(AbsRadioButton);
    sizes->addWidget(RelRadioButton);
    sizes->addStretch();
    p2->addLayout(sizes);
    p2->addWidget(LineSizeGrid, 1);

    // Page 3: parts.
    auto *page3 = Named(new QWidget, "PageThree");
    auto *p3 = new QVBoxLayout(page3);
    p3->addWidget(caption(6539, true));
    p3->addWidget(caption(6530));
    auto *cols = new QGridLayout;
    row(cols, WizardField::AnzCol, nullptr);
    row(cols, WizardField::FirstRow, nullptr);
    row(cols, WizardField::LastRow, nullptr);
    row(cols, WizardField::ColSpace, unit());
    cols->setColumnStretch(3, 1);
    p3->addLayout(cols);
    p3->addStretch();

    // Page 4: the parts' widths and positions.
    auto *page4 = Named(new QWidget, "PageFour");
    auto *p4 = new QVBoxLayout(page4);
    p4->addWidget(caption(6524, true));
    p4->addWidget(caption(6529));
    p4->addWidget(ColPropertyGrid, 1);

    // The order gives each page its index, which is the value of m_form.Page from 0 to 3.
    for (QWidget *p : {page1, page2, page3, page4})
        PagesNoteBook->addWidget(p);
    for (QTableWidget *grid : {LineSizeGrid, ColPropertyGrid}) {
        grid->horizontalHeader()->setVisible(false);
        grid->verticalHeader()->setVisible(false);
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->setMinimumHeight(160);
    }

    auto *top = new QVBoxLayout(this);
    top->addWidget(caption(6501, true));
    top->addWidget(caption(6516));
    top->addWidget(PagesNoteBook, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(VTextFieldsCheck);
    buttons->addStretch();
    for (QPushButton *b : {CancelButton, PreviousButton, NextButton, CreateButton}) {
        // Without this, Qt would make one of the buttons the default, and Enter in a field would
        // click it. Enter is meant to turn the page, which keyReleaseEvent does.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);
    resize(560, 470);

    for (int f = 0; f < WizardFieldCount; ++f) {
        const auto field = WizardField(f);
        // textEdited comes from typing only, not from setText, so the Refresh at the end cannot
        // start this handler again.
        connect(Edit(field), &QLineEdit::textEdited, this, [this, field](const QString &text) {
            m_form.SetText(field, text);
            Refresh();
        });
        connect(Edit(field), &QLineEdit::editingFinished, this, [this, field] {
            // Refresh can switch pages or disable a button, which may take the focus from an edit
            // and emit this signal in the middle of the update.
            if (m_refreshing)
                return;
            // Written directly rather than with SetText, so that leaving the field runs its exit
            // handler only and not the change handler as well.
            m_form.Text[int(field)] = Edit(field)->text();
            m_form.Leave(field);
            Refresh();
        });
    }
    // The radio buttons use clicked, which setChecked does not emit; with toggled, Refresh would
    // call back into the form.
    connect(PercentRadioButton, &QRadioButton::clicked, this, [this] {
        m_form.SetPercentFrame(true);
        Refresh();
    });
    connect(AbsoluteRadioButton, &QRadioButton::clicked, this, [this] {
        m_form.SetPercentFrame(false);
        Refresh();
    });
    connect(AbsRadioButton, &QRadioButton::clicked, this, [this] {
        m_form.ShowAbsoluteSizes();
        Refresh();
    });
    connect(RelRadioButton, &QRadioButton::clicked, this, [this] {
        m_form.ShowRelativeSizes();
        Refresh();
    });
    connect(LineSizeGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // itemChanged also fires when FillGrids writes a cell, hence the flag. Row 0 holds the
        // headings and column 0 the row numbers, so grid row 1 stands for LineSizes[0].
        if (m_refreshing || item->column() != 1 || item->row() < 1)
            return;
        m_form.EditLineSize(item->row(), item->text());
        Refresh();
    });
    connect(ColPropertyGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Column 1 is the part's width and column 2 its left position, the numbering EditColCell
        // expects.
        if (m_refreshing || item->column() < 1 || item->row() < 1)
            return;
        m_form.EditColCell(item->row(), item->column(), item->text());
        Refresh();
    });
    // toggled also fires from Refresh, but then only stores the value that was just read from the
    // form.
    connect(VTextFieldsCheck, &QCheckBox::toggled, this, [this](bool on) { m_form.VariableTexts = on; });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(PreviousButton, &QPushButton::clicked, this, [this] { GoTo(m_form.Page - 1); });
    connect(NextButton, &QPushButton::clicked, this, [this] { GoTo(m_form.Page + 1); });
    connect(CreateButton, &QPushButton::clicked, this, [this] { CreateButtonClick(); });
    Translate();
}

// Runs at the end of the constructor and again through m_translation. The grids are refilled as
// well, because their headings are ordinary cells with translated text.
void TLayoAs::Translate()
{
    setWindowTitle(m_store.GetText(6501));
    for (QLabel *l : m_captions)
        l->setText(m_store.GetText(l->property("textNumber").toInt()));
    for (int f = 0; f < WizardFieldCount; ++f)
        m_labels[std::size_t(f)]->setText(m_store.GetText(kFieldTexts[f]));
    PercentRadioButton->setText(m_store.GetText(6537));
    AbsoluteRadioButton->setText(m_store.GetText(6538));
    AbsRadioButton->setText(m_store.GetText(6521));
    RelRadioButton->setText(m_store.GetText(6522));
    VTextFieldsCheck->setText(m_store.GetText(6545));
    // A caption given through SetCancelCaption wins over the standard text.
    if (!m_cancelSet)
        CancelButton->setText(m_store.GetText(179));
    PreviousButton->setText(m_store.GetText(6502));
    NextButton->setText(m_store.GetText(6503));
    CreateButton->setText(m_store.GetText(6517));
    FillGrids();
}

// Keeps at most 20 characters, counting an "&" that marks the shortcut key.
void TLayoAs::SetCancelCaption(const QString &caption)
{
    m_cancelSet = true;
    CancelButton->setText(caption.left(20));
}

// Each showing starts from a new form, so input left from a cancelled run is dropped. Without a
// job or options the previous form stays and is shown as it is.
void TLayoAs::showEvent(QShowEvent *event)
{
    if (CurrentJob && ProgramOptions) {
        m_form = TLayoutWizardForm();
        m_form.NewLayoutMode = NewLayoutMode;
        m_form.Open(*CurrentJob, *ProgramOptions);
    }
    for (QLabel *l : m_unitLabels)
        l->setText(m_form.Unit.name);
    // Done before the base class handles the event, so the widgets already hold the job's values.
    Refresh();
    QDialog::showEvent(event);
}

// Return and Enter turn the page when the form allows it and are swallowed in either case; other
// keys go on to QDialog.
void TLayoAs::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_form.CanGoOn())
            GoTo(m_form.Page + 1);
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void TLayoAs::GoTo(int page)
{
    // Clamped to the four pages, so the Previous and Next handlers can pass Page - 1 or Page + 1
    // unchecked.
    m_form.Page = std::clamp(page, 0, 3);
    Refresh();
}

void TLayoAs::FillGrids()
{
    // Called from Refresh with the flag already set and from Translate with it clear. The old
    // value is therefore put back at the end rather than simply false.
    const bool was = m_refreshing;
    m_refreshing = true;
    const auto cell = [](QTableWidget *grid, int r, int c, const QString &text, bool editable) {
        // Items are created once and reused, so filling the grid again keeps the selection and the
        // current cell.
        QTableWidgetItem *item = grid->item(r, c);
        if (!item) {
            item = new QTableWidgetItem;
            grid->setItem(r, c, item);
        }
        if (item->text() != text)
            item->setText(text);
        item->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::ItemIsEnabled);
        // Among the read-only cells only the headings in row 0 are bold; the row numbers stay
        // plain.
        if (!editable) {
            QFont f = item->font();
            f.setBold(r == 0);
            item->setFont(f);
        }
    };
    // One row more than the values, for the headings: ten text rows give eleven grid rows.
    LineSizeGrid->setRowCount(int(m_form.LineSizes.size()) + 1);
    cell(LineSizeGrid, 0, 0, m_store.GetText(6527), false);
    cell(LineSizeGrid, 0, 1, m_store.GetText(6528), false);
    for (int r = 1; r <= int(m_form.LineSizes.size()); ++r) {
        cell(LineSizeGrid, r, 0, QString::number(r), false);
        cell(LineSizeGrid, r, 1, m_form.LineSizes[std::size_t(r - 1)], true);
    }
    ColPropertyGrid->setRowCount(int(m_form.ColGrid.size()) + 1);
    cell(ColPropertyGrid, 0, 0, m_store.GetText(6531), false);
    cell(ColPropertyGrid, 0, 1, m_store.GetText(6532), false);
    cell(ColPropertyGrid, 0, 2, m_store.GetText(6533), false);
    for (int r = 1; r <= int(m_form.ColGrid.size()); ++r) {
        cell(ColPropertyGrid, r, 0, QString::number(r), false);
        cell(ColPropertyGrid, r, 1, m_form.ColGrid[std::size_t(r - 1)][0], true);
        cell(ColPropertyGrid, r, 2, m_form.ColGrid[std::size_t(r - 1)][1], true);
    }
    m_refreshing = was;
}

// Copies the form into the widgets and is the last step of nearly every handler. It only reads
// m_form, except that the check box stores its own value back.
void TLayoAs::Refresh()
{
    m_refreshing = true;
    for (int f = 0; f < WizardFieldCount; ++f) {
        QLineEdit *e = m_edits[std::size_t(f)];
        // setText moves the cursor to the end. Writing only texts that differ keeps the cursor in
        // place while the operator types in the middle of a number.
        if (e->text() != m_form.Text[std::size_t(f)])
            e->setText(m_form.Text[std::size_t(f)]);
    }
    // Both buttons of a pair are set because Qt ignores unchecking the checked button of an
    // exclusive group; it goes off when its partner is checked.
    PercentRadioButton->setChecked(m_form.PercentFrame);
    AbsoluteRadioButton->setChecked(!m_form.PercentFrame);
    MarginNotebook->setCurrentIndex(m_form.PercentFrame ? 0 : 1);
    AbsRadioButton->setChecked(m_form.AbsoluteSizes);
    RelRadioButton->setChecked(!m_form.AbsoluteSizes);
    VTextFieldsCheck->setChecked(m_form.VariableTexts);
    PagesNoteBook->setCurrentIndex(m_form.Page);
    // Page and input decide together which buttons work, so these follow the values written above.
    PreviousButton->setEnabled(m_form.CanGoBack());
    NextButton->setEnabled(m_form.CanGoOn());
    CreateButton->setEnabled(m_form.CanFinish());
    FillGrids();
    m_refreshing = false;
}

// Does nothing, and leaves the window open, while the job, the options or the default object is
// missing.
void TLayoAs::CreateButtonClick()
{
    if (!CurrentJob || !ProgramOptions || !DefaultObject)
        return;
    // Taken again here, because a caller may have changed the public member since showEvent copied
    // it.
    m_form.NewLayoutMode = NewLayoutMode;
    // One step: the undo takes the layout's texts away again, and the next
    // step's undo leaves them.
    BeginStepMakingObjects();
    FinishLayout(*CurrentJob, m_form, *DefaultObject, *ProgramOptions);
    EndStepMakingObjects();
    // Runs after the undo step is closed and before the window closes, so changes made by the
    // callback are not part of that step.
    if (AfterCreate)
        AfterCreate();
    accept();
}

} // namespace lx
