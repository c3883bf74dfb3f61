/*
 * Lets the user put together an auto-job script for the current job with check boxes, edits and
 * field lists, and then save or run it. FillControls carries the process's EditSettings into the
 * controls; ReadEditorSettings carries the controls back, has BuildJobScript make the lines again
 * and shows them in the memo. While either is at work, m_updating keeps the control signals from
 * starting another round. The contents of the fields are not part of that exchange: they are read
 * from and written to the current job itself, by field name. Running a script first saves the job,
 * and afterwards reloads it and fills the dialog anew.
 */
#include "autojob/job_editor_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "autojob/auto_job_process.h"
#include "autojob/script_text.h"
#include "files/job_file.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/atomic_file.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "settings/dialog_controls_widget.h"
#include "settings/program_option.h"
#include "texts/column_list.h"

namespace lx {

namespace {

// Each entry keeps the field's stored name; it shows the name in the
// language in force (a job made in German keeps "<keine Spalten>").
constexpr int StoredName = Qt::UserRole;

// Gives the stored name of the chosen entry, not the shown text, because the job is searched by
// the stored one. A disabled list holds just its "no fields" entry, so it answers with an empty
// name, which the callers take as nothing to do.
QString SelectedName(const QListWidget *list)
{
    return list->isEnabled() && list->currentItem() ? list->currentItem()->data(StoredName).toString() : QString();
}

} // namespace

// The widgets are created without a parent and get one when the layout they are in is installed on
// a group box or on the dialog. A new widget therefore has to be added to one of the layouts, or
// the dialog neither shows it nor deletes it.
TJobEditorDlg::TJobEditorDlg(TAutoJobProcess &process, TProgramOptionValues &options, TJobEditorHooks hooks,
                             TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , AutoJobEditMemo(Named(new QPlainTextEdit, "AutoJobEditMemo"))
    , SaveButton(Named(new QPushButton, "SaveButton"))
    , RunButton(Named(new QPushButton, "RunButton"))
    , OkButton(Named(new QPushButton, "OkButton"))
    , CommentsCheckBox(Named(new QCheckBox, "CommentsCheckBox"))
    , TabFormatCheckBox(Named(new QCheckBox, "TabFormatCheckBox"))
    , LayoutCheckBox(Named(new QCheckBox, "LayoutCheckBox"))
    , CopiesCheckBox(Named(new QCheckBox, "CopiesCheckBox"))
    , CopiesEdit(Named(new QLineEdit(QStringLiteral("1")), "CopiesEdit"))
    , PrinterCheckBox(Named(new QCheckBox, "PrinterCheckBox"))
    , PrinterCombo(Named(new QComboBox, "PrinterCombo"))
    , SeparatorCheckBox(Named(new QCheckBox, "SeparatorCheckBox"))
    , SeparatorCombo(Named(new QComboBox, "SeparatorCombo"))
    , SeparatorEdit(Named(new QLineEdit, "SeparatorEdit"))
    , SymbolFileCheckBox(Named(new QCheckBox, "SymbolFileCheckBox"))
    , SymbolFileLabel(Named(new QLabel, "SymbolFileLabel"))
    , TextListCheckBox(Named(new QCheckBox, "TextListCheckBox"))
    , JobDataRadio(Named(new QRadioButton, "JobDataRadio"))
    , PlaceholderRadio(Named(new QRadioButton, "PlaceholderRadio"))
    , PlaceholderEdit(Named(new QLineEdit(QStringLiteral("#data_placeholder")), "PlaceholderEdit"))
    , ScanColumnCheckBox(Named(new QCheckBox, "ScanColumnCheckBox"))
    , ScanColumnEdit(Named(new QLineEdit(QStringLiteral("1")), "ScanColumnEdit"))
    , TextFieldList(Named(new QListWidget, "TextFieldList"))
    , TextContentEdit(Named(new QLineEdit(QStringLiteral("#data_placeholder")), "TextContentEdit"))
    , GraphicFieldList(Named(new QListWidget, "GraphicFieldList"))
    , GraphicFileEdit(Named(new QLineEdit(QStringLiteral("#graphic_placeholder")), "GraphicFileEdit"))
    , GraphicButton(Named(new QPushButton(QStringLiteral(">>")), "GraphicButton"))
    , SymbolFieldList(Named(new QListWidget, "SymbolFieldList"))
    , SymbolFileEdit(Named(new QLineEdit(QStringLiteral("#symbol_placeholder")), "SymbolFileEdit"))
    , SymbolButton(Named(new QPushButton(QStringLiteral(">>")), "SymbolButton"))
    , ScanFieldList(Named(new QListWidget, "ScanFieldList"))
    , LoopModeCheckBox(Named(new QCheckBox, "LoopModeCheckBox"))
    , StatusPanel(Named(new QLabel, "StatusPanel"))
    , LayoutNotice(Named(new QLabel, "LayoutNotice"))
    , m_process(process)
    , m_options(options)
    , m_hooks(std::move(hooks))
    , m_store(store)
    , m_textsCaption(new QLabel)
    , m_graphicsCaption(new QLabel)
    , m_symbolsCaption(new QLabel)
    , m_scanCaption(new QLabel)
    , m_generalGroup(new QGroupBox)
    , m_textGroup(new QGroupBox)
    , m_fieldsGroup(new QGroupBox)
    , m_translation(store, TranslationSlot::JobEditorDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("JobEditorDlg"));
    LayoutCheckBox->setChecked(true);
    LayoutCheckBox->setEnabled(false); // every script names its layout, prints and ends
    AutoJobEditMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    AutoJobEditMemo->setMinimumWidth(380);
    // The three entries have to exist here because Translate only sets the texts of existing
    // items. Their positions carry the meaning: 0 takes the text of SeparatorEdit, 1 is one tab, 2
    // is two tabs.
    SeparatorCombo->addItems({QString(), QString(), QString()});
    PlaceholderEdit->setMinimumWidth(150);
    for (QLineEdit *e : {CopiesEdit, ScanColumnEdit, SeparatorEdit})
        e->setMaximumWidth(80);
    for (QListWidget *l : {TextFieldList, GraphicFieldList, SymbolFieldList, ScanFieldList})
        l->setMaximumHeight(70);
    StatusPanel->setAlignment(Qt::AlignCenter);
    StatusPanel->setStyleSheet(QStringLiteral("background: #ffffc0; border: 1px solid gray; padding: 8px;"));
    StatusPanel->hide();
    LayoutNotice->setWordWrap(true);
    LayoutNotice->setStyleSheet(QStringLiteral("color: #a00000;"));
    LayoutNotice->hide();

    auto *general = new QGridLayout(m_generalGroup);
    general->addWidget(LayoutCheckBox, 0, 0, 1, 3);
    general->addWidget(CopiesCheckBox, 1, 0);
    general->addWidget(CopiesEdit, 1, 1);
    general->addWidget(PrinterCheckBox, 2, 0);
    general->addWidget(PrinterCombo, 2, 1, 1, 2);
    general->addWidget(SeparatorCheckBox, 3, 0);
    general->addWidget(SeparatorCombo, 3, 1);
    general->addWidget(SeparatorEdit, 3, 2);
    general->addWidget(SymbolFileCheckBox, 4, 0);
    general->addWidget(SymbolFileLabel, 4, 1, 1, 2);

    auto *textList = new QGridLayout(m_textGroup);
    textList->addWidget(TextListCheckBox, 0, 0, 1, 2);
    // Qt makes radio buttons exclusive among those with the same parent. This pair ends up in
    // m_textGroup and the text/graphic pair in m_fieldsGroup, so a choice in one pair leaves the
    // other alone.
    textList->addWidget(JobDataRadio, 1, 0, 1, 2);
    textList->addWidget(PlaceholderRadio, 2, 0);
    textList->addWidget(PlaceholderEdit, 2, 1);
    textList->addWidget(ScanColumnCheckBox, 3, 0);
    textList->addWidget(ScanColumnEdit, 3, 1);

    auto *fields = new QGridLayout(m_fieldsGroup);
    fields->addWidget(m_textsCaption, 0, 0);
    fields->addWidget(m_graphicsCaption, 0, 1);
    fields->addWidget(TextFieldList, 1, 0);
    fields->addWidget(GraphicFieldList, 1, 1);
    fields->addWidget(TextContentEdit, 2, 0);
    auto *graphicFile = new QHBoxLayout;
    graphicFile->addWidget(GraphicFileEdit);
    graphicFile->addWidget(GraphicButton);
    fields->addLayout(graphicFile, 2, 1);
    // These two are created in the body and not in the initializer list, yet Translate sets their
    // captions. It must not run before this point.
    TextFieldRadio = Named(new QRadioButton, "TextFieldRadio");
    GraphicFieldRadio = Named(new QRadioButton, "GraphicFieldRadio");
    {
        auto *kinds = new QHBoxLayout;
        kinds->addWidget(TextFieldRadio);
        kinds->addWidget(GraphicFieldRadio);
        kinds->addStretch();
        // The grid position decides the place, not the order of adding: row 6 lies below the
        // symbol and scan rows 3 to 5 that are filled further down.
        fields->addLayout(kinds, 6, 0, 1, 2);
    }
    fields->addWidget(m_symbolsCaption, 3, 0);
    fields->addWidget(m_scanCaption, 3, 1);
    fields->addWidget(SymbolFieldList, 4, 0);
    fields->addWidget(ScanFieldList, 4, 1);
    auto *symbolFile = new QHBoxLayout;
    symbolFile->addWidget(SymbolFileEdit);
    symbolFile->addWidget(SymbolButton);
    fields->addLayout(symbolFile, 5, 0);
    fields->addWidget(LoopModeCheckBox, 5, 1);

    auto *right = new QVBoxLayout;
    auto *checks = new QHBoxLayout;
    checks->addWidget(CommentsCheckBox);
    checks->addWidget(TabFormatCheckBox);
    right->addLayout(checks);
    right->addWidget(m_generalGroup);
    right->addWidget(m_textGroup);
    right->addWidget(m_fieldsGroup);
    right->addStretch();

    auto *left = new QVBoxLayout;
    left->addWidget(AutoJobEditMemo, 1);
    left->addWidget(LayoutNotice);
    left->addWidget(StatusPanel);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SaveButton);
    buttons->addWidget(RunButton);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    left->addLayout(buttons);

