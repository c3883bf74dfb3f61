/*
 * Builds the configuration window with its three pages, runs it modally and sends clicks in the
 * tree on to the callbacks the owner has set. Tree nodes are known by their position in a preorder
 * walk: RebuildTree fixes the order and stores the number of machines, and OpenNode and Translate
 * compute positions from that number. A change to the order of the nodes therefore has to be made
 * in all three. RebuildTree writes fixed captions, so Translate has to run after it. The callbacks
 * and edition values are plain members, to be set before ShowConfiguration or SelectAboutPage uses
 * them.
 */
#include "settings/configuration_dialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/ini_file.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "settings/dialog_controls_widget.h"
#include "settings/folder_property_dialog.h"
#include "settings/machine_list.h"
#include "settings/program_folders.h"
#include "settings/program_option.h"
#include "settings/user_data.h"

namespace lx {

namespace {

// Pictures of the tree: 0 protocols, 1 folders, 2 language, 3 machines,
// 4 active machine, 5 inactive machine, 6 users, 7 spell checking.
QIcon NodeIcon(int image)
{
    QStyle *s = QApplication::style();
    switch (image) {
    case 1: return s->standardIcon(QStyle::SP_DirIcon);
    case 2: return s->standardIcon(QStyle::SP_FileDialogInfoView);
    case 3: return s->standardIcon(QStyle::SP_ComputerIcon);
    case 4: return s->standardIcon(QStyle::SP_DialogApplyButton);
    case 5: return s->standardIcon(QStyle::SP_DialogCancelButton);
    case 6: return s->standardIcon(QStyle::SP_DirHomeIcon);
    case 7: return s->standardIcon(QStyle::SP_FileDialogContentsView);
    // Takes picture 0 and also any number without a case of its own.
    default: return s->standardIcon(QStyle::SP_FileIcon);
    }
}

// Adds a node below parent, or at the top level of the tree when parent is null. The new item
// belongs to the tree either way, so clear() deletes it.
QTreeWidgetItem *Node(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &caption, int image)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, caption);
    item->setIcon(0, NodeIcon(image));
    // The picture's number is kept beside the icon, since it cannot be read back from a QIcon.
    // Code that changes the icon has to change this too, as OpenNode does.
    item->setData(0, Qt::UserRole, image);
    return item;
}

// Puts a node before its children and goes through the children in order. AbsoluteIndex and NodeAt
// both count with this walk, which makes them inverses of each other.
void Preorder(QTreeWidgetItem *item, std::vector<QTreeWidgetItem *> &out)
{
    out.push_back(item);
    for (int i = 0; i < item->childCount(); ++i)
        Preorder(item->child(i), out);
}

// Reads one right of the current user; without a user the answer is no.
bool HasRight(UserRight right)
{
    return UserData && (*UserData).*right;
}

} // namespace

