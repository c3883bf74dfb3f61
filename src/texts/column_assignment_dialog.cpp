/*
 * Puts the column assignment form on screen and hands the user's input to TLayoutOrderLogic.
 * Prepare optionally reads the settings of the selection, lets the logic build a form and shows
 * it; ReadForm gathers the controls into a form again for the add button and for OK. Accept
 * applies that form and, if asked to, passes the new settings on to the selection. The dialog
 * closes as accepted only when the logic takes the column list.
 */
#include "texts/column_assignment_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/notifier.h"

namespace lx {

namespace {

// Returns the widget it has named, so that the const pointer members can be created and named
// within the constructor's initialiser list.
template <typename W>
W *Named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// The widgets are made without a parent; the layouts below give them one, and with it an owner.
// m_translation is declared after the widget pointers and m_store, so its callback finds them set.
TSelectLayoutOrder::TSelectLayoutOrder(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , UseColsLabel(Named(new QLabel, "UseColsLabel"))
    , UseColsEdit(Named(new QLineEdit, "UseColsEdit"))
    , ColHeaderLabel(Named(new QLabel, "ColHeaderLabel"))
    , TextListColsComboBox(Named(new QComboBox, "TextListColsComboBox"))
    , AddColNameButton(Named(new QPushButton, "AddColNameButton"))
    , SeparatorRadioGroup(Named(new QGroupBox, "SeparatorRadioGroup"))
    , LineBreakRadio(Named(new QRadioButton, "LineBreakRadio"))
    , SeparatorRadio(Named(new QRadioButton, "SeparatorRadio"))
    , NoJoinRadio(Named(new QRadioButton, "NoJoinRadio"))
    , LFDelimiterComboBox(Named(new QComboBox, "LFDelimiterComboBox"))
    , ZeilenTrennEdit(Named(new QLineEdit, "ZeilenTrennEdit"))
    , SeparationComboBox(Named(new QComboBox, "SeparationComboBox"))
    , SeparationStrEdit(Named(new QLineEdit, "SeparationStrEdit"))
    , TLUseManualDivStrCheckBox(Named(new QCheckBox, "TLUseManualDivStrCheckBox"))
    , OKButton(Named(new QPushButton, "OKButton"))
    , CancelButton(Named(new QPushButton, "CancelButton"))
    , m_store(store)
    , m_translation(store, TranslationSlot::SelectLayoutOrder, [this] { Translate(); })
{
    setObjectName(QStringLiteral("SelectLayoutOrder"));
    // Three blank entries per box, since Translate sets texts with setItemText, which needs
    // existing items. Their positions are the values of DelimiterChoice.
    for (QComboBox *combo : {LFDelimiterComboBox, SeparationComboBox})
        for (int i = 0; i < 3; ++i)
            combo->addItem(QString());

    auto *layout = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    top->addWidget(UseColsLabel, 0, 0);
    top->addWidget(UseColsEdit, 0, 1, 1, 2);
    top->addWidget(ColHeaderLabel, 1, 0);
    top->addWidget(TextListColsComboBox, 1, 1);
    top->addWidget(AddColNameButton, 1, 2);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);

    auto *group = new QGridLayout(SeparatorRadioGroup);
    group->addWidget(LineBreakRadio, 0, 0);
    group->addWidget(LFDelimiterComboBox, 0, 1);
    group->addWidget(ZeilenTrennEdit, 0, 2);
    group->addWidget(SeparatorRadio, 1, 0);
    group->addWidget(SeparationComboBox, 1, 1);
    group->addWidget(SeparationStrEdit, 1, 2);
    group->addWidget(NoJoinRadio, 2, 0, 1, 3);
    layout->addWidget(SeparatorRadioGroup);
    layout->addWidget(TLUseManualDivStrCheckBox);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    OKButton->setDefault(true);

    // Works on a form read from the controls as they are now, so a column list typed by hand is
    // extended and not overwritten. Only UseCols goes back to the screen.
    connect(AddColNameButton, &QPushButton::clicked, this, [this] {
        TLayoutOrderForm form = ReadForm();
        TLayoutOrderLogic::AddColumnName(form);
        UseColsEdit->setText(form.UseCols);
    });
    connect(LFDelimiterComboBox, &QComboBox::currentIndexChanged, this, [this] { EnableEdits(); });
    connect(SeparationComboBox, &QComboBox::currentIndexChanged, this, [this] { EnableEdits(); });
    // Two different methods: Accept checks and stores the input, QDialog's accept closes the
    // window. After a refusal the dialog stays open.
    connect(OKButton, &QPushButton::clicked, this, [this] {
        if (Accept())
            accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    Translate();
}

void TSelectLayoutOrder::Translate()
{
    setWindowTitle(m_store.GetText(89000));
    UseColsLabel->setText(m_store.GetText(89001));
    ColHeaderLabel->setText(m_store.GetText(89002));
    AddColNameButton->setText(m_store.GetText(89003));
    SeparatorRadioGroup->setTitle(m_store.GetText(89004));
    LineBreakRadio->setText(m_store.GetText(89005));
    SeparatorRadio->setText(m_store.GetText(89006));
    NoJoinRadio->setText(m_store.GetText(89007));
    for (QComboBox *combo : {LFDelimiterComboBox, SeparationComboBox}) {
        // The order must match DelimiterChoice: index 0 is Individual, 1 Tab, 2 TwoTabs. ShowForm
        // and ReadForm cast between index and enum.
        combo->setItemText(0, m_store.GetText(89008));
        combo->setItemText(1, m_store.GetText(89009));
        combo->setItemText(2, m_store.GetText(89010));
    }
    TLUseManualDivStrCheckBox->setText(m_store.GetText(89011));
    OKButton->setText(m_store.GetText(89012));
    CancelButton->setText(m_store.GetText(89013));
}

// An edit is open only while its box stands on Individual, as TextForChoice ignores the edit for
// both tab choices. The radio buttons play no part in this.
void TSelectLayoutOrder::EnableEdits()
{
    ZeilenTrennEdit->setEnabled(LFDelimiterComboBox->currentIndex() == int(DelimiterChoice::Individual));
    SeparationStrEdit->setEnabled(SeparationComboBox->currentIndex() == int(DelimiterChoice::Individual));
}

void TSelectLayoutOrder::ShowForm(const TLayoutOrderForm &form)
{
    // Kept because ReadForm starts from it: the header names are not read back from the combo box,
    // yet AddColumnName needs them.
    m_form = form;
    TextListColsComboBox->clear();
    TextListColsComboBox->addItems(form.ColumnNames);
    TextListColsComboBox->setCurrentIndex(form.ChosenColumn);
    UseColsEdit->setText(form.UseCols);
    // The three buttons exclude each other within the group box, so checking one clears the
    // others. Setting the checked one to false has no effect by itself.
    LineBreakRadio->setChecked(form.Join == ColumnJoin::LineBreak);
    SeparatorRadio->setChecked(form.Join == ColumnJoin::Separator);
    NoJoinRadio->setChecked(form.Join == ColumnJoin::None);
    LFDelimiterComboBox->setCurrentIndex(int(form.LineBreakChoice));
    ZeilenTrennEdit->setText(form.LineBreakEdit);
    SeparationComboBox->setCurrentIndex(int(form.SeparatorChoice));
    SeparationStrEdit->setText(form.SeparatorEdit);
    TLUseManualDivStrCheckBox->setChecked(form.ManualSeparators);
    // Called explicitly, because setCurrentIndex sends no signal when the index stays the same.
    EnableEdits();
}

TLayoutOrderForm TSelectLayoutOrder::ReadForm() const
{
    TLayoutOrderForm f = m_form;
    f.ChosenColumn = TextListColsComboBox->currentIndex();
    f.UseCols = UseColsEdit->text();
    // With no button checked the result is None.
    f.Join = LineBreakRadio->isChecked()   ? ColumnJoin::LineBreak
             : SeparatorRadio->isChecked() ? ColumnJoin::Separator
                                           : ColumnJoin::None;
    // currentIndex is -1 when nothing is chosen; std::max turns that into 0, Individual, so the
    // cast yields a value of the enum.
    f.LineBreakChoice = DelimiterChoice(std::max(LFDelimiterComboBox->currentIndex(), 0));
    f.LineBreakEdit = ZeilenTrennEdit->text();
    f.SeparatorChoice = DelimiterChoice(std::max(SeparationComboBox->currentIndex(), 0));
    f.SeparatorEdit = SeparationStrEdit->text();
    f.ManualSeparators = TLUseManualDivStrCheckBox->isChecked();
    return f;
}

void TSelectLayoutOrder::Prepare()
{
    // Must come before Logic.Prepare, which builds the form from Logic.Settings. When there is no
    // selection to read, the kept settings are shown.
    if (Logic.ApplyToSelection && ReadSelection)
        ReadSelection(Logic.Settings);
    ShowForm(Logic.Prepare(DivString ? DivString() : QString()));
}

bool TSelectLayoutOrder::Accept()
{
    QString bad;
    // On refusal Logic.Settings is unchanged and the selection is not written. The message names
    // the offending item, and the focus goes to the column list for correction.
    if (!Logic.Apply(ReadForm(), &bad)) {
        ShowError(m_store.GetText(89014) + u' ' + bad, windowTitle());
        UseColsEdit->setFocus();
        return false;
    }
    // Runs after Apply, so the selection receives the settings just entered.
    if (Logic.ApplyToSelection && WriteSelection)
        WriteSelection(Logic.Settings);
    return true;
}

bool TSelectLayoutOrder::Execute()
{
    Prepare();
    return exec() == QDialog::Accepted;
}

} // namespace lx
