/*
 * Edits the parameter sets that belong to a material's resources, with m_db holding the working
 * data between the steps. Choosing a material loads it and fills the resource list; choosing a
 * resource brings its set into m_db.ResourcePara and from there into the fields. The store button
 * carries the fields back into m_db, while SaveMaterialList is called only by the save button and
 * by the question on closing. Prepare has to run before the dialog is shown, and m_loading keeps
 * the refilling of widgets from being taken for a user's choice.
 */
#include "production/resource_editor_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>
#include <vector>

#include "platform/notifier.h"
#include "production/fa_database.h"
#include "production/material_parameter.h"
#include "settings/number_field_check.h"
#include "settings/dialog_controls_widget.h"

namespace lx {

namespace {

// For the material fields, which ShowMaterial fills and nothing reads back.
QLineEdit *ShowEdit(const char *name)
{
    auto *e = Named(new QLineEdit, name);
    e->setReadOnly(true);
    return e;
}

QString Num(double v) { return FormatFloat(QStringLiteral("0.00"), v); }

// The position in this array is the type number used by RowsOf and by ResTypeComboBox, so the
// parts of text 89946 must follow the same order: "FY" is type 2, the third entry of the box. A
// further code also needs its case in RowsOf and a higher limit in the places that count to 5.
const char *const kTypeCodes[] = {"V", "FX", "FY", "T", "S"};

// Ties a caption number to the member it edits, so that showing and storing go through the same
// table and cannot disagree about a row.
struct ParaRow {
    int text;
    double TResourcePara::*field;
};

// The grid rows of each calculation type, in the order of kTypeCodes.
std::vector<ParaRow> RowsOf(int type)
{
    // Types 0, 1 and 2 all edit Speed under different captions. An unknown type gets no rows,
    // which leaves the grid empty.
    switch (type) {
    case 0:
        return {{89948, &TResourcePara::Speed}, {89949, &TResourcePara::SpeedZ}, {89950, &TResourcePara::MaxDepth}};
    case 1: return {{89951, &TResourcePara::Speed}};
    case 2: return {{89952, &TResourcePara::Speed}};
    case 3: return {{89953, &TResourcePara::TimePerOrder}};
    case 4: return {{89954, &TResourcePara::TimePerPiece}};
    }
    return {};
}

// The comparison is exact: "FX" gives 1, while "fx" or an empty code gives -1.
int TypeIndex(const QString &code)
{
    for (int i = 0; i < 5; ++i)
        if (code == QLatin1String(kTypeCodes[i]))
            return i;
    return -1;
}

} // namespace

TLudexResourceEditorDlg::TLudexResourceEditorDlg(TLudexFADataBase &db, TLanguagePropertyDialog &store,
                                                 QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_store(store)
    , m_translation(store, TranslationSlot::LudexResourceEditorDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("LudexResourceEditorDlg"));
    // Labels start without text; Translate fills them from the number noted here, and so a label
    // made without this helper would stay blank. They get their parent when the layouts are
    // installed in the dialog.
    auto caption = [this](int text) {
        auto *l = new QLabel;
        m_captions.append({l, text});
        return l;
    };
    MaterialCodeComboBox = Named(new QComboBox, "MaterialCodeComboBox");
    MaterialNameEdit = ShowEdit("MaterialNameEdit");
    MaterialColorEdit = ShowEdit("MaterialColorEdit");
    MaterialWidthEdit = ShowEdit("MaterialWidthEdit");
    MaterialLengthEdit = ShowEdit("MaterialLengthEdit");
    MaterialThicknessEdit = ShowEdit("MaterialThicknessEdit");
    MaterialTypeEdit = ShowEdit("MaterialTypeEdit");
    MaterialCostEdit = ShowEdit("MaterialCostEdit");
    MaterialCodeUnitEdit = ShowEdit("MaterialCodeUnitEdit");
    ResourceIDLinkedMaterialCodeListBox = Named(new QListWidget, "ResourceIDLinkedMaterialCodeListBox");
    ExistingResourceParameterListBox = Named(new QListWidget, "ExistingResourceParameterListBox");
    GetExistingResParameterButton = Named(new QPushButton(QStringLiteral("<<")), "GetExistingResParameterButton");
    ResParameterIDEdit = Named(new QLineEdit, "ResParameterIDEdit");
    ResTypeComboBox = Named(new QComboBox, "ResTypeComboBox");
    CostPerUnitEdit = Named(new QLineEdit, "CostPerUnitEdit");
    ResParaEditGrid = Named(new QTableWidget(0, 2), "ResParaEditGrid");
    ResParaEditGrid->verticalHeader()->hide();
    ResParaEditGrid->setColumnWidth(0, 160);
    ResParaEditGrid->horizontalHeader()->setStretchLastSection(true);
    SetParaButtonToResTabButton = Named(new QPushButton, "SetParaButtonToResTabButton");
    SaveResXLSButton = Named(new QPushButton, "SaveResXLSButton");
    OKButton = Named(new QPushButton, "OKButton");
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in an edit field
    // could then press one of these.
    for (QPushButton *b : {GetExistingResParameterButton, SetParaButtonToResTabButton, SaveResXLSButton})
        b->setAutoDefault(false);

    // Top: the material as the workbook has it.
    auto *top = new QGridLayout;
    top->addWidget(caption(89963), 0, 0);
    top->addWidget(MaterialCodeComboBox, 0, 1);
    const std::pair<int, QLineEdit *> fields[] = {
        {89964, MaterialNameEdit},      {89965, MaterialColorEdit}, {89966, MaterialWidthEdit},
        {89967, MaterialLengthEdit},    {89968, MaterialThicknessEdit}, {89969, MaterialTypeEdit},
        {89970, MaterialCostEdit},      {89971, MaterialCodeUnitEdit}};
    int i = 0;
    for (const auto &[text, edit] : fields) {
        // Four label and field pairs go in a grid row below the code box: the fifth field, i = 4,
        // lands in row 2, columns 0 and 1.
        top->addWidget(caption(text), 1 + i / 4, (i % 4) * 2);
        top->addWidget(edit, 1 + i / 4, (i % 4) * 2 + 1);
        ++i;
    }

    auto *resources = new QVBoxLayout;
    resources->addWidget(caption(89972));
    resources->addWidget(ResourceIDLinkedMaterialCodeListBox);

    auto *set = new QGridLayout;
    set->addWidget(caption(89974), 0, 0);
    set->addWidget(ResParameterIDEdit, 0, 1);
    set->addWidget(GetExistingResParameterButton, 0, 2);
    set->addWidget(caption(89975), 1, 0);
    set->addWidget(ResTypeComboBox, 1, 1, 1, 2);
    set->addWidget(caption(89976), 2, 0);
    set->addWidget(CostPerUnitEdit, 2, 1, 1, 2);
    set->addWidget(ResParaEditGrid, 3, 0, 1, 3);
    set->addWidget(SetParaButtonToResTabButton, 4, 0, 1, 3);

    auto *existing = new QVBoxLayout;
    existing->addWidget(caption(89973));
    existing->addWidget(ExistingResourceParameterListBox);

    auto *middle = new QHBoxLayout;
    middle->addLayout(resources, 2);
    middle->addLayout(set, 3);
    middle->addLayout(existing, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SaveResXLSButton);
    buttons->addStretch();
    buttons->addWidget(OKButton);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(middle, 1);
    v->addLayout(buttons);

    // Clearing and refilling the box emits this signal too, hence the check.
    connect(MaterialCodeComboBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            ShowMaterial();
    });
    // itemClicked comes from the mouse and not from setCurrentRow, so refilling the list cannot
    // bring up the link question of ResourceListClick.
    connect(ResourceIDLinkedMaterialCodeListBox, &QListWidget::itemClicked, this, [this] { ResourceListClick(); });
    connect(GetExistingResParameterButton, &QPushButton::clicked, this,
            &TLudexResourceEditorDlg::GetExistingResParameterButtonClick);
    connect(SetParaButtonToResTabButton, &QPushButton::clicked, this,
            &TLudexResourceEditorDlg::SetParaButtonToResTabButtonClick);
    connect(SaveResXLSButton, &QPushButton::clicked, this, &TLudexResourceEditorDlg::SaveResXLSButtonClick);
    connect(OKButton, &QPushButton::clicked, this, &TLudexResourceEditorDlg::OKButtonClick);
    resize(1000, 620);
    // Has to come last, since it writes to the widgets and captions created above.
    Translate();
}

