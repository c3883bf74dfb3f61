/*
 * Runs three modal dialogs: one picks a material code and shows its data, one edits a material
 * with the resources usable for it, and one edits the sections of the calculation ini file. The
 * first two work on a TMaterialParameter handed in from outside; Execute opens the window only
 * after Prepare has loaded the lists and put the dialog's code into that object. From then on a
 * move in the list changes the code first and loads the material second, since loading and saving
 * take no code of their own. While widgets are filled by the program, m_filling keeps their
 * signals from being taken for user input. The ini editor shares none of this and reads its file
 * again at each opening.
 */
#include "production/material_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/ini_file.h"
#include "platform/notifier.h"
#include "production/material_forms.h"
#include "production/material_parameter.h"
#include "settings/dialog_controls_widget.h"

namespace lx {

namespace {

// For values that are displayed but not typed: setText from the program still works, and the user
// can still select and copy the text.
QLineEdit *ReadOnly(const char *name)
{
    auto *e = Named(new QLineEdit, name);
    e->setReadOnly(true);
    return e;
}

// One message with an OK button: without the list there is nothing to choose.
bool MaterialListThere(const TMaterialParameter &m, const TLanguagePropertyDialog &t)
{
    if (m.MaterialListExists())
        return true;
    // A false result means the user has already been told, so callers just stop and show no second
    // message.
    MessageBoxRequest box;
    box.text = MissingMaterialListMessage(m);
    box.caption = t.GetText(88857);
    box.icon = MessageIcon::Error;
    box.buttons = MessageButton::Ok;
    ShowMessage(box);
    return false;
}

// Loads the codes (and resources); false after showing the reason.
bool LoadLists(TMaterialParameter &m, bool resources)
{
    QString error;
    // The resources are read only once the codes have loaded, so error holds the first failure and
    // one message is enough. With resources false the codes alone decide.
    if (m.LoadMaterialCodes(&error) && (!resources || m.LoadResources(&error)))
        return true;
    ShowError(error);
    return false;
}

// Row i of the list is index i of MaterialCodes, and the click handlers rely on that, so the rows
// must not be sorted or filtered. Filling moves the current row and so fires currentRowChanged;
// callers set m_filling around the call.
void FillCodeList(QListWidget *list, const TMaterialParameter &m, const QString &code)
{
    list->clear();
    // value() gives an empty description where that list is shorter than the list of codes.
    for (int i = 0; i < m.MaterialCodes.size(); ++i)
        list->addItem(m.MaterialCodes[i] + QStringLiteral(" - ") + m.MaterialDescriptions.value(i));
    // A code that is not in the list gives -1, which leaves no row current.
    list->setCurrentRow(int(m.MaterialCodes.indexOf(code)));
}

// The columns are label, value and note. The grid starts without rows; FillGrid sets their number
// to fit the resource shown.
QTableWidget *ParameterGrid(const char *name)
{
    auto *g = Named(new QTableWidget(0, 3), name);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setColumnWidth(0, 100);
    g->setColumnWidth(1, 80);
    g->setColumnWidth(2, 200);
    return g;
}

// Replaces the whole content of the grid; setItem hands each new item to the table and deletes the
// one it replaces. Setting items fires cellChanged, so a caller whose grid is connected must hold
// m_filling.
void FillGrid(QTableWidget *grid, const std::vector<TResourceValueRow> &rows, bool editable)
{
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const TResourceValueRow &row = rows[std::size_t(r)];
        const QString cells[3] = {row.Label, row.Value, row.Note};
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Even in an editable grid just the value column takes input; label and note stay
            // fixed.
            if (!editable || c != 1)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // The label is text for the eye. The row's own name travels hidden in the first cell,
            // so that GridRows can tell which parameter a value belongs to.
            if (c == 0)
                item->setData(Qt::UserRole, row.Name);
            grid->setItem(r, c, item);
        }
    }
}

// The way back from FillGrid: name from the hidden data, label and value from the cells. Notes are
// not read back and come out empty, a missing value cell counts as an empty value, and a row
// without a first cell is skipped.
std::vector<TResourceValueRow> GridRows(const QTableWidget *grid)
{
    std::vector<TResourceValueRow> rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QTableWidgetItem *name = grid->item(r, 0), *value = grid->item(r, 1);
        if (name)
            rows.push_back({name->data(Qt::UserRole).toString(), name->text(), value ? value->text() : QString(),
                            QString()});
    }
    return rows;
}

} // namespace

