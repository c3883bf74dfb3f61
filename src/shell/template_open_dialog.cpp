/*
 * Lets the user pick a template file, shows it from a scratch job and loads it into the current
 * job only on OK. Execute refills the list and runs the dialog; a new selection reads the file
 * into m_preview and notes in m_previewFailed whether that worked. OKButtonClick goes by that flag
 * before it reads the file again, this time into CurrentJob. OK and Cancel set m_path, and Execute
 * takes its answer from there, not from the dialog's result code.
 */
#include "shell/template_open_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "files/material_database.h"
#include "files/material_file.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "settings/program_option.h"
#include "shell/template_preview.h"

namespace lx {

namespace {

// A QPointer turns null when the parent window deletes the dialog, so the next call of
// OpenTemplateDlg makes a new one instead of using a dead pointer.
QPointer<TOpenTemplateDlg> &Instance()
{
    static QPointer<TOpenTemplateDlg> dialog;
    return dialog;
}

const QString &Dashes()
{
    static const QString s = QStringLiteral("---");
    return s;
}

} // namespace

// The parent counts only for the call that creates the dialog; while it exists, later calls get
// the same one whatever they pass.
TOpenTemplateDlg &OpenTemplateDlg(QWidget *parent)
{
    if (!Instance())
        Instance() = new TOpenTemplateDlg(LanguagePropertyDialog(), parent ? parent : QApplication::activeWindow());
    return *Instance();
}

TTemplatePreviewWidget::TTemplatePreviewWidget(QWidget *parent) : QWidget(parent)
{
    // The size is fixed because PaintTemplatePreview has the picture drawn for exactly this size
    // and paintEvent puts it at 0, 0 unscaled.
    setFixedSize(300, 360);
}

// Keeps the picture for the next paint event. A null image, as FillList passes, blanks the box to
// the window colour.
void TTemplatePreviewWidget::SetPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void TTemplatePreviewWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_picture.isNull())
        p.fillRect(rect(), palette().window());
    else
        p.drawImage(0, 0, m_picture);
}