    auto *top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(right);

    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(SaveButton, &QPushButton::clicked, this, &TJobEditorDlg::SaveScript);
    connect(RunButton, &QPushButton::clicked, this, &TJobEditorDlg::RunScript);
    // Setting a control from code emits the same signals as a user's change. Without the test of
    // m_updating, FillControls would have half-filled controls read back over the settings it is
    // still showing.
    auto regenerate = [this] {
        if (!m_updating)
            ReadEditorSettings();
    };
    for (QCheckBox *c : {CommentsCheckBox, TabFormatCheckBox, CopiesCheckBox, PrinterCheckBox, SeparatorCheckBox,
                         TextListCheckBox, ScanColumnCheckBox})
        connect(c, &QCheckBox::toggled, this, regenerate);
    // Switching the pair toggles both buttons, so one click rebuilds the script twice. That does
    // no harm, as each rebuild reads all the controls afresh.
    for (QRadioButton *r : {JobDataRadio, PlaceholderRadio})
        connect(r, &QRadioButton::toggled, this, regenerate);
    // editingFinished comes with Return or on leaving the field, not with each key, so a number is
    // not checked while it is half typed.
    for (QLineEdit *e : {CopiesEdit, SeparatorEdit, PlaceholderEdit, ScanColumnEdit})
        connect(e, &QLineEdit::editingFinished, this, regenerate);
    for (QComboBox *c : {PrinterCombo, SeparatorCombo})
        connect(c, &QComboBox::currentIndexChanged, this, regenerate);
    // This box is kept out of the list above because ticking it has to ask for a file first;
    // ChooseSymbolFile then does the rebuild itself.
    connect(SymbolFileCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating)
            ChooseSymbolFile(on);
    });

    // The field lists show the chosen field's content.
    auto shows = [this](QListWidget *list, QLineEdit *edit) {
        // setText does not emit editingFinished, so showing a field's content here does not write
        // it back to the job.
        connect(list, &QListWidget::currentRowChanged, this, [this, list, edit] {
            const QString name = SelectedName(list);
            if (!name.isEmpty())
                edit->setText(GetFieldContent(name));
        });
        connect(edit, &QLineEdit::editingFinished, this, [this, list, edit] {
            const QString name = SelectedName(list);
            // Merely leaving the edit also counts as finishing it; the comparison with the stored
            // content avoids a rebuild when nothing was changed.
            if (m_updating || name.isEmpty() || GetFieldContent(name) == edit->text())
                return;
            SetFieldContent(name, edit->text());
            ReadEditorSettings();
        });
    };
    shows(TextFieldList, TextContentEdit);
    shows(GraphicFieldList, GraphicFileEdit);
    // The pair follows the list the user chose from; it changes no field.
    connect(TextFieldList, &QListWidget::itemPressed, this, [this] { TextFieldRadio->setChecked(true); });
    connect(GraphicFieldList, &QListWidget::itemPressed, this, [this] { GraphicFieldRadio->setChecked(true); });
    // clicked comes only from the user, unlike toggled. The setChecked calls above and in
    // FillFieldLists therefore do not reach FieldKindRadioClick, which would move the list back to
    // its first entry.
    connect(TextFieldRadio, &QRadioButton::clicked, this, [this] { FieldKindRadioClick(false); });
    connect(GraphicFieldRadio, &QRadioButton::clicked, this, [this] { FieldKindRadioClick(true); });
    shows(SymbolFieldList, SymbolFileEdit);
    connect(ScanFieldList, &QListWidget::currentRowChanged, this, [this] {
        const QString name = SelectedName(ScanFieldList);
        if (name.isEmpty())
            return;
        // The old value is kept and put back because this handler also runs inside FillControls,
        // where the flag is already set. Clearing it there would let the controls filled
        // afterwards trigger rebuilds.
        const bool was = m_updating;
        m_updating = true;
        LoopModeCheckBox->setChecked(GetFieldContent(name).contains(QStringLiteral("#scanloop#")));
        m_updating = was;
    });
    connect(LoopModeCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        const QString name = SelectedName(ScanFieldList);
        if (m_updating || name.isEmpty())
            return;
        // Replaces the whole content of the field, not just the mark: a field holding
        // "A#scanloop#" becomes "#scan#" when the box is unticked.
        SetFieldContent(name, on ? QStringLiteral("#scanloop#") : QStringLiteral("#scan#"));
        ReadEditorSettings();
    });
    // The folder is read from the options at the moment of the click, so a directory changed since
    // the dialog was built is the one offered.
    connect(GraphicButton, &QPushButton::clicked, this,
            [this] { ChooseFieldFile(GraphicFieldList, GraphicFileEdit, 16005, m_options.DirGraphics); });
    connect(SymbolButton, &QPushButton::clicked, this,
            [this] { ChooseFieldFile(SymbolFieldList, SymbolFileEdit, 16006, m_options.DirSymbol); });
    Translate();
}

