/*
 * Builds the program's file dialogs on Qt's own dialog and runs them for callers who describe what
 * they want in a request. Two dialogs with a preview panel are made on first use and kept; other
 * requests get a temporary dialog. In each case the request is first applied to the dialog, the
 * dialog runs modally, and its state is read back into an answer. In the preview dialogs a change
 * of the current file leads to a new picture, and the selected path is remembered so that the
 * preview check box can redraw it. Translation steps renew their texts when the language changes.
 */
#include "shell/open_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QTreeView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "model/job_file_header.h"

namespace lx {

namespace {

// One less than the picture's side, so the last row and column of the 70 x 70 picture keep the
// white fill given in the constructor.
constexpr int kSquare = 69; // the part of the 70-pixel picture the preview shows

const QString &Unknown()
{
    static const QString dashes = QStringLiteral("---");
    return dashes;
}

QLabel *Named(QLabel *label, const char *name)
{
    label->setObjectName(QLatin1String(name));
    return label;
}

// The non-native dialog lays itself out in a grid; extras go beside or below it.
QGridLayout *DialogGrid(QFileDialog &dialog)
{
    // Gives null when the dialog has no grid layout, as with a native dialog; callers then leave
    // their extra widgets out. That is why DontUseNativeDialog is set before this is asked.
    return qobject_cast<QGridLayout *>(dialog.layout());
}

} // namespace

// ---------------------------------------------------------------------------
// The open dialog with the preview panel

TExtOpenDialog::TExtOpenDialog(QWidget *parent, TLanguagePropertyDialog &store)
    : QFileDialog(parent)
    , Panel1(new QWidget)
    , PreviewImage(Named(new QLabel, "PreviewImage"))
    , ShowPreviewCheckBox(new QCheckBox(QStringLiteral("Vorschau")))
    , Label3(Named(new QLabel(QStringLiteral("Kunde")), "Label3"))
    , CustomerLabel(Named(new QLabel, "CustomerLabel"))
    , Label6(Named(new QLabel(QStringLiteral("Datum")), "Label6"))
    , DateLabel(Named(new QLabel, "DateLabel"))
    , Label7(Named(new QLabel(QStringLiteral("Material")), "Label7"))
    , MaterialLabel(Named(new QLabel, "MaterialLabel"))
    , Label8(Named(new QLabel(QStringLiteral("Preis")), "Label8"))
    , PriceLabel(Named(new QLabel, "PriceLabel"))
    , Label1(Named(new QLabel(QStringLiteral("Kommentar:")), "Label1"))
    , CommentMemo(new QPlainTextEdit)
    , m_store(store)
    , m_translation(store, TranslationSlot::OpenDialogs, [this] { Translate(); })
{
    // The German texts set while building are starting values; the call to Translate at the end
    // replaces those that have a number in the text store.
    setObjectName(QStringLiteral("ExtOpenDialog"));
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    setWindowTitle(QStringLiteral("Datei öffnen"));

    Panel1->setObjectName(QStringLiteral("Panel1"));
    ShowPreviewCheckBox->setObjectName(QStringLiteral("ShowPreviewCheckBox"));
    ShowPreviewCheckBox->setChecked(true);
    CommentMemo->setObjectName(QStringLiteral("CommentMemo"));
    CommentMemo->setReadOnly(true);
    CommentMemo->setEnabled(false);
    CommentMemo->setMaximumWidth(200);

    auto *pictureFrame = new QWidget;
    pictureFrame->setAutoFillBackground(true);
    QPalette white = pictureFrame->palette();
    white.setColor(QPalette::Window, Qt::white);
    pictureFrame->setPalette(white);
    auto *pictureLayout = new QVBoxLayout(pictureFrame);
    pictureLayout->setContentsMargins(4, 4, 4, 4);
    pictureLayout->addWidget(PreviewImage, 0, Qt::AlignCenter);
    PreviewImage->setFixedSize(PreviewSize, PreviewSize);

    auto *values = new QFormLayout;
    values->addRow(Label3, CustomerLabel);
    values->addRow(Label6, DateLabel);
    values->addRow(Label7, MaterialLabel);
    values->addRow(Label8, PriceLabel);

    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(8, 0, 0, 0);
    panelLayout->addWidget(pictureFrame, 0, Qt::AlignLeft);
    panelLayout->addWidget(ShowPreviewCheckBox);
    panelLayout->addLayout(values);
    panelLayout->addWidget(Label1);
    panelLayout->addWidget(CommentMemo, 1);
    Panel1->setFixedWidth(210);

    // columnCount() is the first free column, so the panel lands right of the existing content and
    // spans its rows. A grid of 3 columns and 4 rows gets it at column 3, rows 0 to 3.
    if (QGridLayout *grid = DialogGrid(*this))
        grid->addWidget(Panel1, 0, grid->columnCount(), grid->rowCount(), 1);

    // The picture must exist before ClearPreviewSquare paints on it, since a QPainter cannot begin
    // on a null image.
    m_picture = QImage(PreviewSize, PreviewSize, QImage::Format_RGB32);
    m_picture.fill(Qt::white);
    ClearPreviewSquare();
    connect(this, &QFileDialog::currentChanged, this, &TExtOpenDialog::FormOpenDialogSelectionChange);
    connect(ShowPreviewCheckBox, &QCheckBox::clicked, this, &TExtOpenDialog::ShowPreviewCheckBoxClick);
    FormOpenDialogShow();
    Translate();
}

void TExtOpenDialog::Translate()
{
    // Runs again on a language change, and also from the service when a request has no title,
    // because the kept dialog may still bear the title of an earlier request.
    setWindowTitle(m_store.GetText(21003));
    ShowPreviewCheckBox->setText(m_store.GetText(21002));
    Label3->setText(m_store.GetText(21004));
    Label6->setText(m_store.GetText(21005));
    Label7->setText(m_store.GetText(21006));
    Label8->setText(m_store.GetText(90103));
    Label1->setText(m_store.GetText(21008));
    setLabelText(QFileDialog::Reject, m_store.GetText(179));
}

void TExtOpenDialog::showEvent(QShowEvent *event)
{
    // The dialog is kept between uses, so the reset belongs to showing it and not only to
    // construction; otherwise the last file's data would stand there on the next opening.
    FormOpenDialogShow();
    QFileDialog::showEvent(event);
}

void TExtOpenDialog::FormOpenDialogShow()
{
    // Each side is raised on its own: 700 x 600 becomes 980 x 600, and a dialog that is already
    // larger keeps its size.
    if (width() < 980 || height() < 480)
        resize(std::max(width(), 980), std::max(height(), 480));
    // Size, type and date are shown whole; the name takes the rest.
    if (auto *details = findChild<QTreeView *>(QStringLiteral("treeView"))) {
        // The last section's own stretching is switched off first, as it would compete with column
        // 0 for the spare width.
        QHeaderView *header = details->header();
        header->setStretchLastSection(false);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    m_selected.clear();
    for (QLabel *label : {CustomerLabel, DateLabel, MaterialLabel, PriceLabel})
        label->setText(Unknown());
    CommentMemo->clear();
    ClearPreviewSquare();
}

void TExtOpenDialog::ClearPreviewSquare()
{
    QPainter p(&m_picture);
    const QColor window = palette().color(QPalette::Window);
    p.setPen(window);
    p.setBrush(window);
    // With a pen of one pixel, drawRect covers one pixel more than the rectangle's width and
    // height. A rectangle of 68 x 68 therefore fills pixels 0 to 68, which is the 69 x 69 square.
    p.drawRect(QRect(0, 0, kSquare - 1, kSquare - 1));
    p.end();
    ShowPicture();
}

void TExtOpenDialog::ShowPicture()
{
    PreviewImage->setPixmap(QPixmap::fromImage(m_picture));
}

void TExtOpenDialog::FormOpenDialogSelectionChange(const QString &path)
{
    m_selected = path;
    const QFileInfo info(path);
    const QString suffix = info.suffix().toUpper();
    TJobHeaderPreview header;
    // The suffix is compared in upper case, so "a.qxf" and "A.QXF" both count. isFile() keeps out
    // folders that happen to have such a name, and an empty path as well.
    const bool jobFile = (suffix == QLatin1String("QXF") || suffix == QLatin1String("TLF")) && info.isFile();
    // ReadHeader is reached only for an existing file of the right kind; when it fails, the panel
    // falls back to the same blank state as for other files.
    if (!jobFile || !ReadHeader(path, header)) {
        ClearPreviewSquare();
        for (QLabel *label : {CustomerLabel, DateLabel, MaterialLabel, PriceLabel})
            label->setText(Unknown());
        CommentMemo->clear();
        return;
    }
    CommentMemo->clear();
    const QStringList &lines = header.InfoLines;
    QLabel *const values[] = {CustomerLabel, DateLabel, MaterialLabel, PriceLabel};
    for (int i = 0; i < 4; ++i)
        values[i]->setText(i < lines.size() ? lines.at(i) : Unknown());
    for (int i = 4; i < lines.size(); ++i)
        CommentMemo->appendPlainText(lines.at(i));

    // Cleared before the check, so that a header without a picture or a switched-off preview does
    // not leave the previous file's picture standing.
    ClearPreviewSquare();
    if (ShowPreviewCheckBox->isChecked() && !header.Preview.isNull()) {
        // Some files carry a larger picture; it is shown at the usual size.
        const QImage preview = header.Preview.width() == PreviewSize
                                   ? header.Preview
                                   : header.Preview.scaled(PreviewSize, PreviewSize, Qt::IgnoreAspectRatio,
                                                           Qt::SmoothTransformation);
        QPainter p(&m_picture);
        // Copies the top left 69 x 69 pixels without scaling, matching the square that
        // ClearPreviewSquare fills.
        p.drawImage(QPoint(0, 0), preview, QRect(0, 0, kSquare, kSquare));
        p.end();
        ShowPicture();
    }
}

void TExtOpenDialog::ShowPreviewCheckBoxClick()
{
    // Switching on reads the remembered file again, so the picture is current. With nothing
    // selected the path is empty and the handler simply blanks the panel. Switching off leaves the
    // texts and removes the picture.
    if (ShowPreviewCheckBox->isChecked())
        FormOpenDialogSelectionChange(m_selected);
    else
        ClearPreviewSquare();
}

// ---------------------------------------------------------------------------
// The symbol open dialog

TSymbolOpenDialogForm::TSymbolOpenDialogForm(QWidget *parent, TLanguagePropertyDialog &store)
    : QFileDialog(parent)
    , Panel1(new QWidget)
    , PreviewImage(Named(new QLabel, "PreviewImage"))
    , ShowPreviewCheckBox(new QCheckBox)
    , m_store(store)
    , m_translation(store, TranslationSlot::OpenDialogs, [this] { Translate(); })
{
    setObjectName(QStringLiteral("SymbolOpenDialog"));
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    // A starting value; PrepareFileDialog replaces it with the extension from the request.
    setDefaultSuffix(QStringLiteral("bms"));

    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedSize(80, 80);
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);
    PreviewImage->setParent(Panel1);
    // The label has no layout and is placed by hand: 2 pixels of margin on each side of the 76 x
    // 76 picture make up the 80 x 80 panel.
    PreviewImage->setGeometry(2, 2, SymbolPreviewSide, SymbolPreviewSide);
    ShowPreviewCheckBox->setObjectName(QStringLiteral("ShowPreviewCheckBox"));
    ShowPreviewCheckBox->setChecked(true);

    auto *side = new QWidget;
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(8, 0, 0, 0);
    sideLayout->addWidget(ShowPreviewCheckBox);
    sideLayout->addWidget(Panel1);
    sideLayout->addStretch();
    if (QGridLayout *grid = DialogGrid(*this))
        grid->addWidget(side, 0, grid->columnCount(), grid->rowCount(), 1);

    ShowPicture(SymbolPreviewPicture(QString(), true, palette().color(QPalette::Window)));
    connect(this, &QFileDialog::currentChanged, this, &TSymbolOpenDialogForm::SymbolOpenDialogSelectionChange);
    connect(this, &QFileDialog::directoryEntered, this, &TSymbolOpenDialogForm::SymbolOpenDialogFolderChange);
    connect(ShowPreviewCheckBox, &QCheckBox::clicked, this, &TSymbolOpenDialogForm::ShowPreviewCheckBoxClick);
    Translate();
}

void TSymbolOpenDialogForm::Translate()
{
    setWindowTitle(m_store.GetText(21000));
    ShowPreviewCheckBox->setText(m_store.GetText(21002));
    setLabelText(QFileDialog::Reject, m_store.GetText(179));
}

void TSymbolOpenDialogForm::ShowPicture(const QImage &picture)
{
    m_picture = picture;
    PreviewImage->setPixmap(QPixmap::fromImage(m_picture));
}

void TSymbolOpenDialogForm::SymbolOpenDialogSelectionChange(const QString &path)
{
    m_selected = path;
    // The check box state is passed on instead of being tested here, so SymbolPreviewPicture
    // decides what a switched-off preview looks like.
    ShowPicture(SymbolPreviewPicture(path, ShowPreviewCheckBox->isChecked(), palette().color(QPalette::Window)));
}

void TSymbolOpenDialogForm::ShowPreviewCheckBoxClick()
{
    if (ShowPreviewCheckBox->isChecked())
        SymbolOpenDialogSelectionChange(m_selected);
    else
        ShowPicture(SymbolPreviewPicture(QString(), true, Qt::white));
}

void TSymbolOpenDialogForm::SymbolOpenDialogFolderChange()
{
    // The remembered path belongs to the folder just left. Forgetting it keeps a later click on
    // the check box from asking for that file again, and the name field is emptied to match.
    m_selected.clear();
    selectFile(QString());
}

// ---------------------------------------------------------------------------
// The service

void PrepareFileDialog(QFileDialog &dialog, const TFileDialogRequest &request)
{
    // Also applied to the kept dialogs, whose settings from the previous request have to be
    // overwritten each time. The title is the exception: an empty one in the request leaves the
    // old one in place.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(request.Kind == FileDialogKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.Kind == FileDialogKind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.OverwritePrompt);
    if (!request.Title.isEmpty())
        dialog.setWindowTitle(request.Title);
    const QStringList filters = FileDialogNameFilters(request.Filter);
    dialog.setNameFilters(filters);
    // The request counts filters from 1, so index 2 selects filters.at(1). An index of 0 or beyond
    // the list selects nothing here and leaves the choice that setNameFilters made.
    if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(request.FilterIndex - 1));
    dialog.setDefaultSuffix(request.DefaultExtension);
    // A proposed name with its folder opens that folder, as the desktop's
    // dialogs do; otherwise the dialog starts in the request's folder.
    const QFileInfo proposed(request.FileName);
    if (!request.FileName.isEmpty() && proposed.isAbsolute())
        dialog.setDirectory(proposed.absolutePath());
    else if (!request.InitialFolder.isEmpty())
        dialog.setDirectory(request.InitialFolder);
    // The folder has been set above, so just the bare file name is selected; an empty request
    // clears the name left from an earlier run.
    dialog.selectFile(request.FileName.isEmpty() ? QString() : proposed.fileName());
}

