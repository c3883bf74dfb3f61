/*
 * Lets the user set up how a cable marker is printed and wound, and gives a test console for the
 * TCP link to the transport. Edits are made on a private marker (m_marker) and private settings
 * (m_settings): the Load calls fill them, Execute runs the window, and the Store calls copy them
 * out. Within the window ReadControls turns the controls into those two copies and UpdateControls
 * turns the copies back into controls, readouts and preview, with m_filling keeping the one from
 * setting off the other. Lengths are whole 1/100 mm inside and mm with two decimals on screen. The
 * console's socket lives only while Execute runs; its replies are cut into lines, queued and
 * written to the log in batches.
 */
#include "printers/marker_setup_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "i18n/user_file_message.h"
#include "platform/net_socket.h"
#include "printers/marker_print.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_state.h"
#include "platform/ini_file.h"
#include "platform/int32_math.h"
#include "platform/notifier.h"
#include "printers/printer_output_dialog.h"
#include "settings/dialog_controls_widget.h"
#include "settings/marker_settings.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"
#include "texts/text_list_grid.h"

namespace lx {

namespace {

// The diameters in mm that the parameter table shows, 3 to 25, which makes 23 rows. Diameter d
// sits in row d - 3 and in DiameterSets[d - 1], so 3 mm is row 0 and set 2. MarkerDiameterSetCount
// must not drop below the last one.
constexpr int FirstTableDiameter = 3;
// The test console reads the transport in slices of this size.
constexpr qint64 ConsoleReadBuffer = 16 * 1024;
constexpr int LastTableDiameter = 25;
// Indexed by the entry chosen in CoverFactorComboBox, so the two must keep the same order.
// UpdateControls finds the entry with ==, which works because these four values are exact in
// binary floating point.
constexpr double CoverFactors[] = {0, 1, 1.5, 2};

// Takes 1/100 mm, so 1250 is formatted from 12.5 with two decimals. ReadControls multiplies by 100
// to get back.
QString Mm(std::int32_t v) { return FormatFloat(QStringLiteral("0.00"), v / 100.0); }

// The caption stays empty here because Translate sets it through the returned field. A new field
// made this way therefore needs its own line in Translate.
QLineEdit *Edit(const char *name, QGridLayout *grid, QLabel *unit = nullptr)
{
    QLineEdit *e = LabelledEdit(name, QString());
    e->setMaximumWidth(90);
    AddEditRow(grid, e, unit);
    return e;
}

// The number holds blue in the high byte and red in the low one, the reverse of the usual web
// order: 0xF0CAA6 is red 166, green 202, blue 240. Bits above the lowest 24 are ignored.
QColor FromWindows(std::uint32_t bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

// The cast to unsigned comes before FromWindows shifts the bits, so a negative stored colour still
// splits into its three bytes.
void ShowColour(QLabel *panel, std::int32_t colour)
{
    panel->setStyleSheet(QStringLiteral("background:%1;border:1px solid gray").arg(FromWindows(std::uint32_t(colour)).name()));
}

// The number after the first "r" up to the next "-" of the first line holding key.
std::optional<int> CommandValue(const QStringList &lines, const char *key)
{
    // The first line that holds the key decides alone: if it has no readable number the answer is
    // nothing, even when a later line would have one. The "r" is the first small one in the whole
    // line. "FCCL--r250-" gives 250; without a "-" after the digits the rest of the line is taken.
    for (const QString &line : lines) {
        if (!line.contains(QLatin1String(key)))
            continue;
        const qsizetype r = line.indexOf(u'r');
        if (r < 0)
            return std::nullopt;
        const QString rest = line.mid(r + 1);
        bool ok = false;
        const int v = rest.left(rest.indexOf(u'-')).toInt(&ok);
        return ok ? std::optional<int>(v) : std::nullopt;
    }
    return std::nullopt;
}

// A step memo's lines, without the empty ones at its end.
QStringList MemoLines(const QPlainTextEdit *memo)
{
    // Empty lines between commands stay, only those at the end go: "A", "", "B", "" becomes "A",
    // "", "B". An empty memo splits into one empty string, which is removed too, so it yields an
    // empty list, and the isEmpty tests on the step lists rely on that.
    QStringList l = memo->toPlainText().split(u'\n');
    while (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

} // namespace

// Builds the tabs with empty texts, connects the events and then lets Translate put the words in.
// The object names matter: Translate finds the labels that have no member by name, so renaming one
// here means renaming it there. No marker is loaded yet; that is left to LoadFromMarker and
// LoadMarkerGen2.
TMarkerSetup2Dlg::TMarkerSetup2Dlg(TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent), m_store(store),
      m_translation(store, TranslationSlot::MarkerSetup2Dlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("MarkerSetup2Dlg"));
    // The file choosers and the printer set-up are callable members, so they can be replaced from
    // outside. The click handlers test them before the call and treat an empty chooser like a
    // cancelled one.
    AskSaveFile = [this](const QString &filter) { return QFileDialog::getSaveFileName(this, QString(), QString(), filter); };
    AskOpenFile = [this](const QString &filter) { return QFileDialog::getOpenFileName(this, QString(), QString(), filter); };
    RunPrinterSetup = [this] {
        TLudexPrinterDlg printer(m_store, this);
        ProcessLabelPrinterSetup(1, printer);
    };

    auto *content = new QVBoxLayout(contentArea());
    content->setContentsMargins(0, 0, 0, 0);
    Tabs = Named(new QTabWidget, "PageControl");
    content->addWidget(Tabs);

    // ---- Optionen ----
    OptionsTab = Named(new QWidget, "OptionsTab");
    auto *optionsRow = new QHBoxLayout(OptionsTab);
    auto *left = new QVBoxLayout;
    optionsRow->addLayout(left, 1);
    PrintLabelModeCheckBox = NamedCheck("PrintLabelModeCheckBox", QString());
    left->addWidget(PrintLabelModeCheckBox);
    auto *grid = new QGridLayout;
    left->addLayout(grid);
    PrintRolamBaseModeComboBox = Named(new QComboBox, "PrintRolamBaseModeComboBox");
    // The entries are added empty to fix their number and order. Translate only sets the text of
    // existing entries, and the index itself is stored as the base mode.
    PrintRolamBaseModeComboBox->addItems({QString(), QString(), QString()});
    PrintLabelBaseModeComboBox = Named(new QComboBox, "PrintLabelBaseModeComboBox");
    PrintLabelBaseModeComboBox->addItems({QString(), QString()});
    auto *baseBox = new QHBoxLayout;
    baseBox->addWidget(PrintRolamBaseModeComboBox);
    baseBox->addWidget(PrintLabelBaseModeComboBox);
    grid->addLayout(baseBox, 0, 0, 1, 3);
    PrinterOffSetEdit = Edit("PrinterOffSetEdit", grid, NamedLabel("PrinterOffSetUnit", QStringLiteral("mm")));
    PrinterOffSetTrackBar = Named(new QSlider(Qt::Horizontal), "PrinterOffSetTrackBar");
    // The bar counts in 1/100 mm, so it covers 0 to 20 mm. The field beside it accepts more than
    // that.
    PrinterOffSetTrackBar->setRange(0, 2000);
    grid->addWidget(PrinterOffSetTrackBar, grid->rowCount(), 1, 1, 2);
    ExtraCoverLengthFactorEdit =
        Edit("ExtraCoverLengthFactorEdit", grid, NamedLabel("ExtraCoverLengthUnit", QStringLiteral("mm")));
    ExtraCoverLengthFactorTrackBar = Named(new QSlider(Qt::Horizontal), "ExtraCoverLengthFactorTrackBar");
    ExtraCoverLengthFactorTrackBar->setRange(0, 2000);
    grid->addWidget(ExtraCoverLengthFactorTrackBar, grid->rowCount(), 1, 1, 2);
    SpendModeComboBox = Named(new QComboBox, "SpendModeComboBox");
    SpendModeComboBox->addItems({QString(), QString(), QString(), QString()});
    AddRow(grid, NamedLabel("SpendModeLabel", QString()), SpendModeComboBox);
    UseNoRotationButton = Named(new QRadioButton, "UseNoRotationButton");
    UseRotationButton = Named(new QRadioButton, "UseRotationButton");
    auto *turn = new QWidget;
    auto *turnRow = new QHBoxLayout(turn);
    turnRow->setContentsMargins(0, 0, 0, 0);
    turnRow->addWidget(UseNoRotationButton);
    turnRow->addWidget(UseRotationButton);
    AddRow(grid, NamedLabel("RotationLabel", QString()), turn);

    MarkerOptionPanel = Named(new QWidget, "MarkerOptionPanel");
    auto *markerGrid = new QGridLayout(MarkerOptionPanel);
    markerGrid->setContentsMargins(0, 0, 0, 0);
    PrinterDiameterCMComboBox = Named(new QComboBox, "PrinterDiameterCMComboBox");
    PrinterDiameterCMComboBox->addItems({QString(), QString()});
    markerGrid->addWidget(PrinterDiameterCMComboBox, 0, 0, 1, 3);
    ConstantDiameterPanel = Named(new QWidget, "ConstantDiameterPanel");
    auto *constant = new QGridLayout(ConstantDiameterPanel);
    constant->setContentsMargins(0, 0, 0, 0);
    DiameterComboBox = Named(new QComboBox, "DiameterComboBox");
    // The entries start at 0 and go up by one, so an entry's index is its diameter in mm.
    // ReadControls and UpdateControls convert by index alone, and SelectCableDiameter searches by
    // the text; an entry left out would shift them all.
    for (int d = 0; d <= MarkerDiameterSetCount; ++d)
        DiameterComboBox->addItem(QString::number(d));
    AddRow(constant, NamedLabel("DiameterLabel", QString()), DiameterComboBox, NamedLabel("DiameterUnit", QStringLiteral("mm")));
    // Measuring the cable at the transport; kept out of sight as on the form.
    SpeedButton1 = Named(new QPushButton(QStringLiteral(">>")), "SpeedButton1");
    SpeedButton1->setVisible(false);
    constant->addWidget(SpeedButton1, 0, 3);
    // The hook is shared by the whole program, so the one found is put back as soon as the call
    // returns; the lambda holds this dialog and must not outlive it. ReadControls then takes over
    // whatever diameter was picked.
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        auto previous = MarkerRunHooks().SelectCableDiameter;
        MarkerRunHooks().SelectCableDiameter = [this](const QString &text) { SelectCableDiameter(text); };
        ShowZavEdeviConsole();
        MarkerRunHooks().SelectCableDiameter = previous;
        ReadControls(true);
    });
    markerGrid->addWidget(ConstantDiameterPanel, 1, 0, 1, 3);
    TextListDiameterPanel = Named(new QWidget, "TextListDiameterPanel");
    auto *fromList = new QGridLayout(TextListDiameterPanel);
    fromList->setContentsMargins(0, 0, 0, 0);
    UseTLColAsDiameterCheckBox = NamedCheck("UseTLColAsDiameterCheckBox", QString());
    fromList->addWidget(UseTLColAsDiameterCheckBox, 0, 0, 1, 3);
    DiameterColEdit = Edit("DiameterColEdit", fromList);
    markerGrid->addWidget(TextListDiameterPanel, 2, 0, 1, 3);
    CoverFactorComboBox = Named(new QComboBox, "CoverFactorComboBox");
    CoverFactorComboBox->addItems({QString(), QStringLiteral("1 x "), QStringLiteral("1.5 x"), QStringLiteral("2 x")});
    AddRow(markerGrid, NamedLabel("CoverFactorLabel", QString()), CoverFactorComboBox);
    left->addWidget(MarkerOptionPanel);

