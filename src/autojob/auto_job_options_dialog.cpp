/*
 * Shows and edits the automatic job settings on two tabs, one for the control functions, start
 * mode and switches, one for the delays and error handling. LoadFromOptions copies the option
 * values into the widgets, and StoreToOptions or SaveOptionsButtonClick copies them back, both
 * only after Delays has accepted the three time fields. The options hold times in milliseconds
 * while the fields show whole seconds. The start mode and the manual file name are written back
 * only by the save button, which then also calls the save function.
 */
#include "autojob/auto_job_options_dialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>
#include <stdexcept>

#include "platform/notifier.h"
#include "settings/dialog_controls_widget.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// Fallback for m_saveSettings when the constructor gets an empty function. Does nothing when
// ProgramOptions is null.
void SaveProgramOptions()
{
    if (ProgramOptions)
        ProgramOptions->SaveSettings();
}

// Integer division drops the rest: 2500 ms shows as "2", and Delays turns that back into 2000.
QString Seconds(int ms) { return QString::number(ms / 1000); }

// A filter "text|mask" as the file dialog wants it: "text (mask)".
QString DialogFilter(const QString &filter)
{
    // "Scripts|*.abc" becomes "Scripts (*.abc)", because QFileDialog reads the mask from the
    // parentheses. Parts after the second are ignored, and a text without "|" is returned as it
    // is.
    const QStringList parts = filter.split(QLatin1Char('|'));
    if (parts.size() < 2)
        return filter;
    return parts[0] + QStringLiteral(" (") + parts[1] + QLatin1Char(')');
}

} // namespace