// Runs at the end of the constructor and again through m_translation. It touches texts only;
// selections, stored names and settings stay as they are, so it can be repeated while the dialog
// is filled.
void TJobEditorDlg::Translate()
{
    setWindowTitle(m_store.GetText(99650));
    SaveButton->setText(m_store.GetText(99651));
    RunButton->setText(m_store.GetText(99652));
    OkButton->setText(m_store.GetText(99653));
    CommentsCheckBox->setText(m_store.GetText(99654));
    TabFormatCheckBox->setText(m_store.GetText(99655));
    m_generalGroup->setTitle(m_store.GetText(99656));
    LayoutCheckBox->setText(m_store.GetText(99657));
    CopiesCheckBox->setText(m_store.GetText(99658));
    PrinterCheckBox->setText(m_store.GetText(99659));
    SeparatorCheckBox->setText(m_store.GetText(99660));
    SeparatorCombo->setItemText(0, m_store.GetText(99661));
    SeparatorCombo->setItemText(1, m_store.GetText(99662));
    SeparatorCombo->setItemText(2, m_store.GetText(99663));
    SymbolFileCheckBox->setText(m_store.GetText(99664));
    m_textGroup->setTitle(m_store.GetText(99665));
    TextListCheckBox->setText(m_store.GetText(99666));
    JobDataRadio->setText(m_store.GetText(99667));
    PlaceholderRadio->setText(m_store.GetText(99668));
    ScanColumnCheckBox->setText(m_store.GetText(99669));
    m_fieldsGroup->setTitle(m_store.GetText(99670));
    m_textsCaption->setText(m_store.GetText(99671));
    m_graphicsCaption->setText(m_store.GetText(99672));
    m_symbolsCaption->setText(m_store.GetText(99673));
    m_scanCaption->setText(m_store.GetText(99674));
    LoopModeCheckBox->setText(m_store.GetText(99675));
    TextFieldRadio->setText(m_store.GetText(88948));
    GraphicFieldRadio->setText(m_store.GetText(88949));
    StatusPanel->setText(m_store.GetText(99676));
    LayoutNotice->setText(m_store.GetText(99016));
    // The placeholder entries of empty field lists follow the language.
    const std::pair<QListWidget *, int> empties[] = {
        {TextFieldList, 41050}, {GraphicFieldList, 41051}, {SymbolFieldList, 41052}, {ScanFieldList, 41053}};
    for (const auto &[list, text] : empties) {
        // Disabled with a single entry is how FillFieldLists leaves a list without fields, and
        // that entry has no stored name to translate. In the other lists the shown text is worked
        // out again from the stored name.
        if (!list->isEnabled() && list->count() == 1)
            list->item(0)->setText(m_store.GetText(text));
        else
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setText(ShownColumnList(list->item(i)->data(StoredName).toString()));
    }
}

