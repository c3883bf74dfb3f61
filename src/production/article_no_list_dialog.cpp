/*
 * Lets the user pick a folder to search and a folder for the lists, then runs TArticleNoList over
 * them. The constructor creates the widgets without texts; Translate fills these in, at the end of
 * construction and again through the callback registered with the text store. Execute sets the
 * default folders through Prepare before it shows the window. The two paths are held as members
 * and mirrored in labels, so a handler that changes one has to update both.
 */
#include "production/article_no_list_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

#include "platform/notifier.h"
#include "production/article_no_list.h"
#include "settings/browse_folder_dialog.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "settings/dialog_controls_widget.h"

namespace lx {


TCreateArticleNoListDlg::TCreateArticleNoListDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_translation(store, TranslationSlot::CreateArticleNoListDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("CreateArticleNoListDlg"));
    // Makes a label whose text never depends on user input. It is stored with its text number, so
    // Translate can refill it without a member of its own.
    auto caption = [this](int text) {
        auto *l = new QLabel;
        m_captions.append({l, text});
        return l;
    };
    SearchPathLabel = Named(new QLabel, "SearchPathLabel");
    ExportPathLabel = Named(new QLabel, "ExportPathLabel");
    DeleteExistingFilesCheckbox = Named(new QCheckBox, "DeleteExistingFilesCheckbox");
    DeleteExistingFilesCheckbox->setChecked(true);
    FileSearchResultMemo = Named(new QPlainTextEdit, "FileSearchResultMemo");
    FileSearchResultMemo->setReadOnly(true);
    SetSearchPathButton = Named(new QPushButton, "SetSearchPathButton");
    SetOutPutPathButton = Named(new QPushButton, "SetOutPutPathButton");
    StartSearchButton = Named(new QPushButton, "StartSearchButton");
    CloseButton = Named(new QPushButton, "CloseButton");
    // In a QDialog an auto-default button can be pressed by Enter; turning this off keeps a stray
    // Enter from starting a search or closing the window.
    for (QPushButton *b : {SetSearchPathButton, SetOutPutPathButton, StartSearchButton, CloseButton})
        b->setAutoDefault(false);

    auto *paths = new QGridLayout;
    paths->addWidget(caption(89983), 0, 0);
    paths->addWidget(SearchPathLabel, 0, 1);
    paths->addWidget(SetSearchPathButton, 0, 2);
    paths->addWidget(caption(89984), 1, 0);
    paths->addWidget(ExportPathLabel, 1, 1);
    paths->addWidget(SetOutPutPathButton, 1, 2);
    paths->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(DeleteExistingFilesCheckbox);
    buttons->addStretch();
    buttons->addWidget(StartSearchButton);
    buttons->addWidget(CloseButton);
    auto *v = new QVBoxLayout(this);
    v->addLayout(paths);
    v->addWidget(FileSearchResultMemo, 1);
    v->addLayout(buttons);

    connect(SetSearchPathButton, &QPushButton::clicked, this, &TCreateArticleNoListDlg::SetSearchPathButtonClick);
    connect(SetOutPutPathButton, &QPushButton::clicked, this, &TCreateArticleNoListDlg::SetOutPutPathButtonClick);
    connect(StartSearchButton, &QPushButton::clicked, this, &TCreateArticleNoListDlg::StartSearchButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(720, 520);
    // Has to come last: it writes to the captions and buttons created above.
    Translate();
}

void TCreateArticleNoListDlg::Translate()
{
    setWindowTitle(Text(89978));
    for (const auto &[label, number] : std::as_const(m_captions))
        label->setText(Text(number));
    DeleteExistingFilesCheckbox->setText(Text(89979));
    SetSearchPathButton->setText(Text(89980));
    SetOutPutPathButton->setText(Text(89981));
    StartSearchButton->setText(Text(89982));
    CloseButton->setText(Text(89915));
}

// Without loaded options, or with an empty jobs folder in them, the search starts from the data
// folder.
void TCreateArticleNoListDlg::Prepare()
{
    SearchPath = ProgramOptions && !ProgramOptions->DirJobs.isEmpty() ? ProgramOptions->DirJobs : UserDataDir();
    ExportPath = QDir(UserDataDir()).filePath(QStringLiteral("Auftragnummer-Tool"));
    SearchPathLabel->setText(QDir::toNativeSeparators(SearchPath));
    ExportPathLabel->setText(QDir::toNativeSeparators(ExportPath));
}

// Each call goes through Prepare, so folders chosen in an earlier showing are replaced by the
// defaults.
bool TCreateArticleNoListDlg::Execute()
{
    Prepare();
    return exec() == QDialog::Accepted;
}

void TCreateArticleNoListDlg::SetSearchPathButtonClick()
{
    // When no folder comes back, the path and its label both stay as they were.
    if (const std::optional<QString> folder = ChooseFolder(Text(89980), SearchPath, this)) {
        SearchPath = *folder;
        SearchPathLabel->setText(QDir::toNativeSeparators(SearchPath));
    }
}

void TCreateArticleNoListDlg::SetOutPutPathButtonClick()
{
    if (const std::optional<QString> folder = ChooseFolder(Text(89981), ExportPath, this)) {
        ExportPath = *folder;
        ExportPathLabel->setText(QDir::toNativeSeparators(ExportPath));
    }
}

// Copies the current choices into a list object that lives for this one run. The log callback
// writes straight into the memo, which is cleared first so that it holds the lines of the latest
// run only.
void TCreateArticleNoListDlg::StartSearchButtonClick()
{
    FileSearchResultMemo->clear();
    TArticleNoList list;
    list.SearchPath = SearchPath;
    list.ExportPath = ExportPath;
    list.DeleteExisting = DeleteExistingFilesCheckbox->isChecked();
    list.Log = [this](const QString &line) { FileSearchResultMemo->appendPlainText(line); };
    StartSearchButton->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = list.Run(&error);
    // Cursor and button are put back before the result is looked at, so a failed run also restores
    // them and the error message appears with the normal cursor.
    QApplication::restoreOverrideCursor();
    StartSearchButton->setEnabled(true);
    if (!ok)
        ShowError(error);
}

} // namespace lx
