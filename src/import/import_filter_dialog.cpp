/*
 * Ties the widgets of the Import dialog to the Fields of a TImportFilter and passes the user's
 * edits on to its handlers. An edit's text is stored in its field first and the handler runs after
 * that; when the model changes Fields itself, its FieldsChanged hook brings the values back
 * through ShowFields. The flag m_open is true only from a successful Prepare until OK, Cancel or
 * destruction; while it is false, leaving a field does not reach the model and reject does not
 * call its Cancel. ImportGraphicsFile decides by file kind whether this dialog is used at all.
 */
#include "import/import_filter_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <vector>

#include "import/dxf_import.h"
#include "import/eps_import.h"
#include "settings/dialog_controls_widget.h"

namespace lx {

// The widget pointers are const, so they have to be created in the initialiser list. They start
// without a parent and get one when the layouts below are installed. m_translation is declared
// after them in the class and so is initialised later, which means that its callback into
// Translate finds every label and button in place.
TImportFilterDialog::TImportFilterDialog(TImportFilter &model, TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , SizeGroup(Named(new QGroupBox, "SizeGroup"))
    , PositionGroup(Named(new QGroupBox, "PositionGroup"))
    , OriginalGroup(Named(new QGroupBox, "OriginalGroup"))
    , ScaleGroup(Named(new QGroupBox, "ScaleGroup"))
    , OtherGroup(Named(new QGroupBox, "OtherGroup"))
    , WidthLabel(Named(new QLabel, "WidthLabel"))
    , HeightLabel(Named(new QLabel, "HeightLabel"))
    , XLabel(Named(new QLabel, "XLabel"))
    , YLabel(Named(new QLabel, "YLabel"))
    , ScaleWidthLabel(Named(new QLabel, "ScaleWidthLabel"))
    , ScaleHeightLabel(Named(new QLabel, "ScaleHeightLabel"))
    , AngleLabel(Named(new QLabel, "AngleLabel"))
    , MassLabel1(Named(new QLabel, "MassLabel1"))
    , MassLabel2(Named(new QLabel, "MassLabel2"))
    , MassLabel3(Named(new QLabel, "MassLabel3"))
    , MassLabel4(Named(new QLabel, "MassLabel4"))
    , PercentLabel1(Named(new QLabel, "PercentLabel1"))
    , PercentLabel2(Named(new QLabel, "PercentLabel2"))
    , DegreeLabel(Named(new QLabel, "DegreeLabel"))
    , LabelOrginalDateiName(Named(new QLabel, "LabelOrginalDateiName"))
    , LabelOrginalBreite(Named(new QLabel, "LabelOrginalBreite"))
    , LabelOrginalHoehe(Named(new QLabel, "LabelOrginalHoehe"))
    , EditBreiteGr(Named(new QLineEdit, "EditBreiteGr"))
    , EditHoeheGr(Named(new QLineEdit, "EditHoeheGr"))
    , EditPositionX(Named(new QLineEdit, "EditPositionX"))
    , EditPositionY(Named(new QLineEdit, "EditPositionY"))
    , EditBreiteSkal(Named(new QLineEdit, "EditBreiteSkal"))
    , EditHoeheSkal(Named(new QLineEdit, "EditHoeheSkal"))
    , DrehwinkelEdit(Named(new QLineEdit, "DrehwinkelEdit"))
    , ProportionalCheckBox(Named(new QCheckBox, "ProportionalCheckBox"))
    , CheckInvertiert(Named(new QCheckBox, "CheckInvertiert"))
    , OKButton(Named(new QPushButton, "OKButton"))
    , CancelButton(Named(new QPushButton, "CancelButton"))
    , m_model(model)
    , m_store(store)
    , m_translation(store, TranslationSlot::ImportFilter, [this] { Translate(); })
{
    setObjectName(QStringLiteral("ImportFilter"));
    // Lays out two rows of label, edit and unit, with the middle column taking the spare width.
    // The grid is returned so that a group can add rows of its own, as ScaleGroup does with its
    // check box in row 2 across all three columns.
    const auto pairGrid = [](QGroupBox *box, QLabel *l1, QLineEdit *e1, QLabel *u1, QLabel *l2, QLineEdit *e2,
                             QLabel *u2) {
        auto *g = new QGridLayout(box);
        g->addWidget(l1, 0, 0);
        g->addWidget(e1, 0, 1);
        g->addWidget(u1, 0, 2);
        g->addWidget(l2, 1, 0);
        g->addWidget(e2, 1, 1);
        g->addWidget(u2, 1, 2);
        g->setColumnStretch(1, 1);
        return g;
    };
    pairGrid(SizeGroup, WidthLabel, EditBreiteGr, MassLabel3, HeightLabel, EditHoeheGr, MassLabel4);
    pairGrid(PositionGroup, XLabel, EditPositionX, MassLabel1, YLabel, EditPositionY, MassLabel2);
    pairGrid(ScaleGroup, ScaleWidthLabel, EditBreiteSkal, PercentLabel1, ScaleHeightLabel, EditHoeheSkal,
             PercentLabel2)
        ->addWidget(ProportionalCheckBox, 2, 0, 1, 3);
    auto *original = new QVBoxLayout(OriginalGroup);
    original->addWidget(LabelOrginalDateiName);
    original->addWidget(LabelOrginalBreite);
    original->addWidget(LabelOrginalHoehe);
    LabelOrginalDateiName->setWordWrap(true);
    auto *other = new QGridLayout(OtherGroup);
    other->addWidget(AngleLabel, 0, 0);
    other->addWidget(DrehwinkelEdit, 0, 1);
    other->addWidget(DegreeLabel, 0, 2);
    other->addWidget(CheckInvertiert, 1, 0, 1, 3);
    other->setColumnStretch(1, 1);

    auto *grid = new QGridLayout;
    grid->addWidget(SizeGroup, 0, 0);
    grid->addWidget(PositionGroup, 0, 1);
    grid->addWidget(ScaleGroup, 1, 0);
    grid->addWidget(OtherGroup, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(OriginalGroup);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    OKButton->setDefault(true);

    // The order of these calls is the order of m_bindings, and so the order in which OKButtonClick
    // runs the handlers of fields not yet left: size, scale, angle, position.
    Take(EditBreiteGr, &TImportFields::Width, &TImportFilter::WidthLeft);
    Take(EditHoeheGr, &TImportFields::Height, &TImportFilter::HeightLeft);
    Take(EditBreiteSkal, &TImportFields::ScaleX, &TImportFilter::ScaleXLeft);
    Take(EditHoeheSkal, &TImportFields::ScaleY, &TImportFilter::ScaleYLeft);
    Take(DrehwinkelEdit, &TImportFields::Angle, &TImportFilter::AngleLeft);
    Take(EditPositionX, &TImportFields::PositionX, &TImportFilter::PositionXLeft);
    Take(EditPositionY, &TImportFields::PositionY, &TImportFilter::PositionYLeft);
    // textEdited is sent for the user's typing but not for setText, so ShowFields can write the
    // scale without coming back here. Unlike the handlers bound by Take, this one runs on each
    // keystroke.
    connect(EditBreiteSkal, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model.Fields.ScaleX = text;
        m_model.ScaleXChanged();
    });
    connect(EditHoeheSkal, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model.Fields.ScaleY = text;
        m_model.ScaleYChanged();
    });
    // clicked, unlike toggled, is not sent by setChecked, so ShowFields does not set off
    // ProportionalClicked.
    connect(ProportionalCheckBox, &QCheckBox::clicked, this, [this](bool on) {
        m_model.Fields.Proportional = on;
        m_model.ProportionalClicked();
    });
    connect(CheckInvertiert, &QCheckBox::clicked, this, [this](bool on) { m_model.Fields.Inverted = on; });
    connect(OKButton, &QPushButton::clicked, this, &TImportFilterDialog::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TImportFilterDialog::CancelButtonClick);
    // The hook captures this dialog, so the model serves one dialog at a time: a second one made
    // on the same model would take the hook over.
    m_model.Hooks.FieldsChanged = [this] { ShowFields(); };
    Translate();
}

TImportFilterDialog::~TImportFilterDialog()
{
    // The fields go in the base class's destructor, where the focused one is
    // left once more: this part of the dialog is gone by then, so the fields
    // must no longer reach it.
    m_open = false;
    for (QWidget *child : findChildren<QWidget *>())
        child->disconnect(this);
    // The model can outlive the dialog: ImportGraphicsFile puts a local dialog on the shared
    // ImportFilter(). A hook left behind would call into a destroyed object.
    m_model.Hooks.FieldsChanged = nullptr;
}

// The binding is kept as well as connected, because OKButtonClick has to go through the fields
// itself. editingFinished comes on Return and when the focus leaves the edit, which can also
// happen while the dialog is closing; hence the test of m_open.
void TImportFilterDialog::Take(QLineEdit *edit, QString TImportFields::*field, void (TImportFilter::*handler)())
{
    m_bindings.push_back({edit, field, handler});
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, field, handler] {
        if (!m_open)
            return;
        m_model.Fields.*field = edit->text();
        // Not (m_model.*handler)(): GCC 12 with the undefined-behaviour
        // sanitizer builds that call in a lambda on a garbage object.
        std::invoke(handler, m_model);
    });
}