// The controls are filled on every call, since the job or its fields may have changed since the
// last one. The result of exec is not needed: changes were already taken over one by one, and
// OkButton only closes the dialog.
void TJobEditorDlg::Execute()
{
    FillControls();
    exec();
}

// Rebuilds the four field lists from the current job and records in EditSettings which kinds
// exist. BuildJobScript must come after it, so that the flags match the job.
void TJobEditorDlg::FillFieldLists()
{
    TAutoJobEdit &e = m_process.EditSettings;
    struct ListOf {
        QListWidget *list;
        QWidget *content;
        bool *has;
        int empty;
    };
    // The position in this table is the type number handed to AutoJobFields, so the order must
    // stay: 0 text, 1 graphic, 2 symbol, 3 scan.
    const ListOf lists[] = {
        {TextFieldList, TextContentEdit, &e.HasTextFields, 41050},
        {GraphicFieldList, GraphicFileEdit, &e.HasGraphicFields, 41051},
        {SymbolFieldList, SymbolFileEdit, &e.HasSymbolFields, 41052},
        {ScanFieldList, LoopModeCheckBox, &e.HasScanFields, 41053},
    };
    for (int type = 0; type < 4; ++type) {
        const ListOf &l = lists[type];
        l.list->clear();
        const std::vector<TBMObject *> fields = AutoJobFields(RequireCurrentJob(), type);
        for (const TBMObject *f : fields) {
            auto *item = new QListWidgetItem(ShownColumnList(f->Name), l.list);
            item->setData(StoredName, f->Name);
        }
        *l.has = !fields.empty();
        // The entry gets no StoredName, so even its data yields an empty name and it cannot be
        // mistaken for a field.
        if (fields.empty())
            l.list->addItem(m_store.GetText(l.empty));
        l.list->setEnabled(!fields.empty());
        l.content->setEnabled(!fields.empty());
        if (type == 1)
            GraphicButton->setEnabled(!fields.empty());
        if (type == 2)
            SymbolButton->setEnabled(!fields.empty());
        // Comes last because the row handler needs the stored name and the enabled state to be in
        // place; it then shows the first field's content. With no fields the handler returns early
        // and the content control keeps its old value.
        l.list->setCurrentRow(0);
    }
    TextFieldRadio->setEnabled(e.HasTextFields);
    GraphicFieldRadio->setEnabled(e.HasGraphicFields);
    if (e.HasTextFields)
        TextFieldRadio->setChecked(true);
    else if (e.HasGraphicFields)
        GraphicFieldRadio->setChecked(true);
}