    auto *copies = new QGridLayout;
    MaxCopiesLabel = NamedLabel("MaxCopiesLabel", QString());
    NoOfTextCopiesEdit = Edit("NoOfTextCopiesEdit", copies, MaxCopiesLabel);
    left->addLayout(copies);
    UseRolamCheckBox = NamedCheck("UseRolamCheckBox", QString());
    left->addWidget(UseRolamCheckBox);

    auto *lengths = NamedGroup("LengthGroupBox", QString());
    auto *lengthGrid = new QGridLayout(lengths);
    // Makes a row of a caption and a value and returns the value label for UpdateControls to fill.
    // The caption is kept by name only, for Translate to find.
    const auto lengthRow = [&](const char *caption, const char *name) {
        QLabel *value = NamedLabel(name, QString());
        AddRow(lengthGrid, NamedLabel(caption, QString()), value);
        return value;
    };
    CompleteLengthLabel = lengthRow("CompleteLengthCaption", "CompleteLengthLabel");
    LabelLengthLabel = lengthRow("LabelLengthCaption", "LabelLengthLabel");
    CoverLengthLabel = lengthRow("CoverLengthCaption", "CoverLengthLabel");
    PrinterOffSetLabel = lengthRow("PrinterOffSetCaption", "PrinterOffSetLabel");
    ExtraCoverLengthLabel = lengthRow("ExtraCoverLengthCaption", "ExtraCoverLengthLabel");
    CoverCorrLabel = lengthRow("CoverCorrCaption", "CoverCorrLabel");
    left->addWidget(lengths);
    auto *printerRow = new QHBoxLayout;
    CurrentPrinterLabel = NamedLabel("CurrentPrinterLabel", QString());
    PrinterSetupButton = Named(new QPushButton, "PrinterSetupButton");
    printerRow->addWidget(CurrentPrinterLabel, 1);
    printerRow->addWidget(PrinterSetupButton);
    left->addLayout(printerRow);
    left->addStretch(1);
    MarkerImage = Named(new QLabel, "MarkerImage");
    MarkerImage->setFixedSize(200, 420);
    optionsRow->addWidget(MarkerImage);
    Tabs->addTab(OptionsTab, QString());

    // ---- Druckparameter ----
    PrintParameterTab = Named(new QWidget, "PrintParameterTab");
    auto *pp = new QVBoxLayout(PrintParameterTab);
    auto *ppGrid = new QGridLayout;
    pp->addLayout(ppGrid);
    PrinterHeadSizeEdit = Edit("PrinterHeadSizeEdit", ppGrid, NamedLabel("HeadSizeUnit", QStringLiteral("mm")));
    DistanceYPrinterHeadsEdit = Edit("DistanceYPrinterHeadsEdit", ppGrid, NamedLabel("DistanceYUnit", QStringLiteral("mm")));
    DistanceXPrinterHeadsEdit = Edit("DistanceXPrinterHeadsEdit", ppGrid, NamedLabel("DistanceXUnit", QStringLiteral("mm")));
    PrinterLengthCorrectionEdit =
        Edit("PrinterLengthCorrectionEdit", ppGrid, NamedLabel("LengthCorrectionUnit", QStringLiteral("mm")));
    PosLabelComboBox = Named(new QComboBox, "PosLabelComboBox");
    PosLabelComboBox->addItems({QString(), QString(), QString()});
    AddRow(ppGrid, NamedLabel("PosLabelLabel", QString()), PosLabelComboBox);
    auto *colours = new QWidget;
    auto *colourRow = new QHBoxLayout(colours);
    colourRow->setContentsMargins(0, 0, 0, 0);
    Head1ColorPreviewPanel = NamedLabel("Head1ColorPreviewPanel", QString());
    Head2ColorPreviewPanel = NamedLabel("Head2ColorPreviewPanel", QString());
    Head1ColorPreviewPanel->setFixedSize(40, 20);
    Head2ColorPreviewPanel->setFixedSize(40, 20);
    ChangeHead1ColorButton = Named(new QPushButton, "ChangeHead1ColorButton");
    ChangeHead2ColorButton = Named(new QPushButton, "ChangeHead2ColorButton");
    colourRow->addWidget(Head1ColorPreviewPanel);
    colourRow->addWidget(ChangeHead1ColorButton);
    colourRow->addWidget(Head2ColorPreviewPanel);
    colourRow->addWidget(ChangeHead2ColorButton);
    AddRow(ppGrid, NamedLabel("ColorLabel", QString()), colours);
    SpendDelayEdit = Edit("SpendDelayEdit", ppGrid);
    UseFootSwitchCheckBox = NamedCheck("UseFootSwitchCheckBox", QString());
    ppGrid->addWidget(UseFootSwitchCheckBox, ppGrid->rowCount(), 0, 1, 3);
    FSEnterKeyRadioButton = Named(new QRadioButton, "FSEnterKeyRadioButton");
    FSFreeKeyValueRadioButton = Named(new QRadioButton, "FSFreeKeyValueRadioButton");
    FSKeyValEdit = Named(new QLineEdit, "FSKeyValEdit");
    FSKeyValEdit->setMaximumWidth(60);
    AddRow(ppGrid, FSEnterKeyRadioButton, FSFreeKeyValueRadioButton, FSKeyValEdit);
    UseContinuousPrintCheckBox = NamedCheck("UseContinuousPrintCheckBox", QString());
    ppGrid->addWidget(UseContinuousPrintCheckBox, ppGrid->rowCount(), 0, 1, 3);
    ppGrid->setColumnStretch(3, 1);
    HiddenPanel = Named(new QWidget, "HiddenPanel");
    auto *hidden = new QGridLayout(HiddenPanel);
    UsePassMarkCheckBox = NamedCheck("UsePassMarkCheckBox", QString());
    hidden->addWidget(UsePassMarkCheckBox, 0, 0);
    PassMarkWidthEdit = Edit("PassMarkWidthEdit", hidden);
    PassMarkXCenterEdit = Edit("PassMarkXCenterEdit", hidden);
    RolamPrinterSpendOffsetEdit = Edit("RolamPrinterSpendOffsetEdit", hidden);
    RolamPrinterRetreatEdit = Edit("RolamPrinterRetreatEdit", hidden);
    UseCutLabelOptionCheckBox = NamedCheck("UseCutLabelOptionCheckBox", QString());
    UseSendFixedLabelCheckBox = NamedCheck("UseSendFixedLabelCheckBox", QString());
    hidden->addWidget(UseCutLabelOptionCheckBox, hidden->rowCount(), 0);
    hidden->addWidget(UseSendFixedLabelCheckBox, hidden->rowCount(), 0);
    OffsetLabelXEdit = Edit("OffsetLabelXEdit", hidden);
    OffsetLabelYEdit = Edit("OffsetLabelYEdit", hidden);
    OffsetBaseXEdit = Edit("OffsetBaseXEdit", hidden);
    OffsetBaseYEdit = Edit("OffsetBaseYEdit", hidden);
    // Hidden, but not out of use: UpdateControls fills these fields and ReadControls reads the
    // pass mark and offset values from them on each pass. Taking a field away would change what is
    // stored.
    HiddenPanel->setVisible(false);
    pp->addWidget(HiddenPanel);
    pp->addStretch(1);
    Tabs->addTab(PrintParameterTab, QString());

    // ---- Parameter ----
    ParameterTab = Named(new QWidget, "ParameterTab");
    auto *param = new QVBoxLayout(ParameterTab);
    RolamDiameterOptionsGrid = Named(new QTableWidget(LastTableDiameter - FirstTableDiameter + 1, 5), "RolamDiameterOptionsGrid");
    RolamDiameterOptionsGrid->verticalHeader()->setVisible(false);
    RolamDiameterOptionsGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    RolamDiameterOptionsGrid->horizontalHeader()->setStretchLastSection(true);
    param->addWidget(RolamDiameterOptionsGrid);
    Tabs->addTab(ParameterTab, QString());

    // ---- Intern ----
    InternTab = Named(new QWidget, "InternTab");
    auto *intern = new QVBoxLayout(InternTab);
    auto *steps = new QHBoxLayout;
    intern->addLayout(steps, 1);
    // The last four parameters are references to the member pointers, so one call both builds a
    // step's column and fills in the members that the rest of the class uses.
    const auto step = [&](const char *group, const char *memo, const char *use, const char *pause, QGroupBox *&box,
                          QPlainTextEdit *&edit, QCheckBox *&useBox, QCheckBox *&pauseBox) {
        box = NamedGroup(group, QString());
        auto *l = new QVBoxLayout(box);
        edit = Named(new QPlainTextEdit, memo);
        useBox = NamedCheck(use, QString());
        pauseBox = NamedCheck(pause, QString());
        l->addWidget(edit, 1);
        l->addWidget(useBox);
        l->addWidget(pauseBox);
        steps->addWidget(box);
    };
    step("Step1Group", "Step1Memo", "UseStep1CheckBox", "UseStep1PauseCheckBox", Step1Group, Step1Memo, UseStep1CheckBox,
         UseStep1PauseCheckBox);
    step("Step2Group", "Step2Memo", "UseStep2CheckBox", "UseStep2PauseCheckBox", Step2Group, Step2Memo, UseStep2CheckBox,
         UseStep2PauseCheckBox);
    step("Step3Group", "Step3Memo", "UseStep3CheckBox", "UseStep3PauseCheckBox", Step3Group, Step3Memo, UseStep3CheckBox,
         UseStep3PauseCheckBox);
    auto *limits = new QGridLayout;
    MaxLabelLengthEdit = Edit("MaxLabelLengthEdit", limits);
    MinMarkerLengthEdit = Edit("MinMarkerLengthEdit", limits);
    NoOfRotationKorrEdit = Edit("NoOfRotationKorrEdit", limits);
    limits->setColumnStretch(3, 1);
    intern->addLayout(limits);
    Tabs->addTab(InternTab, QString());

