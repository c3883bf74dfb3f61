/*
 * Puts a window over a THelpDocuments object: the combo boxes choose a category and a document,
 * and the buttons load, page, zoom or open it. Category, page and zoom are held in m_docs, so a
 * handler changes m_docs first and then redraws from it through LoadDocList, Render or
 * ShowPageDisplay. Reset builds a new m_docs and refills the widgets; it has to run before
 * anything that reads m_docs, Translate included. Texts are fetched from the language store by
 * number at the moment they are set.
 */
#include "pdf/help_doc_center_dialog.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "pdf/image_editor.h"
#include "platform/notifier.h"
#include "settings/browse_folder_dialog.h"
#include "settings/dialog_controls_widget.h"

namespace lx {

namespace {

constexpr int kCaption = 40500;
constexpr int kCategory = 40510;
constexpr int kDocument = 40511;
constexpr int kPage = 40512;
constexpr int kShow = 40513;
constexpr int kOpenDefault = 40514;
constexpr int kRefresh = 40515;
constexpr int kNoFiles = 40516;
constexpr int kGeneral = 40517;
constexpr int kChooseFolder = 40518;
constexpr int kReplaceFiles = 40519;
constexpr int kCannotLoad = 40520;
constexpr int kCannotCopy = 40521;
constexpr int kZoomIn = 40522;
constexpr int kZoomOut = 40523;
constexpr int kNoFilesIn = 88253;
// Joins two folder names in ShowFoldersWhenEmpty, so this text can carry both "%1" and "%2".
constexpr int kOr = 88254;

// Fills the first argument, then renames "%2" to "%1" so that TextWithArgument can fill the
// second: "%1 or %2" with A and B becomes "A or %2", then "A or %1", then "A or B". A null b
// leaves the second step out; a b that is empty but not null still goes through it.
QString Filled(const QString &text, const QString &a, const QString &b = QString())
{
    const QString first = TextWithArgument(text, a);
    return b.isNull() ? first : TextWithArgument(QString(first).replace(QLatin1String("%2"), QLatin1String("%1")), b);
}

} // namespace

THelpDocCenter::THelpDocCenter(TLanguagePropertyDialog &store, QWidget *parent, QStringList docsFolders)
    : QDialog(parent), m_store(store), m_folders(std::move(docsFolders)),
      m_translation(store, TranslationSlot::HelpDocCenter, [this] { Translate(); })
{
    setObjectName(QStringLiteral("HelpDocCenter"));
    DirComboBox = Named(new QComboBox, "DirComboBox");
    DocComboBox = Named(new QComboBox, "DocComboBox");
    DocComboBox->setMinimumContentsLength(28);
    ShowDocButton = Named(new QPushButton, "ShowDocButton");
    OpenWinPDFReaderButton = Named(new QPushButton, "OpenWinPDFReaderButton");
    RefreshDocumentButton = Named(new QPushButton, "RefreshDocumentButton");
    CancelButton = Named(new QPushButton, "CancelButton");
    auto tool = [](const char *name, const QString &text) {
        auto *b = Named(new QToolButton, name);
        b->setText(text);
        return b;
    };
    SpeedButton1 = tool("SpeedButton1", QStringLiteral("+"));
    SpeedButton2 = tool("SpeedButton2", QStringLiteral("\u2212"));
    DecPageNoButton = tool("DecPageNoButton", QStringLiteral("<<"));
    IncPageNoButton = tool("IncPageNoButton", QStringLiteral(">>"));
    SpeedButton3 = tool("SpeedButton3", QStringLiteral(">>"));
    SetPageNoEdit = NamedEdit("SetPageNoEdit");
    SetPageNoEdit->setText(QStringLiteral("1"));
    SetPageNoEdit->setMaximumWidth(60);
    NoOfPageLabel = NamedLabel("NoOfPageLabel", QString());
    PDFImage = NamedLabel("PDFImage", QString());
    PDFImage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ScrollBox1 = Named(new QScrollArea, "ScrollBox1");
    ScrollBox1->setWidget(PDFImage);
    // The label is stretched to the scroll area while the page is smaller, so the label's own
    // alignment decides where the page sits; a larger page still gets scroll bars.
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    DocsFolderLabel = NamedLabel("DocsFolderLabel", QString());
    DocsFolderLabel->setWordWrap(true);
    DocsFolderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_dirLabel = NamedLabel("Label1", QString());
    m_docLabel = NamedLabel("Label2", QString());
    m_dirLabel->setBuddy(DirComboBox);
    m_docLabel->setBuddy(DocComboBox);

    auto *grid = new QGridLayout;
    grid->addWidget(m_dirLabel, 0, 0);
    grid->addWidget(DirComboBox, 0, 1);
    grid->addWidget(ShowDocButton, 0, 2);
    grid->addWidget(OpenWinPDFReaderButton, 0, 3);
    grid->addWidget(m_docLabel, 1, 0);
    grid->addWidget(DocComboBox, 1, 1);
    grid->addWidget(RefreshDocumentButton, 1, 2);
    grid->addWidget(CancelButton, 1, 3);
    grid->addWidget(DocsFolderLabel, 2, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    auto *pages = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{SpeedButton1, SpeedButton2, DecPageNoButton, NoOfPageLabel,
                                                       IncPageNoButton, SetPageNoEdit, SpeedButton3})
        pages->addWidget(w);
    pages->addStretch(1);
    auto *column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addLayout(pages);
    column->addWidget(ScrollBox1, 1);
    resize(900, 760);

    OpenExternally = [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    // The activated signal comes from the user's choice and not from setCurrentIndex, so code that
    // sets the index itself must also call SetCategory. SetCategory goes first because LoadDocList
    // reads the documents of the current category.
    connect(DirComboBox, &QComboBox::activated, this, [this](int index) {
        m_docs->SetCategory(index);
        LoadDocList();
    });
    connect(ShowDocButton, &QPushButton::clicked, this, [this] { ShowDocButtonClick(); });
    connect(OpenWinPDFReaderButton, &QPushButton::clicked, this, [this] { OpenWithDefaultProgramClick(); });
    connect(RefreshDocumentButton, &QPushButton::clicked, this, [this] { RefreshDocumentButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        m_docs->ZoomIn();
        // Zooming stays on the same page, so the page label needs no update.
        Render(false);
    });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        m_docs->ZoomOut();
        Render(false);
    });
    connect(DecPageNoButton, &QToolButton::clicked, this, [this] {
        m_docs->PreviousPage();
        Render(true);
    });
    connect(IncPageNoButton, &QToolButton::clicked, this, [this] {
        m_docs->NextPage();
        Render(true);
    });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { GoToPageClick(); });
    connect(SetPageNoEdit, &QLineEdit::returnPressed, this, [this] { GoToPageClick(); });

    // Translate reads m_docs, which is null until Reset has built it, so these two calls cannot
    // change places.
    Reset();
    Translate();
}

