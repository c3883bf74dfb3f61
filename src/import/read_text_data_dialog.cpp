/*
 * Gathers the texts of many files into one private grid, shows it, and either hands it on or saves
 * it as a text file. Prepare sets the folder and the visible options, the load button fills m_grid
 * through MergeSourceFiles and CollectTexts, and Apply decides where the result goes. The grid,
 * the table model pointing at it and the m_saved flag are the state these steps share. A caller
 * runs Execute and, when it returns true, fetches the texts with CopyToGrid.
 */
#include "import/read_text_data_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "import/grid_table_model.h"
#include "import/text_list_merge.h"
#include "platform/ini_file.h"
#include "platform/notifier.h"
#include "render/paint_flags.h"
#include "settings/browse_folder_dialog.h"
#include "settings/dialog_controls_widget.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// Sets the output flag for the reading and clears it on every way out, so
// that the main window's commands wait meanwhile.
class OutputRunningScope {
public:
    // Must not be nested: the destructor sets false and doesn't restore an earlier value, so an
    // inner scope would end the flag for the outer one.
    OutputRunningScope() { PaintFlags.OutputRunning = true; }
    ~OutputRunningScope() { PaintFlags.OutputRunning = false; }
};

} // namespace

// The widgets are created without a parent; they get one, and with it an owner, when the finished
// layouts are installed on the dialog and on WordOptionPanel. m_translation is declared last in
// the class, so its callback is registered only once the widgets that Translate touches exist.
TReadTextDataDlg::TReadTextDataDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , FileTypeLabel(Named(new QLabel, "FileTypeLabel"))
    , FileTypeComboBox(Named(new QComboBox, "FileTypeComboBox"))
    , SearchDirCaption(Named(new QLabel, "SearchDirCaption"))
    , SearchDirLabel(Named(new QLabel, "SearchDirLabel"))
    , ChangeSearchDirButton(Named(new QPushButton, "ChangeSearchDirButton"))
    , SaveDirAsDefaultButton(Named(new QPushButton, "SaveDirAsDefaultButton"))
    , LookSubDirsCheckBox(Named(new QCheckBox, "LookSubDirsCheckBox"))
    , LoadTextDataButton(Named(new QPushButton, "LoadTextDataButton"))
    , StatusLabel(Named(new QLabel, "StatusLabel"))
    , WordOptionPanel(Named(new QGroupBox, "WordOptionPanel"))
    , ImportWordRowRadioButton(Named(new QRadioButton, "ImportWordRowRadioButton"))
    , ImportWordColRadioButton(Named(new QRadioButton, "ImportWordColRadioButton"))
    , TrimSpaceCheckButton(Named(new QCheckBox, "TrimSpaceCheckButton"))
    , LastEntryAsHeadLineCheck(Named(new QCheckBox, "LastEntryAsHeadLineCheck"))
    , ImportTextList(Named(new QTableView, "ImportTextList"))
    , CopyTexttoTLRadioButton(Named(new QRadioButton, "CopyTexttoTLRadioButton"))
    , CreateNewTextfileRadioButton(Named(new QRadioButton, "CreateNewTextfileRadioButton"))
    , TextFileNameLabel(Named(new QLabel, "TextFileNameLabel"))
    , TextFileNameEdit(Named(new QLineEdit, "TextFileNameEdit"))
    , ApplyButton(Named(new QPushButton, "ApplyButton"))
    , CancelButton(Named(new QPushButton, "CancelButton"))
    , m_store(store)
    , m_model(new TGridTableModel(this, true))
    , m_translation(store, TranslationSlot::ReadTextDataDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("ReadTextDataDlg"));
    // Three blank entries, because Translate only renames existing ones. The index of an entry is
    // cast to MergeFileType, so their order must match that enum. Filling the empty box also
    // selects entry 0.
    FileTypeComboBox->addItems({QString(), QString(), QString()});
    ImportWordRowRadioButton->setChecked(true);
    CopyTexttoTLRadioButton->setChecked(true);
    TextFileNameEdit->setText(QStringLiteral("Texte.txt"));
    SearchDirLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_grid = TTextListGrid();
    // The model gets the address of m_grid, not a copy, so it has to be reset whenever the grid's
    // contents are replaced.
    m_model->Reset(&m_grid);
    ImportTextList->setModel(m_model);
    ImportTextList->verticalHeader()->setDefaultSectionSize(20);

    auto *source = new QGridLayout;
    source->addWidget(FileTypeLabel, 0, 0);
    source->addWidget(FileTypeComboBox, 0, 1, 1, 2);
    source->addWidget(SearchDirCaption, 1, 0);
    source->addWidget(SearchDirLabel, 1, 1, 1, 2);
    source->addWidget(ChangeSearchDirButton, 2, 1);
    source->addWidget(SaveDirAsDefaultButton, 2, 2);
    source->addWidget(LookSubDirsCheckBox, 3, 0, 1, 3);
    source->setColumnStretch(2, 1);

    auto *word = new QVBoxLayout(WordOptionPanel);
    word->addWidget(ImportWordRowRadioButton);
    word->addWidget(ImportWordColRadioButton);
    word->addWidget(TrimSpaceCheckButton);
    word->addWidget(LastEntryAsHeadLineCheck);

    auto *top = new QHBoxLayout;
    top->addLayout(source, 1);
    top->addWidget(WordOptionPanel);

    auto *load = new QHBoxLayout;
    load->addWidget(LoadTextDataButton);
    load->addWidget(StatusLabel, 1);

    auto *result = new QGridLayout;
    result->addWidget(CopyTexttoTLRadioButton, 0, 0, 1, 2);
    result->addWidget(CreateNewTextfileRadioButton, 1, 0, 1, 2);
    result->addWidget(TextFileNameLabel, 2, 0);
    result->addWidget(TextFileNameEdit, 2, 1);
    result->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addLayout(result, 1);
    buttons->addStretch();
    buttons->addWidget(ApplyButton, 0, Qt::AlignBottom);
    buttons->addWidget(CancelButton, 0, Qt::AlignBottom);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(load);
    layout->addWidget(ImportTextList, 1);
    layout->addLayout(buttons);
    resize(760, 560);

    // activated fires only for a choice by the user. Code that calls setCurrentIndex, as Prepare
    // does, must call FileTypeComboBoxChange itself.
    connect(FileTypeComboBox, &QComboBox::activated, this, [this] { FileTypeComboBoxChange(); });
    connect(ChangeSearchDirButton, &QPushButton::clicked, this, [this] { ChangeSearchDirButtonClick(); });
    connect(SaveDirAsDefaultButton, &QPushButton::clicked, this, [this] { SaveDirAsDefaultButtonClick(); });
    connect(LoadTextDataButton, &QPushButton::clicked, this, [this] { LoadTextDataButtonClick(); });
    // Apply has three outcomes: true accepts the dialog; false with m_saved set closes it as
    // rejected; false without m_saved leaves it open, so that the user can correct the file name
    // and try again.
    connect(ApplyButton, &QPushButton::clicked, this, [this] {
        if (Apply())
            accept();
        else if (m_saved) // written as a text file: the dialog closes, the text list stays
            reject();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    Translate();
    FileTypeComboBoxChange();
}

void TReadTextDataDlg::Translate()
{
    setWindowTitle(Text(38900));
    FileTypeLabel->setText(Text(38904));
    // The captions have consecutive numbers: entries 0, 1 and 2 take texts 38905, 38906 and 38907.
    for (int i = 0; i < 3; ++i)
        FileTypeComboBox->setItemText(i, Text(38905 + i));
    SearchDirCaption->setText(Text(38910));
    ChangeSearchDirButton->setText(Text(38902));
    SaveDirAsDefaultButton->setText(Text(38903));
    LookSubDirsCheckBox->setText(Text(38914));
    LoadTextDataButton->setText(Text(38901));
    // Filled only while empty: Translate also runs on every change of file type and must not
    // overwrite the result of a load.
    if (StatusLabel->text().isEmpty())
        StatusLabel->setText(Text(38915));
    SetCaption(WordOptionPanel, Text(38908));
    TrimSpaceCheckButton->setText(Text(38909));
    LastEntryAsHeadLineCheck->setText(Text(38918));
    // The two radio buttons keep their meaning but are worded differently for workbooks, so these
    // captions depend on the file type as well as on the language.
    const bool excel = FileTypeComboBox->currentIndex() == int(MergeFileType::Excel);
    ImportWordRowRadioButton->setText(Text(excel ? 38921 : 38919));
    ImportWordColRadioButton->setText(Text(excel ? 38922 : 38920));
    CopyTexttoTLRadioButton->setText(Text(38913));
    CreateNewTextfileRadioButton->setText(Text(38911));
    TextFileNameLabel->setText(Text(38912));
    ApplyButton->setText(Text(850));
    CancelButton->setText(Text(179));
}

void TReadTextDataDlg::FileTypeComboBoxChange()
{
    // currentIndex is -1 when nothing is selected; that counts as the first type.
    const auto type = MergeFileType(std::max(FileTypeComboBox->currentIndex(), 0));
    // Unticked on every change, so a tick made for one type isn't carried over to the next.
    LastEntryAsHeadLineCheck->setChecked(false);
    LastEntryAsHeadLineCheck->setVisible(type == MergeFileType::Word);
    WordOptionPanel->setVisible(type != MergeFileType::Jobs);
    Translate();
}

void TReadTextDataDlg::ChangeSearchDirButtonClick()
{
    // Without a chosen folder the label keeps its old one. The label is the only place the folder
    // is held: loading, saving as default and Apply read it from there.
    if (const auto folder = ChooseFolder(Text(38917), QString(), this))
        SearchDirLabel->setText(*folder);
}

void TReadTextDataDlg::SaveDirAsDefaultButtonClick()
{
    if (!ProgramOptions)
        return;
    ProgramOptions->DirTextListImport = SearchDirLabel->text();
    try {
        ProgramOptions->Settings().WriteString(QStringLiteral("DIR"), QStringLiteral("TEXTLISTIMPORTDIR"),
                                               ProgramOptions->DirTextListImport);
    } catch (const IniWriteError &e) {
        ShowError(QString::fromStdString(e.what()), windowTitle());
        return;
    }
    ShowMessage({Text(45120), Text(45121), MessageIcon::Information, MessageButton::Ok});
}

void TReadTextDataDlg::LoadTextDataButtonClick()
{
    QString problem;
    bool ok = false;
    {
        // The inner block ends the scope before any message box opens, so the flag is not held
        // while a box waits for the user.
        const OutputRunningScope running;
        TMergeOptions o;
        o.Type = MergeFileType(std::max(FileTypeComboBox->currentIndex(), 0));
        o.Subfolders = LookSubDirsCheckBox->isChecked();
        o.ColumnMode = ImportWordColRadioButton->isChecked();
        o.Trim = TrimSpaceCheckButton->isChecked();
        // A hidden option counts as off, whatever its tick says.
        o.LastEntryAsHeadline = LastEntryAsHeadLineCheck->isVisible() && LastEntryAsHeadLineCheck->isChecked();
        o.ColumnWidth = ProgramOptions ? ProgramOptions->TLDDefaultColWidth : DefaultTextListColumnWidth;
        const QStringList files = MergeSourceFiles(SearchDirLabel->text(), o.Type, o.Subfolders);
        ok = CollectTexts(files, o, m_grid, &problem, [this](const QString &file) {
            StatusLabel->setText(Text(38923) + QFileInfo(file).fileName());
            // repaint draws at once; an ordinary update would wait for the event loop, which
            // doesn't run during this loop over the files.
            StatusLabel->repaint();
        });
        // Done after a failure too, since CollectTexts was given the grid itself and may have
        // changed it.
        m_model->Reset(&m_grid);
    }
    if (!ok) {
        StatusLabel->setText(Text(38915));
        ShowError(problem, windowTitle());
        return;
    }
    ShowMessage({Text(45080), Text(45081), MessageIcon::Information, MessageButton::Ok});
    StatusLabel->setText(Text(38916));
}

void TReadTextDataDlg::CopyToGrid(TTextListGrid &grid) const { grid = m_grid; }

void TReadTextDataDlg::Prepare()
{
    if (FileTypeComboBox->currentIndex() < 0)
        FileTypeComboBox->setCurrentIndex(0);
    // The folder for text lists comes first, then the one for jobs; without program options the
    // label stays empty.
    QString folder = ProgramOptions ? ProgramOptions->DirTextListImport : QString();
    if (folder.isEmpty() && ProgramOptions)
        folder = ProgramOptions->DirJobs;
    SearchDirLabel->setText(folder);
    // Cleared for each run, as the same dialog can be executed again after a save.
    m_saved = false;
    FileTypeComboBoxChange();
}

bool TReadTextDataDlg::Apply()
{
    // Nothing is copied here; true only tells the caller to fetch the grid.
    if (CopyTexttoTLRadioButton->isChecked())
        return true;
    QString problem;
    // An empty DivString falls back to " | ", so there is a separator in either case.
    const QString separator = ProgramOptions && !ProgramOptions->DivString.isEmpty() ? ProgramOptions->DivString
                                                                                      : QStringLiteral(" | ");
    // The file goes to the folder shown as the search folder. The result is kept in m_saved
    // because false is returned for success and failure alike.
    m_saved = SaveCollectedTexts(SearchDirLabel->text(), TextFileNameEdit->text(), m_grid, separator, &problem);
    if (!m_saved)
        ShowError(problem, windowTitle());
    return false;
}

bool TReadTextDataDlg::Execute()
{
    Prepare();
    // False covers both a cancel and a finished save to a file; in either case the caller has
    // nothing to copy.
    return exec() == QDialog::Accepted;
}

} // namespace lx