void TImportFilterDialog::ShowFields()
{
    const TImportFields &f = m_model.Fields;
    // setText moves the cursor to the end, so an equal text is left alone. Typing 1 between the
    // digits of 20 stores 210 in the field before the handler runs; if that leads back here, edit
    // and field agree and the cursor stays where the user typed.
    const auto set = [](QLineEdit *e, const QString &text) {
        if (e->text() != text)
            e->setText(text);
    };
    set(EditBreiteGr, f.Width);
    set(EditHoeheGr, f.Height);
    set(EditBreiteSkal, f.ScaleX);
    set(EditHoeheSkal, f.ScaleY);
    set(EditPositionX, f.PositionX);
    set(EditPositionY, f.PositionY);
    set(DrehwinkelEdit, f.Angle);
    ProportionalCheckBox->setChecked(f.Proportional);
    CheckInvertiert->setChecked(f.Inverted);
    LabelOrginalDateiName->setText(f.FileNameCaption);
    LabelOrginalBreite->setText(f.WidthCaption);
    LabelOrginalHoehe->setText(f.HeightCaption);
    for (QLabel *unit : {MassLabel1, MassLabel2, MassLabel3, MassLabel4})
        unit->setText(f.UnitName);
}

// The flag stays false while the model reads the file and the edits are first filled. After a
// failed or cancelled Open it remains false, so a later reject does not ask the model to undo an
// import that left nothing behind.
bool TImportFilterDialog::Prepare(const QString &fileName)
{
    m_open = false;
    if (m_model.Open(fileName) != TImportFilter::OpenResult::Ready)
        return false;
    ShowFields();
    m_open = true;
    return true;
}

