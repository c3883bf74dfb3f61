/*
 * Shows the archived jobs and the Auto-Job settings on two pages that the owner places in its own
 * window. Fill copies the current options into labels and boxes and ends by listing the folder.
 * The list holds bare file names, and SelectedJob turns the current one back into a path. Button
 * texts and captions stay empty until the owner calls Translate.
 */
#include "autojob/auto_job_folder_pages_widget.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "i18n/language_text_store.h"
#include "render/paint_flags.h"
#include "settings/dialog_controls_widget.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// Worked out from the options at each call, so a changed watched folder takes effect without
// anything being stored here.
QString PrintedFolderOf(const TProgramOptionValues &options)
{
    return options.DirAutoJob + QStringLiteral("/Printed");
}

} // namespace

// The pages have no parent here: a tab widget takes them over when they are added to it, while
// this object belongs to the given parent.
TAutoJobFolderPages::TAutoJobFolderPages(TProgramOptionValues &options, QObject *parent)
    : QObject(parent)
    , PrintedPage(new QWidget)
    , SettingsPage(new QWidget)
    , FileListBox(Named(new QListWidget, "FileListBox"))
    , OpenInLudexButton(Named(new QPushButton, "OpenInLudexButton"))
    , RefreshButton(Named(new QPushButton, "RefreshButton"))
    , OpenFolderButton(Named(new QPushButton, "OpenFolderButton"))
    , AutoJobDirLabel(Named(new QLabel, "AutoJobDirLabel"))
    , JobDirLabel(Named(new QLabel, "JobDirLabel"))
    , OutputJobDirLabel(Named(new QLabel, "OutputJobDirLabel"))
    , ProtocolCheckBox(Named(new QCheckBox, "ProtocolCheckBox"))
    , SaveJobsCheckBox(Named(new QCheckBox, "SaveJobsCheckBox"))
    , DeleteJobsCheckBox(Named(new QCheckBox, "DeleteJobsCheckBox"))
    , m_options(options)
    , m_watchedCaption(new QLabel)
    , m_layoutCaption(new QLabel)
    , m_archiveCaption(new QLabel)
{
    for (QCheckBox *c : {ProtocolCheckBox, SaveJobsCheckBox, DeleteJobsCheckBox})
        c->setEnabled(false); // shown for information; the options dialog sets them

    auto *printed = new QVBoxLayout(PrintedPage);
    printed->addWidget(FileListBox, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(OpenInLudexButton);
    buttons->addWidget(RefreshButton);
    buttons->addWidget(OpenFolderButton);
    printed->addLayout(buttons);

    auto *settings = new QFormLayout(SettingsPage);
    settings->addRow(m_watchedCaption, AutoJobDirLabel);
    settings->addRow(m_layoutCaption, JobDirLabel);
    settings->addRow(m_archiveCaption, OutputJobDirLabel);
    settings->addRow(ProtocolCheckBox);
    settings->addRow(SaveJobsCheckBox);
    settings->addRow(DeleteJobsCheckBox);

    connect(RefreshButton, &QPushButton::clicked, this, [this] { RefreshPrintedJobs(); });
    connect(OpenFolderButton, &QPushButton::clicked, this, [this] { OpenPrintedFolder(); });
    connect(OpenInLudexButton, &QPushButton::clicked, this, [this] {
        const QString path = SelectedJob();
        if (!path.isEmpty() && OpenJob)
            OpenJob(path);
    });
}

// Nothing here listens for changed options, so the owner has to call this again to show new
// values.
void TAutoJobFolderPages::Fill()
{
    AutoJobDirLabel->setText(m_options.DirAutoJob);
    JobDirLabel->setText(m_options.DirJobs);
    OutputJobDirLabel->setText(PrintedFolderOf(m_options));
    ProtocolCheckBox->setChecked(m_options.AutoJobCreateProtocolFile);
    SaveJobsCheckBox->setChecked(m_options.AutoJobCreateJobFile);
    DeleteJobsCheckBox->setChecked(m_options.AutoJobDeleteJobFile);
    OpenInLudexButton->setEnabled(m_options.AutoJobCreateJobFile);
    RefreshPrintedJobs();
}

void TAutoJobFolderPages::Translate(const TLanguagePropertyDialog &store)
{
    OpenInLudexButton->setText(store.GetText(99110));
    RefreshButton->setText(store.GetText(99111));
    OpenFolderButton->setText(store.GetText(99112));
    m_watchedCaption->setText(store.GetText(99113));
    m_layoutCaption->setText(store.GetText(99114));
    m_archiveCaption->setText(store.GetText(99115));
    ProtocolCheckBox->setText(store.GetText(99116));
    SaveJobsCheckBox->setText(store.GetText(99117));
    DeleteJobsCheckBox->setText(store.GetText(99118));
}

// The list is emptied before the folder is tested, so a missing folder leaves no old names behind.
// The selection is lost with the entries.
void TAutoJobFolderPages::RefreshPrintedJobs()
{
    FileListBox->clear();
    const QDir printed(PrintedFolderOf(m_options));
    if (printed.exists())
        FileListBox->addItems(printed.entryList({QStringLiteral("*.qxf")}, QDir::Files, QDir::Name));
}

void TAutoJobFolderPages::OpenPrintedFolder()
{
    // While an output is running the button does nothing.
    if (PaintFlags.OutputRunning)
        return;
    const QString folder = PrintedFolderOf(m_options);
    if (OpenFolder)
        OpenFolder(folder);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// With the watched folder /jobs and the entry a.qxf the result is /jobs/Printed/a.qxf. The folder
// comes from the options at the time of the call, so after a change of folder the list must be
// refreshed before names and folder match again.
QString TAutoJobFolderPages::SelectedJob() const
{
    const QListWidgetItem *item = FileListBox->currentItem();
    return item ? PrintedFolderOf(m_options) + QLatin1Char('/') + item->text() : QString();
}

} // namespace lx