// ---- Einstellungen Material ----

TCalcSettingsDlg::TCalcSettingsDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent), m_store(store), m_translation(store, TranslationSlot::CalcSettingsDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("CalcSettingsDlg"));
    MaterialListBox = Named(new QListWidget, "MaterialListBox");
    MCMaterialWidthEdit = ReadOnly("MCMaterialWidthEdit");
    MCMaterialLengthEdit = ReadOnly("MCMaterialLengthEdit");
    MCMaterialDepthsEdit = ReadOnly("MCMaterialDepthsEdit");
    MCColorEdit = ReadOnly("MCColorEdit");
    EditMaterialCodeButton = Named(new QPushButton, "EditMaterialCodeButton");
    OKButton = Named(new QPushButton, "OKButton");
    CancelButton = Named(new QPushButton, "CancelButton");
    OKButton->setDefault(true);

    auto *fields = new QGridLayout;
    int row = 0;
    for (const auto &[edit, text] : {std::pair{MCColorEdit, 88946}, std::pair{MCMaterialWidthEdit, 88859},
                                     std::pair{MCMaterialLengthEdit, 88860}, std::pair{MCMaterialDepthsEdit, 88861}}) {
        auto *label = new QLabel;
        label->setBuddy(edit);
        // Labels are made without text. Translate fills them from m_captions, so a label missing
        // from that list would stay blank.
        m_captions.append({label, text});
        fields->addWidget(label, row, 0);
        fields->addWidget(edit, row++, 1);
    }
    // After the four fields row is 4, an empty row that takes up the spare height and keeps the
    // fields together at the top.
    fields->setRowStretch(row, 1);
    auto *listLabel = new QLabel;
    m_captions.append({listLabel, 88875});
    auto *left = new QVBoxLayout;
    left->addWidget(listLabel);
    left->addWidget(MaterialListBox, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(fields);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(EditMaterialCodeButton);
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addLayout(buttons);
    resize(620, 380);

    // currentRowChanged also comes from the keyboard and from FillCodeList. The guard lets the
    // user's moves through and holds back those made while the list is being filled.
    connect(MaterialListBox, &QListWidget::currentRowChanged, this, [this] {
        if (!m_filling)
            MaterialListBoxClick();
    });
    connect(EditMaterialCodeButton, &QPushButton::clicked, this, &TCalcSettingsDlg::EditMaterialCodeButtonClick);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Has to come last: Translate uses the buttons and captions made above.
    Translate();
}

void TCalcSettingsDlg::Translate()
{
    const TLanguagePropertyDialog &t = m_store;
    setWindowTitle(t.GetText(88850));
    for (const auto &[label, text] : m_captions)
        label->setText(t.GetText(text));
    EditMaterialCodeButton->setText(t.GetText(88858));
    OKButton->setText(t.GetText(178));
    CancelButton->setText(t.GetText(179));
}

// False means the dialog must not open, either because no Material was set or because a failure
// was already shown. The tests run in this order because each needs the one before: the object,
// then its list file, then the codes read from it.
bool TCalcSettingsDlg::Prepare()
{
    EditMaterialCodeButton->setVisible(Mode == 1);
    if (!Material || !MaterialListThere(*Material, m_store) || !LoadLists(*Material, false))
        return false;
    // An unknown code falls back to "1000" even if the list has no such row. Then no row is
    // selected, and ShowMaterialSummary empties the fields.
    if (!Material->IsMaterialCode(MaterialCode))
        MaterialCode = QStringLiteral("1000");
    // Never the material of the last use: a save goes to this code or is refused.
    Material->MaterialCode = MaterialCode;
    m_filling = true;
    FillCodeList(MaterialListBox, *Material, MaterialCode);
    m_filling = false;
    ShowMaterialSummary();
    return true;
}

// MaterialCode follows the list while the user moves in it, so the result is what tells a
// confirmed choice from a cancelled one.
bool TCalcSettingsDlg::Execute() { return Prepare() && exec() == QDialog::Accepted; }

void TCalcSettingsDlg::MaterialListBoxClick()
{
    // The row is -1 when nothing is selected; the code then stays as it was.
    const int i = MaterialListBox->currentRow();
    if (!Material || i < 0 || i >= Material->MaterialCodes.size())
        return;
    MaterialCode = Material->MaterialCodes[i];
    Material->MaterialCode = MaterialCode;
    ShowMaterialSummary();
}