    // ---- Rolam IP ----
    RolamIpTab = Named(new QWidget, "RolamIpTab");
    auto *ip = new QVBoxLayout(RolamIpTab);
    auto *ipGrid = new QGridLayout;
    IPEdit = LabelledEdit("IPEdit", QString());
    PortEdit = LabelledEdit("PortEdit", QString());
    PortEdit->setMaximumWidth(90);
    AddEditRow(ipGrid, IPEdit);
    AddEditRow(ipGrid, PortEdit);
    ip->addLayout(ipGrid);
    auto *ipButtons = new QHBoxLayout;
    ConnectButton = Named(new QPushButton, "ConnectButton");
    DisconnectButton = Named(new QPushButton, "DisconnectButton");
    ipButtons->addWidget(ConnectButton);
    ipButtons->addWidget(DisconnectButton);
    ipButtons->addStretch(1);
    ip->addLayout(ipButtons);
    auto *sendRow = new QHBoxLayout;
    SendCMDEdit = Named(new QLineEdit(QStringLiteral("$01HAST--r$17")), "SendCMDEdit");
    SendButton = Named(new QPushButton, "SendButton");
    sendRow->addWidget(SendCMDEdit, 1);
    sendRow->addWidget(SendButton);
    ip->addLayout(sendRow);
    Memo1 = Named(new QPlainTextEdit, "Memo1");
    Memo1->setReadOnly(true);
    // The view drops its oldest lines beyond this number. The queue in front of it, m_pendingLog,
    // has the same limit, so FlushLog never hands over more than the view can keep.
    Memo1->setMaximumBlockCount(ConsoleLogLines);
    ip->addWidget(Memo1, 1);
    Tabs->addTab(RolamIpTab, QString());

    // ---- buttons ----
    PropertiesButton = Named(new QPushButton, "PropertiesButton");
    SaveDefaultButton = Named(new QPushButton, "SaveDefaultButton");
    SaveConfigButton = Named(new QPushButton, "SaveConfigButton");
    LoadConfigButton = Named(new QPushButton, "LoadConfigButton");
    // Inserting at 0 to 3 puts the four buttons in front of those already in the row.
    QHBoxLayout *row = buttonRow();
    row->insertWidget(0, PropertiesButton);
    row->insertWidget(1, SaveDefaultButton);
    row->insertWidget(2, SaveConfigButton);
    row->insertWidget(3, LoadConfigButton);

