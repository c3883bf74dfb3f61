/*
 * Provides the windows that bring text from a file or the clipboard into the program, and the file
 * reading behind them. TSelAsciiDlg gathers path, file type and line range, then passes path and
 * reading mode to its TComTxtImDlg, which reads the file and asks for a column if the mode needs
 * one; the resulting lines go to PlaceImportLines with the current job. TClipboardDlg only builds
 * its Lines from texts and quantities and places nothing itself. Where a hook such as ShowModal,
 * PickFile or ClipboardText is set, it takes the place of the real window, file dialog or
 * clipboard.
 */
#include "texts/text_import_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <new>
#include <tuple>

#include "texts/table_sources.h"
#include "model/program_state.h"
#include "platform/code_page.h"
#include "platform/text_bytes.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "settings/dialog_controls_widget.h"
#include "texts/variable_fields.h"

namespace lx {

namespace {

// The descriptions of a filter's pairs ("Text|*.txt|All|*.*").
QStringList FilterNames(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList names;
    // A last part without a partner is skipped. PickOpenFile walks the same pairs, so a position
    // in the combo box and a filter index mean the same entry.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        names << parts.at(i);
    return names;
}

bool IsWholeNumber(const QString &text)
{
    // Uses the same parser as ParseImportRange, so a text accepted here is not refused there as
    // NotANumber.
    try {
        ParseFieldNumber(text);
        return true;
    } catch (const FieldNumberError &) {
        return false;
    }
}

} // namespace

// Returns the whole file as lines, also for the column modes, where the caller takes the column
// out. On failure the result is empty and message, if given, holds the reason; on success message
// is not touched.
std::optional<QStringList> ReadImportFileLines(const QString &path, TextImportMode mode, QString *message)
{
    TSourceRefusal refusal;
    if (IsUnicodeMode(mode)) {
        std::optional<QStringList> lines = ReadTextFileEntries(path, &refusal);
        if (!lines && message)
            *message = SourceProblemMessage(path, refusal);
        return lines;
    }
    if (const std::optional<QByteArray> bytes = ReadSourceBytes(path, &refusal)) {
        try {
            // The ANSI bytes are decoded with the system's code page. Running out of memory here
            // is turned into a refusal and reported below, like a file that could not be read.
            return SplitTextLines(DecodeTextBytes(*bytes, AnsiCodePage()));
        } catch (const std::bad_alloc &) {
            refusal = {SourceProblem::TooLarge, QStringLiteral("not enough memory")};
        }
    }
    if (message)
        *message = SourceProblemMessage(path, refusal);
    return std::nullopt;
}

// Turns a filter string with bars into Qt's form and back. "Text|*.txt;*.asc|All|*.*" becomes
// "Text (*.txt *.asc)" and "All (*.*)", joined by ";;". filterIndex and the returned index count
// from 1; an empty path means the user cancelled.
std::pair<QString, int> PickOpenFile(QWidget *parent, const QString &title, const QString &filter, int filterIndex,
                                     const QString &folder)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList qtFilters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        qtFilters << parts.at(i) + QStringLiteral(" (") + QString(parts.at(i + 1)).replace(u';', u' ') + u')';
    // chosen goes in as the preselected filter and comes back as the one the user left selected.
    QString chosen = qtFilters.value(filterIndex - 1);
    const QString path =
        QFileDialog::getOpenFileName(parent, title, folder, qtFilters.join(QStringLiteral(";;")), &chosen);
    // indexOf gives -1 for a filter that is not in the list, so the index returned is then 0;
    // SetFileType raises it to 1.
    return {path, int(qtFilters.indexOf(chosen)) + 1};
}

// ---- TComTxtImDlg ----