// The widgets start without parents; the layouts built in the body hand them to their group boxes
// and pages. An empty chooseScript is allowed, and ChooseManualFileClick then opens a QFileDialog
// instead.
TAutoJobPropDlg::TAutoJobPropDlg(TProgramOptionValues &options, std::function<void()> saveSettings,
                                 std::function<std::optional<QString>(const QString &)> chooseScript,
                                 TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent)
    , PageControl(Named(new QTabWidget, "PageControl1"))
    , ManualFileLabel(Named(new QLabel, "ManualFileLabel"))
    , ChooseManualFileButton(Named(new QPushButton(QStringLiteral(">>")), "ChooseManualFileButton"))
    , AutoModeRadio(Named(new QRadioButton, "AutoModeRadio"))
    , ManualModeRadio(Named(new QRadioButton, "ManualModeRadio"))
    , ScannerModeRadio(Named(new QRadioButton, "ScannerModeRadio"))
    , CreateProtocolCheckBox(Named(new QCheckBox, "CreateProtocolCheckBox"))
    , CreateJobFileCheckBox(Named(new QCheckBox, "CreateJobFileCheckBox"))
    , AutoStartCheckBox(Named(new QCheckBox, "AutoStartCheckBox"))
    , DeleteJobFileCheckBox(Named(new QCheckBox, "DeleteJobFileCheckBox"))
    , MinimizeCheckBox(Named(new QCheckBox, "MinimizeCheckBox"))
    , MinimizeAsIconCheckBox(Named(new QCheckBox, "MinimizeAsIconCheckBox"))
    , StartDelayEdit(Named(new QLineEdit, "StartDelayEdit"))
    , IntervalEdit(Named(new QLineEdit, "IntervalEdit"))
    , RestartEdit(Named(new QLineEdit, "RestartEdit"))
    , HaltOnErrorRadio(Named(new QRadioButton, "HaltOnErrorRadio"))
    , ContinueOnErrorRadio(Named(new QRadioButton, "ContinueOnErrorRadio"))
    , UseTabCommentCheckBox(Named(new QCheckBox, "UseTabCommentCheckBox"))
    , SaveOptionsButton(Named(new QPushButton, "SaveOptionsButton"))
    , m_options(options)
    , m_saveSettings(saveSettings ? std::move(saveSettings) : std::function<void()>(SaveProgramOptions))
    , m_chooseScript(std::move(chooseScript))
    , m_store(store)
    , m_translation(store, TranslationSlot::AutoJobPropDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("AutoJobPropDlg"));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in a field could
    // open the file choice or save the options.
    ChooseManualFileButton->setAutoDefault(false);
    SaveOptionsButton->setAutoDefault(false);
    for (QLineEdit *e : {StartDelayEdit, IntervalEdit, RestartEdit})
        e->setMaximumWidth(60);

    // Page one: control functions, the mode after start, the switches.
    auto *first = new QWidget;
    auto *firstLayout = new QVBoxLayout(first);
    m_controlGroup = new QGroupBox;
    auto *control = new QHBoxLayout(m_controlGroup);
    m_manualCaption = new QLabel;
    control->addWidget(m_manualCaption);
    control->addWidget(ManualFileLabel, 1);
    control->addWidget(ChooseManualFileButton);
    firstLayout->addWidget(m_controlGroup);
    // Radio buttons exclude each other among siblings of one parent. The three modes sit in this
    // box and the two error choices in m_errorGroup, so a choice in one set leaves the other
    // alone.
    m_modeGroup = new QGroupBox;
    auto *mode = new QVBoxLayout(m_modeGroup);
    mode->addWidget(AutoModeRadio);
    mode->addWidget(ManualModeRadio);
    mode->addWidget(ScannerModeRadio);
    firstLayout->addWidget(m_modeGroup);
    for (QCheckBox *c : {CreateProtocolCheckBox, CreateJobFileCheckBox, AutoStartCheckBox, DeleteJobFileCheckBox,
                         MinimizeCheckBox, MinimizeAsIconCheckBox})
        firstLayout->addWidget(c);
    firstLayout->addStretch(1);

    // Page two: the run-time values.
    auto *second = new QWidget;
    auto *secondLayout = new QVBoxLayout(second);
    m_runGroup = new QGroupBox;
    auto *run = new QGridLayout(m_runGroup);
    m_startDelayLabel = new QLabel;
    m_intervalLabel = new QLabel;
    m_restartLabel = new QLabel;
    int row = 0;
    for (auto [label, edit] : {std::pair{m_startDelayLabel, StartDelayEdit}, std::pair{m_intervalLabel, IntervalEdit},
                               std::pair{m_restartLabel, RestartEdit}}) {
        // Each row gets its own unit label; m_secLabels keeps them so that Translate can give them
        // all the same text.
        auto *sec = new QLabel;
        m_secLabels.append(sec);
        run->addWidget(label, row, 0);
        run->addWidget(edit, row, 1);
        run->addWidget(sec, row, 2);
        ++row;
    }
    // Column 3 holds nothing and takes the spare width, which keeps label, field and unit close
    // together at the left.
    run->setColumnStretch(3, 1);
    secondLayout->addWidget(m_runGroup);
    m_errorGroup = new QGroupBox;
    auto *errors = new QVBoxLayout(m_errorGroup);
    errors->addWidget(HaltOnErrorRadio);
    errors->addWidget(ContinueOnErrorRadio);
    ContinueOnErrorRadio->setMinimumWidth(200);
    secondLayout->addWidget(m_errorGroup);
    m_otherGroup = new QGroupBox;
    auto *other = new QVBoxLayout(m_otherGroup);
    other->addWidget(UseTabCommentCheckBox);
    secondLayout->addWidget(m_otherGroup);
    secondLayout->addStretch(1);

    // The tabs get their titles in Translate. Their order matters: index 0 and 1 are used as fixed
    // numbers in Translate, LoadFromOptions and Delays.
    PageControl->addTab(first, QString());
    PageControl->addTab(second, QString());
    auto *content = new QVBoxLayout(contentArea());
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(PageControl);
    buttonRow()->insertWidget(0, SaveOptionsButton);

    connect(SaveOptionsButton, &QPushButton::clicked, this, [this] { SaveOptionsButtonClick(); });
    connect(ChooseManualFileButton, &QPushButton::clicked, this, [this] { ChooseManualFileClick(); });
    // Has to follow the building of the pages, since Translate uses the group boxes, labels and
    // tabs made above. It also has to come before the resize, because the size hint depends on the
    // texts.
    Translate();
    // Wide enough for both pages: shown without a size, the window takes
    // the first page's width and cuts the long texts of the second.
    resize(sizeHint());
}