void TJobEditorDlg::FieldKindRadioClick(bool graphic)
{
    QListWidget *list = graphic ? GraphicFieldList : TextFieldList;
    if (!list->isEnabled())
        return;
    // Dropping the selection first makes sure that choosing row 0 is a change. If row 0 were
    // already current, currentRowChanged would not come and the content would not be shown again.
    list->setCurrentRow(-1);
    list->setCurrentRow(0); // shows the first field's content
    list->setFocus();
}

// Loads the controls from EditSettings, then builds and shows the script once at the end.
// m_updating stays set throughout, so the many setters cause no rebuild of their own.
void TJobEditorDlg::FillControls()
{
    m_updating = true;
    AutoJobEditMemo->clear();
    FillFieldLists();
    TAutoJobEdit &e = m_process.EditSettings;
    CommentsCheckBox->setChecked(e.UseComments);
    TabFormatCheckBox->setChecked(e.UseTabFormat);
    TextListCheckBox->setChecked(e.UseTextList);
    CopiesCheckBox->setChecked(e.UseCopies);
    PrinterCheckBox->setChecked(e.UsePrinter);
    JobDataRadio->setChecked(e.UseJobData);
    PlaceholderRadio->setChecked(e.UsePlaceholder);
    SeparatorCheckBox->setChecked(e.UseSeparator);
    SymbolFileCheckBox->setChecked(e.UseSymbolFile);
    ScanColumnCheckBox->setChecked(e.UseScanColumn);
    PlaceholderEdit->setText(e.Placeholder);
    CopiesEdit->setText(QString::number(e.Copies));
    m_symbolPath = e.SymbolFile;
    SymbolFileLabel->setText(e.SymbolFile);
    SeparatorEdit->setText(e.Separator);
    // The reverse of the switch in ReadEditorSettings: "\t" selects 1, "\t\t" selects 2, and
    // anything else, such as ";", selects 0, where SeparatorEdit supplies the text.
    SeparatorCombo->setCurrentIndex(e.Separator == QStringLiteral("\t")       ? 1
                                    : e.Separator == QStringLiteral("\t\t") ? 2
                                                                              : 0);
    ScanColumnEdit->setText(QString::number(e.ScanColumn));
    PrinterCombo->clear();
    for (const auto &entry : m_options.AutoJobPrinterTab)
        if (!entry.Value.isEmpty())
            PrinterCombo->addItem(entry.Key);
    // findText gives -1 for a key that is no longer offered, for instance because its value is now
    // empty; the first printer is taken instead.
    const int printer = PrinterCombo->findText(e.PrinterKey);
    PrinterCombo->setCurrentIndex(printer >= 0 ? printer : 0);
    // Written back before the build, so that the script names the printer the box shows. With no
    // printer to offer, the key becomes empty.
    e.PrinterKey = PrinterCombo->currentText();
    m_process.BuildJobScript();
    ShowScript();
    m_updating = false;
}