TComTxtImDlg::TComTxtImDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , ColLabel(Named(new QLabel, "ColLabel"))
    , ColListBox(Named(new QListWidget, "ColListBox"))
    , InsertButton(Named(new QPushButton, "InsertButton"))
    , CancelButton(Named(new QPushButton, "CancelButton"))
    , m_store(store)
    , m_translation(store, TranslationSlot::SelAsciiDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("ComTxtImDlg"));
    auto *layout = new QVBoxLayout(this);
    ColLabel->setBuddy(ColListBox);
    layout->addWidget(ColLabel);
    layout->addWidget(ColListBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(InsertButton);
    buttons->addWidget(CancelButton);
    // Qt makes the dialog the parent of the widgets once their layouts belong to it, so they are
    // deleted with it.
    layout->addLayout(buttons);
    InsertButton->setDefault(true);
    connect(InsertButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ColListBox, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    Translate();
}

void TComTxtImDlg::Translate()
{
    setWindowTitle(m_store.GetText(3020));
    ColLabel->setText(m_store.GetText(3021));
    InsertButton->setText(m_store.GetText(3022));
    CancelButton->setText(m_store.GetText(179));
}

// ImportFileName and ImportMode must be set before the call. False means the file could not be
// read, it had no lines in a whole-line mode, or the column choice was cancelled. The column modes
// can return true with no lines, so callers still have to check for that.
bool TComTxtImDlg::Execute()
{
    // Both lists are emptied first, so a failed run leaves no lines of an earlier file behind.
    AnsiLines.clear();
    WideLines.clear();
    QString message;
    const std::optional<QStringList> read = ReadImportFileLines(ImportFileName, ImportMode, &message);
    if (!read) {
        ShowMessage({message, QString(), MessageIcon::Error, MessageButton::Ok});
        return false;
    }
    QStringList &result = IsUnicodeMode(ImportMode) ? WideLines : AnsiLines;
    if (!IsColumnMode(ImportMode)) {
        result = *read;
        return !result.isEmpty();
    }
    ColListBox->clear();
    // The choices are the fields of the first line, so a column found only in later lines is not
    // offered. An empty first line gives one blank choice.
    ColListBox->addItems(TabFields(read->value(0)));
    ColListBox->setCurrentRow(0);
    const bool ok = ShowModal ? ShowModal(*this) : exec() == QDialog::Accepted;
    if (!ok)
        return false;
    // currentRow() is -1 when nothing is selected; the first column is then taken.
    result = TakeTabColumn(*read, std::max(ColListBox->currentRow(), 0));
    return true;
}

// ---- TSelAsciiDlg ----

TSelAsciiDlg::TSelAsciiDlg(TComTxtImDlg &reader, TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , FileLabel(Named(new QLabel, "FileLabel"))
    , PathEdit(Named(new QLineEdit, "PathEdit"))
    , BrowseButton(Named(new QPushButton, "BrowseButton"))
    , FileTypeComboBox(Named(new QComboBox, "FileTypeComboBox"))
    , GroupLabel2(Named(new QLabel, "GroupLabel2"))
    , Label5(Named(new QLabel, "Label5"))
    , vonEdit(Named(new QLineEdit(QStringLiteral("1")), "vonEdit"))
    , Label6(Named(new QLabel, "Label6"))
    , bisEdit(Named(new QLineEdit(QStringLiteral("1")), "bisEdit"))
    , GroupLabel3(Named(new QLabel, "GroupLabel3"))
    , EinfuegRadio(Named(new QRadioButton, "EinfuegRadio"))
    , AppendRadio(Named(new QRadioButton, "AppendRadio"))
    , OKButton(Named(new QPushButton, "OKButton"))
    , CancelButton(Named(new QPushButton, "CancelButton"))
    , m_reader(reader)
    , m_store(store)
    , m_translation(store, TranslationSlot::SelAsciiDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("SelAsciiDlg"));
    auto *layout = new QVBoxLayout(this);
    auto *file = new QGridLayout;
    FileLabel->setBuddy(PathEdit);
    file->addWidget(FileLabel, 0, 0);
    PathEdit->setMinimumWidth(320);
    file->addWidget(PathEdit, 0, 1);
    // Push buttons in a QDialog are auto-default, so Enter could press this one instead of OK
    // while it has the focus.
    BrowseButton->setAutoDefault(false);
    file->addWidget(BrowseButton, 0, 2);
    file->addWidget(FileTypeComboBox, 1, 1, 1, 2);
    layout->addLayout(file);

    auto *range = new QHBoxLayout;
    range->addWidget(GroupLabel2);
    Label5->setBuddy(vonEdit);
    Label6->setBuddy(bisEdit);
    for (QLineEdit *e : {vonEdit, bisEdit})
        e->setFixedWidth(80);
    range->addWidget(Label5);
    range->addWidget(vonEdit);
    range->addWidget(Label6);
    range->addWidget(bisEdit);
    range->addStretch();
    layout->addLayout(range);

    auto *choice = new QHBoxLayout;
    choice->addWidget(GroupLabel3);
    auto *group = new QButtonGroup(this);
    group->addButton(EinfuegRadio);
    group->addButton(AppendRadio);
    EinfuegRadio->setChecked(true);
    choice->addWidget(EinfuegRadio);
    choice->addWidget(AppendRadio);
    choice->addStretch();
    layout->addLayout(choice);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    OKButton->setDefault(true);

    connect(BrowseButton, &QPushButton::clicked, this, &TSelAsciiDlg::Browse);
    connect(PathEdit, &QLineEdit::editingFinished, this, &TSelAsciiDlg::PathChanged);
    // activated is sent only for a choice made by the user, so refilling the box in Translate or
    // setting it in SetFileType does not read the file.
    connect(FileTypeComboBox, &QComboBox::activated, this, [this] { PathChanged(); });
    // Goes to the class's own accept, which checks the range before the window may close.
    connect(OKButton, &QPushButton::clicked, this, &TSelAsciiDlg::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    Translate();
}

void TSelAsciiDlg::Translate()
{
    setWindowTitle(m_store.GetText(3001));
    GroupLabel3->setText(m_store.GetText(3010));
    EinfuegRadio->setText(m_store.GetText(3011));
    EinfuegRadio->setToolTip(m_store.GetText(3012));
    AppendRadio->setText(m_store.GetText(3013));
    AppendRadio->setToolTip(m_store.GetText(3014));
    GroupLabel2->setText(m_store.GetText(3015));
    Label5->setText(m_store.GetText(3016));
    Label6->setText(m_store.GetText(3017));
    FileLabel->setText(m_store.GetText(3019));
    BrowseButton->setText(m_store.GetText(3023));
    OKButton->setText(m_store.GetText(178));
    CancelButton->setText(m_store.GetText(179));
    // clear() loses the selection, so it is kept across the refill and a language change does not
    // alter the file type. On the first run the index is -1 and entry 0 is chosen.
    const int type = FileTypeComboBox->currentIndex();
    FileTypeComboBox->clear();
    FileTypeComboBox->addItems(FilterNames(m_store.GetText(3018)));
    FileTypeComboBox->setCurrentIndex(std::max(type, 0));
}

int TSelAsciiDlg::FileType() const
{
    // Counts from 1 as ImportModeForFileType and the file dialog's filter index do; 0 when nothing
    // is selected.
    return FileTypeComboBox->currentIndex() + 1;
}

void TSelAsciiDlg::SetFileType(int type)
{
    // Limits the type to the entries present: with 5 entries, 0 selects the first and 9 the last.
    // The box must have been filled by Translate, as clamp needs an upper bound of at least 1.
    FileTypeComboBox->setCurrentIndex(std::clamp(type, 1, FileTypeComboBox->count()) - 1);
}

void TSelAsciiDlg::Browse()
{
    const QString filter = m_store.GetText(3018);
    QString path;
    int type = FileType();
    if (PickFile)
        std::tie(path, type) = PickFile(filter, type, TextFolder);
    else
        std::tie(path, type) = PickOpenFile(this, windowTitle(), filter, type, TextFolder);
    if (path.isEmpty())
        return;
    // The type is set before PathChanged, which reads the file in the mode of the selected type.
    // setText does not send editingFinished, so PathChanged has to be called here.
    SetFileType(type);
    PathEdit->setText(path);
    PathChanged();
}

// Proposes the whole file as the range by reading it and counting its lines. A file that cannot be
// read leaves the range at 1 to 1 without a message; Execute reports the problem when it reads
// again.
void TSelAsciiDlg::PathChanged()
{
    vonEdit->setText(QStringLiteral("1"));
    bisEdit->setText(QStringLiteral("1"));
    if (PathEdit->text().isEmpty())
        return;
    const std::optional<QStringList> lines =
        ReadImportFileLines(PathEdit->text(), ImportModeForFileType(FileType()), nullptr);
    if (lines && !lines->isEmpty())
        bisEdit->setText(QString::number(lines->size()));
}

// Checks only that both fields are whole numbers. A reversed range such as 8 to 3 closes the
// window, and Execute then places nothing.
void TSelAsciiDlg::accept()
{
    // A range that is no whole number is told; the window stays open.
    for (QLineEdit *e : {vonEdit, bisEdit}) {
        if (!IsWholeNumber(e->text())) {
            ShowMessage({MessageText(1), QString(), MessageIcon::Warning, MessageButton::Ok});
            e->setFocus();
            e->selectAll();
            return;
        }
    }
    QDialog::accept();
}

// Path and file type stay from the last use, while the range is proposed anew. False means
// cancelled, not read or no lines; a refused range returns true although nothing was placed.
bool TSelAsciiDlg::Execute()
{
    vonEdit->setText(QStringLiteral("1"));
    bisEdit->setText(QStringLiteral("1"));
    if (!PathEdit->text().isEmpty())
        PathChanged();
    const bool ok = ShowModal ? ShowModal(*this) : exec() == QDialog::Accepted;
    if (!ok)
        return false;
    // The reader works from these two fields, so they must be set before its Execute.
    m_reader.ImportMode = ImportModeForFileType(FileType());
    m_reader.ImportFileName = PathEdit->text();
    if (!m_reader.Execute())
        return false;
    const QStringList &lines = m_reader.Lines();
    if (lines.isEmpty())
        return false;
    RangeProblem problem = RangeProblem::None;
    const std::optional<TImportRange> range =
        ParseImportRange(vonEdit->text(), bisEdit->text(), int(lines.size()), &problem);
    if (!range) {
        // accept has checked both fields already, but a ShowModal hook can return true without
        // going through it. An Empty range is passed over without a message.
        if (problem == RangeProblem::NotANumber)
            ShowMessage({MessageText(1), QString(), MessageIcon::Warning, MessageButton::Ok});
        return true;
    }
    // Override cursors are stacked in Qt, so this call needs the matching restore below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PlaceImportLines(CurrentJob.get(), lines, *range, PlacingFromOptions(EinfuegRadio->isChecked()),
                     DefaultObject.get());
    QApplication::restoreOverrideCursor();
    return true;
}

// Takes lines that are already complete, so neither the reader nor the range fields are used. They
// are always inserted, whatever the radio buttons say, and the result is true even for an empty
// list.
bool TSelAsciiDlg::ImportClipboardLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return true;
    PlaceImportLines(CurrentJob.get(), lines, {1, int(lines.size())}, PlacingFromOptions(true),
                     DefaultObject.get());
    return true;
}