THelpDocCenter::~THelpDocCenter() = default;

// Replacing m_docs as a whole drops the loaded document, the page and the zoom together; a
// reference taken earlier from Documents() dangles afterwards. The preview image and the label's
// pixmap live outside m_docs and are cleared separately.
void THelpDocCenter::Reset()
{
    m_docs = std::make_unique<THelpDocuments>(m_folders);
    m_preview = QImage();
    PDFImage->clear();
    DirComboBox->clear();
    DirComboBox->addItems(m_docs->Categories());
    // The translated text replaces the fixed name at index 0. This changes the display alone,
    // because categories are handed to m_docs by index.
    DirComboBox->setItemText(0, m_store.GetText(kGeneral));
    DirComboBox->setCurrentIndex(0);
    LoadDocList();
    ShowPageDisplay();
}

// After closing, the widgets keep their last content while the new m_docs is back at its starting
// category; the Reset of the next call brings the two together again.
int THelpDocCenter::Execute()
{
    Reset();
    const int result = exec();
    // The document is released with the window's use.
    m_docs = std::make_unique<THelpDocuments>(m_folders);
    return result;
}

void THelpDocCenter::Translate()
{
    setWindowTitle(m_store.GetText(kCaption));
    m_dirLabel->setText(m_store.GetText(kCategory));
    m_docLabel->setText(m_store.GetText(kDocument));
    ShowDocButton->setText(m_store.GetText(kShow));
    OpenWinPDFReaderButton->setText(m_store.GetText(kOpenDefault));
    RefreshDocumentButton->setText(m_store.GetText(kRefresh));
    CancelButton->setText(m_store.GetText(179));
    SpeedButton1->setToolTip(m_store.GetText(kZoomIn));
    SpeedButton2->setToolTip(m_store.GetText(kZoomOut));
    if (DirComboBox->count() > 0)
        DirComboBox->setItemText(0, m_store.GetText(kGeneral));
    // With no document chosen, a single entry is the "no files" line from LoadDocList and may be
    // renamed. One real document has index 0 and counts as chosen, which keeps its name from being
    // overwritten.
    if (!HasDocumentChosen() && DocComboBox->count() == 1) {
        DocComboBox->setItemText(0, m_store.GetText(kNoFiles));
        DocComboBox->setPlaceholderText(m_store.GetText(kNoFiles)); // shown while nothing is chosen
    }
    ShowFoldersWhenEmpty();
    ShowPageDisplay();
}

void THelpDocCenter::ShowFoldersWhenEmpty()
{
    // "No files found" alone leaves the user guessing where to put them.
    const bool empty = m_docs->Documents().isEmpty();
    DocsFolderLabel->setVisible(empty);
    if (!empty) {
        DocsFolderLabel->clear();
        return;
    }
    QStringList folders;
    for (const QString &folder : m_docs->DocumentFolders())
        folders << QDir::toNativeSeparators(folder);
    // value(0) gives an empty string for an empty list, where folders[0] would be out of range.
    QString where = folders.value(0);
    // Folds the folders from left to right: with the text "%1 or %2" and the folders A, B and C,
    // the result grows from "A" to "A or B" to "A or B or C".
    for (int i = 1; i < folders.size(); ++i)
        where = Filled(m_store.GetText(kOr), where, folders[i]);
    DocsFolderLabel->setText(Filled(m_store.GetText(kNoFilesIn), where));
}