    // ---- events ----
    const auto reread = [this] { ReadControls(true); };
    for (QComboBox *c : {PrintRolamBaseModeComboBox, PrintLabelBaseModeComboBox, PrinterDiameterCMComboBox,
                         DiameterComboBox, CoverFactorComboBox, PosLabelComboBox})
        connect(c, &QComboBox::activated, this, reread);
    for (QCheckBox *c : {PrintLabelModeCheckBox, UseRolamCheckBox, UseTLColAsDiameterCheckBox, UsePassMarkCheckBox,
                         UseCutLabelOptionCheckBox, UseSendFixedLabelCheckBox})
        connect(c, &QCheckBox::clicked, this, reread);
    for (QRadioButton *b : {UseNoRotationButton, UseRotationButton})
        connect(b, &QRadioButton::clicked, this, reread);
    // A number field is taken when it is left (Tab, a click elsewhere) as
    // well as on Enter; a text that is no number keeps the focus.
    for (QLineEdit *e : {PrinterOffSetEdit, ExtraCoverLengthFactorEdit, DiameterColEdit, NoOfTextCopiesEdit,
                         PrinterHeadSizeEdit, DistanceYPrinterHeadsEdit, DistanceXPrinterHeadsEdit,
                         PrinterLengthCorrectionEdit, PassMarkWidthEdit, PassMarkXCenterEdit, OffsetLabelYEdit,
                         OffsetBaseXEdit, OffsetBaseYEdit, MaxLabelLengthEdit, MinMarkerLengthEdit, NoOfRotationKorrEdit}) {
        connect(e, &QLineEdit::returnPressed, this, reread);
        // Returning false keeps the focus in the field. The checked text is written to the field
        // first because ReadControls reads the fields, not the argument. Afterwards the text is
        // taken back from the field, since it may have been changed: lengths get two decimals and
        // the number of copies may have been lowered.
        SetLeaveCheck(e, LeaveCheck([this, e](QString &text) {
                          if (m_filling)
                              return true;
                          const QString error = FieldError(e, text);
                          if (!error.isEmpty()) {
                              ShowError(error, m_store.GetText(51));
                              return false;
                          }
                          e->setText(text);
                          const bool read = ReadControls(true);
                          text = e->text();
                          return read;
                      }));
    }
    const auto track = [this](QSlider *bar, QLineEdit *edit) {
        // setValue sends this signal for changes made by code too, so without the m_filling test
        // each refresh would write the bar's limited value into the field and start another read.
        // On a real move the text is set first, as ReadControls looks at the field and not at the
        // bar.
        connect(bar, &QSlider::valueChanged, this, [this, edit](int v) {
            if (m_filling)
                return;
            edit->setText(Mm(v));
            ReadControls(true);
        });
    };
    track(PrinterOffSetTrackBar, PrinterOffSetEdit);
    track(ExtraCoverLengthFactorTrackBar, ExtraCoverLengthFactorEdit);
    const auto colour = [this](QPushButton *button, bool first) {
        connect(button, &QPushButton::clicked, this, [this, first] {
            std::int32_t &c = first ? m_marker.Head1Color : m_marker.Head2Color;
            const QColor chosen = QColorDialog::getColor(FromWindows(std::uint32_t(c)), this);
            if (!chosen.isValid())
                return;
            // The reverse of FromWindows: red goes to the low byte and blue to the third, so pure
            // red is stored as 255 and pure blue as 16711680. A cancelled colour dialog gives an
            // invalid colour and leaves the old value.
            c = std::int32_t(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
            UpdateControls();
        });
    };
    colour(ChangeHead1ColorButton, true);
    colour(ChangeHead2ColorButton, false);
    connect(PrinterSetupButton, &QPushButton::clicked, this, [this] {
        if (RunPrinterSetup)
            RunPrinterSetup();
        // The printer set-up may have changed the job's printer, whose name stands in
        // CurrentPrinterLabel.
        UpdateControls();
    });
    connect(PropertiesButton, &QPushButton::clicked, this, [this] {
        // Nothing here turns expert mode off again, so the extra tabs stay for later runs of the
        // same dialog object. ExpertMode must be set before ShowExpertTabs, which only reads it.
        ExpertMode = true;
        ShowExpertTabs();
    });
    connect(SaveDefaultButton, &QPushButton::clicked, this, &TMarkerSetup2Dlg::SaveDefaultButtonClick);
    connect(SaveConfigButton, &QPushButton::clicked, this, &TMarkerSetup2Dlg::SaveConfigButtonClick);
    connect(LoadConfigButton, &QPushButton::clicked, this, &TMarkerSetup2Dlg::LoadConfigButtonClick);
    connect(ConnectButton, &QPushButton::clicked, this, &TMarkerSetup2Dlg::ConnectButtonClick);
    connect(DisconnectButton, &QPushButton::clicked, this, &TMarkerSetup2Dlg::DisconnectButtonClick);
    connect(SendButton, &QPushButton::clicked, this, &TMarkerSetup2Dlg::SendButtonClick);
    // First drops every connection from the button to this dialog, then adds the one wanted.
    // Otherwise a handler connected earlier could close the window as well, before
    // CancelButtonClick has marked the output as cancelled.
    disconnect(CancelButton, nullptr, this, nullptr);
    connect(CancelButton, &QPushButton::clicked, this, &TMarkerSetup2Dlg::CancelButtonClick);

    // Collects server lines for 100 ms before FlushLog writes them in one go. Single shot, so an
    // idle console costs nothing; ReadServerLines starts it again when there is something to
    // write.
    m_logTimer.setSingleShot(true);
    m_logTimer.setInterval(100);
    connect(&m_logTimer, &QTimer::timeout, this, &TMarkerSetup2Dlg::FlushLog);

    // Gives the private settings defined values until LoadMarkerGen2 brings the real ones.
    // Translate comes last because it needs the widgets made above.
    m_settings = DefaultMarkerGen2();
    Translate();
}

TMarkerSetup2Dlg::~TMarkerSetup2Dlg() { m_marker.Cleanup(); }

// Runs at the end of the constructor and again through m_translation. Entries of combo boxes are
// renamed in place by index, so a change of language keeps the selection. Texts that are put
// together with values, such as the printer's name and the largest number of copies, are not set
// here but in UpdateControls.
void TMarkerSetup2Dlg::Translate()
{
    const TLanguagePropertyDialog &t = m_store;
    const auto text = [&t](int n) { return t.GetText(n); };
    SetCaption(this, text(88550));
    // The order of this array is tied to the text numbers: tab i gets text 88551 + i, so the last
    // one, RolamIpTab, gets 88555.
    const QWidget *tabs[] = {OptionsTab, PrintParameterTab, ParameterTab, InternTab, RolamIpTab};
    for (int i = 0; i < 5; ++i)
        Tabs->setTabText(Tabs->indexOf(const_cast<QWidget *>(tabs[i])), text(88551 + i));
    SetCaption(PrintLabelModeCheckBox, text(88556));
    PrintRolamBaseModeComboBox->setItemText(0, text(88557));
    PrintRolamBaseModeComboBox->setItemText(1, text(88558));
    PrintRolamBaseModeComboBox->setItemText(2, text(88632));
    PrintLabelBaseModeComboBox->setItemText(0, text(88557));
    PrintLabelBaseModeComboBox->setItemText(1, text(88558));
    SetCaption(PrinterOffSetEdit, text(88559));
    SetCaption(ExtraCoverLengthFactorEdit, text(88560));
    SetCaption(findChild<QLabel *>(QStringLiteral("SpendModeLabel")), text(88561));
    for (int i = 0; i < 4; ++i)
        SpendModeComboBox->setItemText(i, text(88562 + i));
    SetCaption(findChild<QLabel *>(QStringLiteral("RotationLabel")), text(88566));
    SetCaption(UseNoRotationButton, text(88567));
    SetCaption(UseRotationButton, text(88568));
    PrinterDiameterCMComboBox->setItemText(0, text(88569));
    PrinterDiameterCMComboBox->setItemText(1, text(88570));
    SetCaption(findChild<QLabel *>(QStringLiteral("DiameterLabel")), text(88571));
    SetCaption(DiameterColEdit, text(88572));
    SetCaption(findChild<QLabel *>(QStringLiteral("CoverFactorLabel")), text(88573));
    CoverFactorComboBox->setItemText(0, text(88574));
    SetCaption(NoOfTextCopiesEdit, text(88575));
    SetCaption(UseRolamCheckBox, text(88576));
    SetCaption(UseTLColAsDiameterCheckBox, text(88577));
    SetCaption(findChild<QLabel *>(QStringLiteral("CompleteLengthCaption")), text(88578));
    SetCaption(findChild<QLabel *>(QStringLiteral("LabelLengthCaption")), text(88579));
    SetCaption(findChild<QLabel *>(QStringLiteral("CoverLengthCaption")), text(88580));
    SetCaption(findChild<QLabel *>(QStringLiteral("PrinterOffSetCaption")), text(88559));
    SetCaption(findChild<QLabel *>(QStringLiteral("ExtraCoverLengthCaption")), text(88560));
    SetCaption(findChild<QLabel *>(QStringLiteral("CoverCorrCaption")), text(88581));
    SetCaption(PrinterSetupButton, text(88583));
    SetCaption(PropertiesButton, text(88584));
    SetCaption(SaveDefaultButton, text(88585));
    SetCaption(SaveConfigButton, text(88586));
    SetCaption(LoadConfigButton, text(88587));
    SetCaption(OKButton, text(178));
    SetCaption(CancelButton, text(179));
    SetCaption(PrinterHeadSizeEdit, text(88589));
    SetCaption(DistanceYPrinterHeadsEdit, text(88590));
    SetCaption(DistanceXPrinterHeadsEdit, text(88591));
    SetCaption(PrinterLengthCorrectionEdit, text(88592));
    SetCaption(findChild<QLabel *>(QStringLiteral("PosLabelLabel")), text(88593));
    for (int i = 0; i < 3; ++i)
        PosLabelComboBox->setItemText(i, text(88594 + i));
    SetCaption(findChild<QLabel *>(QStringLiteral("ColorLabel")), text(88597));
    SetCaption(ChangeHead1ColorButton, text(88598));
    SetCaption(ChangeHead2ColorButton, text(88599));
    SetCaption(SpendDelayEdit, text(88600));
    SetCaption(UseFootSwitchCheckBox, text(88601));
    SetCaption(FSEnterKeyRadioButton, text(88602));
    SetCaption(FSFreeKeyValueRadioButton, text(88603));
    SetCaption(UseContinuousPrintCheckBox, text(88604));
    SetCaption(UseCutLabelOptionCheckBox, text(88605));
    SetCaption(UseSendFixedLabelCheckBox, text(88606));
    SetCaption(UsePassMarkCheckBox, text(88631));
    SetCaption(PassMarkWidthEdit, text(88633));
    SetCaption(PassMarkXCenterEdit, text(88634));
    SetCaption(RolamPrinterSpendOffsetEdit, text(88629));
    SetCaption(RolamPrinterRetreatEdit, text(88630));
    SetCaption(OffsetLabelXEdit, text(88635));
    SetCaption(OffsetLabelYEdit, text(88636));
    SetCaption(OffsetBaseXEdit, text(88637));
    SetCaption(OffsetBaseYEdit, text(88638));
    RolamDiameterOptionsGrid->setHorizontalHeaderLabels(
        {text(88607), text(88608), text(88609), text(88610), text(88611)});
    SetCaption(Step1Group, text(88612));
    SetCaption(Step2Group, text(88613));
    SetCaption(Step3Group, text(88614));
    for (QCheckBox *c : {UseStep1CheckBox, UseStep2CheckBox, UseStep3CheckBox})
        SetCaption(c, text(88615));
    for (QCheckBox *c : {UseStep1PauseCheckBox, UseStep2PauseCheckBox, UseStep3PauseCheckBox})
        SetCaption(c, text(88616));
    SetCaption(MaxLabelLengthEdit, text(88617));
    SetCaption(MinMarkerLengthEdit, text(88618));
    SetCaption(NoOfRotationKorrEdit, text(88619));
    SetCaption(IPEdit, text(88620));
    SetCaption(PortEdit, text(88621));
    SetCaption(ConnectButton, text(88622));
    SetCaption(DisconnectButton, text(88623));
    SetCaption(SendButton, text(88624));
    // Refreshes the composed texts while the window is open. Before that the refresh can wait,
    // because Execute calls UpdateControls itself.
    if (isVisible())
        UpdateControls();
}

// Call it before Execute, which fills the address, limits and diameter table from these settings.
// The sets outside 3 to 25 mm are saved before the assignment and put back after it, so those of
// the incoming settings are not taken over.
void TMarkerSetup2Dlg::LoadMarkerGen2(const TMarkerGen2 &settings)
{
    const std::array<TMarkerDiameterSet, MarkerDiameterSetCount> keep = m_settings.DiameterSets;
    m_settings = settings;
    // The sets the table does not show are not the dialog's.
    for (int d = 1; d <= MarkerDiameterSetCount; ++d)
        if (d < FirstTableDiameter || d > LastTableDiameter)
            m_settings.DiameterSets[std::size_t(d - 1)] = keep[std::size_t(d - 1)];
    m_settings.PRINTERBASEMODE = ValidMarkerBaseMode(m_settings.PRINTERBASEMODE);
}

// Copies the job's marker into the private one and remembers the pointer, which Execute uses
// again; the marker must live at least that long. Apart from the base mode flag, which is set for
// a moment and put back, the job's marker is left as it is by the assignments here.
void TMarkerSetup2Dlg::LoadFromMarker(TMarker &marker)
{
    m_global = &marker;
    m_marker.LabelWidth = marker.GetLabelWidth();
    const bool applied = marker.ApplyBaseMode;
    // With the flag on, GetLabelLength answers with the base mode applied, and that is the length
    // the dialog works with. The former value is put back because the flag belongs to the job's
    // marker and changes what its getters return elsewhere.
    marker.ApplyBaseMode = true;
    m_marker.LabelLength = marker.GetLabelLength();
    marker.ApplyBaseMode = applied;
    const TMarker &m = marker;
    m_marker.DiameterColumn = m.DiameterColumn;
    m_marker.TextCopies = m.TextCopies;
    m_marker.Diameter = m.Diameter;
    m_marker.UseTextListDiameter = m.UseTextListDiameter;
    m_marker.CoverFactor = m.CoverFactor;
    m_marker.HeadSize = m.HeadSize;
    m_marker.HeadDistanceY = m.HeadDistanceY;
    m_marker.HeadDistanceX = m.HeadDistanceX;
    m_marker.OffsetLabelX = m.OffsetLabelX;
    m_marker.OffsetLabelY = m.OffsetLabelY;
    m_marker.OffsetBaseX = m.OffsetBaseX;
    m_marker.OffsetBaseY = m.OffsetBaseY;
    m_marker.PrinterOffset = m.PrinterOffset;
    m_marker.ExtraCoverLength = m.ExtraCoverLength;
    m_marker.PrinterLengthCorrection = m.PrinterLengthCorrection;
    m_marker.SpendDelay = m.SpendDelay;
    m_marker.PassMarkWidth = m.PassMarkWidth;
    m_marker.PassMarkXCenter = m.PassMarkXCenter;
    m_marker.RotateMarker = m.RotateMarker;
    m_marker.Rotate180 = m.Rotate180;
    m_marker.PrintLabelMode = m.PrintLabelMode;
    m_marker.UsePassMark = m.UsePassMark;
    m_marker.UseRolam = m.UseRolam;
    m_marker.UseCutLabel = m.UseCutLabel;
    m_marker.UseSendFixedLabel = m.UseSendFixedLabel;
    m_marker.SpendMode = m.SpendMode;
    m_marker.PosLabel = m.PosLabel;
    // The base mode goes through ValidMarkerBaseMode here and in LoadMarkerGen2, so both ways into
    // the dialog apply the same check before the value becomes a combo box index.
    m_marker.BaseMode = ValidMarkerBaseMode(m.BaseMode);
    m_marker.DiameterControlMode = m.DiameterControlMode;
    m_marker.Head1Color = m.Head1Color;
    m_marker.Head2Color = m.Head2Color;
}

// Writes the private marker out. It takes what the last successful ReadControls stored, not what
// the fields show now, so the caller has to read the controls first.
void TMarkerSetup2Dlg::StoreToMarker(TMarker &marker)
{
    const std::int32_t width = m_marker.GetLabelWidth();
    // The length is worked out with the base mode applied and then stored as a plain number, the
    // counterpart of the read in LoadFromMarker. Both values are fetched before the first
    // assignment to the target, and the private flag goes back to off.
    m_marker.ApplyBaseMode = true;
    const std::int32_t length = m_marker.GetLabelLength();
    m_marker.ApplyBaseMode = false;
    const TMarker &m = m_marker;
    marker.LabelWidth = width;
    marker.LabelLength = length;
    marker.DiameterColumn = m.DiameterColumn;
    marker.TextCopies = m.TextCopies;
    marker.Diameter = m.Diameter;
    marker.UseTextListDiameter = m.UseTextListDiameter;
    marker.CoverFactor = m.CoverFactor;
    marker.HeadSize = m.HeadSize;
    marker.HeadDistanceY = m.HeadDistanceY;
    marker.HeadDistanceX = m.HeadDistanceX;
    marker.OffsetLabelX = m.OffsetLabelX;
    marker.OffsetLabelY = m.OffsetLabelY;
    marker.OffsetBaseX = m.OffsetBaseX;
    marker.OffsetBaseY = m.OffsetBaseY;
    marker.PrinterOffset = m.PrinterOffset;
    marker.ExtraCoverLength = m.ExtraCoverLength;
    marker.PrinterLengthCorrection = m.PrinterLengthCorrection;
    marker.SpendDelay = m.SpendDelay;
    marker.PassMarkWidth = m.PassMarkWidth;
    marker.PassMarkXCenter = m.PassMarkXCenter;
    marker.RotateMarker = m.RotateMarker;
    marker.Rotate180 = m.Rotate180;
    marker.PrintLabelMode = m.PrintLabelMode;
    marker.UsePassMark = m.UsePassMark;
    marker.UseRolam = m.UseRolam;
    marker.UseCutLabel = m.UseCutLabel;
    marker.UseSendFixedLabel = m.UseSendFixedLabel;
    marker.SpendMode = m.SpendMode;
    marker.PosLabel = m.PosLabel;
    marker.BaseMode = m.BaseMode;
    marker.DiameterControlMode = m.DiameterControlMode;
    marker.Head1Color = m.Head1Color;
    marker.Head2Color = m.Head2Color;
}

// Leaves settings untouched when a field or table cell can't be read; the message has been shown
// by then, and the caller gets no result to test. On success everything is replaced except the
// values the dialog has no control for, which are put back from the caller's copy.
void TMarkerSetup2Dlg::StoreMarkerGen2(TMarkerGen2 &settings)
{
    if (!ReadControls(false) || !ReadDiameterTable())
        return;
    // Here the target is m_settings itself, so some of the assignments in StoreToOptions copy a
    // member onto itself, which changes nothing.
    StoreToOptions(m_settings);
    const TMarkerGen2 keep = settings;
    settings = m_settings;
    // These five have no control in this window. The copies in m_settings may be older than the
    // caller's, so the caller's win.
    settings.COMPORT = keep.COMPORT;
    settings.PACKAGESTART = keep.PACKAGESTART;
    settings.PACKAGESTOP = keep.PACKAGESTOP;
    settings.LANPRINTERIP = keep.LANPRINTERIP;
    settings.LANPRINTERPORT = keep.LANPRINTERPORT;
    for (int d = 1; d <= MarkerDiameterSetCount; ++d)
        if (d < FirstTableDiameter || d > LastTableDiameter)
            settings.DiameterSets[std::size_t(d - 1)] = keep.DiameterSets[std::size_t(d - 1)];
}

// Only the tab's visibility changes; the pages and their controls stay. ReadControls therefore
// reads the fields on hidden tabs as well, and an unreadable one there still stops it.
void TMarkerSetup2Dlg::ShowExpertTabs()
{
    for (QWidget *tab : {PrintParameterTab, ParameterTab, InternTab, RolamIpTab})
        Tabs->setTabVisible(Tabs->indexOf(tab), ExpertMode);
}

// Runs one session of the window and returns true when it was accepted. It expects LoadFromMarker
// and LoadMarkerGen2 to have been called. The socket is made at the start and deleted at the end
// of the same call, so nothing of the test console's connection lasts beyond it.
bool TMarkerSetup2Dlg::Execute(const QImage &jobPicture)
{
    m_jobPicture = jobPicture;
    // 1. Rolam winds only labels up to the longest it can take.
    bool rolam = true;
    if (m_global) {
        const bool applied = m_global->ApplyBaseMode;
        m_global->ApplyBaseMode = true;
        // The limit comes from the program's current settings, not from the private copy, and is
        // compared with the length under the base mode. Equal still passes: with a limit of 5000 a
        // label of 5000 can be wound, one of 5001 can't. Then the option is cleared and its box
        // locked, so that it can't be ticked again. Without a job marker there is nothing to
        // compare and the box stays open.
        rolam = CurrentMarkerSettings().MAXLABELENGTH >= m_global->GetLabelLength();
        m_global->ApplyBaseMode = applied;
    }
    if (!rolam) {
        m_settings.USEROLAM = false;
        m_marker.UseRolam = false;
    }
    UseRolamCheckBox->setEnabled(rolam);
    // 2.
    Step1Memo->clear();
    // UpdateControls skips a memo whose step list is empty. Without clearing all three, the
    // commands of an earlier run would stay on screen and be read back as if they were this run's.
    Step2Memo->clear();
    Step3Memo->clear();
    // 3. The test console's connection, answered on this thread.
    m_client = new NetSocket(NetSocket::Kind::Tcp, this);
    m_closingByUser = false;
    connect(m_client, &NetSocket::Connected, this, &TMarkerSetup2Dlg::ClientConnected);
    connect(m_client, &NetSocket::Disconnected, this, &TMarkerSetup2Dlg::ClientDisconnected);
    // A hang-up is reported while still connected; the disconnect that
    // follows logs it.
    connect(m_client, &NetSocket::ErrorOccurred, this, [this] {
        if (m_client && m_client->GetState() != NetSocket::State::Connected)
            Log(QStringLiteral("CLIENT"), QStringLiteral("CONNECTION ERROR! ") + m_client->ErrorString());
        UpdateConsoleButtons();
    });
    // A transport that floods the console waits on its sends, since the
    // socket takes in no more than this before the console has read.
    m_client->SetReadBufferSize(ConsoleReadBuffer);
    // Drops a half-received line of an earlier run, which would otherwise be joined to the first
    // bytes of the new connection.
    m_serverLines.Clear();
    connect(m_client, &NetSocket::ReadyRead, this, &TMarkerSetup2Dlg::ReadServerLines);
    UpdateConsoleButtons();
    // 4.-6.
    ShowExpertTabs();
    Tabs->setCurrentWidget(OptionsTab);
    // The address, the limits and the diameter table are filled once here and not by
    // UpdateControls. A refresh caused by another control therefore doesn't wipe what the user has
    // typed into them.
    IPEdit->setText(m_settings.LANROLAMIP);
    PortEdit->setText(QString::number(m_settings.LANROLAMPORT));
    FillDiameterTable();
    MaxLabelLengthEdit->setText(QString::number(m_settings.MAXLABELENGTH));
    MinMarkerLengthEdit->setText(QString::number(m_settings.MINMARKERLENGTH));
    NoOfRotationKorrEdit->setText(QString::number(m_settings.KORRNOROTATION));
    UpdateControls();
    // Blocks until the window closes, while an inner event loop serves the socket, the timers and
    // the controls. When it returns, the handlers may have changed m_marker and m_settings even
    // though the answer is no; they only count once a Store call is made.
    const bool ok = exec() == QDialog::Accepted;
    // 7.
    if (ok && m_global)
        m_global->BuildCommandLists();
    // 8.
    if (m_client) {
        // Closed without a word: the window is going.
        m_client->disconnect(this);
        // The signals to this dialog are cut before the abort, so closing the window can't run
        // ClientDisconnected and log the end as a lost connection.
        m_client->Abort();
        delete m_client;
    }
    // Moves the lines still queued into the memo and stops the timer, so no write is left over for
    // after the window has closed.
    FlushLog();
    UpdateConsoleButtons();
    return ok;
}

// Only checks the controls and takes them into the private copies; nothing outside the dialog
// changes. False means a message has been shown. The && keeps the table unread after a bad field,
// so the user gets one message and not two.
bool TMarkerSetup2Dlg::StoreToOptions()
{
    return ReadControls(false) && ReadDiameterTable();
}

// Shows the private copies in the controls and redraws the preview. It overwrites the number
// fields, so whoever wants to keep typed values must run ReadControls first.
void TMarkerSetup2Dlg::UpdateControls()
{
    if (m_saving)
        return;
    // While this is set, the track bars' handler, the leave checks and ReadControls return at
    // once. It is a plain flag and not a counter, so it must be cleared at the single way out
    // below; a return added in between would leave the dialog deaf to input.
    m_filling = true;
    TMarker &m = m_marker;
    ShowExpertTabs();
    const QString printer = CurrentJob ? CurrentJob->PrinterName : QString();
    CurrentPrinterLabel->setText(m_store.GetText(88582) + printer);
    PrinterHeadSizeEdit->setText(Mm(m.HeadSize));
    DistanceYPrinterHeadsEdit->setText(Mm(m.HeadDistanceY));
    DistanceXPrinterHeadsEdit->setText(Mm(m.HeadDistanceX));
    PrinterLengthCorrectionEdit->setText(Mm(m.PrinterLengthCorrection));
    PrinterOffSetEdit->setText(Mm(m.PrinterOffset));
    ExtraCoverLengthFactorEdit->setText(Mm(m.ExtraCoverLength));
    OffsetLabelXEdit->setText(Mm(m.OffsetLabelX));
    OffsetLabelYEdit->setText(Mm(m.OffsetLabelY));
    OffsetBaseXEdit->setText(Mm(m.OffsetBaseX));
    OffsetBaseYEdit->setText(Mm(m.OffsetBaseY));
    PassMarkWidthEdit->setText(Mm(m.PassMarkWidth));
    PassMarkXCenterEdit->setText(Mm(m.PassMarkXCenter));
    SpendDelayEdit->setText(QString::number(m_settings.SPENDDELAY));
    DiameterColEdit->setText(QString::number(m.DiameterColumn));
    NoOfTextCopiesEdit->setText(QString::number(m.TextCopies));
    // In label mode there is no sleeve to fill: base mode 2 falls back to none.
    if (m.PrintLabelMode && m.BaseMode >= 2)
        m.BaseMode = 0;
    // Both boxes are set, the hidden one too, because after a switch of the label mode
    // ReadControls at once reads the box that was hidden until then. With a sleeve at base mode 2
    // the label box stands at 1, so switching to label mode gives base mode 1.
    PrintRolamBaseModeComboBox->setCurrentIndex(std::min<int>(m.BaseMode, 2));
    PrintLabelBaseModeComboBox->setCurrentIndex(std::min<int>(m.BaseMode, 1));
    PrintLabelBaseModeComboBox->setVisible(m.PrintLabelMode);
    PrintRolamBaseModeComboBox->setVisible(!m.PrintLabelMode);
    MarkerOptionPanel->setVisible(!m.PrintLabelMode);
    PosLabelComboBox->setCurrentIndex(std::min<int>(m.PosLabel, 2));
    ShowColour(Head1ColorPreviewPanel, m.Head1Color);
    ShowColour(Head2ColorPreviewPanel, m.Head2Color);
    UseRotationButton->setChecked(m.RotateMarker);
    UseNoRotationButton->setChecked(!m.RotateMarker);
    // The tick has the opposite sense of the member: ticked means a marker with a sleeve, where
    // PrintLabelMode is false. ReadControls negates in the same way, and the two must be changed
    // together.
    PrintLabelModeCheckBox->setChecked(!m.PrintLabelMode);
    PrinterDiameterCMComboBox->setCurrentIndex(std::min<int>(m.DiameterControlMode, 1));
    // The two panels take turns: mode 0 shows the fixed diameter, mode 1 the column of the text
    // list.
    ConstantDiameterPanel->setVisible(m.DiameterControlMode == 0);
    TextListDiameterPanel->setVisible(m.DiameterControlMode == 1);
    UseTLColAsDiameterCheckBox->setChecked(m.UseTextListDiameter);
    DiameterColEdit->setEnabled(m.UseTextListDiameter);
    // Rounds to whole mm and keeps the index inside the list. A diameter of 780 selects entry 8,
    // and since ReadControls stores index times 100, the next read turns it into 800.
    DiameterComboBox->setCurrentIndex(
        std::clamp(int(std::nearbyint(m.Diameter / 100.0)), 0, DiameterComboBox->count() - 1));
    // A factor that is none of the four matches no entry and leaves the box at its last selection.
    for (int i = 0; i < 4; ++i)
        if (m.CoverFactor == CoverFactors[i])
            CoverFactorComboBox->setCurrentIndex(i);
    // 4.
    PrinterOffSetTrackBar->setValue(m.PrinterOffset);
    // The bar ends at 2000. For a value of 2500 it stops at its end, and because m_filling makes
    // its handler return, the field and the marker keep the 25 mm.
    ExtraCoverLengthFactorTrackBar->setValue(m.ExtraCoverLength);
    // 5. and 6.
    m.ApplyBaseMode = true;
    // The flag set just before holds for all the readouts down to where it is cleared, so the
    // number of copies and the lengths are those of the chosen base mode, the same view that
    // ReadControls uses to limit the copies.
    MaxCopiesLabel->setText(QStringLiteral("(") + m_store.GetText(31019) + u' ' + QString::number(m.GetRepeatCount())
                            + QStringLiteral(" )"));
    const QString mm = QStringLiteral(" mm");
    CompleteLengthLabel->setText(Mm(m.GetTotalLength()) + mm);
    LabelLengthLabel->setText(Mm(m.GetLabelLength()) + mm);
    CoverLengthLabel->setText(Mm(m.GetWrapLength()) + mm);
    PrinterOffSetLabel->setText(Mm(m.PrinterOffset) + mm);
    ExtraCoverLengthLabel->setText(Mm(m.ExtraCoverLength) + mm);
    // A padding of 0 is shown as dashes, in line with the preview, which draws a band for it only
    // when it is above 0.
    CoverCorrLabel->setText(m.GetLengthPadding() == 0 ? QStringLiteral("---") : Mm(m.GetLengthPadding()) + mm);
    // Off is the flag's resting state on the private marker. Each method here that turns it on for
    // m_marker turns it off again, and code outside these pairs may count on plain values.
    m.ApplyBaseMode = false;
    // 7.
    UseRolamCheckBox->setChecked(m.UseRolam);
    SpendModeComboBox->setCurrentIndex(std::min<int>(m.SpendMode, 3));
    UseCutLabelOptionCheckBox->setChecked(m.UseCutLabel);
    UseSendFixedLabelCheckBox->setChecked(m.UseSendFixedLabel);
    UsePassMarkCheckBox->setChecked(m.UsePassMark);
    // 8.
    const TMarkerGen2 &s = m_settings;
    if (!s.LS1.isEmpty())
        Step1Memo->setPlainText(s.LS1.join(u'\n'));
    if (!s.LS2.isEmpty())
        Step2Memo->setPlainText(s.LS2.join(u'\n'));
    if (!s.LS3.isEmpty())
        Step3Memo->setPlainText(s.LS3.join(u'\n'));
    // These two fields are worked out from the step lists, and the memo text is what gets stored.
    // The units differ: 250 in the feed command is shown as 2.50, while the return command counts
    // in tenths, so 25 is shown as 2.5.
    const std::optional<int> feed = CommandValue(s.LS2, "FCCL");
    RolamPrinterSpendOffsetEdit->setText(feed ? Mm(*feed) : QString());
    const std::optional<int> back = CommandValue(s.LS3, "FCCGAA");
    RolamPrinterRetreatEdit->setText(back ? FormatFloat(QStringLiteral("0.0"), *back / 10.0) : QString());
    UseStep1CheckBox->setChecked(s.USESTEP1);
    UseStep2CheckBox->setChecked(s.USESTEP2);
    UseStep3CheckBox->setChecked(s.USESTEP3);
    UseStep1PauseCheckBox->setChecked(s.USEPAUSESTEP1);
    UseStep2PauseCheckBox->setChecked(s.USEPAUSESTEP2);
    UseStep3PauseCheckBox->setChecked(s.USEPAUSESTEP3);
    UseFootSwitchCheckBox->setChecked(s.USEFOOTSWITCH);
    UseContinuousPrintCheckBox->setChecked(s.USECONTINUOUSPRINT);
    FSEnterKeyRadioButton->setChecked(s.USFSENTER);
    FSFreeKeyValueRadioButton->setChecked(!s.USFSENTER);
    FSKeyValEdit->setText(s.FSKEYVAL);
    // 9.
    m_preview = DrawMarkerPreview(MarkerImage->width(), MarkerImage->height());
    // The picture is also kept in m_preview; the label gets its own pixmap made from it. The
    // drawing uses the size of MarkerImage, which is fixed, so nothing is scaled here.
    MarkerImage->setPixmap(QPixmap::fromImage(m_preview));
    m_filling = false;
}

// Returns an empty text when the value is fine, otherwise the message to show. The limits are
// MaxModelUnits / 100 because the fields are in mm: multiplied by 100 an accepted value still fits
// the model. Fields for whole numbers go through the same check, so 2.6 passes and is rounded to 3
// by ReadControls.
QString TMarkerSetup2Dlg::FieldError(const QLineEdit *edit, const QString &text) const
{
    // The print start and the overlap are lengths of the sleeve: their
    // track bars start at 0, and so do they.
    const bool positive = edit == PrinterOffSetEdit || edit == ExtraCoverLengthFactorEdit;
    return FieldValueError(FieldNameOf(edit), text, QStringLiteral("0.00"), positive ? 0 : -MaxModelUnits / 100,
                           MaxModelUnits / 100, m_store);
}

// Takes the controls into m_marker and m_settings, all or nothing: on an unreadable number it
// shows one message, moves the focus to that field and returns false with both copies unchanged.
// With refresh it then calls UpdateControls, so the readouts follow. The address, the port and the
// diameter table are not read here.
bool TMarkerSetup2Dlg::ReadControls(bool refresh)
{
    // A refresh is under way and the controls are half filled. Reading now would mix old and new
    // values, so the call counts as done without reading.
    if (m_filling)
        return true;
    // Every number first: a field that holds none names itself and nothing is taken.
    QString error;
    // After the first error each further call returns 0 without looking, so the first bad field
    // gets the focus and the message. The zeros do no harm because they only land in the working
    // copy, which is then dropped. Dereferencing the result relies on FieldError having refused
    // any text that ReadFloatText can't read. A field of 12.5 with factor 100 gives 1250.
    const auto number = [&](QLineEdit *e, double factor) -> std::int32_t {
        if (!error.isEmpty())
            return 0;
        const QString message = FieldError(e, e->text());
        if (!message.isEmpty()) {
            error = message;
            e->setFocus();
            return 0;
        }
        return RoundToInt32(*ReadFloatText(e->text()) * factor);
    };
    const auto length = [&](QLineEdit *e) { return number(e, 100); };
    const auto whole = [&](QLineEdit *e) { return number(e, 1); };
    // Work goes on in a copy that replaces m_marker only near the end, so an early return leaves
    // the real one as it was.
    TMarker m = m_marker;
    m.HeadSize = length(PrinterHeadSizeEdit);
    m.HeadDistanceY = length(DistanceYPrinterHeadsEdit);
    m.HeadDistanceX = length(DistanceXPrinterHeadsEdit);
    m.PrinterOffset = length(PrinterOffSetEdit);
    m.ExtraCoverLength = length(ExtraCoverLengthFactorEdit);
    m.OffsetLabelY = length(OffsetLabelYEdit);
    m.OffsetBaseX = length(OffsetBaseXEdit);
    m.OffsetBaseY = length(OffsetBaseYEdit);
    m.PassMarkWidth = length(PassMarkWidthEdit);
    m.PassMarkXCenter = length(PassMarkXCenterEdit);
    m.PrinterLengthCorrection = length(PrinterLengthCorrectionEdit);
    m.DiameterColumn = whole(DiameterColEdit);
    m.TextCopies = whole(NoOfTextCopiesEdit);
    const std::int32_t maxLabel = whole(MaxLabelLengthEdit);
    const std::int32_t minMarker = whole(MinMarkerLengthEdit);
    const std::int32_t rotation = whole(NoOfRotationKorrEdit);
    const std::int32_t spendDelay = whole(SpendDelayEdit);
    if (!error.isEmpty()) {
        ShowError(error, m_store.GetText(51));
        return false;
    }
    // 1.
    m.PosLabel = std::uint8_t(std::max(0, PosLabelComboBox->currentIndex()));
    // One pair of radio buttons drives both members, so in this dialog the two are always stored
    // with the same value.
    m.Rotate180 = UseRotationButton->isChecked();
    m.RotateMarker = UseRotationButton->isChecked();
    m.PrintLabelMode = !PrintLabelModeCheckBox->isChecked();
    m.UseRolam = UseRolamCheckBox->isChecked();
    // A combo box without a selection has index -1, which would turn into 255 in the unsigned
    // byte; max makes it 0.
    m.SpendMode = std::uint8_t(std::max(0, SpendModeComboBox->currentIndex()));
    m.UsePassMark = UsePassMarkCheckBox->isChecked();
    // 2. A marker with base mode 0 or 1 is as long as the material.
    const QComboBox *base = m.PrintLabelMode ? PrintLabelBaseModeComboBox : PrintRolamBaseModeComboBox;
    m.BaseMode = std::uint8_t(std::max(0, base->currentIndex()));
    // Replaces the length taken from the marker, but only when the material's length is known.
    // With no job, or a material length of 0, the label keeps the length it had. This has to come
    // before the copies are limited, as that limit is asked of the finished copy.
    if (!m.PrintLabelMode && m.BaseMode <= 1 && CurrentJob && CurrentJob->PrinterLayout.MaterialLength > 0)
        m.LabelLength = CurrentJob->PrinterLayout.MaterialLength;
    // 3.
    m.DiameterControlMode = std::uint8_t(std::max(0, PrinterDiameterCMComboBox->currentIndex()));
    // The mode decides, and UpdateControls sets the tick box from it.
    m.UseTextListDiameter = m.DiameterControlMode == 1;
    if (m.DiameterControlMode == 1) {
        // Takes the value from row 1 of the chosen column as a sample for the whole dialog. The
        // division cuts the fraction off: a cell worth 7.8 becomes 780 and then entry 7. A cell
        // without a number, or one outside the list, leaves the selection alone. It must run
        // before the diameter is read from the box below.
        const std::optional<double> mmValue = ReadFloatText(TextList().Cell(m.DiameterColumn, 1));
        if (mmValue) {
            const int index = RoundToInt32(*mmValue * 100) / 100;
            if (index >= 0 && index < DiameterComboBox->count())
                DiameterComboBox->setCurrentIndex(index);
        }
    }
    // The index is the diameter in mm: entry 7 is stored as 700. No selection counts as 0.
    m.Diameter = std::max(0, DiameterComboBox->currentIndex()) * 100;
    // 4.
    m.CoverFactor = CoverFactors[std::clamp(CoverFactorComboBox->currentIndex(), 0, 3)];
    // 5. No more copies than fit on the label.
    m.ApplyBaseMode = true;
    // Asked only now because the base mode, lengths, diameter and cover factor have to be in
    // place. If 5 copies are wanted and 3 fit, 3 is stored. The field is corrected right here,
    // since a call without refresh would otherwise leave the 5 standing.
    if (m.GetRepeatCount() < m.TextCopies) {
        m.TextCopies = m.GetRepeatCount();
        NoOfTextCopiesEdit->setText(QString::number(m.TextCopies));
    }
    m.ApplyBaseMode = false;
    // 6.
    m.UseCutLabel = UseCutLabelOptionCheckBox->isChecked();
    m.UseSendFixedLabel = UseSendFixedLabelCheckBox->isChecked();
    // From here on nothing can fail. The values below go straight into the real copies, and they
    // were read together with the others above, so a bad one among them would have stopped
    // everything.
    m_marker = m;
    // 7.
    m_settings.MAXLABELENGTH = maxLabel;
    m_settings.MINMARKERLENGTH = minMarker;
    m_settings.KORRNOROTATION = rotation;
    m_settings.SPENDDELAY = spendDelay;
    m_marker.SpendDelay = spendDelay;
    // Must come before the refresh: UpdateControls writes the step lists into the memos and would
    // replace freshly typed commands with the old ones.
    StoreMemos();
    if (refresh)
        UpdateControls();
    return true;
}

// Brings the step lists in m_settings in line with the memos. StoreToOptions and CommandValue work
// on these lists and not on the memos, so they see edits only after this has run.
void TMarkerSetup2Dlg::StoreMemos()
{
    m_settings.LS1 = MemoLines(Step1Memo);
    m_settings.LS2 = MemoLines(Step2Memo);
    m_settings.LS3 = MemoLines(Step3Memo);
}

// Copies into o from three places: the private marker, m_settings, and directly from those
// controls that ReadControls does not take. It checks nothing, so ReadControls and
// ReadDiameterTable must have succeeded before. Members it does not name keep what o already held,
// so callers start from a full set of settings.
void TMarkerSetup2Dlg::StoreToOptions(TMarkerGen2 &o)
{
    const TMarker &m = m_marker;
    o.HEADSIZE = m.HeadSize;
    o.DISTANCEYHEADS = m.HeadDistanceY;
    o.DISTANCEXHEADS = m.HeadDistanceX;
    o.OFFSETLABELX = m.OffsetLabelX;
    o.OFFSETLABELY = m.OffsetLabelY;
    o.OFFSETBASEX = m.OffsetBaseX;
    o.OFFSETBASEY = m.OffsetBaseY;
    o.PRINTERBASEMODE = m.BaseMode;
    o.POSLABEL = m.PosLabel;
    o.ROTATE180 = UseRotationButton->isChecked();
    o.USEROTATEMARKER = UseRotationButton->isChecked();
    o.PRINTLABELMODE = m.PrintLabelMode;
    o.PRINTEROFFSET = m.PrinterOffset;
    o.EXTRACOVERLENGTH = m.ExtraCoverLength;
    o.USEROLAM = m.UseRolam;
    o.SPENDMODE = m.SpendMode;
    o.SPENDDELAY = m_settings.SPENDDELAY;
    o.PRINTERLENGTHCOR = m.PrinterLengthCorrection;
    o.DIAMETERCONTROLMODE = m.DiameterControlMode;
    o.USETLCOLASDIAMETER = m.DiameterControlMode == 1;
    o.TLCOLASDIAMETER = m.DiameterColumn;
    o.NOOFTEXCOPIES = m.TextCopies;
    o.DIAMETER = m.Diameter;
    o.COVERLENGTHFACTOR = m.CoverFactor;
    o.HEAD1COLOR = m.Head1Color;
    o.HEAD2COLOR = m.Head2Color;
    o.LANROLAMIP = IPEdit->text().trimmed();
    // A text that is not a whole number gives port 0; no message is shown for it.
    o.LANROLAMPORT = PortEdit->text().trimmed().toInt();
    o.LS1 = m_settings.LS1;
    o.LS2 = m_settings.LS2;
    o.LS3 = m_settings.LS3;
    o.USESTEP1 = UseStep1CheckBox->isChecked();
    o.USESTEP2 = UseStep2CheckBox->isChecked();
    o.USESTEP3 = UseStep3CheckBox->isChecked();
    o.USEPAUSESTEP1 = UseStep1PauseCheckBox->isChecked();
    o.USEPAUSESTEP2 = UseStep2PauseCheckBox->isChecked();
    o.USEPAUSESTEP3 = UseStep3PauseCheckBox->isChecked();
    o.USEFOOTSWITCH = UseFootSwitchCheckBox->isChecked();
    o.USECONTINUOUSPRINT = UseContinuousPrintCheckBox->isChecked();
    o.USFSENTER = FSEnterKeyRadioButton->isChecked();
    o.FSKEYVAL = FSKeyValEdit->text();
    o.MAXLABELENGTH = m_settings.MAXLABELENGTH;
    o.MINMARKERLENGTH = m_settings.MINMARKERLENGTH;
    o.KORRNOROTATION = m_settings.KORRNOROTATION;
    // Only the sets the table shows are written; those below 3 mm and above 25 mm stay as they are
    // in o.
    for (int d = FirstTableDiameter; d <= LastTableDiameter; ++d)
        o.DiameterSets[std::size_t(d - 1)] = m_settings.DiameterSets[std::size_t(d - 1)];
}

// Writes each cell anew from m_settings and so discards edits in the table that ReadDiameterTable
// has not taken. The table owns the items and deletes the one it replaces, so filling it again
// leaks nothing.
void TMarkerSetup2Dlg::FillDiameterTable()
{
    for (int d = FirstTableDiameter; d <= LastTableDiameter; ++d) {
        const TMarkerDiameterSet &s = m_settings.DiameterSets[std::size_t(d - 1)];
        const int row = d - FirstTableDiameter;
        const auto cell = [&](int col, const QString &text) {
            auto *item = new QTableWidgetItem(text);
            // The first column is the diameter, which follows from the row alone. It is locked
            // because ReadDiameterTable never reads it.
            if (col == 0)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            RolamDiameterOptionsGrid->setItem(row, col, item);
        };
        cell(0, QString::number(d));
        cell(1, Mm(s.SPENDOFFSET));
        cell(2, Mm(s.ADDSPENDOFFSET));
        // The third value counts in tenths and the others in hundredths: 25 is shown as 2.5 here,
        // but 250 as 2.50 in its neighbours. The factors in ReadDiameterTable have to match.
        cell(3, FormatFloat(QStringLiteral("0.0"), s.ADDRETURNOFFSET / 10.0));
        cell(4, Mm(s.KORRSPENDPOS));
    }
}

// Reads into a copy and assigns it only when the whole table could be read; at the first bad cell
// it shows a message, returns false and leaves m_settings unchanged. The table must have been
// filled once, since a missing item counts as an empty text.
bool TMarkerSetup2Dlg::ReadDiameterTable()
{
    std::array<TMarkerDiameterSet, MarkerDiameterSetCount> sets = m_settings.DiameterSets;
    for (int d = FirstTableDiameter; d <= LastTableDiameter; ++d) {
        const int row = d - FirstTableDiameter;
        std::int32_t v[4];
        // The reverse of the scaling in FillDiameterTable, column by column: 2.5 in the third
        // value column becomes 25, in the others 250.
        const double factors[4] = {100, 100, 10, 100};
        for (int col = 1; col <= 4; ++col) {
            const QTableWidgetItem *item = RolamDiameterOptionsGrid->item(row, col);
            const std::optional<double> n = ReadFloatText(item ? item->text() : QString());
            if (!n) {
                const QString header = RolamDiameterOptionsGrid->horizontalHeaderItem(col)->text();
                // The cell is named by its column heading and the diameter, not the row number, so
                // row 4 is reported as 7.
                ShowError(FieldValueError(header + u' ' + QString::number(d), item ? item->text() : QString(),
                                          QStringLiteral("0.00"), -MaxModelUnits, MaxModelUnits, m_store),
                          m_store.GetText(51));
                return false;
            }
            v[col - 1] = RoundToInt32(*n * factors[col - 1]);
        }
        // The values go in by position. The order of the members in TMarkerDiameterSet must
        // therefore be that of the columns in FillDiameterTable.
        sets[std::size_t(d - 1)] = {v[0], v[1], v[2], v[3]};
    }
    m_settings.DiameterSets = sets;
    return true;
}

// Entry point for a measured diameter, which arrives as text such as "7". The match is exact, so a
// text that is no entry keeps the selection; the controls are read and refreshed in both cases.
void TMarkerSetup2Dlg::SelectCableDiameter(const QString &text)
{
    const int index = DiameterComboBox->findText(text);
    if (index >= 0)
        DiameterComboBox->setCurrentIndex(index);
    ReadControls(true);
}

// Draws the marker to scale as a stack of bands, with the copies on the label band. At least one
// pixel each way is used, so the painter gets a real image. When there is no width or length to
// scale by, the plain grey picture is returned, with the base mode flag cleared on that path as
// well.
QImage TMarkerSetup2Dlg::DrawMarkerPreview(int width, int height)
{
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image.fill(FromWindows(0x808080));
    TMarker &m = m_marker;
    m.ApplyBaseMode = true;
    const std::int32_t total = m.GetTotalLength();
    if (m.LabelWidth <= 0 || total <= 0) {
        m.ApplyBaseMode = false;
        return image;
    }
    // One scale for both directions, chosen so that the marker fits with 20 pixels free on each
    // side. For 200 x 420 pixels, a width of 2000 and a total of 4000, the candidates are 160 /
    // 2000 = 0.08 and 380 / 4000 = 0.095. The smaller one wins, and the marker is 160 x 320 pixels
    // at x 20, y 50.
    const double s = std::min(double(width - 40) / m.LabelWidth, double(height - 40) / total);
    QPainter p(&image);
    p.setPen(Qt::white);
    const double w = m.LabelWidth * s;
    const double x = (width - w) / 2;
    double y = (height - total * s) / 2;
    // Draws a strip at y and moves y to its lower edge, so the order of the calls is the order of
    // the bands from top to bottom. A change of order moves the label, whose rectangle the copies
    // are placed by.
    const auto band = [&](std::int32_t length, std::uint32_t colour) {
        const QRectF r(x, y, w, length * s);
        p.fillRect(r, FromWindows(colour));
        p.drawRect(r);
        y += length * s;
        return r;
    };
    band(m.ExtraCoverLength, 0xA4A0A0);
    if (m.GetLengthPadding() > 0)
        band(m.GetLengthPadding(), 0xF0CAA6);
    band(m.GetWrapLength(), 0xC0C0C0);
    const QRectF label = band(m.GetLabelLength(), 0xFFFFFF);
    band(m.PrinterOffset, 0xC0C0C0);
    // Base mode 0 has one box that covers the label. In the others there is a box for each copy,
    // counted from 1, and a count below 1 draws none.
    const int copies = m.BaseMode != 0 ? std::max(0, m.TextCopies) : 1;
    for (int n = 1; n <= copies; ++n) {
        // The rectangles are in 1/100 mm from the label's top left corner; the next step scales
        // them and shifts them to the label band.
        const TMarkerRect r = m.BaseMode != 0 ? m.GetRepeatRect(n) : TMarkerRect{0, 0, m.LabelWidth, m.LabelLength};
        const QRectF box(label.left() + r.Left * s, label.top() + r.Top * s, (r.Right - r.Left) * s,
                         (r.Bottom - r.Top) * s);
        p.fillRect(box, Qt::white);
        p.setPen(QColor(255, 0, 0));
        p.drawRect(box);
        if (!m_jobPicture.isNull()) {
            // Mirroring both ways equals a half turn, so the picture stands upside down unless
            // RotateMarker is set.
            const QImage picture = m.RotateMarker ? m_jobPicture : m_jobPicture.mirrored(true, true);
            // The picture is stretched to the box without keeping its proportions. The two pixels
            // left on each side keep the red frame visible.
            p.drawImage(box.adjusted(2, 2, -2, -2), picture);
        }
    }
    m.ApplyBaseMode = false;
    return image;
}

// Writes at once, but after the queued server lines, so the log keeps the order in which things
// happened: a "DISCONNECTED!" never stands above replies that came before it.
void TMarkerSetup2Dlg::Log(const QString &who, const QString &text)
{
    FlushLog();
    Memo1->appendPlainText(who + u' ' + text);
}

// Writes the queue as one block of text, because a change of the memo per line would be slow when
// much arrives. The timer is stopped first, since after this call there is nothing left for it to
// write; ReadServerLines starts it for the next lines.
void TMarkerSetup2Dlg::FlushLog()
{
    m_logTimer.stop();
    if (m_pendingLog.empty())
        return;
    QString text;
    for (const QString &line : m_pendingLog) {
        if (!text.isEmpty())
            text += u'\n';
        text += line;
    }
    // A full log is replaced at once rather than pushed out line by line.
    if (m_pendingLog.size() >= std::size_t(ConsoleLogLines))
        Memo1->setPlainText(text);
    else
        Memo1->appendPlainText(text);
    m_pendingLog.clear();
}

// Reads one slice of at most 16 KB and queues the lines it completes; the start of an unfinished
// line stays in m_serverLines for the next slice. The result says whether there were any bytes,
// not whether there was a line, and ends the loop in ClientDisconnected. The caller must have
// checked m_client.
bool TMarkerSetup2Dlg::ReadServerBuffer()
{
    const QByteArray bytes = m_client->Read(ConsoleReadBuffer);
    std::vector<TReplyLine> lines;
    m_serverLines.Feed(bytes, lines);
    for (const TReplyLine &line : lines) {
        // Latin-1 turns each byte into one character, so control bytes and text in another
        // encoding can't make the conversion fail. trimmed takes off the line ending and other
        // blanks around the text.
        QString text = QStringLiteral("SERVER ") + QString::fromLatin1(line.Text).trimmed();
        // A line over the limit is marked as shortened, with the limit in the message, so the user
        // doesn't take the part shown for the whole reply.
        if (line.Cut)
            text += u' ' + m_store.GetText(99400).arg(ConsoleLongestLine);
        QueueLog(std::move(text));
    }
    return !bytes.isEmpty();
}

void TMarkerSetup2Dlg::QueueLog(QString line)
{
    // Only the latest lines are kept.
    m_pendingLog.push_back(std::move(line));
    // One line in, at most one out, so a single test is enough to hold the limit. When more
    // arrives between two flushes than the log can show, the oldest lines are lost.
    if (m_pendingLog.size() > std::size_t(ConsoleLogLines))
        m_pendingLog.pop_front();
}

// Answers the socket's signal and also calls itself through the event loop while bytes remain. The
// log timer is started only when it is not running, so steady traffic can't keep pushing the write
// back: lines appear about 100 ms after the first one.
void TMarkerSetup2Dlg::ReadServerLines()
{
    // A queued call may run when the dialog no longer has a socket.
    if (!m_client)
        return;
    // At most one read buffer a call: the window gets its turn between
    // two calls, however fast the transport sends.
    ReadServerBuffer();
    // The log is written a few times a second, not for every line.
    if (!m_pendingLog.empty() && !m_logTimer.isActive())
        m_logTimer.start();
    // Whatever is left waits for the next turn of the event loop.
    if (m_client->BytesAvailable() > 0 && !m_readQueued) {
        // Keeps at most one follow-up call waiting. Without it each signal that comes in the
        // meantime would add another chain of calls. The flag is cleared before the call, so that
        // the call can queue the next one.
        m_readQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_readQueued = false;
            ReadServerLines();
        });
    }
}

