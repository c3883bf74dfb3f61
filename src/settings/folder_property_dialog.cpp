/*
 * Lets the user change the program's folders on a working copy and hands that copy over on OK.
 * LoadFromOptions fills m_folders, the picker replaces one entry at a time, and StoreToOptions
 * passes the whole list to StoreFolders. The list widget is only a view, rebuilt from m_folders
 * after each pick. Its row number is also the index into m_folders and, for the first nine rows,
 * into m_names, so the rows must stay in that order. Translate fills m_names and has to run before
 * the rows are built.
 */
#include "settings/folder_property_dialog.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "i18n/user_file_message.h"
#include "platform/notifier.h"
#include "settings/browse_folder_dialog.h"
#include "settings/dialog_controls_widget.h"
#include "settings/program_option.h"

namespace lx {

TFolderPropertyDialog::TFolderPropertyDialog(TProgramOptionValues &options, TLanguagePropertyDialog &store,
                                             QWidget *parent)
    : BaseDialog(parent)
    , PageControl(Named(new QTabWidget, "PageControl"))
    , TabSheet1(Named(new QWidget, "TabSheet1"))
    , ListView(Named(new QListWidget, "ListView"))
    , SearchButton(Named(new QPushButton, "SearchButton"))
    , m_options(options)
    , m_store(store)
    , m_translation(store, TranslationSlot::FolderPropertyDialog, [this] { Translate(); })
{
    setObjectName(QStringLiteral("FolderPropertyDialog"));
    OKButton->setObjectName(QStringLiteral("OkButton"));
    PageControl->addTab(TabSheet1, QString());
    ListView->setMinimumSize(620, 280);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers); // typing changes no folder
    // Otherwise Enter would open the folder picker while this button has the focus.
    SearchButton->setAutoDefault(false);
    auto *page = new QVBoxLayout(TabSheet1);
    page->addWidget(ListView);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(SearchButton);
    page->addLayout(row);
    auto *content = new QVBoxLayout(contentArea());
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(PageControl);
    connect(SearchButton, &QPushButton::clicked, this, &TFolderPropertyDialog::SearchButtonClick);
    connect(ListView, &QListWidget::itemDoubleClicked, this, &TFolderPropertyDialog::SearchButtonClick);
    Translate();
}

void TFolderPropertyDialog::LoadFromOptions()
{
    m_folders = LoadFolders(m_options);
    ShowFolderList();
}

bool TFolderPropertyDialog::StoreToOptions()
{
    TUserFileRefusal refusal;
    TCounterCopyFailure copyFailure;
    if (StoreFolders(m_options, m_folders, &refusal, &copyFailure))
        return true;
    // Two kinds of failure arrive here: a named file means that a counter file could not be
    // copied, an empty name that the folders themselves were refused.
    if (copyFailure.File.isEmpty()) {
        ShowError(UserFileRefusalText(m_store, refusal));
        return false;
    }
    // A store without the text still names the file.
    QString text = m_store.GetText(93056);
    if (!text.contains(QLatin1String("%1")))
        text = QStringLiteral("%1 (%2)");
    // Both values go into one arg call, so a "%2" inside the file name is not taken for a place
    // marker.
    ShowError(text.arg(QDir::toNativeSeparators(copyFailure.File), copyFailure.Reason));
    return false;
}

bool TFolderPropertyDialog::EditFolders()
{
    return exec() == QDialog::Accepted;
}

void TFolderPropertyDialog::ShowFolderList()
{
    // clear() drops the current row, so it is kept here and set again at the end; -1 stays
    // "nothing selected".
    const int row = ListView->currentRow();
    ListView->clear();
    for (int i = 0; i < FolderRowCount; ++i) {
        const QString folder = QDir::toNativeSeparators(m_folders[std::size_t(i)]);
        QString caption;
        // Rows 0 to 8 take their name from m_names and get both brackets here. The later rows take
        // their whole lead text from the store, and only the closing bracket is added.
        if (i < 9)
            caption = m_names[std::size_t(i)] + QStringLiteral(" [") + folder + u']';
        else if (i == FolderAutoJob)
            caption = m_store.GetText(93053) + folder + u']';
        else if (i == FolderGlobalCounter)
            caption = m_store.GetText(93054) + folder + u']';
        else
            caption = m_store.GetText(93055) + folder + u']';
        auto *item = new QListWidgetItem(QIcon::fromTheme(QStringLiteral("folder")), caption, ListView);
        item->setData(Qt::UserRole, i);
    }
    ListView->setCurrentRow(row);
}

void TFolderPropertyDialog::SearchButtonClick()
{
    // The double click lands here too, so the current row decides and not the item clicked. With
    // no current row (-1) nothing happens.
    const int row = ListView->currentRow();
    if (row < 0 || row >= FolderRowCount)
        return;
    const std::optional<QString> chosen = ChooseFolder(m_store.GetText(93052), m_folders[std::size_t(row)], this);
    // A cancelled picker gives no value and leaves the entry as it was.
    if (chosen)
        m_folders[std::size_t(row)] = *chosen;
    ShowFolderList();
}

// Changes only the stored row names; rows already in the list get them at the next ShowFolderList.
void TFolderPropertyDialog::Translate()
{
    SetCaption(OKButton, m_store.GetText(178));
    SetCaption(CancelButton, m_store.GetText(179));
    SetCaption(this, m_store.GetText(10501));
    m_names[0] = m_store.GetText(10503);
    m_names[1] = m_store.GetText(10504);
    m_names[2] = m_store.GetText(10507);
    m_names[3] = m_store.GetText(10508);
    m_names[4] = m_store.GetText(10509);
    m_names[6] = m_store.GetText(10510);
    m_names[5] = m_store.GetText(10511);
    m_names[7] = m_store.GetText(10512);
    SetCaption(TabSheet1, m_store.GetText(10513));
    SetCaption(SearchButton, m_store.GetText(10514));
    m_names[8] = m_store.GetText(10515);
}

} // namespace lx
