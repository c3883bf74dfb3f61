/*
 * Fills, checks and stores two modal option dialogs, one for a configured machine and one for the
 * GGIS handshake and parity. Each constructor builds the widgets and ends with Translate, which
 * gives them their texts; the LoadFromOptions methods copy the options into the widgets and the
 * StoreToOptions methods write them back. The machine dialog keeps tool usage, colours and sizes
 * in the working copy m_tools, and ShowToolTable redraws the grid from it, so the options change
 * only after StoreToOptions has parsed every number. MachineIndex picks the machine block and must
 * be set before EditMachine.
 */
#include "settings/machine_property_dialog.h"

#include <QPushButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

#include "model/windows_color.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "settings/color_choice_dialog.h"
#include "settings/dialog_controls_widget.h"
#include "settings/length_fields.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// The protocol types of the items "DML2", "HPGL", "QXF", "QXF2", "VEVAZORU",
// "CNC DIN66025", "GGIS".
constexpr std::uint8_t kItemTypes[] = {2, 1, 0, 5, 6, 7, 4};
// An index into the combo box, not a protocol type: item 5 stands for type 7 in kItemTypes.
constexpr int kCncItem = 5;

// The box starts without a parent; the layout it is added to later hands it to the widget that
// owns the layout, which then deletes it.
QCheckBox *Check(const char *name)
{
    return Named(new QCheckBox, name);
}
QLabel *Label(const char *name)
{
    return Named(new QLabel, name);
}

// Turns typed text into the stored integer: the number times the factor, with the fraction cut off
// toward zero. With a factor of 100, 12.349 becomes 1234.9 and is stored as 1234. Text that is no
// number gives nullopt, so callers can tell it from a typed 0.
std::optional<std::int32_t> Truncated(const QString &text, double factor)
{
    const std::optional<double> v = ReadFloatText(text);
    if (!v)
        return std::nullopt;
    // The clamp has to come before the cast, because converting a double outside the 32-bit range
    // to an integer is undefined. A product of 3000000000 is stored as 2147483647.
    return std::int32_t(std::clamp(std::trunc(*v * factor), -2147483648.0, 2147483647.0));
}

} // namespace

// Searches kItemTypes for the type and returns its position, which is also the combo box index:
// type 5 gives item 3. Type 3 is not in the table and gives -1, which selects nothing in a combo
// box.
int ProtocolItemOfType(std::uint8_t protocolType)
{
    for (int i = 0; i < int(std::size(kItemTypes)); ++i)
        if (kItemTypes[i] == protocolType)
            return i;
    return -1;
}

// The reverse lookup: item 5 gives type 7. An item out of range gives 0, which is also the type of
// item 2, so a caller must test for "nothing selected" itself, as StoreToOptions does.
std::uint8_t ProtocolTypeOfItem(int item)
{
    return item >= 0 && item < int(std::size(kItemTypes)) ? kItemTypes[item] : 0;
}

