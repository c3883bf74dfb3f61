/*
 * Lets the user pick a job file or a folder and a target version, and hands the choice to
 * ConvertFiles. The folder tree drives the file list, and each change of folder, file or version
 * recomputes the output folder shown below them. Starting a conversion turns the widgets' state
 * into a TConvertRequest, runs it within the click handler while a callback updates the status
 * panel, and then reports the result in message boxes. A selected file takes precedence over the
 * tree's folder when the source folder is determined.
 */
#include "files/file_converter_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "files/job_file_converter.h"
#include "i18n/language_text_store.h"
#include "platform/notifier.h"

namespace lx {

namespace {

const QString Caption = QStringLiteral("Konvertierung");

void Box(const QString &text, const QString &caption, MessageIcon icon)
{
    MessageBoxRequest request;
    request.text = text;
    request.caption = caption;
    request.icon = icon;
    request.buttons = MessageButton::Ok;
    ShowMessage(request);
}

} // namespace

// The widgets are created without a parent; the layouts set up below hand them to the dialog, or
// to StatusPanel for its two labels, which then delete them. The two models belong to the dialog
// from the start.
TFileConverterDlg::TFileConverterDlg(QWidget *parent)
    : QDialog(parent), ShellTreeView(new QTreeView), ShellListView(new QListView),
      FileConvertFormatComboBox(new QComboBox), Label2(new QLabel(QStringLiteral("Konvertieren in:"))),
      OutDirLabel(new QLabel(QStringLiteral("Ausgabeverzeichnis:"))),
      ConvertCompleteDirCheckBox(new QCheckBox(QStringLiteral("Alle Dateien im Verzeichnis konvertieren"))),
      UseSubDirsCheckBox(new QCheckBox(QStringLiteral("Unterverzeichnisse bei der Konvertierung berücksichtigen"))),
      StartFileConvertButton(new QPushButton(QStringLiteral("Konvertierung starten"))),
      CloseButton(new QPushButton(QStringLiteral("Beenden"))), StatusPanel(new QFrame),
      FileNameConvertLabel(new QLabel), FileConvertCounterLabel(new QLabel), m_folders(new QFileSystemModel(this)),
      m_files(new QFileSystemModel(this))
{
    setObjectName(QStringLiteral("FileConverterDlg"));
    setWindowTitle(QStringLiteral("Datei - Konverter"));
    ShellTreeView->setObjectName(QStringLiteral("ShellTreeView"));
    ShellListView->setObjectName(QStringLiteral("ShellListView"));
    FileConvertFormatComboBox->setObjectName(QStringLiteral("FileConvertFormatComboBox"));
    Label2->setObjectName(QStringLiteral("Label2"));
    OutDirLabel->setObjectName(QStringLiteral("OutDirLabel"));
    ConvertCompleteDirCheckBox->setObjectName(QStringLiteral("ConvertCompleteDirCheckBox"));
    UseSubDirsCheckBox->setObjectName(QStringLiteral("UseSubDirsCheckBox"));
    StartFileConvertButton->setObjectName(QStringLiteral("StartFileConvertButton"));
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    FileNameConvertLabel->setObjectName(QStringLiteral("FileNameConvertLabel"));
    FileConvertCounterLabel->setObjectName(QStringLiteral("FileConvertCounterLabel"));

    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folders->setRootPath(QDir::rootPath());
    ShellTreeView->setModel(m_folders);
    // Column 0 holds the name; the others, such as size and date, are hidden to leave a plain
    // folder tree.
    for (int column = 1; column < m_folders->columnCount(); ++column)
        ShellTreeView->hideColumn(column);
    ShellTreeView->setHeaderHidden(true);

    // Folders, and files only when their name ends in ".qxf" in exactly this case.
    m_files->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::CaseSensitive);
    m_files->setNameFilters({QStringLiteral("*.qxf")});
    // Files that do not match are left out; by default the model would show them greyed.
    m_files->setNameFilterDisables(false);
    ShellListView->setModel(m_files);

    // The position in this list is cast directly to ConvertTarget, so the order of the entries
    // must match the values of that type.
    FileConvertFormatComboBox->addItems(
        {QStringLiteral("Version 1.86"), QStringLiteral("Version 2.60"), QStringLiteral("Version 2.70")});
    StatusPanel->setFrameShape(QFrame::StyledPanel);
    StatusPanel->hide();