// Clears the flag so that a later break counts as the transport's doing until the user closes the
// connection.
void TMarkerSetup2Dlg::ClientConnected()
{
    m_closingByUser = false;
    Log(QStringLiteral("CLIENT"), QStringLiteral("CONNECTED!"));
    UpdateConsoleButtons();
}

// Puts the end of a connection in the log in the right order: the remaining bytes first, then a
// last line that never got its line ending, then the message itself, whose Log call flushes the
// queue before writing.
void TMarkerSetup2Dlg::ClientDisconnected()
{
    if (!m_client)
        return;
    // What the transport sent before it went comes first; nothing more can
    // arrive, and the socket holds no more than its read buffer.
    while (m_client->BytesAvailable() > 0 && ReadServerBuffer()) {
    }
    if (!m_serverLines.Pending().isEmpty())
        QueueLog(QStringLiteral("SERVER ") + QString::fromLatin1(m_serverLines.Pending()).trimmed());
    // The unfinished line has just been logged; left in place it would become the start of the
    // next connection's first line.
    m_serverLines.Clear();
    // The peer's address is added only when the other side ended the connection. m_peer is the
    // target of the last connect click, so it holds even if the fields have been edited since.
    QString text = QStringLiteral("DISCONNECTED!");
    if (!m_closingByUser)
        text += u' ' + m_store.GetText(99840).arg(m_peer);
    m_closingByUser = false;
    Log(QStringLiteral("CLIENT"), text);
    UpdateConsoleButtons();
}

