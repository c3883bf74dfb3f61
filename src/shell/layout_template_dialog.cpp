/*
 * Shows the layout template as a dialog over one record of values, m_values. Showing the dialog
 * fills the record from the current job; choosing or searching a material or colour gathers the
 * fields, changes the record and shows the lists again. OK gathers once more and applies the
 * record to the job, the options and the default object. Cancel leaves the job as it is, though
 * the options' light-barrier value follows each choice at once. The handlers do nothing without
 * program options.
 */
#include "shell/layout_template_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/notifier.h"
#include "settings/dialog_controls_widget.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// QPointer turns null when the dialog is destroyed, for instance along with its parent window, so
// the next request builds a new one instead of using a dead pointer.
QPointer<TLayoutDatabaseDialog> &Instance()
{
    static QPointer<TLayoutDatabaseDialog> dialog;
    return dialog;
}

// Enter released in the search field runs the search.
class SearchKeys : public QObject {
public:
    // The parent owns the filter, so it needs no deletion of its own.
    SearchKeys(QObject *parent, std::function<void()> search) : QObject(parent), m_search(std::move(search)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            // Both the main Enter key and the one on the keypad count.
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                m_search();
        }
        if (event->type() == QEvent::KeyPress) {
            // Enter must not close the dialog through its default button.
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Swallowing the press also keeps it from the line edit, which would otherwise report
            // the end of editing; one Enter thus searches on release only.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_search;
};

} // namespace

TLayoutDatabaseDialog &LayoutDatabaseDialog(QWidget *parent)
{
    // The parent matters only when the dialog is created; later calls return the existing one and
    // ignore it. Without a parent the active window takes its place.
    if (!Instance())
        Instance() = new TLayoutDatabaseDialog(LanguagePropertyDialog(), parent ? parent : QApplication::activeWindow());
    return *Instance();
}