void TCalcSettingsDlg::EditMaterialCodeButtonClick()
{
    if (!Material || !MaterialDataDlg)
        return;
    QString error;
    if (!Material->LoadMaterial(&error))
        ShowError(error);
    MaterialDataDlg->Material = Material;
    MaterialDataDlg->Execute();
}

void TCalcSettingsDlg::ShowMaterialSummary()
{
    if (!Material)
        return;
    // Without a row for the code there is nothing to load, and the values of the material shown
    // before must not stay on screen.
    if (!Material->IsMaterialCode(MaterialCode)) {
        for (QLineEdit *e : {MCMaterialWidthEdit, MCMaterialLengthEdit, MCMaterialDepthsEdit, MCColorEdit})
            e->clear();
        return;
    }
    QString error;
    // Loads by Material->MaterialCode, which callers set beforehand. A failed load is reported,
    // and the fields are still filled from what Material then holds.
    if (!Material->LoadMaterial(&error))
        ShowError(error);
    const TMaterialFieldTexts t = MaterialFieldTexts(*Material);
    MCMaterialWidthEdit->setText(t.Width);
    MCMaterialLengthEdit->setText(t.Length);
    MCMaterialDepthsEdit->setText(t.Thickness);
    MCColorEdit->setText(Material->Colour);
}

// ---- Materialcode ----

TCalcMaterialDataDlg::TCalcMaterialDataDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent), m_store(store),
      m_translation(store, TranslationSlot::CalcMaterialDataDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("CalcMaterialDataDlg"));
    MaterialListBox = Named(new QListWidget, "MaterialListBox");
    ResourceCheckList = Named(new QListWidget, "ResourceCheckList");
    MCMaterialWidthEdit = Named(new QLineEdit, "MCMaterialWidthEdit");
    MCMaterialLengthEdit = Named(new QLineEdit, "MCMaterialLengthEdit");
    MCColorEdit = Named(new QLineEdit, "MCColorEdit");
    MCMaterialDepthsEdit = Named(new QLineEdit, "MCMaterialDepthsEdit");
    MCCostPerUnitEdit = Named(new QLineEdit, "MCCostPerUnitEdit");
    MaterialTypeComboBox = Named(new QComboBox, "MaterialTypeComboBox");
    // Two blank entries hold the places that Translate renames. Their order matters: index 0
    // stands for type 1 and index 1 for type 2. The cost unit box below works the same way.
    MaterialTypeComboBox->addItems({QString(), QString()});
    MCCostUnitComboBox = Named(new QComboBox, "MCCostUnitComboBox");
    MCCostUnitComboBox->addItems({QString(), QString()});
    LengthUnitLabel = Named(new QLabel(QStringLiteral("mm")), "LengthUnitLabel");
    ResFIXParaGrid = ParameterGrid("ResFIXParaGrid");
    ResFIXParaGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResVARParaGrid = ParameterGrid("ResVARParaGrid");
    SetSelectedResToDefaultButton = Named(new QPushButton, "SetSelectedResToDefaultButton");
    SaveMaterialButton = Named(new QPushButton, "SaveMaterialButton");
    MaterialEditorButton = Named(new QPushButton, "MaterialEditorButton");
    OKButton = Named(new QPushButton, "OKButton");
    CancelButton = Named(new QPushButton, "CancelButton");

    auto caption = [this](int text) {
        auto *l = new QLabel;
        m_captions.append({l, text});
        return l;
    };
    auto *fields = new QGridLayout;
    int row = 0;
    // Puts caption, field and, if given, a unit widget side by side in one grid row. row is
    // captured by reference, so the order of the calls is the order on screen.
    auto add = [&](int text, QWidget *field, QWidget *unit = nullptr) {
        QLabel *l = caption(text);
        l->setBuddy(field);
        fields->addWidget(l, row, 0);
        fields->addWidget(field, row, 1);
        if (unit)
            fields->addWidget(unit, row, 2);
        ++row;
    };
    add(88863, MaterialTypeComboBox);
    add(88859, MCMaterialWidthEdit);
    add(88860, MCMaterialLengthEdit, LengthUnitLabel);
    add(88861, MCMaterialDepthsEdit);
    add(88862, MCColorEdit);
    add(88866, MCCostPerUnitEdit, MCCostUnitComboBox);

    auto *left = new QVBoxLayout;
    left->addWidget(caption(88875));
    left->addWidget(MaterialListBox, 1);
    auto *middle = new QVBoxLayout;
    middle->addLayout(fields);
    middle->addWidget(caption(88892));
    middle->addWidget(ResourceCheckList, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(caption(88893));
    right->addWidget(ResFIXParaGrid, 1);
    right->addWidget(caption(88894));
    right->addWidget(ResVARParaGrid, 2);
    right->addWidget(SetSelectedResToDefaultButton);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 2);
    top->addLayout(middle, 2);
    top->addLayout(right, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SaveMaterialButton);
    buttons->addWidget(MaterialEditorButton);
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addLayout(buttons);
    resize(1050, 560);

    connect(MaterialListBox, &QListWidget::currentRowChanged, this, [this] {
        if (!m_filling)
            MaterialListBoxClick();
    });
    // A tick and a move to another row lead to the same handler. It compares the whole list with
    // Material, so it does not matter which of the two signals comes first or whether both come.
    connect(ResourceCheckList, &QListWidget::itemChanged, this, [this] {
        if (!m_filling)
            ResourceCheckListClick();
    });
    connect(ResourceCheckList, &QListWidget::currentRowChanged, this, [this] {
        if (!m_filling)
            ResourceCheckListClick();
    });
    // FillGrid fires cellChanged cell by cell. Unguarded, the first cell would send a half-filled
    // grid back into the parameters of the selected resource.
    connect(ResVARParaGrid, &QTableWidget::cellChanged, this, [this] {
        if (!m_filling)
            ResVARParaGridSetEditText();
    });
    connect(SetSelectedResToDefaultButton, &QPushButton::clicked, this,
            &TCalcMaterialDataDlg::SetSelectedResToDefaultButtonClick);
    connect(SaveMaterialButton, &QPushButton::clicked, this, &TCalcMaterialDataDlg::SaveMaterialButtonClick);
    connect(MaterialEditorButton, &QPushButton::clicked, this, &TCalcMaterialDataDlg::MaterialEditorButtonClick);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    Translate();
}