    auto *status = new QVBoxLayout(StatusPanel);
    status->addWidget(FileNameConvertLabel);
    status->addWidget(FileConvertCounterLabel);
    auto *views = new QHBoxLayout;
    views->addWidget(ShellTreeView, 1);
    views->addWidget(ShellListView, 1);
    auto *format = new QHBoxLayout;
    format->addWidget(Label2);
    format->addWidget(FileConvertFormatComboBox);
    format->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(StartFileConvertButton);
    buttons->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(views, 1);
    layout->addLayout(format);
    layout->addWidget(OutDirLabel);
    layout->addWidget(ConvertCompleteDirCheckBox);
    layout->addWidget(UseSubDirsCheckBox);
    layout->addWidget(StatusPanel);
    layout->addLayout(buttons);
    resize(720, 520);

    // The selection models exist only once setModel has run, and a later setModel would replace
    // them and leave these connections behind on the old ones.
    connect(ShellTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                const QString path = m_folders->filePath(current);
                // setRootPath makes the model load the folder and returns its index, which the
                // list then takes as its root.
                ShellListView->setRootIndex(m_files->setRootPath(path));
                UpdateOutDirLabel();
            });
    connect(ShellListView, &QListView::activated, this, [this](const QModelIndex &index) {
        // Activating a folder opens it through SelectFolder, so the tree follows the list.
        // Activating a file does nothing more than select it.
        if (m_files->isDir(index))
            SelectFolder(m_files->filePath(index));
    });
    connect(ShellListView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { UpdateOutDirLabel(); });
    connect(FileConvertFormatComboBox, &QComboBox::currentIndexChanged, this, [this] { UpdateOutDirLabel(); });
    connect(StartFileConvertButton, &QPushButton::clicked, this, &TFileConverterDlg::StartFileConvertButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
}

void TFileConverterDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each showing starts with the first version again. If that entry is already current no signal
    // comes, hence the explicit label update at the end.
    FileConvertFormatComboBox->setCurrentIndex(0);
    // The home folder is only a default for the first showing; a folder chosen before that, or
    // left from an earlier showing, is kept.
    if (!m_shown && SelectedFolder().isEmpty())
        SelectFolder(QDir::homePath());
    m_shown = true;
    UpdateOutDirLabel();
}

void TFileConverterDlg::SelectFolder(const QString &path)
{
    const QModelIndex index = m_folders->index(QDir::cleanPath(path));
    ShellTreeView->setCurrentIndex(index);
    ShellTreeView->scrollTo(index);
    // The tree's signal does the same when its current folder changes, but stays silent when the
    // folder was already current, so the list is set here too.
    ShellListView->setRootIndex(m_files->setRootPath(QDir::cleanPath(path)));
    // Drops the file selected in the previous folder; otherwise SelectedFile could still name it
    // and decide the output folder.
    ShellListView->setCurrentIndex(QModelIndex());
    UpdateOutDirLabel();
}

void TFileConverterDlg::SelectFile(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // The folder has to come first, as SelectFolder clears the list's current entry. When the
    // folder is already shown, the switch is skipped.
    if (QDir::cleanPath(SelectedFolder()) != folder)
        SelectFolder(folder);
    ShellListView->setCurrentIndex(m_files->index(QFileInfo(path).absoluteFilePath()));
    UpdateOutDirLabel();
}

QString TFileConverterDlg::SelectedFolder() const
{
    const QModelIndex index = ShellTreeView->currentIndex();
    return index.isValid() ? m_folders->filePath(index) : QString();
}

QString TFileConverterDlg::SelectedFile() const
{
    const QModelIndex index = ShellListView->currentIndex();
    // The list also shows folders, and a current folder there does not count as a selected file.
    if (!index.isValid() || m_files->isDir(index))
        return QString();
    return m_files->filePath(index);
}

QString TFileConverterDlg::OutputFolder() const
{
    const QString file = SelectedFile();
    // The file's own folder goes before the tree's; with neither, the result is empty and the
    // label shows no path.
    const QString folder = file.isEmpty() ? SelectedFolder() : QFileInfo(file).absolutePath();
    if (folder.isEmpty())
        return QString();
    // A combo box without a current entry reports -1, which is raised to 0 and so means the first
    // version.
    return ConvertOutputFolder(folder, ConvertTarget(std::max(0, FileConvertFormatComboBox->currentIndex())));
}

void TFileConverterDlg::UpdateOutDirLabel()
{
    OutDirLabel->setText(QStringLiteral("Ausgabeverzeichnis: ") + QDir::toNativeSeparators(OutputFolder()));
}