// False covers three cases alike: the file did not open, the user cancelled, or OK could not make
// the objects.
bool TImportFilterDialog::Execute(const QString &fileName)
{
    if (!Prepare(fileName))
        return false;
    return exec() == QDialog::Accepted;
}

void TImportFilterDialog::OKButtonClick()
{
    // Fields typed into may not have been left yet. All of them are taken
    // before any is checked: a check shows the fields again, which would
    // put the old text back into the others.
    std::vector<const Binding *> typed;
    // A difference between edit and field marks text that no handler has seen yet. If only the
    // width was typed, only WidthLeft runs and the other fields are not checked again. The
    // pointers into m_bindings stay valid because only the constructor adds to it.
    for (const Binding &b : m_bindings)
        if (m_model.Fields.*b.field != b.edit->text()) {
            m_model.Fields.*b.field = b.edit->text();
            typed.push_back(&b);
        }
    for (const Binding *b : typed)
        (m_model.*b->handler)();
    // Cleared before Accept, so that an edit losing the focus while the dialog closes no longer
    // runs its handler on a finished import.
    m_open = false;
    // A file that could not be read after all (the message was shown) adds
    // nothing: the dialog ends as cancelled, so no caller counts it.
    if (m_model.Accept())
        accept();
    else
        QDialog::reject();
}

void TImportFilterDialog::CancelButtonClick()
{
    reject();
}

// The Cancel button, Escape and the window's close button all end here, the last two through
// QDialog. Clearing m_open first lets the model's Cancel run at most once for each successful
// Prepare.
void TImportFilterDialog::reject()
{
    if (m_open) {
        m_open = false;
        m_model.Cancel();
    }
    QDialog::reject();
}

// Runs at the end of the constructor and again through m_translation. The four unit labels are
// missing here because ShowFields fills them from Fields.UnitName.
void TImportFilterDialog::Translate()
{
    setWindowTitle(m_store.GetText(17501));
    SizeGroup->setTitle(m_store.GetText(17502));
    PositionGroup->setTitle(m_store.GetText(17503));
    OriginalGroup->setTitle(m_store.GetText(17504));
    ScaleGroup->setTitle(m_store.GetText(17505));
    OtherGroup->setTitle(m_store.GetText(17506));
    WidthLabel->setText(m_store.GetText(17507));
    HeightLabel->setText(m_store.GetText(17508));
    XLabel->setText(m_store.GetText(17509));
    YLabel->setText(m_store.GetText(17510));
    ScaleWidthLabel->setText(m_store.GetText(17511));
    ScaleHeightLabel->setText(m_store.GetText(17512));
    PercentLabel1->setText(m_store.GetText(17513));
    PercentLabel2->setText(m_store.GetText(17514));
    AngleLabel->setText(m_store.GetText(17515));
    DegreeLabel->setText(m_store.GetText(17516));
    ProportionalCheckBox->setText(m_store.GetText(17517));
    CheckInvertiert->setText(m_store.GetText(17518));
    OKButton->setText(m_store.GetText(178));
    CancelButton->setText(m_store.GetText(179));
}

// Kinds other than DXF and EPS, Unknown included, go to the dialog, whose Open reports what it
// cannot read.
void ImportGraphicsFile(const QString &fileName, QWidget *parent)
{
    const ImportFileKind kind = ImportKindOf(fileName);
    if (kind == ImportFileKind::Dxf) {
        // Qt keeps override cursors on a stack, so this call needs exactly one restore before the
        // return.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ImportDxfFile(fileName);
        QApplication::restoreOverrideCursor();
        return;
    }
    if (kind == ImportFileKind::Eps) {
        ImportEpsFile(fileName);
        return;
    }
    TImportFilterDialog dialog(ImportFilter(), LanguagePropertyDialog(), parent);
    dialog.Execute(fileName);
}

} // namespace lx