void TLudexResourceEditorDlg::Translate()
{
    setWindowTitle(Text(89945));
    for (const auto &[label, number] : std::as_const(m_captions))
        label->setText(Text(number));
    {
        // The former state is put back instead of false, so a call during a load does not end that
        // load's protection early. Clearing the box also drops its index, which is why that is
        // kept as well.
        const bool loading = m_loading;
        m_loading = true;
        const int index = ResTypeComboBox->currentIndex();
        ResTypeComboBox->clear();
        ResTypeComboBox->addItems(Text(89946).split(QLatin1Char('|')));
        ResTypeComboBox->setCurrentIndex(index);
        m_loading = loading;
    }
    ResParaEditGrid->setHorizontalHeaderLabels(Text(89947).split(QLatin1Char('|')));
    // The captions follow the type of the loaded set and not the choice in the box, because the
    // grid keeps the loaded set's rows until it is shown again.
    const int type = TypeIndex(m_db.ResourcePara.TypeCode);
    const std::vector<ParaRow> rows = RowsOf(type);
    for (int r = 0; r < ResParaEditGrid->rowCount() && r < int(rows.size()); ++r)
        if (QTableWidgetItem *item = ResParaEditGrid->item(r, 0))
            item->setText(Text(rows[std::size_t(r)].text));
    SetParaButtonToResTabButton->setText(Text(89955));
    SaveResXLSButton->setText(Text(89956));
    OKButton->setText(Text(89944));
}