void TCalcMaterialDataDlg::Translate()
{
    const TLanguagePropertyDialog &t = m_store;
    setWindowTitle(t.GetText(88851));
    for (const auto &[label, text] : m_captions)
        label->setText(t.GetText(text));
    // Renaming an entry leaves the current index alone, so a change of language does not alter the
    // chosen type or cost unit.
    MaterialTypeComboBox->setItemText(0, t.GetText(88864));
    MaterialTypeComboBox->setItemText(1, t.GetText(88865));
    MCCostUnitComboBox->setItemText(0, t.GetText(88867));
    MCCostUnitComboBox->setItemText(1, t.GetText(88868));
    SetSelectedResToDefaultButton->setText(t.GetText(88873));
    SaveMaterialButton->setText(t.GetText(88874));
    MaterialEditorButton->setText(t.GetText(88852));
    OKButton->setText(t.GetText(178));
    CancelButton->setText(t.GetText(179));
}

// Same form as the lines made by FillCodeList, so a line renewed after saving looks like its
// neighbours. index counts in MaterialCodes.
QString TCalcMaterialDataDlg::ListLine(int index) const
{
    return Material->MaterialCodes.value(index) + QStringLiteral(" - ") + Material->MaterialDescriptions.value(index);
}

bool TCalcMaterialDataDlg::Prepare()
{
    Changed = false;
    // The grids stay out of sight until a ticked resource is selected; until then they have
    // nothing to show.
    ResFIXParaGrid->hide();
    ResVARParaGrid->hide();
    if (!Material || !MaterialListThere(*Material, m_store) || !LoadLists(*Material, true))
        return false;
    if (!Material->IsMaterialCode(MaterialCode))
        MaterialCode = QStringLiteral("1000");
    // Never the material of the last use: a save goes to this code or is refused.
    Material->MaterialCode = MaterialCode;
    m_filling = true;
    FillCodeList(MaterialListBox, *Material, MaterialCode);
    // Remembers the row whose material is on display. When the list reports a move its current row
    // is already the new one, so the old row has to be kept here.
    m_listRow = MaterialListBox->currentRow();
    ResourceCheckList->clear();
    // Slots with an empty id get a row too. That keeps row i equal to GetResource(i), which the
    // other methods use to get from a row to its resource.
    for (int i = 0; i < 40; ++i) {
        const TResourceData r = Material->GetResource(i);
        auto *item = new QListWidgetItem(r.ResourceId + QStringLiteral(" - ") + r.Name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt draws a box only for an item that has a check state, so it is set here although
        // ShowMaterialData sets the real one later.
        item->setCheckState(Qt::Unchecked);
        ResourceCheckList->addItem(item);
    }
    m_filling = false;
    ShowMaterialData();
    return true;
}

bool TCalcMaterialDataDlg::Execute() { return Prepare() && exec() == QDialog::Accepted; }

// Fills the dialog from the material named by MaterialCode. Loading again also throws away edits
// that were made in memory and not saved.
void TCalcMaterialDataDlg::ShowMaterialData()
{
    if (!Material->IsMaterialCode(MaterialCode)) {
        // "1000" without a row: nothing of another material to show or save.
        m_filling = true;
        for (QLineEdit *e : {MCMaterialWidthEdit, MCMaterialLengthEdit, MCColorEdit, MCMaterialDepthsEdit,
                             MCCostPerUnitEdit})
            e->clear();
        for (int i = 0; i < ResourceCheckList->count(); ++i)
            ResourceCheckList->item(i)->setCheckState(Qt::Unchecked);
        m_filling = false;
        ResFIXParaGrid->hide();
        ResVARParaGrid->hide();
        return;
    }
    QString error;
    if (!Material->LoadMaterial(&error))
        ShowError(error);
    const TMaterialFieldTexts t = MaterialFieldTexts(*Material);
    // The guard protects the data as well as the screen. Say the new material uses the resources
    // of rows 3 and 5 and no box is ticked yet: ticking row 3 would start ResourceCheckListClick,
    // which finds row 5 unticked but usable and would remove it from the material.
    m_filling = true;
    MCMaterialWidthEdit->setText(t.Width);
    // Types and cost units count from 1, the boxes from 0: type 2 selects entry 1, and its length
    // is labelled in metres instead of millimetres.
    MaterialTypeComboBox->setCurrentIndex(Material->MaterialType - 1);
    MCMaterialLengthEdit->setText(t.Length);
    LengthUnitLabel->setText(Material->MaterialType == 2 ? QStringLiteral("m") : QStringLiteral("mm"));
    MCColorEdit->setText(t.Colour);
    MCMaterialDepthsEdit->setText(t.Thickness);
    MCCostPerUnitEdit->setText(t.Cost);
    MCCostUnitComboBox->setCurrentIndex(Material->CostUnit - 1);
    for (int i = 0; i < ResourceCheckList->count(); ++i) {
        const QString id = Material->GetResource(i).ResourceId;
        const bool usable = !id.isEmpty() && Material->IndexOfUsableResource(id) != -1;
        ResourceCheckList->item(i)->setCheckState(usable ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    ResFIXParaGrid->hide();
    ResVARParaGrid->hide();
    // The selected resource row outlives a change of material. Its values appear again if the new
    // material uses that resource too; otherwise the grids stay hidden.
    const int selected = ResourceCheckList->currentRow();
    if (selected >= 0 && ResourceCheckList->item(selected)->checkState() == Qt::Checked)
        ShowResourceValues(Material->GetResource(selected).ResourceId);
}

// Hands the field texts to Material in one go. On failure the reason has been shown, and
// SaveMaterialData stops before anything is written.
bool TCalcMaterialDataDlg::StoreMaterialData()
{
    TMaterialFieldTexts t;
    t.Width = MCMaterialWidthEdit->text();
    t.Length = MCMaterialLengthEdit->text();
    t.Thickness = MCMaterialDepthsEdit->text();
    t.Colour = MCColorEdit->text();
    t.Cost = MCCostPerUnitEdit->text();
    t.TypeIndex = MaterialTypeComboBox->currentIndex();
    t.CostUnitIndex = MCCostUnitComboBox->currentIndex();
    QString error;
    if (StoreMaterialFields(*Material, t, &error))
        return true;
    ShowError(error);
    return false;
}

// First the fields go into Material, then Material into its file, then the code list is read again
// for the line on screen. If just that last reading fails, the error is shown but the save still
// counts as done.
bool TCalcMaterialDataDlg::SaveMaterialData()
{
    if (!StoreMaterialData())
        return false;
    QString error;
    if (!Material->SaveMaterial(&error)) {
        ShowError(error);
        return false;
    }
    if (!Material->LoadMaterialCodes(&error))
        ShowError(error);
    const int i = int(Material->MaterialCodes.indexOf(Material->MaterialCode));
    // Uses m_listRow, not the current row. When the user goes from row 2 to row 5 and agrees to
    // save, the current row is already 5 while the saved material stands in row 2.
    if (m_listRow >= 0 && m_listRow < MaterialListBox->count() && i >= 0)
        MaterialListBox->item(m_listRow)->setText(ListLine(i));
    return true;
}

void TCalcMaterialDataDlg::MaterialListBoxClick()
{
    const int i = MaterialListBox->currentRow();
    if (i < 0 || i >= Material->MaterialCodes.size())
        return;
    // Material->MaterialCode still names the material being left, so both the question and the
    // save concern that one. Answering no drops the edits, because ShowMaterialData loads the new
    // material over them.
    if (Changed && AskYesNo(m_store.GetText(88869).arg(Material->MaterialCode), m_store.GetText(88870))) {
        if (!SaveMaterialData()) {
            // Stay on the material whose numbers need mending.
            m_filling = true;
            // Moves the selection back under the guard; otherwise this handler would run again and
            // ask the same question.
            MaterialListBox->setCurrentRow(m_listRow);
            m_filling = false;
            return;
        }
    }
    Changed = false;
    // The row, the code and the code inside Material move on together, and only after the save of
    // the old material is settled.
    m_listRow = i;
    MaterialCode = Material->MaterialCodes[i];
    Material->MaterialCode = MaterialCode;
    ShowMaterialData();
}

// Empty when no row is selected or the slot has no id; callers take that as nothing to do.
QString TCalcMaterialDataDlg::SelectedResourceId() const
{
    const int i = ResourceCheckList->currentRow();
    return i < 0 ? QString() : Material->GetResource(i).ResourceId;
}

// Brings the material's usable resources in line with the ticks by comparing every row, not just
// the one clicked. The change is made in memory and reaches the file with the next save.
void TCalcMaterialDataDlg::ResourceCheckListClick()
{
    Changed = true;
    ResFIXParaGrid->hide();
    ResVARParaGrid->hide();
    for (int i = 0; i < ResourceCheckList->count(); ++i) {
        const QString id = Material->GetResource(i).ResourceId;
        if (id.isEmpty())
            continue;
        const bool checked = ResourceCheckList->item(i)->checkState() == Qt::Checked;
        const bool usable = Material->IndexOfUsableResource(id) != -1;
        // Acts only where tick and material differ. A resource that is ticked and already usable
        // is not added again, so its edited parameters are left alone.
        if (!checked && usable)
            Material->RemoveUsableResource(id);
        else if (checked && !usable)
            Material->AddUsableResource(id);
        // Comes after the adding, so a resource ticked just now already has an entry to show. If
        // the current row is unticked, both grids remain hidden.
        if (checked && i == ResourceCheckList->currentRow())
            ShowResourceValues(id);
    }
}

void TCalcMaterialDataDlg::ShowResourceValues(const QString &resourceId)
{
    // One parameter set is split in two: properties for the fixed grid, values for the editable
    // one. StoreResourceValues joins them again.
    const TResourceValueRows rows = ResourceValueRows(Material->GetUsableResourceEntry(resourceId));
    m_filling = true;
    FillGrid(ResFIXParaGrid, rows.Properties, false);
    FillGrid(ResVARParaGrid, rows.Values, true);
    m_filling = false;
    ResFIXParaGrid->show();
    ResVARParaGrid->show();
}

// Relies on the grids showing the selected resource, which holds because ShowResourceValues is
// called with the id of the current row.
void TCalcMaterialDataDlg::StoreResourceValues()
{
    const QString id = SelectedResourceId();
    if (id.isEmpty())
        return;
    TResourceValueRows rows;
    // The fixed rows cannot have been edited but are read as well, because the parameters are
    // handed over as one complete set.
    rows.Properties = GridRows(ResFIXParaGrid);
    rows.Values = GridRows(ResVARParaGrid);
    Material->SetUsableResourceParams(id, ResourceParamsFromRows(rows));
}

void TCalcMaterialDataDlg::ResVARParaGridSetEditText()
{
    Changed = true;
    StoreResourceValues();
}

void TCalcMaterialDataDlg::SetSelectedResToDefaultButtonClick()
{
    const QString id = SelectedResourceId();
    if (id.isEmpty())
        return;
    // Overwrites the parameters kept for this material with those of the resource itself. The
    // grids are then filled from the stored entry, so they show what Material really holds.
    Material->SetUsableResourceParams(id, Material->ResourceParams(id));
    ShowResourceValues(id);
}

void TCalcMaterialDataDlg::SaveMaterialButtonClick()
{
    // The question is about replacing an existing file; a material without one is saved without
    // asking.
    if (QFileInfo::exists(Material->McFileName()) &&
        !AskYesNo(m_store.GetText(88871).arg(Material->MaterialCode), m_store.GetText(88870)))
        return;
    if (!SaveMaterialData())
        return;
    ShowInfo(m_store.GetText(88872), m_store.GetText(88870));
    // Reached only after a successful save. After a refused or failed one Changed keeps its value,
    // so moving to another material can still ask.
    Changed = false;
}

void TCalcMaterialDataDlg::MaterialEditorButtonClick()
{
    // The editor is made at the first click and then found again as a child of this dialog, which
    // also deletes it. Reuse shows no old data, since its showEvent reads the file anew.
    auto *editor = findChild<TMaterialCodeEditorDlg *>();
    if (!editor)
        editor = new TMaterialCodeEditorDlg(m_store, this);
    editor->exec();
}

// ---- Materialeditor ----

namespace {

// The value MaterialCalc.ini holds for a material without glue.
constexpr char NoGlue[] = "Kein";

} // namespace

TMaterialCodeEditorDlg::TMaterialCodeEditorDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent), m_store(store),
      m_translation(store, TranslationSlot::MaterialCodeEditorDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("MaterialCodeEditorDlg"));
    MaterialResComboBox = Named(new QComboBox, "MaterialResComboBox");
    MaterialResComboBox->setEditable(true); // a new name makes a new section
    MachineTypeComboBox = Named(new QComboBox, "MachineTypeComboBox");
    // The file holds the kind in its own words; the box shows it in the user's.
    MachineTypeComboBox->addItem(QString(), QStringLiteral("Gravur (konventionell)"));
    KleberComboBox = Named(new QComboBox, "KleberComboBox");
    SaveMaterialButton = Named(new QPushButton, "SaveMaterialButton");
    Button1 = Named(new QPushButton, "Button1");
    // The position ties three things together: the edit, its caption 88901 + i and the key
    // MaterialCalcKeys[i]. LiftHeightEdit at index 4, for example, has caption 88905 and key 4. A
    // new entry in the middle would shift all that follow.
    const char *names[] = {"EngravingSpeedEdit", "SinkSpeedEdit",        "CutEngravingSpeedEdit",
                           "CutSinkSpeedEdit",   "LiftHeightEdit",       "PassDepthEdit",
                           "MaterialThicknessEdit", "SqureMeterCostedit", "MachineCostPerHourEdit",
                           "CostPerToolChangeEdkt", "CostPerLetterEdit"};
    auto *g = new QGridLayout;
    auto add = [&](int text, QWidget *field) {
        auto *l = new QLabel;
        l->setBuddy(field);
        m_captions.append({l, text});
        // Read once before adding: the label already enlarges the grid, so a second rowCount()
        // would put the field one row lower.
        const int r = g->rowCount();
        g->addWidget(l, r, 0);
        g->addWidget(field, r, 1);
    };
    add(88915, MaterialResComboBox);
    add(88899, MachineTypeComboBox);
    for (int i = 0; i < int(std::size(names)); ++i) {
        ValueEdits << Named(new QLineEdit, names[i]);
        add(88901 + i, ValueEdits.back());
    }
    add(88912, KleberComboBox);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SaveMaterialButton);
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto *main = new QVBoxLayout(this);
    main->addLayout(g);
    main->addStretch();
    main->addLayout(buttons);

    // activated reports choices made by the user, not index changes made by the program, so this
    // dialog needs no m_filling.
    connect(MaterialResComboBox, &QComboBox::activated, this, &TMaterialCodeEditorDlg::MaterialResComboBoxSelect);
    connect(SaveMaterialButton, &QPushButton::clicked, this, &TMaterialCodeEditorDlg::SaveMaterialButtonClick);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
    Translate();
}