void THelpDocCenter::LoadDocList()
{
    DocComboBox->clear();
    const QStringList docs = m_docs->Documents();
    if (docs.isEmpty()) {
        DocComboBox->addItem(m_store.GetText(kNoFiles));
        // Adding the first item to an empty combo box selects it, so the choice is taken back
        // here; the closed box then shows the placeholder text.
        DocComboBox->setCurrentIndex(-1);
        DocComboBox->setPlaceholderText(m_store.GetText(kNoFiles));
        ShowFoldersWhenEmpty();
        return;
    }
    DocComboBox->addItems(docs);
    DocComboBox->setCurrentIndex(0);
    ShowFoldersWhenEmpty();
}

// The upper bound matters for an empty list: the "no files" line can be picked and gives index 0,
// but 0 is not below a size of 0, so the handlers do nothing.
bool THelpDocCenter::HasDocumentChosen() const
{
    const int index = DocComboBox->currentIndex();
    return index >= 0 && index < m_docs->Documents().size();
}

void THelpDocCenter::ShowDocButtonClick()
{
    if (!HasDocumentChosen())
        return;
    QString error;
    const int index = DocComboBox->currentIndex();
    // The path is needed just for the message; if it comes back empty, the entry's text names the
    // document instead.
    if (!m_docs->Show(index, &error)) {
        const QString path = m_docs->DocumentPath(index);
        ShowError(Filled(m_store.GetText(kCannotLoad),
                         QDir::toNativeSeparators(path.isEmpty() ? DocComboBox->currentText() : path), error));
        return;
    }
    Render(true);
}

// Keeps the image in m_preview for Preview() besides showing it. Zoom and page buttons pressed
// before a document is loaded end at the check here.
void THelpDocCenter::Render(bool showPage)
{
    if (!m_docs->Loaded())
        return;
    m_preview = m_docs->RenderPage();
    PDFImage->setPixmap(QPixmap::fromImage(m_preview));
    if (showPage)
        ShowPageDisplay();
}

void THelpDocCenter::ShowPageDisplay()
{
    const QString page = m_store.GetText(kPage);
    if (!m_docs->Loaded())
        NoOfPageLabel->setText(page + QStringLiteral(" - / -"));
    else
        NoOfPageLabel->setText(QStringLiteral("%1 %2 / %3").arg(page).arg(m_docs->CurrentPage()).arg(m_docs->PageCount()));
}

// Spaces around the number are dropped, so " 7 " goes to page 7. Empty text or "7a" leaves ok
// false, and picture and page label stay as they are.
void THelpDocCenter::GoToPageClick()
{
    // Anything but a page number of the document is ignored.
    bool ok = false;
    const int page = SetPageNoEdit->text().trimmed().toInt(&ok);
    if (ok && m_docs->GoToPage(page))
        Render(true);
}

// Opens the document chosen in the list, which need not be the one in the preview. OpenExternally
// is tested first because calling an empty std::function throws.
void THelpDocCenter::OpenWithDefaultProgramClick()
{
    if (!HasDocumentChosen())
        return;
    const QString path = m_docs->DocumentPath(DocComboBox->currentIndex());
    if (!path.isEmpty() && OpenExternally)
        OpenExternally(path);
}

void THelpDocCenter::RefreshDocumentButtonClick()
{
    const std::optional<QString> folder = ChooseFolder(m_store.GetText(kChooseFolder), QString(), this);
    if (!folder || folder->isEmpty())
        return;
    QString error;
    const bool done = m_docs->CopyIntoDocs(
        *folder,
        [this](int replaced) {
            return AskYesNo(Filled(m_store.GetText(kReplaceFiles), QString::number(replaced)), {}, MessageButton::No);
        },
        &error);
    // A false result without a message is passed over in silence: no error box, and the lists stay
    // as they are.
    if (!done && !error.isEmpty()) {
        ShowError(Filled(m_store.GetText(kCannotCopy), error));
        return;
    }
    if (done) {
        // Read before clear(), which sets the index to -1. The old index is then limited to the
        // new list: with 3 entries, 5 becomes 2, and -1 becomes 0.
        const int category = DirComboBox->currentIndex();
        DirComboBox->clear();
        DirComboBox->addItems(m_docs->Categories());
        DirComboBox->setItemText(0, m_store.GetText(kGeneral));
        DirComboBox->setCurrentIndex(std::max(0, std::min(category, DirComboBox->count() - 1)));
        m_docs->SetCategory(DirComboBox->currentIndex());
        LoadDocList();
    }
}

} // namespace lx