// Moves the selection to the first set; a caller that wants to keep the row must note it before
// and set it again afterwards.
void TLudexResourceEditorDlg::FillParameterSets()
{
    m_db.LoadParameterSets();
    ExistingResourceParameterListBox->clear();
    ExistingResourceParameterListBox->addItems(m_db.ParameterSetLines);
    if (ExistingResourceParameterListBox->count())
        ExistingResourceParameterListBox->setCurrentRow(0);
}

// Returns false after showing the error when the material list cannot be reloaded; the widgets
// then keep their former content.
bool TLudexResourceEditorDlg::Prepare()
{
    m_changed = false;
    m_loading = false;
    QString error;
    if (!m_db.ReloadMaterialList(&error)) {
        ShowError(error);
        return false;
    }
    m_db.LoadMaterialCodes();
    m_db.LoadResources();
    m_loading = true;
    MaterialCodeComboBox->clear();
    MaterialCodeComboBox->addItems(m_db.MaterialCodeList);
    MaterialCodeComboBox->setCurrentIndex(m_db.MaterialCodeList.isEmpty() ? -1 : 0);
    m_loading = false;
    FillParameterSets();
    // Called directly because the index change above was muted by m_loading. With no material
    // codes it loads an empty code.
    ShowMaterial();
    return true;
}

bool TLudexResourceEditorDlg::Execute()
{
    if (!Prepare())
        return false;
    return exec() == QDialog::Accepted;
}

// Puts the linked resources first, then a separator, then the general resource lines. Because the
// linked lines lead, an index in LinkedResources is also the list row: with "03" and "07" linked,
// selecting "07" gives row 1. An empty or unlinked selection falls back to row 0.
void TLudexResourceEditorDlg::FillResourceList(const QString &select)
{
    QListWidget *list = ResourceIDLinkedMaterialCodeListBox;
    list->clear();
    list->addItems(m_db.LinkedResourceLines);
    list->addItem(QStringLiteral("-------"));
    list->addItems(m_db.ResourceLines);
    int row = 0;
    if (!select.isEmpty())
        row = std::max(0, int(m_db.LinkedResources.indexOf(select)));
    list->setCurrentRow(row);
}