TMachinePropertyDialog::TMachinePropertyDialog(TProgramOptionValues &options, TLanguagePropertyDialog &store,
                                               QWidget *parent)
    : BaseDialog(parent)
    , m_options(options)
    , m_store(store)
    , m_translation(store, TranslationSlot::MachinePropertyDialog, [this] { Translate(); })
{
    setObjectName(QStringLiteral("MachinePropertyDialog"));
    PageControl = Named(new QTabWidget, "PageControl");
    // Tabs get an empty title here; Translate supplies the text. The reference parameter lets the
    // lambda set the member pointer while it adds the page.
    const auto page = [this](QWidget *&p, const char *name) {
        p = Named(new QWidget, name);
        PageControl->addTab(p, QString());
    };
    page(GeneralSheet, "GeneralSheet");
    page(PortSheet, "PortSheet");
    page(ToolSheet, "ToolSheet");
    page(ExtrasSheet, "ExtrasSheet");

    UseAsDefaultCheckBox = Check("UseAsDefaultCheckBox");
    UseDriverCheckBox = Check("UseDriverCheckBox");
    SortCuttersCheckBox = Check("SortCuttersCheckBox");
    SendToFileCheckBox = Check("SendToFileCheckBox");
    UseNetworkCheckBox = Check("UseNetworkCheckBox");
    AutoFeederCheckBox = Check("AutoFeederCheckBox");
    ToolChangerCheckBox = Check("ToolChangerCheckBox");
    UseColorForToolChangerCheckBox = Check("UseColorForToolChangerCheckBox");
    NormalCheckBox = Check("NormalCheckBox");
    CutOutCheckBox = Check("CutOutCheckBox");
    MarginCheckBox = Check("MarginCheckBox");
    ProtocolComboBox = Named(new QComboBox, "ProtocolComboBox");
    // The order must match kItemTypes and kCncItem, since the index alone links an item to its
    // protocol type.
    ProtocolComboBox->addItems({"DML2", "HPGL", "QXF", "QXF2", "VEVAZORU", "CNC DIN66025", "GGIS"});
    PortComboBox = Named(new QComboBox, "PortComboBox");
    // The index is stored as the port number, so COM1 is 0 and COM4 is 3; LoadFromOptions relies
    // on the same four items.
    PortComboBox->addItems({"COM1", "COM2", "COM3", "COM4"});
    BaudRateComboBox = Named(new QComboBox, "BaudRateComboBox");
    // LoadFromOptions and StoreToOptions map these two rates by index; a rate added here needs a
    // case in both.
    BaudRateComboBox->addItems({"9600", "19200"});
    ProtocolLabel = Label("ProtocolLabel");
    PortLabel = Label("PortLabel");
    BaudRateLabel = Label("BaudRateLabel");
    XYSizeCaptionLabel = Label("XYSizeCaptionLabel");
    XYSizeLabel = Label("XYSizeLabel");
    ZSizeLabel = Label("ZSizeLabel");
    XYSpeedLabel = Label("XYSpeedLabel");
    ZSpeedLabel = Label("ZSpeedLabel");
    ZSizeUnitLabel = Label("ZSizeUnitLabel");
    XYSpeedUnitLabel = Label("XYSpeedUnitLabel");
    ZSpeedUnitLabel = Label("ZSpeedUnitLabel");
    ToolHintLabel = Label("ToolHintLabel");
    ToolHintLabel->setWordWrap(true);
    ZSizeEdit = Named(new QLineEdit, "ZSizeEdit");
    XYSpeedEdit = Named(new QLineEdit, "XYSpeedEdit");
    ZSpeedEdit = Named(new QLineEdit, "ZSpeedEdit");
    for (QLineEdit *e : {ZSizeEdit, XYSpeedEdit, ZSpeedEdit})
        e->setMaximumWidth(90);

    auto *general = new QGridLayout(GeneralSheet);
    AddRow(general, ProtocolLabel, ProtocolComboBox);
    AddRow(general, XYSizeCaptionLabel, XYSizeLabel);
    AddRow(general, ZSizeLabel, ZSizeEdit, ZSizeUnitLabel);
    AddRow(general, XYSpeedLabel, XYSpeedEdit, XYSpeedUnitLabel);
    AddRow(general, ZSpeedLabel, ZSpeedEdit, ZSpeedUnitLabel);
    // rowCount is read anew for each box, so each lands on a row of its own below the previous
    // one, across three columns.
    for (QCheckBox *c : {UseDriverCheckBox, SortCuttersCheckBox, UseAsDefaultCheckBox})
        general->addWidget(c, general->rowCount(), 0, 1, 3);
    // The empty row and column after the last used ones take the spare space, which keeps the
    // fields together at the top left.
    general->setRowStretch(general->rowCount(), 1);
    general->setColumnStretch(3, 1);

    auto *port = new QGridLayout(PortSheet);
    AddRow(port, PortLabel, PortComboBox);
    AddRow(port, BaudRateLabel, BaudRateComboBox);
    port->addWidget(SendToFileCheckBox, port->rowCount(), 0, 1, 2);
    port->addWidget(UseNetworkCheckBox, port->rowCount(), 0, 1, 2);
    port->setRowStretch(port->rowCount(), 1);
    port->setColumnStretch(2, 1);

    ToolSizeGrid = Named(new QTableWidget(MachineToolCount, 4), "ToolSizeGrid");
    ToolSizeGrid->verticalHeader()->hide();
    ToolSizeGrid->horizontalHeader()->setStretchLastSection(true);
    ToolSizeGrid->setColumnWidth(0, 40);
    ToolSizeGrid->setColumnWidth(1, 90);
    ToolSizeGrid->setColumnWidth(2, 200);
    ToolSizeGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ToolSizeGrid->setMinimumSize(460, 270);
    // The panel is a direct child of the sheet and belongs to no layout, so ToolSizeGridSelectCell
    // can place it freely over the grid.
    ToolUsePanel = Named(new QFrame(ToolSheet), "ToolUsePanel");
    ToolUsePanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    ToolUsePanel->setAutoFillBackground(true);
    auto *use = new QVBoxLayout(ToolUsePanel);
    for (QCheckBox *c : {NormalCheckBox, CutOutCheckBox, MarginCheckBox}) {
        use->addWidget(c);
        // toggled also fires when code calls setChecked, not only on a user's click. That is why
        // ToolSizeGridSelectCell clears m_usageWriting while it fills the boxes.
        connect(c, &QCheckBox::toggled, this, &TMachinePropertyDialog::ToolUsageCheckBoxClick);
    }
    ToolUsePanel->hide();
    ToolGroupLabel = Named(new QGroupBox, "ToolGroupLabel");
    auto *tools = new QVBoxLayout(ToolGroupLabel);
    tools->addWidget(ToolSizeGrid);
    tools->addWidget(ToolHintLabel);
    auto *toolPage = new QVBoxLayout(ToolSheet);
    toolPage->addWidget(ToolGroupLabel);
    connect(ToolSizeGrid, &QTableWidget::cellClicked, this, &TMachinePropertyDialog::ToolSizeGridSelectCell);

    AccessoryGroupLabel = Named(new QGroupBox, "AccessoryGroupLabel");
    auto *acc = new QVBoxLayout(AccessoryGroupLabel);
    for (QCheckBox *c : {AutoFeederCheckBox, ToolChangerCheckBox, UseColorForToolChangerCheckBox})
        acc->addWidget(c);
    auto *extras = new QVBoxLayout(ExtrasSheet);
    extras->addWidget(AccessoryGroupLabel);
    extras->addStretch();

    // A page change closes the usage panel, so it is not still open when the user comes back to
    // the tool page.
    connect(PageControl, &QTabWidget::currentChanged, ToolUsePanel, &QWidget::hide);
    // activated fires only for a choice by the user, and clicked below likewise ignores
    // setChecked. LoadFromOptions therefore calls ProtocolComboBoxChange and EnablePortSettings
    // itself after it has set the widgets.
    connect(ProtocolComboBox, &QComboBox::activated, this, &TMachinePropertyDialog::ProtocolComboBoxChange);
    connect(SendToFileCheckBox, &QCheckBox::clicked, this, &TMachinePropertyDialog::EnablePortSettings);
    connect(UseNetworkCheckBox, &QCheckBox::clicked, this, &TMachinePropertyDialog::EnablePortSettings);

    auto *content = new QVBoxLayout(contentArea());
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(PageControl);
    // Must stay last: it sets captions on all the widgets made above, and its ShowToolTable call
    // creates the grid items that later code reads without a null test.
    Translate();
}