TOpenTemplateDlg::TOpenTemplateDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , TemplateListBox(new QListWidget)
    , PageSizeLabel(new QLabel)
    , LabelSizeLabel(new QLabel)
    , MaterialTypeLabel(new QLabel)
    , MaterialColorLabel(new QLabel)
    , PrevTemplatePaintBox(new TTemplatePreviewWidget)
    , OKButton(new QPushButton)
    , CancelButton(new QPushButton)
    , m_store(store)
    , m_translation(store, TranslationSlot::OpenTemplateDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("OpenTemplateDlg"));
    TemplateListBox->setObjectName(QStringLiteral("TemplateListBox"));
    PageSizeLabel->setObjectName(QStringLiteral("PageSizeLabel"));
    LabelSizeLabel->setObjectName(QStringLiteral("LabelSizeLabel"));
    MaterialTypeLabel->setObjectName(QStringLiteral("MaterialTypeLabel"));
    MaterialColorLabel->setObjectName(QStringLiteral("MaterialColorLabel"));
    PrevTemplatePaintBox->setObjectName(QStringLiteral("PrevTemplatePaintBox"));
    OKButton->setObjectName(QStringLiteral("OKButton"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    for (QLabel *&l : m_captions)
        l = new QLabel;
    QFont bold = m_captions[0]->font();
    bold.setBold(true);
    m_captions[0]->setFont(bold);

    auto *info = new QGridLayout;
    info->addWidget(m_captions[0], 0, 0, 1, 2);
    // The order must match m_captions[1] to [4], whose texts Translate takes from 36502 to 36505;
    // caption 0 is the bold heading over both columns.
    QLabel *values[] = {PageSizeLabel, LabelSizeLabel, MaterialTypeLabel, MaterialColorLabel};
    for (int i = 0; i < 4; ++i) {
        info->addWidget(m_captions[i + 1], i + 1, 0);
        info->addWidget(values[i], i + 1, 1);
    }
    info->setColumnStretch(1, 1);
    auto *left = new QVBoxLayout;
    left->addWidget(TemplateListBox, 1);
    left->addLayout(info);
    auto *middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addWidget(PrevTemplatePaintBox, 0, Qt::AlignTop);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto *top = new QVBoxLayout(this);
    top->addLayout(middle, 1);
    top->addLayout(buttons);
    resize(596, 423);
    OKButton->setDefault(true);

    // A selection (click or arrow key) previews; the focus alone selects nothing.
    connect(TemplateListBox, &QListWidget::itemSelectionChanged, this, [this] { TemplateListBoxClick(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    // The path is emptied before closing because Execute judges by it; one left from an earlier
    // run would count as a template taken.
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        m_path.clear();
        reject();
    });
    // Comes after the loop that makes the caption labels, since Translate writes to all five of
    // them.
    Translate();
}

TOpenTemplateDlg::~TOpenTemplateDlg() = default;

void TOpenTemplateDlg::Translate()
{
    setWindowTitle(m_store.GetText(36500));
    for (int i = 0; i < 5; ++i)
        m_captions[i]->setText(m_store.GetText(36501 + i));
    OKButton->setText(m_store.GetText(178));
    CancelButton->setText(m_store.GetText(179));
}

QString TOpenTemplateDlg::Folder() const
{
    return ProgramOptions ? ProgramOptions->DirTemplate : QString();
}

void TOpenTemplateDlg::FillList()
{
    // Signals are off while the list is rebuilt, so that TemplateListBoxClick does not run on a
    // half-filled list.
    TemplateListBox->blockSignals(true);
    TemplateListBox->clear();
    const QString folder = Folder();
    // QDir takes an empty path for the current directory, so without a template folder the list
    // must be left empty here.
    if (!folder.isEmpty()) {
        QDir dir(folder);
        dir.setNameFilters({QStringLiteral("*.lqt")});
        // Hidden and system files are listed too, and the names come in the order the file system
        // gives them.
        dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
        dir.setSorting(QDir::Unsorted);
        TemplateListBox->addItems(dir.entryList());
    }
    TemplateListBox->setCurrentRow(-1);
    TemplateListBox->blockSignals(false);
    for (QLabel *l : {PageSizeLabel, LabelSizeLabel, MaterialTypeLabel, MaterialColorLabel})
        l->setText(Dashes());
    PrevTemplatePaintBox->SetPicture({});
    // Without a scratch job PaintTemplatePreview does nothing, until a selection makes a new one.
    m_preview.reset();
}

bool TOpenTemplateDlg::Execute()
{
    FillList();
    exec();
    return !m_path.isEmpty();
}

void TOpenTemplateDlg::TemplateListBoxClick()
{
    const QList<QListWidgetItem *> selected = TemplateListBox->selectedItems();
    // When the selection is merely cleared, the last preview stays on show.
    if (selected.isEmpty())
        return;
    QListWidgetItem *item = selected.first();
    const QString path = QDir(Folder()).filePath(item->text());
    // The preview works on a copy; the job changes only on OK.
    m_preview = std::make_unique<TBMJob>();
    // The scratch job needs a plate of its own, because ReadTemplateInfo and DrawTemplatePreview
    // both ask the job for Plate().
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    m_preview->AddObject(std::move(plate));
    if (CurrentJob) {
        m_preview->UnitFactor = CurrentJob->UnitFactor;
        m_preview->UnitName = CurrentJob->UnitName;
        // What the template does not hold stays the job's, as after OK: the
        // multi-matrix switches and the position lists among it.
        m_preview->PrinterLayout = CurrentJob->PrinterLayout;
        m_preview->MatrixTextList1 = CurrentJob->MatrixTextList1;
        m_preview->MatrixTextList2 = CurrentJob->MatrixTextList2;
    }
    // A file that has vanished since the list was filled fails at isFile and is not handed to the
    // reader.
    const bool ok = QFileInfo(path).isFile() && ReadMaterialFile(*m_preview, path);
    // Kept for OKButtonClick, which refuses the template while this is set.
    m_previewFailed = !ok;
    if (!ok)
        ShowMessage({m_store.GetText(36510), m_store.GetText(36511), MessageIcon::Error, MessageButton::Ok});
    // Painted after a failure as well, so that dashes and a grey box replace the values of the
    // template shown before.
    PaintTemplatePreview(!ok);
}

void TOpenTemplateDlg::PaintTemplatePreview(bool failed)
{
    if (!m_preview)
        return;
    if (failed) {
        for (QLabel *l : {PageSizeLabel, LabelSizeLabel, MaterialTypeLabel, MaterialColorLabel})
            l->setText(Dashes());
    } else {
        const TMaterialDatabase db(ProgramOptions ? MaterialProgramDir(*ProgramOptions) : QString());
        const TTemplateInfo info = ReadTemplateInfo(*m_preview, db, LengthFormat);
        PageSizeLabel->setText(info.PageSize);
        LabelSizeLabel->setText(info.LabelSize);
        MaterialTypeLabel->setText(info.Material);
        MaterialColorLabel->setText(info.Color);
    }
    PrevTemplatePaintBox->SetPicture(DrawTemplatePreview(*m_preview, PrevTemplatePaintBox->size(), failed));
}

void TOpenTemplateDlg::OKButtonClick()
{
    const QList<QListWidgetItem *> selected = TemplateListBox->selectedItems();
    QListWidgetItem *item = selected.isEmpty() ? nullptr : selected.first();
    // OK without a selection closes the dialog like a Cancel: the path is empty, the job is not
    // touched and Execute returns false.
    if (!item) {
        m_path.clear();
        accept();
        return;
    }
    const QString path = QDir(Folder()).filePath(item->text()).left(255);
    // The dialog stays open after the message, so another template can be chosen.
    if (m_previewFailed) {
        // A template that cannot be read is not taken.
        ShowMessage({m_store.GetText(36510), m_store.GetText(36511), MessageIcon::Error, MessageButton::Ok});
        return;
    }
    // Without a current job nothing is loaded, but the path is still set and Execute returns true.
    if (CurrentJob)
        ReadMaterialFile(*CurrentJob, path);
    m_path = path;
    accept();
}

} // namespace lx