// The widgets start without a parent; the tabs and layouts set up in the body take them over. The
// last initializer hands Translate() to the translation registration, so it can be called from
// outside this class as well.
TPrgConfigDialog::TPrgConfigDialog(TProgramOption &options, TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent)
    , PageControl(Named(new QTabWidget, "PageControl"))
    , OEMSheet(Named(new QWidget, "OEM1"))
    , ConfigSheet(Named(new QWidget, "ConfigSheet"))
    , FolderSheet(Named(new QWidget, "FolderSheet"))
    , ProductLabel(Named(new QLabel(QStringLiteral("LUDEX")), "ProductLabel"))
    , Label1(Named(new QLabel(QStringLiteral("LUDEX PROFESSIONAL")), "Label1"))
    , Label2(Named(new QLabel, "Label2"))
    , EditionLabel(Named(new QLabel, "EditionLabel"))
    , NoticeLabel(Named(new QLabel, "NoticeLabel"))
    , IniFileDirLabel(Named(new QLabel, "IniFileDirLabel"))
    , ResourceFileDirLabel(Named(new QLabel, "ResourceFileDirLabel"))
    , TreeView(Named(new QTreeWidget, "TreeView"))
    , PropertyButton(Named(new QPushButton, "PropertyButton"))
    , ResetDefaultButton(Named(new QPushButton, "ResetDefaultButton"))
    , IniFileDirEdit(Named(new QLineEdit, "IniFileDirEdit"))
    , ResourceFileDirEdit(Named(new QLineEdit, "ResourceFileDirEdit"))
    , CopyIniFileDirButton(Named(new QToolButton, "CopyIniFileDirButton"))
    , CopyResourceFileDirButton(Named(new QToolButton, "CopyResourceFileDirButton"))
    , m_options(options)
    , m_store(store)
    , m_translation(store, TranslationSlot::PrgConfigDialog, [this] { Translate(); })
{
    setObjectName(QStringLiteral("PrgConfigDialog"));
    PageControl->addTab(OEMSheet, QString());
    PageControl->addTab(ConfigSheet, QString());
    PageControl->addTab(FolderSheet, QString());

    // Information page.
    QFont big = ProductLabel->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    ProductLabel->setFont(big);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    EditionLabel->hide();
    NoticeLabel->setWordWrap(true);
    auto *picture = new QLabel;
    picture->setObjectName(QStringLiteral("PictureImage"));
    picture->setPixmap(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
    auto *info = new QGridLayout(OEMSheet);
    // The picture spans rows 0 to 3 beside the texts.
    info->addWidget(picture, 0, 0, 4, 1, Qt::AlignTop);
    info->addWidget(ProductLabel, 0, 1);
    info->addWidget(Label1, 1, 1);
    info->addWidget(Label2, 2, 1);
    info->addWidget(NoticeLabel, 3, 1);
    info->addWidget(EditionLabel, 4, 1);
    info->setColumnStretch(1, 1);
    // Row 5 is empty and takes the spare height, which keeps the texts together at the top.
    info->setRowStretch(5, 1);

    // Configuration tree.
    TreeView->setHeaderHidden(true);
    TreeView->setMinimumSize(360, 300);
    // Push buttons in a dialog are auto-default unless told otherwise; without this, Enter could
    // open a node's settings instead of confirming the dialog.
    PropertyButton->setAutoDefault(false);
    auto *tree = new QVBoxLayout(ConfigSheet);
    tree->addWidget(TreeView);
    auto *treeRow = new QHBoxLayout;
    treeRow->addStretch();
    treeRow->addWidget(PropertyButton);
    tree->addLayout(treeRow);
    connect(PropertyButton, &QPushButton::clicked, this, &TPrgConfigDialog::PropertyButtonClick);
    // The item passed by the signal is dropped: a double click has already made it the current
    // one, and that is what PropertyButtonClick opens.
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this] { PropertyButtonClick(); });

    // Folders.
    for (QLineEdit *e : {IniFileDirEdit, ResourceFileDirEdit})
        e->setReadOnly(true);
    for (QToolButton *b : {CopyIniFileDirButton, CopyResourceFileDirButton})
        b->setText(QStringLiteral(">"));
    auto *folders = new QGridLayout(FolderSheet);
    AddRow(folders, IniFileDirLabel, IniFileDirEdit, CopyIniFileDirButton);
    AddRow(folders, ResourceFileDirLabel, ResourceFileDirEdit, CopyResourceFileDirButton);
    folders->setColumnStretch(1, 1);
    // The row after the last one is empty and takes the spare height.
    folders->setRowStretch(folders->rowCount(), 1);
    connect(CopyIniFileDirButton, &QToolButton::clicked, this, &TPrgConfigDialog::CopyIniFileDirButtonClick);
    connect(CopyResourceFileDirButton, &QToolButton::clicked, this,
            &TPrgConfigDialog::CopyResourceFileDirButtonClick);

    // Enter must not start the factory reset by way of the auto-default rule.
    ResetDefaultButton->setAutoDefault(false);
    buttonRow()->insertWidget(0, ResetDefaultButton);
    // The stretch after the reset button keeps it at the left, apart from the buttons already in
    // the row.
    buttonRow()->insertStretch(1, 1);
    connect(ResetDefaultButton, &QPushButton::clicked, this, &TPrgConfigDialog::ResetDefaultButtonClick);

    auto *content = new QVBoxLayout(contentArea());
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(PageControl);
    // The nodes must exist before Translate can set their captions.
    RebuildTree();
    Translate();
}