void TLudexResourceEditorDlg::ShowMaterial()
{
    m_loading = true;
    ResourceIDLinkedMaterialCodeListBox->clear();
    // Must come before the fields and the resource list are filled, as both are read from what it
    // leaves in m_db.
    m_db.LoadMaterial(MaterialCodeComboBox->currentText());
    MaterialNameEdit->setText(m_db.MaterialDescription.trimmed());
    MaterialColorEdit->setText(m_db.MaterialColour.trimmed());
    MaterialWidthEdit->setText(Num(m_db.MaterialWidth));
    MaterialLengthEdit->setText(Num(m_db.MaterialLength));
    MaterialThicknessEdit->setText(Num(m_db.MaterialThickness));
    MaterialTypeEdit->setText(m_db.MaterialUnitType);
    MaterialCostEdit->setText(Num(m_db.MaterialCostValue));
    MaterialCodeUnitEdit->setText(m_db.MaterialCostUnit);
    FillResourceList();
    ResParaEditGrid->setColumnWidth(0, 160);
    ShowResourceParameters();
    m_loading = false;
}

// Without an id it shows the set linked to the selected resource. With one it shows that set for
// the same resource, and the link itself stays as it is until the set is stored.
void TLudexResourceEditorDlg::ShowResourceParameters(const QString &parameterId)
{
    const bool loading = m_loading;
    m_loading = true;
    const QListWidgetItem *item = ResourceIDLinkedMaterialCodeListBox->currentItem();
    // The first two characters of a line are the resource id: a line starting "07" gives "07".
    const QString resource = item ? item->text().left(2) : QString();
    QString id = parameterId;
    if (id.isEmpty()) {
        // LinkedResources and LinkedParameterIds run in parallel. An unlinked resource, or one
        // without an entry in the second list, gives an empty id.
        const int i = int(m_db.LinkedResources.indexOf(resource));
        id = i >= 0 ? m_db.LinkedParameterIds.value(i) : QString();
    }
    if (!m_db.LoadParameterSet(id, resource)) {
        // A set the workbook lacks starts empty under its id.
        TResourcePara p;
        p.ParameterId = id;
        p.ResourceId = resource;
        p.MaterialCode = m_db.LoadedCode;
        m_db.ResourcePara = p;
    }
    const TResourcePara &p = m_db.ResourcePara;
    ResParameterIDEdit->setText(id);
    const int type = TypeIndex(p.TypeCode);
    // With an unknown type code the box keeps its former choice, while the grid below gets no
    // rows.
    if (type >= 0)
        ResTypeComboBox->setCurrentIndex(type);
    CostPerUnitEdit->setText(Num(p.ConsumptionCost));
    const std::vector<ParaRow> rows = RowsOf(type);
    ResParaEditGrid->clearContents();
    ResParaEditGrid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        auto *name = new QTableWidgetItem(Text(rows[std::size_t(r)].text));
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        ResParaEditGrid->setItem(r, 0, name);
        ResParaEditGrid->setItem(r, 1, new QTableWidgetItem(Num(p.*(rows[std::size_t(r)].field))));
    }
    m_loading = loading;
}

// Works on a copy of the loaded set, so a field that cannot be read leaves m_db as it was. Returns
// false once the error has been shown.
bool TLudexResourceEditorDlg::StoreResourceParameters()
{
    TResourcePara p = m_db.ResourcePara;
    const QString id = ResParameterIDEdit->text().trimmed();
    if (id.isEmpty() || p.ResourceId.isEmpty()) {
        ShowError(Text(89962).arg(id, Text(89974)));
        return false;
    }
    const int type = ResTypeComboBox->currentIndex();
    // On unreadable text it names the text and its cell in the message and leaves the target value
    // alone.
    auto number = [&](const QString &text, const QString &cell, double &out) {
        const std::optional<double> v = DecimalValue(text);
        if (!v) {
            ShowError(Text(89962).arg(text, cell));
            return false;
        }
        out = *v;
        return true;
    };
    if (!number(CostPerUnitEdit->text(), Text(89976), p.ConsumptionCost))
        return false;
    // The rows as the grid shows them: after a type switch the old layout's
    // values become the new type's, row by row.
    const std::vector<ParaRow> rows = RowsOf(type);
    // For example, a "V" set with 120 in its first row, switched to "T", stores 120 as
    // TimePerOrder. The other way round there is just one row, so only Speed is taken from the
    // grid, and SpeedZ and MaxDepth keep the values of the loaded set.
    for (int r = 0; r < int(rows.size()) && r < ResParaEditGrid->rowCount(); ++r) {
        const QTableWidgetItem *name = ResParaEditGrid->item(r, 0);
        const QTableWidgetItem *value = ResParaEditGrid->item(r, 1);
        if (!number(value ? value->text() : QString(), name ? name->text() : QString(), p.*(rows[std::size_t(r)].field)))
            return false;
    }
    p.ParameterId = id;
    if (type >= 0 && type < 5)
        p.TypeCode = QLatin1String(kTypeCodes[type]);
    // StoreResourceLinks is not handed the set, so the new one has to be in m_db before the call.
    // The old one is kept to be put back if it fails.
    const TResourcePara old = m_db.ResourcePara;
    m_db.ResourcePara = p;
    QString error;
    if (!m_db.StoreResourceLinks(&error)) {
        m_db.ResourcePara = old;
        ShowError(error);
        return false;
    }
    // Keeps the link list in step with the stored id; ShowResourceParameters looks the id up here
    // and would otherwise bring back the former set.
    const int link = int(m_db.LinkedResources.indexOf(p.ResourceId));
    if (link >= 0 && link < m_db.LinkedParameterIds.size())
        m_db.LinkedParameterIds[link] = id;
    return true;
}