// ---- TClipboardDlg ----

TClipboardDlg::TClipboardDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , ClipboardGrid(Named(new QTableWidget(1, 3), "ClipboardGrid"))
    , CalcQuantityButton(Named(new QPushButton, "CalcQuantityButton"))
    , OkButton(Named(new QPushButton, "OkButton"))
    , CancelButton(Named(new QPushButton, "CancelButton"))
    , m_store(store)
    , m_translation(store, TranslationSlot::ClipboardDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("ClipboardDlg"));
    ClipboardGrid->verticalHeader()->hide();
    ClipboardGrid->setColumnWidth(0, 48);
    ClipboardGrid->setColumnWidth(1, 300);
    ClipboardGrid->setColumnWidth(2, 70);
    ClipboardGrid->setMinimumSize(440, 260);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ClipboardGrid);
    auto *buttons = new QHBoxLayout;
    CalcQuantityButton->setAutoDefault(false);
    buttons->addWidget(CalcQuantityButton);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    OkButton->setDefault(true);
    connect(CalcQuantityButton, &QPushButton::clicked, this, &TClipboardDlg::CalcQuantityButtonClick);
    connect(OkButton, &QPushButton::clicked, this, &TClipboardDlg::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    Translate();
}

void TClipboardDlg::Translate()
{
    setWindowTitle(m_store.GetText(40900));
    CalcQuantityButton->setText(m_store.GetText(40901));
    OkButton->setText(m_store.GetText(178));
    CancelButton->setText(m_store.GetText(179));
    ClipboardGrid->setHorizontalHeaderLabels(
        {m_store.GetText(40905), m_store.GetText(40906), m_store.GetText(40907)});
}