void TMaterialCodeEditorDlg::Translate()
{
    const TLanguagePropertyDialog &t = m_store;
    setWindowTitle(t.GetText(88852));
    for (const auto &[label, text] : m_captions)
        label->setText(t.GetText(text));
    MachineTypeComboBox->setItemText(0, t.GetText(88900));
    // The glue box is empty until the first showing fills it. Entry 0 is the one for no glue; the
    // others are names and are not translated.
    if (KleberComboBox->count() > 0)
        KleberComboBox->setItemText(0, t.GetText(88913));
    SaveMaterialButton->setText(t.GetText(88874));
    Button1->setText(t.GetText(88914));
}

void TMaterialCodeEditorDlg::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored. Filling then would wipe out what the user has typed.
    if (!event->spontaneous())
        FillMaterialSections();
    QDialog::showEvent(event);
}

void TMaterialCodeEditorDlg::FillMaterialSections()
{
    const IniFile ini(MaterialCalcPath());
    MaterialResComboBox->clear();
    MaterialResComboBox->addItems(MaterialCalcSections(ini));
    KleberComboBox->clear();
    // "No glue" is shown in the user's language and stored as the file's
    // own word; a glue by its name.
    const QStringList glues = MaterialCalcGlues(ini);
    // The data beside each text is what SaveMaterialButtonClick writes, so the file does not
    // depend on the language of the screen.
    for (int i = 0; i < glues.size(); ++i)
        KleberComboBox->addItem(glues[i], i == 0 ? QString::fromLatin1(NoGlue) : glues[i]);
    MaterialResComboBox->setCurrentIndex(MaterialResComboBox->count() > 0 ? 0 : -1);
    // Needed because setting the index from the program does not fire activated. With no sections
    // the text is empty and the call does nothing.
    ShowMaterialSection();
}