// Also the step handed to m_translation. It sets captions only and leaves entered values and
// ManualFileLabel alone, so it can run again while the user is editing.
void TAutoJobPropDlg::Translate()
{
    setWindowTitle(m_store.GetText(99200));
    OKButton->setText(m_store.GetText(178));
    CancelButton->setText(m_store.GetText(179));
    PageControl->setTabText(0, m_store.GetText(99201));
    PageControl->setTabText(1, m_store.GetText(99202));
    m_controlGroup->setTitle(m_store.GetText(99203));
    m_manualCaption->setText(m_store.GetText(99204));
    m_modeGroup->setTitle(m_store.GetText(99205));
    AutoModeRadio->setText(m_store.GetText(99206));
    ManualModeRadio->setText(m_store.GetText(99207));
    ScannerModeRadio->setText(m_store.GetText(99208));
    CreateProtocolCheckBox->setText(m_store.GetText(99209));
    CreateJobFileCheckBox->setText(m_store.GetText(99210));
    AutoStartCheckBox->setText(m_store.GetText(99211));
    DeleteJobFileCheckBox->setText(m_store.GetText(99212));
    MinimizeCheckBox->setText(m_store.GetText(99213));
    MinimizeAsIconCheckBox->setText(m_store.GetText(99214));
    m_startDelayLabel->setText(m_store.GetText(99215));
    m_intervalLabel->setText(m_store.GetText(99216));
    m_restartLabel->setText(m_store.GetText(99217));
    for (QLabel *sec : m_secLabels)
        sec->setText(m_store.GetText(99218));
    HaltOnErrorRadio->setText(m_store.GetText(99219));
    ContinueOnErrorRadio->setText(m_store.GetText(99220));
    UseTabCommentCheckBox->setText(m_store.GetText(99221));
    SaveOptionsButton->setText(m_store.GetText(99222));
    m_runGroup->setTitle(m_store.GetText(99223));
    m_errorGroup->setTitle(m_store.GetText(99224));
    m_otherGroup->setTitle(m_store.GetText(99225));
}

void TAutoJobPropDlg::LoadFromOptions()
{
    const TProgramOptionValues &o = m_options;
    PageControl->setCurrentIndex(0);
    // Any value other than 2 or 3 selects the automatic mode, which SaveOptionsButtonClick writes
    // back as 1.
    switch (o.AutoJobJobMode) {
    case 2: ManualModeRadio->setChecked(true); break;
    case 3: ScannerModeRadio->setChecked(true); break;
    default: AutoModeRadio->setChecked(true); break;
    }
    // "---" stands for no file; SaveOptionsButtonClick turns it back into an empty name.
    ManualFileLabel->setText(o.AutoJobManualFile.isEmpty() ? QStringLiteral("---") : o.AutoJobManualFile);
    CreateProtocolCheckBox->setChecked(o.AutoJobCreateProtocolFile);
    CreateJobFileCheckBox->setChecked(o.AutoJobCreateJobFile);
    AutoStartCheckBox->setChecked(o.AutoJobAutoStart);
    DeleteJobFileCheckBox->setChecked(o.AutoJobDeleteJobFile);
    MinimizeCheckBox->setChecked(o.AutoJobMinimize);
    MinimizeAsIconCheckBox->setChecked(o.AutoJobMinimizeAsIcon);
    StartDelayEdit->setText(Seconds(o.AutoJobStartDelay));
    IntervalEdit->setText(Seconds(o.AutoJobInterval));
    RestartEdit->setText(Seconds(o.AutoJobRestart));
    // Both buttons are set because Qt ignores unchecking the checked button of an exclusive set.
    // If halt was checked and the option is now false, this call changes nothing, and checking the
    // other button clears it.
    HaltOnErrorRadio->setChecked(o.AutoJobHaltOnError);
    ContinueOnErrorRadio->setChecked(!o.AutoJobHaltOnError);
    UseTabCommentCheckBox->setChecked(o.AutoJobUseTabComment);
}

// Returns start delay, interval and restart in milliseconds, in that order, which the callers rely
// on by index. Stops at the first bad field with a message and returns nullopt.
std::optional<std::array<int, 3>> TAutoJobPropDlg::Delays()
{
    std::array<int, 3> ms{};
    int i = 0;
    for (QLineEdit *e : {StartDelayEdit, IntervalEdit, RestartEdit}) {
        bool ok = false;
        // Empty text, "1.5" or a number too large for int leaves ok false. The limit of 3600
        // seconds gives at most 3600000 ms, which fits an int.
        const int seconds = e->text().trimmed().toInt(&ok);
        if (!ok || seconds < 0 || seconds > 3600) {
            ShowError(m_store.GetText(99226));
            // The three fields are on the second page, which must be in front before the field can
            // take the focus. The bad text is selected so that typing replaces it.
            PageControl->setCurrentIndex(1);
            e->setFocus();
            e->selectAll();
            return std::nullopt;
        }
        ms[size_t(i++)] = seconds * 1000;
    }
    return ms;
}