TFileDialogAnswer FileDialogAnswer(const QFileDialog &dialog, bool accepted)
{
    TFileDialogAnswer a;
    // Acceptance without a selected file counts as cancelled, so an accepted answer has a file
    // name to take from the list.
    a.Accepted = accepted && !dialog.selectedFiles().isEmpty();
    if (a.Accepted)
        a.FileName = dialog.selectedFiles().constFirst();
    // Back to counting from 1. A filter that is not in the list gives -1 + 1 = 0, which is raised
    // to 1. The index is filled in for cancelled dialogs too.
    a.FilterIndex = int(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1;
    if (a.FilterIndex < 1)
        a.FilterIndex = 1;
    return a;
}

namespace {

// The kept dialogs are only hidden when they close. Return accepts them
// also while the name field's completer shows its list, and nothing else
// takes that list down: it would stay on the screen and keep the keys for
// the hidden field. So the lists go, and the window that had the keys
// before the dialog gets them back at once.
int ExecKeptDialog(QFileDialog &dialog, QWidget *parent)
{
    // Guarded pointers, because exec() runs an event loop in which these widgets can be destroyed;
    // they then read as null.
    const QPointer<QWidget> active = QApplication::activeWindow();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const int result = dialog.exec();
    for (QCompleter *completer : dialog.findChildren<QCompleter *>())
        if (QAbstractItemView *list = completer->popup(); list->isVisible())
            list->hide();
    // The window active before comes first, if it still exists and is visible; otherwise the
    // parent's window is taken. With neither, the focus is left as it is.
    QWidget *window = active && active != &dialog && active->isVisible() ? active.data()
                      : parent                                            ? parent->window()
                                                                          : nullptr;
    if (!window || !window->isVisible())
        return result;
    window->activateWindow();
    // The old field gets the focus only if it lies in the window just activated, so a fallback to
    // the parent's window does not pull the focus elsewhere.
    if (focus && focus->window() == window && focus->isVisible())
        focus->setFocus(Qt::ActiveWindowFocusReason);
    return result;
}

} // namespace

TQtFileDialogService::TQtFileDialogService(QWidget *parent) : m_parent(parent) {}

TQtFileDialogService::~TQtFileDialogService() = default;

TExtOpenDialog &TQtFileDialogService::ExtOpenDialog()
{
    // The guarded pointer turns null if the parent has destroyed the dialog, and a new one is then
    // made.
    if (!m_openDialog)
        m_openDialog = new TExtOpenDialog(m_parent);
    return *m_openDialog;
}

TSymbolOpenDialogForm &TQtFileDialogService::SymbolOpenDialog()
{
    if (!m_symbolDialog)
        m_symbolDialog = new TSymbolOpenDialogForm(m_parent);
    return *m_symbolDialog;
}

TFileDialogAnswer TQtFileDialogService::Run(const TFileDialogRequest &request)
{
    if (request.SymbolPreview) {
        TSymbolOpenDialogForm &dialog = SymbolOpenDialog();
        PrepareFileDialog(dialog, request);
        // Comes after the preparation, which can itself change the selection, so the kept dialog
        // opens without the picture of its last run.
        dialog.SymbolOpenDialogSelectionChange(QString());
        const bool accepted = ExecKeptDialog(dialog, m_parent) == QDialog::Accepted;
        return FileDialogAnswer(dialog, accepted);
    }
    // Reached only when no symbol preview was asked for; a request with both flags gets the symbol
    // dialog.
    if (request.JobPreview) {
        TExtOpenDialog &dialog = ExtOpenDialog();
        PrepareFileDialog(dialog, request);
        if (request.Title.isEmpty())
            dialog.Translate();
        const bool accepted = ExecKeptDialog(dialog, m_parent) == QDialog::Accepted;
        return FileDialogAnswer(dialog, accepted);
    }
    QFileDialog dialog(m_parent);
    dialog.setObjectName(request.Name);
    PrepareFileDialog(dialog, request);
    QCheckBox *backup = nullptr;
    if (request.BackupCheckBox) {
        backup = new QCheckBox(LanguagePropertyDialog().GetText(90101));
        backup->setObjectName(QStringLiteral("BackupCheckBox"));
        backup->setChecked(false);
        if (QGridLayout *grid = DialogGrid(dialog))
            grid->addWidget(backup, grid->rowCount(), 0, 1, grid->columnCount());
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    TFileDialogAnswer a = FileDialogAnswer(dialog, accepted);
    // Read while the dialog, which owns the check box through its layout, is still alive. Without
    // a box the answer is false.
    a.BackupChecked = backup && backup->isChecked();
    return a;
}

} // namespace lx