// Returns the block in the options themselves, not a copy, so writing to it changes the settings
// at once. The at() call throws for an index outside the list; EditMachine tests the index
// beforehand.
TMachineConfigBlock &TMachinePropertyDialog::Machine()
{
    return m_options.MachineList.at(std::size_t(MachineIndex));
}

// Derives the state from both boxes each time instead of from the one clicked. If both are checked
// and one is then cleared, the port fields stay disabled.
void TMachinePropertyDialog::EnablePortSettings()
{
    // Output to a file or the network leaves the port unused, whichever box came last.
    const bool port = !SendToFileCheckBox->isChecked() && !UseNetworkCheckBox->isChecked();
    PortComboBox->setEnabled(port);
    BaudRateComboBox->setEnabled(port);
}

// The CNC protocol rules out the tool changer: the box is cleared as well as disabled, so
// StoreToOptions saves false for it. Switching to another protocol enables the box again but does
// not bring back the earlier check mark.
void TMachinePropertyDialog::ProtocolComboBoxChange()
{
    if (ProtocolComboBox->currentIndex() == kCncItem) {
        ToolChangerCheckBox->setChecked(false);
        ToolChangerCheckBox->setEnabled(false);
    } else {
        ToolChangerCheckBox->setEnabled(true);
    }
}