void TClipboardDlg::Prepare()
{
    // Enabled again for each showing, as CalcQuantityButtonClick disables it.
    CalcQuantityButton->setEnabled(true);
    Lines.clear();
    const QString text = ClipboardText ? ClipboardText() : QApplication::clipboard()->text();
    QStringList lines = SplitTextLines(text);
    // Lines beyond the limit are cut off without a message. With quantity 1 in each row, even a
    // full grid stays within what accept allows.
    if (lines.size() > MaxImportLines)
        lines = lines.mid(0, MaxImportLines);
    // An empty clipboard still gives one row, so there is a row to type into.
    if (lines.isEmpty())
        lines << QString();
    ClipboardGrid->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        auto *number = new QTableWidgetItem(QString::number(r + 1));
        // The row number is only for display, as accept reads columns 1 and 2 alone.
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        ClipboardGrid->setItem(r, 0, number);
        ClipboardGrid->setItem(r, 1, new QTableWidgetItem(lines.at(r)));
        ClipboardGrid->setItem(r, 2, new QTableWidgetItem(QStringLiteral("1")));
    }
    Translate();
}

void TClipboardDlg::CalcQuantityButtonClick()
{
    for (int r = 0; r < ClipboardGrid->rowCount(); ++r) {
        QTableWidgetItem *text = ClipboardGrid->item(r, 1);
        // The split is made before setItem, which deletes the old item that text points to.
        // Quantities typed earlier are overwritten, and a row without digits gets 0 and so adds no
        // lines.
        const TQuantitySplit s = SplitTrailingQuantity(text ? text->text() : QString());
        ClipboardGrid->setItem(r, 1, new QTableWidgetItem(s.Text));
        ClipboardGrid->setItem(r, 2, new QTableWidgetItem(s.Quantity));
    }
    // A second run would cut further digits off the texts: "M8 25" becomes "M8 " with 25, and
    // would then become "M" with 8.
    CalcQuantityButton->setEnabled(false);
}