void TLudexResourceEditorDlg::ResourceListClick()
{
    const QListWidgetItem *item = ResourceIDLinkedMaterialCodeListBox->currentItem();
    if (!item)
        return;
    // A copy is needed, because linking refills the list and deletes the item. The separator line
    // gives "--" and ends the click below.
    const QString resource = item->text().left(2);
    if (resource.contains(QLatin1Char('-')))
        return;
    if (!m_db.LinkedResources.contains(resource)) {
        if (!AskYesNo(Text(89961), Text(89958)))
            return;
        QString error;
        if (!m_db.LinkResource(resource, MaterialCodeComboBox->currentText(), &error)) {
            ShowError(error);
            return;
        }
        const bool loading = m_loading;
        m_loading = true;
        // The resource now has a line in the linked part, so the selection moves up from the
        // general part to that line.
        FillResourceList(resource);
        m_loading = loading;
    }
    if (!m_loading)
        ShowResourceParameters();
}

void TLudexResourceEditorDlg::GetExistingResParameterButtonClick()
{
    if (m_loading)
        return;
    const QListWidgetItem *item = ExistingResourceParameterListBox->currentItem();
    if (!item)
        return;
    // The id ends at the first tab; a line without a tab is taken whole.
    const QString id = item->text().section(QLatin1Char('\t'), 0, 0);
    ResParameterIDEdit->setText(id);
    ShowResourceParameters(id);
}

void TLudexResourceEditorDlg::SetParaButtonToResTabButtonClick()
{
    if (!StoreResourceParameters())
        return;
    m_changed = true;
    // Noted before the refill, which selects the first row. The range check covers a list that has
    // become shorter.
    const int existing = ExistingResourceParameterListBox->currentRow();
    FillParameterSets();
    if (existing >= 0 && existing < ExistingResourceParameterListBox->count())
        ExistingResourceParameterListBox->setCurrentRow(existing);
    // Shows the set again as m_db now has it, which also builds the rows of a newly chosen type.
    ShowResourceParameters();
}

void TLudexResourceEditorDlg::SaveResXLSButtonClick()
{
    QString error;
    if (!m_db.SaveMaterialList(&error)) {
        ShowError(error);
        return;
    }
    // Reached only after a successful save; after a failure the flag stays, and closing still
    // asks.
    m_changed = false;
    ShowInfo(Text(89957), Text(89958));
}

void TLudexResourceEditorDlg::OKButtonClick()
{
    // m_changed is set only by the store button. Linking a resource does not set it, so the
    // database is asked as well.
    if (m_changed || m_db.HasUnsavedChanges()) {
        if (AskYesNo(Text(89959), Text(89960))) {
            QString error;
            if (!m_db.SaveMaterialList(&error)) {
                // Kept open: closing would leave the changes to be lost unnoticed.
                ShowError(error);
                return;
            }
            m_changed = false;
        }
    }
    // Also reached when the question is answered with no: the dialog closes without saving, and
    // Execute still returns true.
    accept();
}

} // namespace lx