// Replaces the whole text of the memo, so lines typed there by hand last only until the next
// rebuild. The notice is judged again each time.
void TJobEditorDlg::ShowScript()
{
    AutoJobEditMemo->setPlainText(m_process.EditSettings.ScriptLines.join(u'\n'));
    LayoutNotice->setVisible(LayoutOutsideFolders());
}

// An empty path from AutoJobLayoutPath counts as outside. The answer drives both the notice under
// the memo and the refusal in RunScript, so the two agree.
bool TJobEditorDlg::LayoutOutsideFolders() const
{
    // Judged by the name the script carries, which the run reads.
    return m_process.EditSettings.UseLayoutFile
           && AutoJobLayoutPath(ScriptLayoutName(RequireCurrentJob().FileName)).isEmpty();
}

// Takes the dialog over into EditSettings and rebuilds the script. Both numbers are checked before
// anything is stored, so a bad entry leaves the settings and the shown script as they were.
void TJobEditorDlg::ReadEditorSettings()
{
    // Whole numbers only: a wrong field is named and nothing changes.
    const std::pair<QLineEdit *, QCheckBox *> numbers[] = {{CopiesEdit, CopiesCheckBox},
                                                           {ScanColumnEdit, ScanColumnCheckBox}};
    int values[2] = {};
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        // " 3 " is accepted as 3, while "2.5" or an empty field fails. The check applies whether
        // or not the matching box is ticked.
        values[i] = numbers[i].first->text().trimmed().toInt(&ok);
        if (!ok) {
            QString caption = numbers[i].second->text();
            // The caption may carry the & that marks its shortcut key, which would show up
            // literally in the message.
            caption.remove(u'&');
            ShowError(m_store.GetText(30523).replace(QStringLiteral("%1"), caption));
            numbers[i].first->setFocus();
            return;
        }
    }
    m_updating = true;
    // Starting from a copy of the settings keeps the members that have no control here, such as
    // the flags set by FillFieldLists.
    TAutoJobEdit e = m_process.EditSettings;
    e.UseLayoutFile = LayoutCheckBox->isChecked();
    e.UseComments = CommentsCheckBox->isChecked();
    e.UseTabFormat = TabFormatCheckBox->isChecked();
    e.UseTextList = TextListCheckBox->isChecked();
    e.UseCopies = CopiesCheckBox->isChecked();
    e.Copies = values[0];
    e.UsePrinter = PrinterCheckBox->isChecked();
    e.PrinterKey = PrinterCombo->currentText();
    e.UseJobData = JobDataRadio->isChecked();
    e.UsePlaceholder = PlaceholderRadio->isChecked();
    e.Placeholder = PlaceholderEdit->text();
    e.UseSymbolFile = SymbolFileCheckBox->isChecked();
    e.SymbolFile = SymbolFileLabel->text();
    e.UseSeparator = SeparatorCheckBox->isChecked();
    // SeparatorEdit counts only for entry 0. With ";" typed there, choosing entry 1 stores a tab,
    // and going back to entry 0 stores ";" again, because the edit is left untouched in between.
    switch (SeparatorCombo->currentIndex()) {
    case 1: e.Separator = QStringLiteral("\t"); break;
    case 2: e.Separator = QStringLiteral("\t\t"); break;
    default: e.Separator = SeparatorEdit->text(); break;
    }
    e.UseScanColumn = ScanColumnCheckBox->isChecked();
    e.ScanColumn = values[1];
    m_process.EditSettings = e;
    m_process.BuildJobScript();
    ShowScript();
    m_updating = false;
}