void TMaterialCodeEditorDlg::MaterialResComboBoxSelect() { ShowMaterialSection(); }

void TMaterialCodeEditorDlg::ShowMaterialSection()
{
    const IniFile ini(MaterialCalcPath());
    const QString section = MaterialResComboBox->currentText();
    // A newly typed name has no section yet. The fields then keep their contents, which can serve
    // as the start for the new material.
    if (section.isEmpty() || !ini.SectionExists(section))
        return;
    const QStringList values = MaterialCalcValues(ini, section);
    for (int i = 0; i < ValueEdits.size(); ++i)
        ValueEdits[i]->setText(values.value(i));
    const QString glue = ini.ReadString(section, QStringLiteral("Kleber"), QString::fromLatin1(NoGlue));
    // Looks for the stored word first: "Kein" finds entry 0 whatever language it is shown in.
    // Failing that the visible text is tried, and a glue known to neither leaves the box without a
    // choice.
    const int byValue = KleberComboBox->findData(glue);
    KleberComboBox->setCurrentIndex(byValue >= 0 ? byValue : KleberComboBox->findText(glue));
}

void TMaterialCodeEditorDlg::SaveMaterialButtonClick()
{
    // Spaces around a typed name are cut off, so " Acryl " and "Acryl" are the same section. A
    // blank name is ignored.
    const QString section = MaterialResComboBox->currentText().trimmed();
    if (section.isEmpty())
        return;
    try {
        IniFile ini(MaterialCalcPath());
        ini.BeginUpdate();
        ini.WriteString(section, QStringLiteral("Name"), section);
        ini.WriteString(section, QStringLiteral("Bearbeitung"), MachineTypeComboBox->currentData().toString());
        for (int i = 0; i < ValueEdits.size(); ++i)
            ini.WriteString(section, QString::fromLatin1(MaterialCalcKeys[i].Key), ValueEdits[i]->text());
        ini.WriteString(section, QStringLiteral("Kleber"), KleberComboBox->currentData().toString());
        ini.EndUpdate();
    } catch (const IniWriteError &e) {
        // After a failed write the dialog is not refilled, so the typed values stay and can be
        // saved again.
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    // Refilling brings a new section into the list but also jumps to the first one and shows its
    // values. The saved section is therefore selected again by name and shown once more.
    FillMaterialSections();
    MaterialResComboBox->setCurrentIndex(MaterialResComboBox->findText(section));
    ShowMaterialSection();
}

} // namespace lx