// The window closes only if all quantities are whole numbers and the total is within the limit.
// Otherwise Lines stays as it was and the grid can be corrected.
void TClipboardDlg::accept()
{
    QStringList texts;
    QStringList quantities;
    for (int r = 0; r < ClipboardGrid->rowCount(); ++r) {
        // A cell without an item is read as an empty string, so both lists keep one entry per grid
        // row.
        const QTableWidgetItem *t = ClipboardGrid->item(r, 1);
        const QTableWidgetItem *q = ClipboardGrid->item(r, 2);
        texts << (t ? t->text() : QString());
        quantities << (q ? q->text() : QString());
    }
    int bad = 0;
    bool tooMany = false;
    std::optional<QStringList> lines = RepeatByQuantities(texts, quantities, MaxImportLines, &bad, &tooMany);
    if (!lines) {
        // tooMany tells the two failures apart. bad counts rows from 1, as the first column shows
        // them, hence the - 1 when the cell is selected.
        const QString text = tooMany ? m_store.GetText(40909).arg(MaxImportLines).arg(bad)
                                     : m_store.GetText(40908).arg(bad);
        ShowMessage({text, QString(), MessageIcon::Warning, MessageButton::Ok});
        ClipboardGrid->setCurrentCell(bad - 1, 2);
        return;
    }
    Lines = std::move(*lines);
    QDialog::accept();
}

bool TClipboardDlg::Execute()
{
    Prepare();
    const bool ok = ShowModal ? ShowModal(*this) : exec() == QDialog::Accepted;
    // A false result always goes with empty Lines, also when a ShowModal hook had filled them.
    if (!ok)
        Lines.clear();
    return ok;
}

} // namespace lx