bool TAutoJobPropDlg::StoreToOptions()
{
    // Checked before the first assignment, so a refused entry returns false with the options
    // unchanged.
    const auto delays = Delays();
    if (!delays)
        return false;
    TProgramOptionValues &o = m_options;
    o.AutoJobAutoStart = AutoStartCheckBox->isChecked();
    o.AutoJobCreateJobFile = CreateJobFileCheckBox->isChecked();
    o.AutoJobDeleteJobFile = DeleteJobFileCheckBox->isChecked();
    o.AutoJobCreateProtocolFile = CreateProtocolCheckBox->isChecked();
    o.AutoJobStartDelay = (*delays)[0];
    o.AutoJobInterval = (*delays)[1];
    o.AutoJobRestart = (*delays)[2];
    o.AutoJobHaltOnError = HaltOnErrorRadio->isChecked();
    o.AutoJobMinimize = MinimizeCheckBox->isChecked();
    o.AutoJobMinimizeAsIcon = MinimizeAsIconCheckBox->isChecked();
    o.AutoJobUseTabComment = UseTabCommentCheckBox->isChecked();
    return true;
}

// Writes the start mode and the manual file, which StoreToOptions leaves out, and then saves. A
// bad time field stops it before anything is changed, even when the first page is in front.
void TAutoJobPropDlg::SaveOptionsButtonClick()
{
    const auto delays = Delays();
    if (!delays)
        return;
    TProgramOptionValues &o = m_options;
    if (AutoModeRadio->isChecked())
        o.AutoJobJobMode = 1;
    else if (ManualModeRadio->isChecked())
        o.AutoJobJobMode = 2;
    else if (ScannerModeRadio->isChecked())
        o.AutoJobJobMode = 3;
    o.AutoJobManualFile = ManualFileLabel->text() == u"---" ? QString() : ManualFileLabel->text();
    o.AutoJobAutoStart = AutoStartCheckBox->isChecked();
    o.AutoJobCreateJobFile = CreateJobFileCheckBox->isChecked();
    o.AutoJobDeleteJobFile = DeleteJobFileCheckBox->isChecked();
    o.AutoJobCreateProtocolFile = CreateProtocolCheckBox->isChecked();
    o.AutoJobStartDelay = (*delays)[0];
    o.AutoJobMinimize = MinimizeCheckBox->isChecked();
    try {
        // The options already hold the new values here, and they keep them when saving throws; the
        // exception's text is added to the message.
        m_saveSettings();
    } catch (const std::exception &e) {
        ShowError(m_store.GetText(99227) + QLatin1Char('\n') + QString::fromUtf8(e.what()));
        return;
    }
    ShowInfo(m_store.GetText(224), m_store.GetText(51));
}

void TAutoJobPropDlg::ChooseManualFileClick()
{
    const QString folder = m_options.DirAutoJob;
    std::optional<QString> chosen;
    if (m_chooseScript) {
        chosen = m_chooseScript(folder);
    } else {
        // getOpenFileName returns an empty string on cancel, so chosen then stays without a value,
        // as with a chooser that returns nullopt.
        const QString name =
            QFileDialog::getOpenFileName(this, QString(), folder, DialogFilter(m_store.GetText(38146)));
        if (!name.isEmpty())
            chosen = name;
    }
    // Only the file name is kept: "jobs/a.abc" shows as "a.abc". The options take it over when
    // SaveOptionsButtonClick runs.
    ManualFileLabel->setText(chosen ? QFileInfo(*chosen).fileName() : QString());
}

// Blocks until the dialog closes and returns true only when it was accepted. It neither fills the
// widgets nor stores them itself; LoadFromOptions has to run before it for the current values to
// show.
bool TAutoJobPropDlg::Execute()
{
    const bool ok = exec() == QDialog::Accepted;
    return ok;
}

} // namespace lx