// Fills the tree anew from the machine list. With 3 machines the positions are: 0 users, 1 the
// machines' parent, 2 to 4 the machines, 5 the protocols' parent, 6 to 10 the protocols, 11
// language, 12 folders, 13 spell checking and 14 two-colour printing.
void TPrgConfigDialog::RebuildTree()
{
    // The position is remembered, not the item, because clear() deletes the items. An empty string
    // stands for no selection.
    const QString selected = TreeView->currentItem() ? QString::number(AbsoluteIndex(TreeView->currentItem())) : "";
    TreeView->clear();
    Node(TreeView, nullptr, QStringLiteral("Benutzerverwaltung"), 6);
    QTreeWidgetItem *machines = Node(TreeView, nullptr, QStringLiteral("Maschinen"), 3);
    for (const TMachineConfigBlock &m : m_options.MachineList)
        Node(TreeView, machines, MachineTreeCaption(m), MachineTreeImageIndex(m));
    // Later positions are offsets from this number, so the tree has to be rebuilt whenever
    // machines are added or removed.
    m_machineCount = int(m_options.MachineList.size());
    QTreeWidgetItem *protocols = Node(TreeView, nullptr, QStringLiteral("Protokolle"), 0);
    for (const char *p : {"DML2", "GGIS", "HPGL", "QXF", "QXF2"})
        Node(TreeView, protocols, QLatin1String(p), 0);
    Node(TreeView, nullptr, QStringLiteral("Sprache"), 2);
    Node(TreeView, nullptr, QStringLiteral("Verzeichnisse"), 1);
    Node(TreeView, nullptr, QStringLiteral("Spell checking"), 7);
    Node(TreeView, nullptr, QStringLiteral("2-Farben-Druck/Rolam"), 0);
    TreeView->expandAll();
    if (!selected.isEmpty())
        TreeView->setCurrentItem(NodeAt(selected.toInt()));
}

int TPrgConfigDialog::AbsoluteIndex(const QTreeWidgetItem *item) const
{
    // Collapsed nodes are counted too, so the result does not depend on what is open on screen. A
    // null item matches nothing and gives -1.
    std::vector<QTreeWidgetItem *> all;
    for (int i = 0; i < TreeView->topLevelItemCount(); ++i)
        Preorder(TreeView->topLevelItem(i), all);
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == item)
            return int(i);
    return -1;
}

QTreeWidgetItem *TPrgConfigDialog::NodeAt(int absoluteIndex) const
{
    std::vector<QTreeWidgetItem *> all;
    for (int i = 0; i < TreeView->topLevelItemCount(); ++i)
        Preorder(TreeView->topLevelItem(i), all);
    // Positions outside the tree give null, which callers have to expect.
    return absoluteIndex >= 0 && absoluteIndex < int(all.size()) ? all[std::size_t(absoluteIndex)] : nullptr;
}

bool TPrgConfigDialog::ShowConfiguration()
{
    // Other values leave the label's text as it is.
    if (OutputDeviceSet == 30)
        EditionLabel->setText(m_store.GetText(25050));
    else if (OutputDeviceSet == 3)
        EditionLabel->setText(m_store.GetText(25051));
    else if (OutputDeviceSet == 2)
        EditionLabel->setText(m_store.GetText(25052));
    IniFileDirEdit->setText(QDir::toNativeSeparators(QFileInfo(m_options.Settings().fileName()).absolutePath()));
    ResourceFileDirEdit->setText(QDir::toNativeSeparators(m_options.DirTemplate));
    // Machines may have changed since the last call. Translate follows because the rebuild has put
    // the fixed captions back.
    RebuildTree();
    Translate();
    const bool ok = exec() == QDialog::Accepted;
    // Runs after the modal loop has ended, and not after Cancel or a factory reset, which closes
    // the window with reject().
    if (ok && AfterOk)
        AfterOk();
    return ok;
}