// Rewrites every row from m_tools in the current length unit. Text typed into the size column has
// to be read into m_tools before this runs if it is to survive, as ToolUsageCheckBoxClick does.
void TMachinePropertyDialog::ShowToolTable()
{
    const TLengthUnit u = CurrentLengthUnit();
    for (int row = 0; row < MachineToolCount; ++row) {
        const TMachineTool &t = m_tools[std::size_t(row)];
        QStringList usage;
        // Usage is a bit mask: 1, 2 and 4 stand for the three check boxes. A value of 5 lists the
        // captions of NormalCheckBox and MarginCheckBox, joined by a comma, with the ampersand
        // that marks the shortcut key removed.
        if (t.Usage & 1)
            usage << NormalCheckBox->text().remove(u'&');
        if (t.Usage & 2)
            usage << CutOutCheckBox->text().remove(u'&');
        if (t.Usage & 4)
            usage << MarginCheckBox->text().remove(u'&');
        const QString cells[3] = {QString::number(row + 1), LengthText(t.Size, u), usage.join(u',')};
        for (int c = 0; c < 3; ++c) {
            QTableWidgetItem *item = ToolSizeGrid->item(row, c);
            // Items are made on the first call and reused afterwards; the grid owns them once
            // setItem has taken them.
            if (!item) {
                item = new QTableWidgetItem;
                ToolSizeGrid->setItem(row, c, item);
            }
            item->setText(cells[c]);
            // Only the size in column 1 can be typed into; the row number and the usage text are
            // derived from other data.
            item->setFlags(c == 1 ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                  : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
        QTableWidgetItem *color = ToolSizeGrid->item(row, 3);
        if (!color) {
            color = new QTableWidgetItem;
            ToolSizeGrid->setItem(row, 3, color);
        }
        // Without the selectable flag the cell gets no selection highlight, which would cover the
        // colour it shows.
        color->setFlags(Qt::ItemIsEnabled);
        color->setBackground(QColor::fromRgb(RgbFromColor(t.Color)));
    }
}

// Columns 2 and 3 open an editor for the clicked row; a click in column 0 or 1 just closes the
// usage panel, and column 1 is edited in the cell itself.
void TMachinePropertyDialog::ToolSizeGridSelectCell(int row, int column)
{
    if (row < 0 || row >= MachineToolCount)
        return;
    if (column == 2) {
        // Holds back ToolUsageCheckBoxClick while the boxes change one by one. Otherwise, with the
        // boxes still showing 2 from the row before and this row at 5, the first setChecked would
        // store 1 | 2 = 3 in this row.
        m_usageWriting = false;
        m_toolRow = row;
        const std::uint8_t usage = m_tools[std::size_t(row)].Usage;
        NormalCheckBox->setChecked(usage & 1);
        CutOutCheckBox->setChecked(usage & 2);
        MarginCheckBox->setChecked(usage & 4);
        // The panel opens beside the cell, its right edge at the cell's left.
        const QRect cell = ToolSizeGrid->visualRect(ToolSizeGrid->model()->index(row, column));
        // The cell rectangle is relative to the grid's viewport, but the panel is a child of
        // ToolSheet, so the position has to be converted before the move.
        const QPoint topLeft = ToolSizeGrid->viewport()->mapTo(ToolSheet, cell.topLeft());
        // No layout sizes the panel, and the captions differ in length by language, so the size is
        // settled before its width is used below.
        ToolUsePanel->adjustSize();
        // max keeps the panel from leaving the sheet on the left: a cell at x = 150 with a panel
        // 180 wide would give -30 and gives 0 instead.
        ToolUsePanel->move(std::max(0, topLeft.x() - ToolUsePanel->width()), topLeft.y());
        ToolUsePanel->show();
        // The grid's group box joined the sheet after the panel and would lie on top of it without
        // this.
        ToolUsePanel->raise();
        ToolUsePanel->setFocus();
        m_usageWriting = true;
    } else if (column == 3) {
        ToolUsePanel->hide();
        m_toolRow = row;
        // A cancelled choice gives no value and leaves the tool as it is. A chosen colour goes
        // into m_tools only, so it reaches the machine through StoreToOptions.
        if (const std::optional<std::int32_t> chosen = ChooseColor(m_tools[std::size_t(row)].Color, this)) {
            m_tools[std::size_t(row)].Color = *chosen;
            ShowToolTable();
        }
    } else {
        ToolUsePanel->hide();
    }
}

// Runs on every toggle of the three usage boxes and rebuilds the whole mask of the row m_toolRow:
// Normal and Margin checked give 1 | 4 = 5. The table is then redrawn so that its usage text
// follows at once.
void TMachinePropertyDialog::ToolUsageCheckBoxClick()
{
    if (!m_usageWriting)
        return;
    m_tools[std::size_t(m_toolRow)].Usage = std::uint8_t((NormalCheckBox->isChecked() ? 1 : 0)
                                                         | (CutOutCheckBox->isChecked() ? 2 : 0)
                                                         | (MarginCheckBox->isChecked() ? 4 : 0));
    // The sizes typed so far stay.
    const TLengthUnit u = CurrentLengthUnit();
    // The texts are read back first because ShowToolTable overwrites them. A cell that holds no
    // number is passed over here, keeps its last size in m_tools and shows that size again after
    // the redraw.
    for (int row = 0; row < MachineToolCount; ++row)
        if (const std::optional<std::int32_t> size = Truncated(ToolSizeGrid->item(row, 1)->text(), u.factor))
            m_tools[std::size_t(row)].Size = *size;
    ShowToolTable();
}

// Brings every widget and the working copy to the state of the chosen machine. Nothing is written
// to the options, so closing without OK leaves the machine unchanged.
void TMachinePropertyDialog::LoadFromOptions()
{
    const TMachineConfigBlock &m = Machine();
    const TLengthUnit u = CurrentLengthUnit();
    m_toolRow = 0;
    m_usageWriting = true;
    ToolUsePanel->hide();
    // MachineDefaultIndex counts from 1 and MachineIndex from 0: a default of 3 matches machine 2.
    // For the machine that is already the default the box is checked and locked, so the default
    // can only move by choosing another machine.
    const bool isDefault = MachineIndex == m_options.MachineDefaultIndex - 1;
    UseAsDefaultCheckBox->setChecked(isDefault);
    UseAsDefaultCheckBox->setEnabled(!isDefault);
    // Only the translated text is cut to 30 characters; maker and name follow in full. The title
    // is set here and not in Translate because it depends on the machine.
    setWindowTitle(m_store.GetText(25500).left(30) + m.Maker + QStringLiteral(" [") + m.Name + u']');
    // A copy, so edits in the grid stay apart from the stored tools. It must be taken before
    // ShowToolTable, which draws from m_tools.
    m_tools = m.Tools;
    ShowToolTable();
    ToolChangerCheckBox->setChecked(m.ToolChanger);
    UseColorForToolChangerCheckBox->setChecked(m.UseColorForToolChanger);
    // A port number above 3 has no item and shows as COM1; StoreToOptions then saves 0 for it.
    PortComboBox->setCurrentIndex(m.Port <= 3 ? m.Port : 0);
    // A protocol the dialog does not list shows none and stays stored.
    ProtocolComboBox->setCurrentIndex(ProtocolItemOfType(m.ProtocolType));
    // Has to follow both the stored tool changer value and the protocol selection above, as it
    // clears the box for the CNC item.
    ProtocolComboBoxChange();
    // A rate other than the two listed selects nothing, and StoreToOptions then leaves the stored
    // rate alone.
    BaudRateComboBox->setCurrentIndex(m.BaudRate == 9600 ? 0 : m.BaudRate == 19200 ? 1 : -1);
    UseDriverCheckBox->setChecked(m.Active);
    SortCuttersCheckBox->setChecked(m.Optimize);
    SendToFileCheckBox->setChecked(m.SendToFile);
    UseNetworkCheckBox->setChecked(m.UseNetwork);
    AutoFeederCheckBox->setChecked(m.AutoFeeder);
    // The working area is for display only and is shown in whole units: with a factor of 100, an
    // XSize of 12345 reads 123. StoreToOptions does not write it back.
    XYSizeLabel->setText(QString::number(std::trunc(m.XSize / u.factor), 'f', 0) + u'x'
                         + QString::number(std::trunc(m.YSize / u.factor), 'f', 0) + u' ' + u.name);
    ZSizeEdit->setText(LengthText(m.ZSize, u));
    XYSpeedEdit->setText(LengthText(m.XYSpeed, u));
    ZSpeedEdit->setText(LengthText(m.ZSpeed, u));
    ZSizeUnitLabel->setText(u.name);
    XYSpeedUnitLabel->setText(u.name + u'/' + MessageText(65));
    ZSpeedUnitLabel->setText(u.name + u'/' + MessageText(65));
    EnablePortSettings();
}

// Works in two passes: all texts are parsed into locals first, and the machine block is touched
// only when every one is valid. Returning false therefore means that neither the options nor
// m_tools have changed, and the field at fault is in view.
bool TMachinePropertyDialog::StoreToOptions()
{
    const TLengthUnit u = CurrentLengthUnit();
    // Every number first: a field that is no number stores nothing.
    std::array<std::int32_t, 3> values{};
    // The order decides which field each entry of values belongs to: 0 is ZSize, 1 is XYSpeed, 2
    // is ZSpeed.
    const std::array<QLineEdit *, 3> edits{ZSizeEdit, XYSpeedEdit, ZSpeedEdit};
    for (std::size_t i = 0; i < edits.size(); ++i) {
        const std::optional<std::int32_t> v = Truncated(edits[i]->text(), u.factor);
        if (!v) {
            ShowError(MessageText(1));
            // The faulty field may be on a hidden page, so its page is brought forward before the
            // focus moves.
            PageControl->setCurrentWidget(GeneralSheet);
            edits[i]->setFocus();
            return false;
        }
        values[i] = *v;
    }
    // Starts from the working copy to take over usage and colour; only the sizes come from the
    // grid texts. A separate array keeps m_tools intact if a later row fails.
    TMachineToolArray tools = m_tools;
    for (int row = 0; row < MachineToolCount; ++row) {
        const std::optional<std::int32_t> size = Truncated(ToolSizeGrid->item(row, 1)->text(), u.factor);
        if (!size) {
            ShowError(MessageText(1));
            PageControl->setCurrentWidget(ToolSheet);
            ToolSizeGrid->setCurrentCell(row, 1);
            return false;
        }
        tools[std::size_t(row)].Size = *size;
    }
    TMachineConfigBlock &m = Machine();
    // An empty selection has index -1, which would become 255 as a byte; max turns it into 0.
    m.Port = std::uint8_t(std::max(0, PortComboBox->currentIndex()));
    if (ProtocolComboBox->currentIndex() >= 0)
        m.ProtocolType = ProtocolTypeOfItem(ProtocolComboBox->currentIndex());
    // With no rate selected neither branch applies, and a stored rate that the box does not offer
    // survives.
    if (BaudRateComboBox->currentIndex() == 0)
        m.BaudRate = 9600;
    else if (BaudRateComboBox->currentIndex() == 1)
        m.BaudRate = 19200;
    m.Active = UseDriverCheckBox->isChecked();
    m.Optimize = SortCuttersCheckBox->isChecked();
    m.ZSize = values[0];
    m.XYSpeed = values[1];
    m.ZSpeed = values[2];
    m.SendToFile = SendToFileCheckBox->isChecked();
    m.UseNetwork = UseNetworkCheckBox->isChecked();
    m.AutoFeeder = AutoFeederCheckBox->isChecked();
    m.ToolChanger = ToolChangerCheckBox->isChecked();
    m.UseColorForToolChanger = UseColorForToolChangerCheckBox->isChecked();
    m.Tools = tools;
    m_tools = tools;
    // Converts to the 1-based index: machine 2 is stored as 3. An unchecked box changes nothing,
    // so another machine's default mark is not lost.
    if (UseAsDefaultCheckBox->isChecked())
        m_options.MachineDefaultIndex = MachineIndex + 1;
    return true;
}

// An index outside the list returns false without opening the dialog, the same answer as a
// cancelled one.
bool TMachinePropertyDialog::EditMachine()
{
    if (MachineIndex < 0 || MachineIndex >= int(m_options.MachineList.size()))
        return false;
    return exec() == QDialog::Accepted;
}

// Runs once from the constructor and again through m_translation, so it may only set texts and
// must not depend on a loaded machine.
void TMachinePropertyDialog::Translate()
{
    SetCaption(OKButton, m_store.GetText(178));
    SetCaption(CancelButton, m_store.GetText(179));
    SetCaption(GeneralSheet, m_store.GetText(25501));
    SetCaption(PortSheet, m_store.GetText(25502));
    SetCaption(ToolSheet, m_store.GetText(25503));
    SetCaption(ExtrasSheet, m_store.GetText(25504));
    SetCaption(UseAsDefaultCheckBox, m_store.GetText(25505));
    SetCaption(UseDriverCheckBox, m_store.GetText(25506));
    SetCaption(SortCuttersCheckBox, m_store.GetText(25507));
    SetCaption(SendToFileCheckBox, m_store.GetText(25508));
    SetCaption(UseNetworkCheckBox, m_store.GetText(25509));
    SetCaption(AutoFeederCheckBox, m_store.GetText(25510));
    SetCaption(ToolChangerCheckBox, m_store.GetText(25511));
    SetCaption(UseColorForToolChangerCheckBox, m_store.GetText(25512));
    SetCaption(NormalCheckBox, m_store.GetText(25513));
    SetCaption(CutOutCheckBox, m_store.GetText(25514));
    SetCaption(MarginCheckBox, m_store.GetText(25515));
    SetCaption(ProtocolLabel, m_store.GetText(25516));
    SetCaption(PortLabel, m_store.GetText(25517));
    SetCaption(BaudRateLabel, m_store.GetText(25518));
    SetCaption(XYSizeCaptionLabel, m_store.GetText(25519));
    SetCaption(ZSizeLabel, m_store.GetText(25520));
    SetCaption(XYSpeedLabel, m_store.GetText(25521));
    SetCaption(ZSpeedLabel, m_store.GetText(25522));
    SetCaption(ToolGroupLabel, m_store.GetText(25523));
    SetCaption(AccessoryGroupLabel, m_store.GetText(25524));
    SetCaption(ToolHintLabel, m_store.GetText(25525));
    ToolSizeGrid->setHorizontalHeaderLabels(
        {m_store.GetText(93120), m_store.GetText(93121), m_store.GetText(93122), m_store.GetText(93123)});
    // Comes after the captions because the usage column is put together from the texts of the
    // three usage boxes.
    ShowToolTable();
}

// Two separate group boxes matter here: radio buttons exclude each other among children of the
// same parent, so handshake and parity each keep a selection of their own.
TGGISPropertyDialog::TGGISPropertyDialog(TProgramOptionValues &options, TLanguagePropertyDialog &store,
                                         QWidget *parent)
    : BaseDialog(parent)
    , RTSCTSRadioButton(Named(new QRadioButton, "RTSCTSRadioButton"))
    , XONXOFFRadioButton(Named(new QRadioButton, "XONXOFFRadioButton"))
    , NoParityRadioButton(Named(new QRadioButton, "NoParityRadioButton"))
    , EvenParityRadioButton(Named(new QRadioButton, "EvenParityRadioButton"))
    , OddParityRadioButton(Named(new QRadioButton, "OddParityRadioButton"))
    , HandshakeGroupBox(Named(new QGroupBox, "HandshakeGroupBox"))
    , ParityGroupBox(Named(new QGroupBox, "ParityGroupBox"))
    , m_options(options)
    , m_store(store)
    , m_translation(store, TranslationSlot::MachinePropertyDialog, [this] { Translate(); })
{
    setObjectName(QStringLiteral("GGISPropertyDialog"));
    auto *hs = new QVBoxLayout(HandshakeGroupBox);
    hs->addWidget(RTSCTSRadioButton);
    hs->addWidget(XONXOFFRadioButton);
    auto *pa = new QVBoxLayout(ParityGroupBox);
    for (QRadioButton *r : {NoParityRadioButton, EvenParityRadioButton, OddParityRadioButton})
        pa->addWidget(r);
    auto *content = new QHBoxLayout(contentArea());
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(HandshakeGroupBox);
    content->addWidget(ParityGroupBox);
    // Ties the dialog to the size its contents ask for, so it adapts to longer captions and cannot
    // be resized by hand.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    Translate();
}

// Checks one button in each group, and the others of the group go off by themselves. Handshake 2
// selects XONXOFFRadioButton and any other value RTSCTSRadioButton; parity 3 and 2 select odd and
// even, anything else none.
void TGGISPropertyDialog::LoadFromOptions()
{
    (m_options.GgisHandshake == 2 ? XONXOFFRadioButton : RTSCTSRadioButton)->setChecked(true);
    (m_options.GgisParity == 3   ? OddParityRadioButton
     : m_options.GgisParity == 2 ? EvenParityRadioButton
                                 : NoParityRadioButton)
        ->setChecked(true);
}

// The counterpart of LoadFromOptions, with values counted from 1. An unknown stored value was
// shown as the first button and is therefore saved as 1. Nothing is typed in, so there is nothing
// to refuse and the result is always true.
bool TGGISPropertyDialog::StoreToOptions()
{
    m_options.GgisHandshake = XONXOFFRadioButton->isChecked() ? 2 : 1;
    m_options.GgisParity = OddParityRadioButton->isChecked() ? 3 : EvenParityRadioButton->isChecked() ? 2 : 1;
    return true;
}

bool TGGISPropertyDialog::EditSerialSettings()
{
    return exec() == QDialog::Accepted;
}

void TGGISPropertyDialog::Translate()
{
    SetCaption(OKButton, m_store.GetText(178));
    SetCaption(CancelButton, m_store.GetText(179));
    SetCaption(this, m_store.GetText(93130));
    SetCaption(HandshakeGroupBox, m_store.GetText(93131));
    SetCaption(RTSCTSRadioButton, m_store.GetText(93132));
    SetCaption(XONXOFFRadioButton, m_store.GetText(93133));
    SetCaption(ParityGroupBox, m_store.GetText(93134));
    SetCaption(NoParityRadioButton, m_store.GetText(93135));
    SetCaption(EvenParityRadioButton, m_store.GetText(93136));
    SetCaption(OddParityRadioButton, m_store.GetText(93137));
}

} // namespace lx