void TFileConverterDlg::StartFileConvertButtonClick()
{
    const QString file = SelectedFile();
    // A single conversion needs a file; with the whole folder ticked, the tree's folder is enough.
    if (!ConvertCompleteDirCheckBox->isChecked() && file.isEmpty()) {
        Box(QStringLiteral("Bitte eine Datei auswählen."), QStringLiteral("Auswahl"), MessageIcon::None);
        return;
    }
    ConvertAllFiles = ConvertCompleteDirCheckBox->isChecked();
    IncludeSubfolders = UseSubDirsCheckBox->isChecked();
    TConvertRequest request;
    request.Target = ConvertTarget(std::max(0, FileConvertFormatComboBox->currentIndex()));
    request.ConvertAllFiles = ConvertAllFiles;
    // Subfolders count only together with the whole folder. With just the subfolder box ticked,
    // the member IncludeSubfolders is true but the request carries false.
    request.IncludeSubfolders = ConvertAllFiles && IncludeSubfolders;
    // A selected file sets the folder and the name even when the whole folder is to be converted.
    // The other branch is reached only in that mode, because a missing file has otherwise ended
    // the call above.
    if (!file.isEmpty()) {
        request.Folder = QFileInfo(file).absolutePath();
        request.FileName = QFileInfo(file).fileName();
    } else {
        request.Folder = SelectedFolder();
    }
    // Leaves before the panel is shown and the button disabled, so nothing has to be undone.
    if (request.Folder.isEmpty())
        return;

    StatusPanel->show();
    // The callback below processes events during the run, so a click on an enabled button would
    // start a second conversion inside the first.
    StartFileConvertButton->setEnabled(false);
    const TConvertResult result = ConvertFiles(request, [this](const QString &path, int number) {
        FileNameConvertLabel->setText(QStringLiteral("Konvertiere: ") + QDir::toNativeSeparators(path));
        FileConvertCounterLabel->setText(QStringLiteral("Anzahl: ") + QString::number(number));
        // The conversion keeps this handler busy; without handling events here the labels would
        // not be repainted until it ends.
        QCoreApplication::processEvents();
    });
    StartFileConvertButton->setEnabled(true);
    ReportResult(result);
    // The panel goes only after the reports, so the last file and count are still set while they
    // are shown.
    StatusPanel->hide();
}

// The three parts are independent: a run that converted some files, skipped others and then failed
// shows three boxes in turn. A result with nothing in any of them shows none.
void TFileConverterDlg::ReportResult(const TConvertResult &result)
{
    const QString out = QDir::toNativeSeparators(result.OutputFolder);
    const std::size_t n = result.Converted.size();
    if (n > 0) {
        // The count fills %1 and the path %2. The path goes in last, so a percent sign followed by
        // a digit in a folder name is not taken for a place marker.
        QString text = n == 1 ? QStringLiteral("Die Datei wurde konvertiert (%1)!").arg(out)
                              : QStringLiteral("Es wurden %1 Dateien konvertiert (%2)!").arg(n).arg(out);
        if (!result.Renamed.empty()) {
            text += QStringLiteral("\n\nUnter einem eigenen Namen gespeichert, weil eine Datei gleichen Namens "
                                   "aus einem anderen Verzeichnis schon konvertiert war:");
            // One line per renamed file: the full source path, but only the name of the target,
            // since the output folder is already given above.
            for (const TConvertedFile &f : result.Renamed)
                text += QStringLiteral("\n") + QDir::toNativeSeparators(f.Source) + QStringLiteral(" -> ") +
                        QFileInfo(f.Target).fileName();
        }
        Box(text, Caption, MessageIcon::Information);
    }
    // Each skipped file is listed with its own reason, apart from the success message and with a
    // warning icon.
    if (!result.Skipped.empty()) {
        QString text = QStringLiteral("Diese Dateien sind keine lesbaren Schilddateien und wurden nicht konvertiert:");
        for (const TConvertFailure &f : result.Skipped)
            text += QStringLiteral("\n") + QDir::toNativeSeparators(f.Source) + QStringLiteral(": ") + f.Reason;
        Box(text, Caption, MessageIcon::Warning);
    }
    // The error text is put after a lead text from the language store, whereas the other messages
    // are fixed in the code.
    if (!result.Error.isEmpty())
        Box(LanguagePropertyDialog().GetText(99800) + result.Error, Caption, MessageIcon::Error);
}

} // namespace lx