void TPrgConfigDialog::SelectAboutPage()
{
    // Edition 0 shows the version without the product line, 1 and 2 show both; other values change
    // neither the page nor the labels.
    if (Edition == 0) {
        PageControl->setCurrentWidget(OEMSheet);
        Label1->clear();
        Label1->hide();
        Label2->setText(VersionText);
    } else if (Edition == 1 || Edition == 2) {
        PageControl->setCurrentWidget(OEMSheet);
        Label1->setText(QStringLiteral("LUDEX PROFESSIONAL"));
        Label1->show();
        Label2->setText(VersionText);
    }
}

void TPrgConfigDialog::PropertyButtonClick()
{
    // Without a current item the index is -1, which matches no branch of OpenNode, so nothing
    // happens.
    OpenNode(AbsoluteIndex(TreeView->currentItem()));
}

void TPrgConfigDialog::OpenNode(int node)
{
    // The offsets follow the order in RebuildTree. With 3 machines, node 4 is the third machine
    // (index 2), node 7 is GGIS (3 + 4) and node 11 is the language. Nodes without a branch, such
    // as the two parents and the other protocols, do nothing.
    const int count = m_machineCount;
    // The windows opened from here stay above this one, which stays open:
    // hiding it would end its modal loop, so that OK stored nothing and the
    // window came back modal without a loop, locking the program.
    if (node == 0) {
        // The user manager is reached from here only.
        if (CheckUserRight(&TUserRights::ManageRights) && ManageUsers)
            ManageUsers();
    } else if (node >= 2 && node <= count + 1) {
        if (!CheckUserRight(&TUserRights::Machine))
            return;
        // The item is looked up after the editor returns, since a rebuild in the meantime would
        // have deleted one fetched earlier.
        if (EditMachine && EditMachine(node - 2))
            if (QTreeWidgetItem *item = NodeAt(node)) {
                const int image = MachineTreeImageIndex(m_options.MachineList[std::size_t(node - 2)]);
                item->setIcon(0, NodeIcon(image));
                item->setData(0, Qt::UserRole, image);
            }
    } else if (node == count + 4) {
        // HasRight just reads the flag, unlike the other protected nodes, which go through
        // CheckUserRight.
        if (HasRight(&TUserRights::Machine) && EditGgisSettings)
            EditGgisSettings();
    } else if (node == count + 8) {
        if (CheckUserRight(&TUserRights::Language) && SelectLanguage)
            SelectLanguage();
    } else if (node == count + 9) {
        if (CheckUserRight(&TUserRights::Directory))
            FolderPropertyDialog().EditFolders();
    } else if (node == count + 10) {
        if (SpellCheckSetup)
            SpellCheckSetup();
    } else if (node == count + 11) {
        if (TwoColourPrinterSetup)
            TwoColourPrinterSetup();
    }
}

TFolderPropertyDialog &TPrgConfigDialog::FolderPropertyDialog()
{
    // Created at first use and kept for later calls; as a child of this window it is deleted
    // together with it.
    if (!m_folderDialog)
        m_folderDialog = new TFolderPropertyDialog(m_options, m_store, this);
    return *m_folderDialog;
}

