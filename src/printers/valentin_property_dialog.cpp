/*
 * Builds a two-tab dialog that edits one job's printer record and sends maintenance commands from
 * its second tab. Values travel as text: LoadFromOptions turns the job's record into field texts
 * and combo indexes, and StoreToOptions reads them back into a new record. Both work on the job
 * given to Execute, or on CurrentJob when the dialog runs without Execute. The combo indexes are
 * the stored values themselves, so the item order in Translate is part of the data format.
 */
#include "printers/valentin_property_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "model/program_state.h"
#include "platform/notifier.h"
#include "printers/valentin_convert.h"
#include "settings/dialog_controls_widget.h"

namespace lx {

// Widgets are created here without a parent because the public pointers are const and must be set
// in the initialiser list. They get their owner in the body, when a layout or the tab widget takes
// them over.
TValentinPropertyDlg::TValentinPropertyDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent)
    , PageControl(Named(new QTabWidget, "PageControl"))
    , LabelAlignComboBox(Named(new QComboBox, "LabelAlignComboBox"))
    , LabelTypeComboBox(Named(new QComboBox, "LabelTypeComboBox"))
    , ContrastEdit(NamedEdit("ContrastEdit"))
    , SpeedEdit(NamedEdit("SpeedEdit"))
    , XOffSetEdit(NamedEdit("XOffSetEdit"))
    , YOffsetEdit(NamedEdit("YOffsetEdit"))
    , PrintTestPageButton(Named(new QPushButton, "PrintTestPageButton"))
    , MeasureLabelButton(Named(new QPushButton, "MeasureLabelButton"))
    , FormFeedButton(Named(new QPushButton, "FormFeedButton"))
    , m_store(store)
    , m_settingsPage(Named(new QWidget, "TabSheet1"))
    , m_functionsPage(Named(new QWidget, "TabSheet2"))
    , m_alignLabel(NamedLabel("LabelAlignLabel", {}))
    , m_typeLabel(NamedLabel("LabelTypeLabel", {}))
    , m_contrastLabel(NamedLabel("ContrastLabel", {}))
    , m_speedLabel(NamedLabel("SpeedLabel", {}))
    , m_xLabel(NamedLabel("XOffsetLabel", {}))
    , m_yLabel(NamedLabel("YOffsetLabel", {}))
    , m_xUnit(NamedLabel("XOffsetUnitLabel", {}))
    , m_yUnit(NamedLabel("YOffsetUnitLabel", {}))
{
    setObjectName(QStringLiteral("ValentinPropertyDlg"));
    auto *outer = new QVBoxLayout(contentArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(PageControl);

    auto *grid = new QGridLayout(m_settingsPage);
    AddRow(grid, m_alignLabel, LabelAlignComboBox);
    AddRow(grid, m_typeLabel, LabelTypeComboBox);
    AddRow(grid, m_contrastLabel, ContrastEdit);
    AddRow(grid, m_speedLabel, SpeedEdit);
    AddRow(grid, m_xLabel, XOffSetEdit, m_xUnit);
    AddRow(grid, m_yLabel, YOffsetEdit, m_yUnit);
    // rowCount() is the index just past the last row, so this empty row takes the spare height and
    // the fields stay together at the top.
    grid->setRowStretch(grid->rowCount(), 1);
    // The items are replaced at each Translate, so the width has to follow the contents later on
    // too, not just at the first show.
    for (QComboBox *box : {LabelAlignComboBox, LabelTypeComboBox})
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_alignLabel->setBuddy(LabelAlignComboBox);
    m_typeLabel->setBuddy(LabelTypeComboBox);
    m_contrastLabel->setBuddy(ContrastEdit);
    m_speedLabel->setBuddy(SpeedEdit);
    m_xLabel->setBuddy(XOffSetEdit);
    m_yLabel->setBuddy(YOffsetEdit);
    // Added without a title. Translate names the tabs by index, so this page must stay tab 0 and
    // the functions page tab 1.
    PageControl->addTab(m_settingsPage, QString());

    auto *functions = new QVBoxLayout(m_functionsPage);
    for (QPushButton *b : {PrintTestPageButton, MeasureLabelButton, FormFeedButton}) {
        // Push buttons in a dialog are auto-default otherwise, and Enter could then send a command
        // to the printer.
        b->setAutoDefault(false);
        functions->addWidget(b);
    }
    functions->addStretch(1);
    PageControl->addTab(m_functionsPage, QString());
    // The converter is looked up at the click, not when the dialog is built. The three commands
    // run at once and use nothing typed on the settings tab, whatever OK or Cancel does later.
    connect(PrintTestPageButton, &QPushButton::clicked, this, [] { ValentinConverterRef().PrintTestPage(); });
    connect(MeasureLabelButton, &QPushButton::clicked, this, [] { ValentinConverterRef().MeasureLabel(); });
    connect(FormFeedButton, &QPushButton::clicked, this, [] { ValentinConverterRef().FormFeed(); });
    Translate();
}

void TValentinPropertyDlg::Translate()
{
    setWindowTitle(m_store.GetText(96873));
    PageControl->setTabText(0, m_store.GetText(96876));
    PageControl->setTabText(1, m_store.GetText(96875));
    m_alignLabel->setText(m_store.GetText(96877));
    m_typeLabel->setText(m_store.GetText(96881));
    m_contrastLabel->setText(m_store.GetText(96884));
    m_speedLabel->setText(m_store.GetText(96885));
    m_xLabel->setText(m_store.GetText(96886));
    m_yLabel->setText(m_store.GetText(96887));
    // Kept because clear() drops the selection. With index 2 chosen, clear() gives -1, adding
    // items selects 0, and the calls below restore 2. On the first run the saved value is -1,
    // which leaves the box without a selection.
    const int align = LabelAlignComboBox->currentIndex(), type = LabelTypeComboBox->currentIndex();
    LabelAlignComboBox->clear();
    LabelAlignComboBox->addItems({m_store.GetText(96878), m_store.GetText(96879), m_store.GetText(96880)});
    LabelTypeComboBox->clear();
    LabelTypeComboBox->addItems({m_store.GetText(96882), m_store.GetText(96883)});
    LabelAlignComboBox->setCurrentIndex(align);
    LabelTypeComboBox->setCurrentIndex(type);
    PrintTestPageButton->setText(m_store.GetText(96888));
    MeasureLabelButton->setText(m_store.GetText(96870));
    FormFeedButton->setText(m_store.GetText(96889));
    OKButton->setText(m_store.GetText(96872));
    CancelButton->setText(m_store.GetText(96874));
}

// m_job is set just for the time exec() blocks, so the job has to outlive this call but no longer;
// afterwards the dialog falls back to CurrentJob.
bool TValentinPropertyDlg::Execute(TBMJob &job)
{
    m_job = &job;
    const bool ok = exec() == QDialog::Accepted;
    m_job = nullptr;
    return ok;
}

// Captions are refreshed first, since Translate rebuilds the combo items that the indexes below
// select from. Without a job the fields keep their contents.
void TValentinPropertyDlg::LoadFromOptions()
{
    Translate();
    const TBMJob *job = m_job ? m_job : CurrentJob.get();
    if (!job)
        return;
    const TValentinPropertyTexts t = ValentinPropertyTexts(job->ValentinSettings, job->UnitFactor, LengthFormat);
    ContrastEdit->setText(t.Contrast);
    SpeedEdit->setText(t.Speed);
    XOffSetEdit->setText(t.XOffset);
    YOffsetEdit->setText(t.YOffset);
    LabelAlignComboBox->setCurrentIndex(t.LabelAlignment);
    LabelTypeComboBox->setCurrentIndex(t.LabelType);
    // The unit name belongs to the job, not to the language, which is why it is set here and not
    // in Translate.
    m_xUnit->setText(job->UnitName);
    m_yUnit->setText(job->UnitName);
}

bool TValentinPropertyDlg::StoreToOptions()
{
    TBMJob *job = m_job ? m_job : CurrentJob.get();
    // Nothing to store counts as success.
    if (!job)
        return true;
    TValentinPropertyTexts t;
    t.Contrast = ContrastEdit->text();
    t.Speed = SpeedEdit->text();
    t.XOffset = XOffSetEdit->text();
    t.YOffset = YOffsetEdit->text();
    t.LabelAlignment = LabelAlignComboBox->currentIndex();
    t.LabelType = LabelTypeComboBox->currentIndex();
    QString error;
    // The job's present record goes in as the base and the result comes back separately, so a
    // field that cannot be read leaves the job untouched. UnitFactor must be the one used for
    // loading, or the offsets would change on a plain OK.
    const std::optional<TValentinSettings> s =
        ReadValentinPropertyTexts(job->ValentinSettings, t, job->UnitFactor, m_store, &error);
    if (!s) {
        ShowError(error);
        return false;
    }
    job->ValentinSettings = *s;
    return true;
}

} // namespace lx