// ConnectButton is left out on purpose of this switch: it may be pressed at any time, as its
// handler drops an existing connection first. With no socket both buttons are off.
void TMarkerSetup2Dlg::UpdateConsoleButtons()
{
    const bool connected = m_client && m_client->GetState() == NetSocket::State::Connected;
    DisconnectButton->setEnabled(connected);
    SendButton->setEnabled(connected);
}

void TMarkerSetup2Dlg::ConnectButtonClick()
{
    if (!m_client)
        return;
    // If the abort reports a disconnect, it belongs to the user's click and must not be logged as
    // a loss. The flag is cleared by hand afterwards because an abort without a connection may
    // report nothing, and the flag would then hide a real loss later.
    m_closingByUser = true;
    m_client->Abort();
    m_closingByUser = false;
    const QString host = IPEdit->text().trimmed();
    const quint16 port = quint16(PortEdit->text().trimmed().toUInt());
    // Noted before the attempt, for the message in ClientDisconnected.
    m_peer = QStringLiteral("%1:%2").arg(host).arg(port);
    m_client->ConnectToHost(host, port);
}

void TMarkerSetup2Dlg::DisconnectButtonClick()
{
    if (!m_client || m_client->GetState() != NetSocket::State::Connected)
        return;
    // Logged when the socket has closed, after what was still to be sent.
    m_closingByUser = true;
    // Returns without waiting for the close. The flag set above stays until ClientDisconnected
    // reads and clears it, which also writes the log entry and switches the buttons.
    m_client->Disconnect();
}