TLayoutDatabaseDialog::TLayoutDatabaseDialog(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , MaterialTypeComboBox(Named(new QComboBox, "MaterialTypeComboBox"))
    , MaterialColorComboBox(Named(new QComboBox, "MaterialColorComboBox"))
    , SearchForMaterialCodeEdit(NamedEdit("SearchForMaterialCodeEdit"))
    , MaterialCommentLabel(NamedLabel("MaterialCommentLabel", QString()))
    , LayoutCodeLabel(NamedLabel("LayoutCodeLabel", QString()))
    , LayoutCode2Label(NamedLabel("LayoutCode2Label", QString()))
    , LightBarrierLabel(NamedLabel("LightBarrierLabel", QString()))
    , MaterialSizeLabel(NamedLabel("MaterialSizeLabel", QString()))
    , CustomNameEdit(NamedEdit("CustomNameEdit"))
    , DateEdit(NamedEdit("DateEdit"))
    , CommentMemo(Named(new QPlainTextEdit, "CommentMemo"))
    , ShowCommentHintCheckBox(NamedCheck("ShowCommentHintCheckBox", QString()))
    , OKButton(Named(new QPushButton, "OKButton"))
    , CancelButton(Named(new QPushButton, "CancelButton"))
    , m_store(store)
    , m_translation(store, TranslationSlot::LayoutDatabaseDialog, [this] { Translate(); })
    , m_materialLabel(NamedLabel("MaterialLabel", QString()))
    , m_colorLabel(new QLabel)
    , m_searchLabel(new QLabel)
    , m_customLabel(NamedLabel("CustomLabel", QString()))
    , m_dateLabel(NamedLabel("DateLabel", QString()))
{
    setObjectName(QStringLiteral("LayoutDatabaseDialog"));
    // Maxima far wider than a screen, so the layout alone decides the width of these edits.
    SearchForMaterialCodeEdit->setMaximumWidth(16777215);
    CustomNameEdit->setMaximumWidth(16777215);
    DateEdit->setMaximumWidth(16777215);
    MaterialTypeComboBox->setMinimumWidth(240);
    auto *grid = new QGridLayout;
    AddRow(grid, m_materialLabel, MaterialTypeComboBox);
    AddRow(grid, m_colorLabel, MaterialColorComboBox);
    AddRow(grid, m_searchLabel, SearchForMaterialCodeEdit);
    for (QLabel *l : {MaterialCommentLabel, LayoutCodeLabel, LayoutCode2Label, LightBarrierLabel, MaterialSizeLabel}) {
        l->setWordWrap(true);
        grid->addWidget(l, grid->rowCount(), 1);
    }
    AddRow(grid, m_customLabel, CustomNameEdit);
    AddRow(grid, m_dateLabel, DateEdit);
    grid->addWidget(CommentMemo, grid->rowCount(), 0, 1, 2);
    grid->addWidget(ShowCommentHintCheckBox, grid->rowCount(), 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto *top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);
    OKButton->setDefault(true);

    connect(MaterialTypeComboBox, &QComboBox::activated, this, [this](int i) {
        // m_filling is set while the code itself fills the controls, so only a choice by the user
        // gets past here.
        if (m_filling || !ProgramOptions)
            return;
        // The fields go into the record first, then the choice refills it, then the lists are
        // shown. The hint box afterwards shows the new material's setting, not the one just
        // gathered.
        Gather();
        ChooseTemplateMaterial(m_values, i, *ProgramOptions, Database());
        ShowLists();
    });
    connect(MaterialColorComboBox, &QComboBox::activated, this, [this](int i) {
        if (m_filling || !ProgramOptions)
            return;
        Gather();
        ChooseTemplateColor(m_values, i, *ProgramOptions, Database());
        ShowLists();
    });
    // Shared by the Enter key and by leaving the field. It has no test for an empty or unchanged
    // text, so each leave searches again and sets the colour anew.
    const auto search = [this] {
        if (!ProgramOptions)
            return;
        Gather();
        SearchTemplateColor(m_values, SearchForMaterialCodeEdit->text(), *ProgramOptions, Database());
        ShowLists();
    };
    SearchForMaterialCodeEdit->installEventFilter(new SearchKeys(this, search));
    // This signal can also come while the field still has the focus; the test lets only leaving it
    // through, as Enter is handled by the filter.
    connect(SearchForMaterialCodeEdit, &QLineEdit::editingFinished, this, [this, search] {
        if (!SearchForMaterialCodeEdit->hasFocus())
            search();
    });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The captions were created empty and get their first texts here.
    Translate();
}

TMaterialDatabase TLayoutDatabaseDialog::Database() const
{
    // Built for each use from the current options, so a changed program folder counts from the
    // next choice on. Without options the path is empty.
    return TMaterialDatabase(ProgramOptions ? MaterialProgramDir(*ProgramOptions) : QString());
}

void TLayoutDatabaseDialog::Translate()
{
    setWindowTitle(m_store.GetText(33000));
    m_materialLabel->setText(m_store.GetText(33004));
    m_customLabel->setText(m_store.GetText(33002));
    m_dateLabel->setText(m_store.GetText(33003));
    ShowCommentHintCheckBox->setText(m_store.GetText(33005));
    m_colorLabel->setText(m_store.GetText(93511));
    m_searchLabel->setText(m_store.GetText(93510));
    OKButton->setText(m_store.GetText(93505));
    CancelButton->setText(m_store.GetText(93506));
    // The size line contains a translated caption and is therefore composed again. A hidden dialog
    // can skip this, since showEvent fills the line anyway.
    if (CurrentJob && isVisible()) {
        m_values.SizeText = PlateSizeText(*CurrentJob);
        MaterialSizeLabel->setText(m_values.SizeText);
    }
}

void TLayoutDatabaseDialog::showEvent(QShowEvent *event)
{
    // Read from the job again at each showing, so entries from a cancelled session do not come
    // back. Without a job or options the controls keep what they had.
    if (CurrentJob && ProgramOptions) {
        m_values = OpenLayoutTemplate(*CurrentJob, *ProgramOptions, Database());
        m_filling = true;
        CustomNameEdit->setText(m_values.Customer);
        DateEdit->setText(m_values.Date);
        CommentMemo->setPlainText(m_values.Memo.join(QLatin1Char('\n')));
        MaterialSizeLabel->setText(m_values.SizeText);
        m_filling = false;
        // Runs after m_filling is cleared, because ShowLists sets and clears the flag itself.
        ShowLists();
        // The lists stay usable after a refused file; the user is only told its name.
        if (!m_values.Lists.Refused.isEmpty())
            ShowError(RefusedMaterialFileMessage(m_values.Lists.Refused));
    }
    QDialog::showEvent(event);
}

void TLayoutDatabaseDialog::ShowLists()
{
    // Clearing and refilling the boxes must not count as a choice, so the flag covers the whole
    // method. Customer, date and memo are left alone, which keeps text the user is typing.
    m_filling = true;
    const TMaterialLists &l = m_values.Lists;
    MaterialTypeComboBox->clear();
    MaterialTypeComboBox->addItems(l.Materials);
    // The list ends with the order-costing entry, in the user's language.
    if (!l.Materials.isEmpty())
        MaterialTypeComboBox->setItemText(int(l.Materials.size()) - 1, m_store.GetText(93512));
    // Set after the items, since clearing the box drops its selection; an index of -1 shows no
    // entry.
    MaterialTypeComboBox->setCurrentIndex(l.MaterialIndex);
    MaterialColorComboBox->clear();
    MaterialColorComboBox->addItems(l.Colors);
    MaterialColorComboBox->setCurrentIndex(l.ColorIndex);
    MaterialCommentLabel->setText(l.Comment);
    LayoutCodeLabel->setText(l.Comment2);
    LayoutCode2Label->setText(l.Comment3);
    LightBarrierLabel->setText(m_values.LightBarrierText);
    ShowCommentHintCheckBox->setChecked(m_values.ShowHint);
    m_filling = false;
}

void TLayoutDatabaseDialog::Gather()
{
    m_values.Customer = CustomNameEdit->text();
    m_values.Date = DateEdit->text();
    const QString memo = CommentMemo->toPlainText();
    // Splitting an empty text would give one empty line and add it to the job info, so an empty
    // memo becomes an empty list. Material and colour numbers are not gathered here; the choice
    // handlers keep them current.
    m_values.Memo = memo.isEmpty() ? QStringList() : memo.split(QLatin1Char('\n'));
    m_values.ShowHint = ShowCommentHintCheckBox->isChecked();
}

void TLayoutDatabaseDialog::OKButtonClick()
{
    // With nothing to write to, the dialog closes as if cancelled.
    if (!CurrentJob || !ProgramOptions || !DefaultObject) {
        reject();
        return;
    }
    // Takes in what was typed since the last choice; otherwise the record would still hold older
    // texts.
    Gather();
    const QString refused = ApplyLayoutTemplate(m_values, *CurrentJob, *ProgramOptions, *DefaultObject, Database());
    // By now the job has been changed, so a refused file is reported and the dialog still closes
    // as accepted.
    if (!refused.isEmpty())
        ShowError(RefusedMaterialFileMessage(refused));
    accept();
}

} // namespace lx