// The search begins at index 1, so element 0 is never matched, and the first field of that name
// wins. An unknown name gives an empty string, just like a field without content.
QString TJobEditorDlg::GetFieldContent(const QString &name) const
{
    TBMJob &job = RequireCurrentJob();
    for (int i = 1; i < job.Count(); ++i)
        if (job[i].Name == name)
            return job[i].Placeholder;
    return {};
}

// Searches just as GetFieldContent does, so both meet the same field when names repeat. The value
// goes into the job at once and to the process as well, but the script is not rebuilt: callers
// follow up with ReadEditorSettings. An unknown name changes nothing.
void TJobEditorDlg::SetFieldContent(const QString &name, const QString &value)
{
    TBMJob &job = RequireCurrentJob();
    for (int i = 1; i < job.Count(); ++i) {
        if (job[i].Name == name) {
            job[i].Placeholder = value;
            m_process.SetTextField(name, value);
            return;
        }
    }
}

void TJobEditorDlg::ChooseSymbolFile(bool ticked)
{
    if (!ticked) {
        // Unticking leaves the file name in the label, so the setting keeps it and only
        // UseSymbolFile goes off.
        ReadEditorSettings();
        return;
    }
    const QString path = m_hooks.AskOpenName ? m_hooks.AskOpenName(m_options.DirSymbol, m_store.GetText(16006))
                                             : QString();
    if (path.isEmpty()) {
        // Nothing was chosen, so the tick is taken back. The flag keeps this from coming through
        // the toggled handler into this method a second time.
        m_updating = true;
        SymbolFileCheckBox->setChecked(false);
        m_updating = false;
    } else {
        const QFileInfo info(path);
        // A file of the symbol folder is written by its name alone.
        const bool inFolder = QFileInfo(info.absolutePath()) == QFileInfo(m_options.DirSymbol);
        // Only the file's direct folder is compared: with /data/sym as symbol folder,
        // /data/sym/a.x is written as a.x, while /data/sym/old/a.x keeps its full path.
        SymbolFileLabel->setText(inFolder ? info.fileName() : info.absoluteFilePath());
    }
    ReadEditorSettings();
}