void TMarkerSetup2Dlg::SendButtonClick()
{
    if (!m_client || m_client->GetState() != NetSocket::State::Connected)
        return;
    // The text goes out as typed with a line ending added; there is no framing, so the user has to
    // type any that is needed. Characters outside Latin-1 do not survive the conversion.
    m_client->Write(SendCMDEdit->text().toLatin1() + "\r\n");
}

// Turns a failed write into a message with the file's path and the result false, so callers can
// leave the settings in memory alone. Only IniWriteError is caught; any other exception goes on to
// the caller.
bool TMarkerSetup2Dlg::WriteSettingsFile(const QString &fileName, const TMarkerGen2 &settings)
{
    try {
        WriteMarkerGen2Settings(fileName, settings);
        return true;
    } catch (const IniWriteError &e) {
        ShowError(m_store.GetText(88626) + u'\n' + e.path(), m_store.GetText(51));
        return false;
    }
}

void TMarkerSetup2Dlg::SaveDefaultButtonClick()
{
    // While this is set UpdateControls does nothing, so no refresh can rewrite the controls in the
    // middle of the read. It is cleared before the result is tested, so a failed read doesn't
    // leave the dialog frozen.
    m_saving = true;
    const bool read = ReadControls(false);
    m_saving = false;
    if (!read || !ReadDiameterTable())
        return;
    // Starts from the current settings because StoreToOptions fills only part of them; values
    // without a control, such as COMPORT, thus reach the file unchanged.
    TMarkerGen2 options = CurrentMarkerSettings();
    StoreToOptions(options);
    if (!WriteSettingsFile(QDir(SettingsDir).filePath(QStringLiteral("zavedevi.ini")), options))
        return;
    // Taken over only after the file has been written, so a failed write leaves the running
    // program with its former settings.
    if (ProgramOptions)
        ProgramOptions->MarkerGen2 = options;
    ShowMessage({m_store.GetText(224), m_store.GetText(51), MessageIcon::Information, MessageButton::Ok});
}