void TPrgConfigDialog::OpenInFileManager(const QString &folder)
{
    if (OpenFolder)
        OpenFolder(folder);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void TPrgConfigDialog::CopyIniFileDirButtonClick()
{
    // Taken from the settings again, not from the edit field, whose text has native separators.
    OpenInFileManager(QFileInfo(m_options.Settings().fileName()).absolutePath());
}

void TPrgConfigDialog::CopyResourceFileDirButtonClick()
{
    OpenInFileManager(m_options.DirTemplate);
}

void TPrgConfigDialog::ResetDefaultButtonClick()
{
    // Anything but Yes counts as no.
    const auto ask = [](const QString &text, const QString &caption, MessageIcon icon = MessageIcon::Question) {
        return ShowMessage({text, caption, icon, MessageButton::Yes | MessageButton::No}) == MessageButton::Yes;
    };
    if (!ask(m_store.GetText(45028), m_store.GetText(45029)))
        return;
    // The conditions are tested from left to right, so the question about saving appears just when
    // there is an unsaved job. Saving comes before the settings are reset.
    if (JobUnsaved && JobUnsaved() && ask(MessageText(41), MessageText(51)) && SaveJob)
        SaveJob();
    // A copy taken before the reset, so that both steps below work on the same folder even if the
    // options change.
    const QString programDir = m_options.DirProgram;
    if (ask(m_store.GetText(93068), m_store.GetText(93069))) {
        try {
            // A failed reset is reported either by false or by an exception. Both end in a
            // message, and the question about the materials still follows.
            if (!ResetSettingsToFactory(m_options, programDir))
                ShowError(m_store.GetText(93070));
        } catch (const IniWriteError &e) {
            ShowError(QString::fromStdString(e.what()));
        }
    }
    if (ask(m_store.GetText(93067), m_store.GetText(45029)))
        if (!ResetMaterialFolder(programDir, DiscardFile))
            ShowError(m_store.GetText(93070));
    ShowMessage({m_store.GetText(45030), m_store.GetText(45031), MessageIcon::Information, MessageButton::Ok});
    // The window is closed before the program is told to end. ShowConfiguration then returns
    // false, so AfterOk does not run on settings that were just reset.
    reject();
    if (EndProgram)
        EndProgram();
}

// Sets the texts from the language store. It can run any number of times, since it replaces texts
// and adds no nodes.
void TPrgConfigDialog::Translate()
{
    SetCaption(OKButton, m_store.GetText(178));
    SetCaption(CancelButton, m_store.GetText(179));
    SetCaption(this, m_store.GetText(25000));
    SetCaption(ConfigSheet, m_store.GetText(25001));
    SetCaption(FolderSheet, m_store.GetText(25002));
    SetCaption(PropertyButton, m_store.GetText(25003));
    // Nodes are found by position, with the same offsets as in OpenNode; a position the tree does
    // not have is skipped. Machine and protocol nodes keep the names RebuildTree gave them.
    if (QTreeWidgetItem *n = NodeAt(0)) n->setText(0, m_store.GetText(25004));
    if (QTreeWidgetItem *n = NodeAt(1)) n->setText(0, m_store.GetText(25005));
    if (QTreeWidgetItem *n = NodeAt(m_machineCount + 2)) n->setText(0, m_store.GetText(25006));
    if (QTreeWidgetItem *n = NodeAt(m_machineCount + 8)) n->setText(0, m_store.GetText(25007));
    if (QTreeWidgetItem *n = NodeAt(m_machineCount + 9)) n->setText(0, m_store.GetText(25008));
    if (QTreeWidgetItem *n = NodeAt(m_machineCount + 10)) n->setText(0, m_store.GetText(25009));
    SetCaption(OEMSheet, m_store.GetText(93060));
    SetCaption(ResetDefaultButton, m_store.GetText(93061));
    SetHint(CopyIniFileDirButton, m_store.GetText(93062));
    SetHint(CopyResourceFileDirButton, m_store.GetText(93062));
    SetCaption(IniFileDirLabel, m_store.GetText(93063));
    SetCaption(ResourceFileDirLabel, m_store.GetText(93064));
    SetCaption(NoticeLabel, m_store.GetText(93065));
    if (QTreeWidgetItem *n = NodeAt(m_machineCount + 11)) n->setText(0, m_store.GetText(93066));
}

} // namespace lx