void TJobEditorDlg::ChooseFieldFile(QListWidget *list, QLineEdit *edit, int filter, const QString &folder)
{
    const QString name = SelectedName(list);
    if (name.isEmpty() || !m_hooks.AskOpenName)
        return;
    const QString path = m_hooks.AskOpenName(folder, m_store.GetText(filter));
    if (path.isEmpty())
        return;
    // Unlike the symbol file above, the path is written in full even inside the offered folder.
    // setText does not trigger the edit's own handler, so the field has to be set explicitly.
    edit->setText(QFileInfo(path).absoluteFilePath());
    SetFieldContent(name, edit->text());
    ReadEditorSettings();
}

// Returns what SaveScriptFile gives back, or an empty string when no name was chosen; RunScript
// takes empty as nothing to run.
QString TJobEditorDlg::SaveScriptAs(bool appendAlways)
{
    const QString chosen =
        m_hooks.AskSaveName ? m_hooks.AskSaveName(m_options.DirAutoJob, m_store.GetText(38146)) : QString();
    if (chosen.isEmpty())
        return {};
    // The memo's text is saved, not ScriptLines, so changes typed by hand reach the file.
    return SaveScriptFile(chosen, AutoJobEditMemo->toPlainText().split(u'\n'), appendAlways);
}

void TJobEditorDlg::SaveScript()
{
    SaveScriptAs(false);
}

// Saves the job, then the script, runs it and brings the dialog up to date again. The job goes
// first because the script refers to the layout by file name: field contents changed in this
// dialog have to be in that file before the run reads it.
void TJobEditorDlg::RunScript()
{
    TBMJob &job = RequireCurrentJob();
    const QFileInfo jobFile(job.FileName);
    // Only the file name is compared, without its folder. A job bearing the name from message 90
    // is treated like one without a name and has to be saved under another first.
    if (job.FileName.isEmpty() || jobFile.fileName() == QFileInfo(MessageText(90)).fileName()) {
        ShowInfo(m_store.GetText(45078), m_store.GetText(45079));
        return;
    }
    if (LayoutOutsideFolders()) {
        ShowError(m_store.GetText(99016) + QStringLiteral("\n\n") + QDir::toNativeSeparators(job.FileName),
                  m_store.GetText(37223));
        return;
    }
    // From here on each way out has to hide the panel again, the early return below included.
    StatusPanel->show();
    QString error;
    if (!SaveToFile(job, QString(), &error)) {
        StatusPanel->hide();
        ShowError(error);
        return;
    }
    const QString path = SaveScriptAs(true);
    if (!path.isEmpty()) {
        // Everything but Printed is reported as an error, yet the reload below happens in either
        // case.
        const ScriptOutcome outcome = m_process.RunSavedScript(path, false);
        if (outcome != ScriptOutcome::Printed)
            ShowError(m_store.GetText(37222), m_store.GetText(37223));
        // The run leaves its layout open: read back in its place with its
        // counter, and saved.
        TBMJob &after = RequireCurrentJob();
        // Read before the reload, which brings back the value in the file. If the run left 12 and
        // the file holds 10, the job would fall back to 10; so 12 is put back and saved.
        const std::int32_t counter = after.PrintedCount;
        if (ReplaceFromFile(after, after.FileName, &error)) {
            after.PrintedCount = counter;
            if (!SaveToFile(after, QString(), &error))
                ShowError(error);
        }
        // The job was read in again, so the field lists and their contents are taken from it
        // afresh and the script is rebuilt.
        FillControls();
    }
    StatusPanel->hide();
}

} // namespace lx