void TMarkerSetup2Dlg::SaveConfigButtonClick()
{
    const QString file = AskSaveFile ? AskSaveFile(m_store.GetText(88625) + QStringLiteral(" (*.ini)")) : QString();
    // The name is asked for first and the fields are read only if one was given, so cancelling the
    // chooser never brings up a message about a field.
    if (file.isEmpty() || !ReadControls(false) || !ReadDiameterTable())
        return;
    TMarkerGen2 options = CurrentMarkerSettings();
    StoreToOptions(options);
    // Saving to a file of the user's choice makes these the program's current settings too, as
    // with the default file, but without a message of success.
    if (WriteSettingsFile(file, options) && ProgramOptions)
        ProgramOptions->MarkerGen2 = options;
}

void TMarkerSetup2Dlg::LoadConfigButtonClick()
{
    const QString file = AskOpenFile ? AskOpenFile(m_store.GetText(88625) + QStringLiteral(" (*.ini)")) : QString();
    if (file.isEmpty() || !ProgramOptions)
        return;
    TUserFileRefusal refusal;
    // The file is read straight into the program's settings, so what it loads stays in force even
    // when the dialog is cancelled afterwards. If the file is refused, the reason is shown and the
    // private marker and the controls are left alone.
    if (!ReadMarkerGen2Settings(file, ProgramOptions->MarkerGen2, &refusal)) {
        ShowError(UserFileRefusalText(m_store, refusal), m_store.GetText(51));
        return;
    }
    m_marker.LoadFromSettings(ProgramOptions->MarkerGen2);
    // Only a step list the private copy does not have takes the memo's lines.
    const auto fill = [](QStringList &list, const QPlainTextEdit *memo) {
        if (list.isEmpty())
            list = MemoLines(memo);
    };
    fill(m_settings.LS1, Step1Memo);
    fill(m_settings.LS2, Step2Memo);
    fill(m_settings.LS3, Step3Memo);
    // The table has its own call because UpdateControls does not touch it.
    FillDiameterTable();
    UpdateControls();
}

// The flag is set before reject ends the event loop in Execute, so the code that goes on from
// there already finds the output marked as cancelled.
void TMarkerSetup2Dlg::CancelButtonClick()
{
    OutputState().OutputCancelled = true;
    reject();
}

} // namespace lx
