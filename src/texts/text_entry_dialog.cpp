/*
 * Builds the text entry window and connects its controls to a TTextEntry, which holds the template
 * and does the work of OK. Showing the window runs FormShow, which fills the widgets from the view
 * the entry computes. The button handlers then switch the visible controls or rewrite memo lines,
 * and OK gathers the widgets into a TTextEntryInput for Confirm. The window closes only if Confirm
 * accepts. One dialog is kept and reused, so its widgets are loaded again when it is shown and the
 * memo is emptied when it closes.
 */
#include "texts/text_entry_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/bm_object.h"
#include "platform/notifier.h"
#include "texts/char_overview_dialog.h"
#include "texts/spell_check_dialog.h"
#include "texts/spell_checker.h"

namespace lx {

namespace {

// Makes a checkable button, as the render choices need. The spelling and character overview
// buttons use it too and turn checkable off afterwards.
QToolButton *MakeRenderButton(QWidget *parent, const char *name, const QString &glyph)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setCheckable(true);
    b->setAutoRaise(false);
    b->setText(glyph);
    b->setMinimumSize(32, 30);
    b->setIconSize(QSize(22, 22));
    return b;
}

// TrueType faces are shown in their own face; engraving font files by name.
class FontItemDelegate : public QStyledItemDelegate {
public:
    // Keeps a plain pointer to the TrueType button and reads its state while painting, so a switch
    // of the render choice needs no new delegate.
    FontItemDelegate(const QToolButton *trueTypeButton, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_trueType(trueTypeButton)
    {
    }

    // Only painting is overridden: the size of an item still comes from the view's font, whatever
    // face is drawn in it.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        if (m_trueType->isChecked()) {
            QFont f(index.data().toString());
            // The face comes from the item's text, the size from the view, so the list keeps one
            // text size across different faces.
            f.setPointSizeF(option.font.pointSizeF());
            o.font = f;
        }
        // The base class fills the style option once more, but replaces the font only where the
        // item carries font data. These items are plain strings, so the face set above survives.
        QStyledItemDelegate::paint(painter, o, index);
    }

private:
    const QToolButton *m_trueType;
};

} // namespace

// The entry is held by reference and must outlive the window. The widgets get their texts in
// Translate and their contents in FormShow; values set here are only a start.
TTexteingabe::TTexteingabe(TTextEntry &entry, QWidget *parent, TLanguagePropertyDialog &store)
    : QDialog(parent)
    , m_entry(entry)
    , m_store(store)
{
    setObjectName(QStringLiteral("Texteingabe"));
    auto *layout = new QVBoxLayout(this);

    auto *buttons = new QHBoxLayout;
    EFFontButton = MakeRenderButton(this, "EFFontButton", QStringLiteral("EF"));
    TTFontButton = MakeRenderButton(this, "TTFontButton", QStringLiteral("TT"));
    BCButton = MakeRenderButton(this, "BCButton", QStringLiteral("|||"));
    AJGraphicButton = MakeRenderButton(this, "AJGraphicButton", QStringLiteral("G"));
    AJSymbolButton = MakeRenderButton(this, "AJSymbolButton", QStringLiteral("S"));
    AJScanButton = MakeRenderButton(this, "AJScanButton", QStringLiteral("#"));
    auto *group = new QButtonGroup(this);
    // With an exclusive group, pressing one render button releases the others, which lets Choice
    // test them one after another.
    group->setExclusive(true);
    for (QToolButton *b : {EFFontButton, TTFontButton, BCButton, AJGraphicButton, AJSymbolButton, AJScanButton}) {
        group->addButton(b);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    SpellCheckingButton = MakeRenderButton(this, "SpellCheckingButton", QStringLiteral("abc"));
    SpellCheckingButton->setCheckable(false);
    CharOverviewSpeedButton = MakeRenderButton(this, "CharOverviewSpeedButton", QStringLiteral("Ω"));
    CharOverviewSpeedButton->setCheckable(false);
    buttons->addWidget(SpellCheckingButton);
    buttons->addWidget(CharOverviewSpeedButton);
    layout->addLayout(buttons);

    TextEingabeMemo = new QPlainTextEdit(this);
    TextEingabeMemo->setObjectName(QStringLiteral("TextEingabeMemo"));
    // Without wrapping, a row on screen is exactly one text line, so the user sees the line breaks
    // that will be stored.
    TextEingabeMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the next control instead of putting a tab character into the text.
    TextEingabeMemo->setTabChangesFocus(true);
    TextEingabeMemo->setMinimumSize(460, 150);
    layout->addWidget(TextEingabeMemo, 1);

    auto *grid = new QGridLayout;
    FieldNameLabel = new QLabel(this);
    FieldNameLabel->setObjectName(QStringLiteral("FieldNameLabel"));
    ObjCaptionEdit = new QLineEdit(this);
    ObjCaptionEdit->setObjectName(QStringLiteral("ObjCaptionEdit"));
    ObjCaptionEdit->setMaxLength(255);
    FieldNameLabel->setBuddy(ObjCaptionEdit);
    grid->addWidget(FieldNameLabel, 0, 0);
    grid->addWidget(ObjCaptionEdit, 0, 1, 1, 3);

    FontLabel = new QLabel(this);
    FontLabel->setObjectName(QStringLiteral("FontLabel"));
    FontComboBox = new QComboBox(this);
    FontComboBox->setObjectName(QStringLiteral("FontComboBox"));
    FontComboBox->setEditable(true);
    // A font name typed by hand is not added to the list, so the list passed to Confirm stays the
    // one that was filled in.
    FontComboBox->setInsertPolicy(QComboBox::NoInsert);
    FontComboBox->setMinimumWidth(220);
    FontComboBox->setItemDelegate(new FontItemDelegate(TTFontButton, FontComboBox));
    FontLabel->setBuddy(FontComboBox);
    BarcodePropButton = new QToolButton(this);
    BarcodePropButton->setObjectName(QStringLiteral("BarcodePropButton"));
    BarcodePropButton->setText(QStringLiteral("..."));
    FileAJButton = new QToolButton(this);
    FileAJButton->setObjectName(QStringLiteral("FileAJButton"));
    FileAJButton->setText(QStringLiteral("..."));
    ScanLoopCheckBox = new QCheckBox(this);
    ScanLoopCheckBox->setObjectName(QStringLiteral("ScanLoopCheckBox"));
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(FontComboBox, 1);
    fontRow->addWidget(BarcodePropButton);
    fontRow->addWidget(FileAJButton);
    fontRow->addWidget(ScanLoopCheckBox);
    // Takes up the free space when the font box is hidden, so that the small buttons and the loop
    // box stay at the left.
    fontRow->addStretch();
    grid->addWidget(FontLabel, 1, 0);
    grid->addLayout(fontRow, 1, 1);

    FontSizeLabel = new QLabel(this);
    FontSizeLabel->setObjectName(QStringLiteral("FontSizeLabel"));
    FontSizeEdit = new QLineEdit(this);
    FontSizeEdit->setObjectName(QStringLiteral("FontSizeEdit"));
    FontSizeEdit->setText(QStringLiteral("6,00"));
    FontSizeEdit->setMaximumWidth(90);
    FontSizeLabel->setBuddy(FontSizeEdit);
    grid->addWidget(FontSizeLabel, 1, 2);
    grid->addWidget(FontSizeEdit, 1, 3);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    auto *row = new QHBoxLayout;
    row->addStretch();
    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // With auto-default off on both buttons, and no default button set, Enter in one of the line
    // edits does not close the window.
    OKButton->setAutoDefault(false);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    row->addWidget(OKButton);
    row->addWidget(CancelButton);
    layout->addLayout(row);

    BarcodePropButton->hide();
    FileAJButton->hide();
    ScanLoopCheckBox->hide();
    EFFontButton->setChecked(true);

    // The handlers hang on clicked, which setChecked does not emit. FormShow can therefore press a
    // button without refilling the fonts or overwriting the first memo line.
    connect(EFFontButton, &QToolButton::clicked, this, [this] { EFFontButtonClick(); });
    connect(TTFontButton, &QToolButton::clicked, this, [this] { TTFontButtonClick(); });
    connect(BCButton, &QToolButton::clicked, this, [this] { BCButtonClick(); });
    connect(AJGraphicButton, &QToolButton::clicked, this, [this] { AJGraphicButtonClick(); });
    connect(AJSymbolButton, &QToolButton::clicked, this, [this] { AJSymbolButtonClick(); });
    connect(AJScanButton, &QToolButton::clicked, this, [this] { AJScanButtonClick(); });
    connect(ScanLoopCheckBox, &QCheckBox::clicked, this, [this] { ScanLoopCheckBoxClick(); });
    connect(FileAJButton, &QToolButton::clicked, this, [this] { FileAJButtonClick(); });
    connect(BarcodePropButton, &QToolButton::clicked, this, [this] { BarcodePropButtonClick(); });
    connect(CharOverviewSpeedButton, &QToolButton::clicked, this, [this] { CharOverviewSpeedButtonClick(); });
    connect(SpellCheckingButton, &QToolButton::clicked, this, [this] { SpellCheckingButtonClick(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });

    // Registered after the widgets exist, because Translate writes to nearly all of them. The
    // direct call below sets the first texts.
    m_translation
        = std::make_unique<TranslationStepRegistration>(store, TranslationSlot::Texteingabe, [this] { Translate(); });
    Translate();
}

TTexteingabe::~TTexteingabe() = default;

// Can run again at a later language change: the font label is rebuilt from m_labelText, so it
// still fits the render choice shown then.
void TTexteingabe::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    setWindowTitle(t(16001));
    OKButton->setText(t(178));
    CancelButton->setText(t(179));
    // The label names what the box below it holds for the choice shown.
    FontLabel->setText(m_labelText == 16020 ? t(271) : m_store.GetText(m_labelText));
    FontSizeLabel->setText(t(272));
    FieldNameLabel->setText(t(273));
    EFFontButton->setToolTip(t(274));
    TTFontButton->setToolTip(t(275));
    SpellCheckingButton->setToolTip(t(276));
    CharOverviewSpeedButton->setToolTip(t(277));
    ScanLoopCheckBox->setText(t(16030));
    BCButton->setToolTip(t(16031));
    AJGraphicButton->setToolTip(t(16032));
    AJSymbolButton->setToolTip(t(16033));
    AJScanButton->setToolTip(t(16034));
}

// Engraving font is the fallback when none of the other five buttons is down, so there is always a
// valid choice.
TextRenderChoice TTexteingabe::Choice() const
{
    if (TTFontButton->isChecked())
        return TextRenderChoice::TrueType;
    if (BCButton->isChecked())
        return TextRenderChoice::Barcode;
    if (AJGraphicButton->isChecked())
        return TextRenderChoice::GraphicField;
    if (AJSymbolButton->isChecked())
        return TextRenderChoice::SymbolField;
    if (AJScanButton->isChecked())
        return TextRenderChoice::ScanField;
    return TextRenderChoice::EngravingFont;
}

QStringList TTexteingabe::MemoLines() const
{
    return MemoTextToLines(TextEingabeMemo->toPlainText());
}

// Lines are in typing order here; OKButtonClick passes the same list to Confirm as typedLines. The
// font name is read even while the font box is hidden.
TTextEntryInput TTexteingabe::Input() const
{
    TTextEntryInput in;
    in.Lines = MemoLines();
    in.Choice = Choice();
    in.FontName = FontComboBox->currentText();
    in.HeightText = FontSizeEdit->text();
    in.FieldName = ObjCaptionEdit->text();
    in.ScanLoop = ScanLoopCheckBox->isChecked();
    return in;
}

// Created at the first request and kept, so later calls get the same window and its model.
TCharOverviewDlg &TTexteingabe::CharOverview()
{
    if (!m_overview)
        m_overview = new TCharOverviewDlg(this, m_store);
    return *m_overview;
}

// Changes only the label and what is visible. Button states, font list and memo are left to the
// caller.
void TTexteingabe::ShowControls(TextRenderChoice choice)
{
    const TTextEntryControls c = ControlsFor(choice);
    // Remembered for Translate, which must map 16020 to text 271 in the same way as the next line.
    m_labelText = c.LabelText;
    FontLabel->setText(m_labelText == 16020 ? m_store.GetText(271) : m_store.GetText(m_labelText));
    FontComboBox->setVisible(c.FontBox);
    BarcodePropButton->setVisible(c.BarcodeButton);
    FileAJButton->setVisible(c.FileButton);
    ScanLoopCheckBox->setVisible(c.ScanLoopBox);
}

void TTexteingabe::FillFonts(TextRenderChoice kind, int select)
{
    FontComboBox->clear();
    FontComboBox->addItems(m_entry.FontItemsFor(kind));
    // An index beyond the list becomes -1, meaning no selection: with an empty list, select 0
    // fails 0 < 0 and gives -1.
    FontComboBox->setCurrentIndex(select < FontComboBox->count() ? select : -1);
}

// Replaces the first line and keeps the rest: "A", "B" with text "X" becomes "X", "B", and an
// empty memo gets "X" as its only line. Setting the whole text also resets the cursor and the undo
// history.
void TTexteingabe::SetFirstLine(const QString &text)
{
    QStringList lines = MemoLines();
    if (lines.isEmpty())
        lines.append(text);
    else
        lines[0] = text;
    TextEingabeMemo->setPlainText(lines.join(u'\n'));
}

// The contents are loaded before the base class handles the event, so the reused window does not
// appear with values from its last use.
void TTexteingabe::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TTexteingabe::FormShow()
{
    const TTextEntryView v = m_entry.FormShow();
    // Indexed by the value of TextRenderChoice, so the order must match the enum: Barcode is 2 and
    // picks BCButton. A new choice needs its button at the same position.
    QToolButton *down[] = {EFFontButton, TTFontButton, BCButton, AJGraphicButton, AJSymbolButton, AJScanButton};
    down[int(v.Choice)]->setChecked(true);
    ShowControls(v.Choice);
    FontComboBox->clear();
    FontComboBox->addItems(v.FontItems);
    // Needed for -1 as well, since filling an empty combo box selects its first item by itself. It
    // must come before setEditText, because choosing -1 clears the edit text.
    FontComboBox->setCurrentIndex(v.FontIndex);
    // A font the list does not hold keeps its name rather than none.
    if (v.FontIndex < 0)
        FontComboBox->setEditText(m_entry.TemplateObject().FontName);
    ScanLoopCheckBox->setChecked(v.ScanLoop);
    FontSizeEdit->setText(v.HeightText);
    TextEingabeMemo->clear();
    ObjCaptionEdit->setText(v.FieldName);
    if (!v.MemoLines.isEmpty())
        TextEingabeMemo->setPlainText(v.MemoLines.join(u'\n'));
    TextEingabeMemo->setFocus();
}

// Engraving fonts and TrueType faces are separate lists, so the switch drops the current name and
// selects the first entry of the new list.
void TTexteingabe::EFFontButtonClick()
{
    ShowControls(TextRenderChoice::EngravingFont);
    FillFonts(TextRenderChoice::EngravingFont, 0);
}

void TTexteingabe::TTFontButtonClick()
{
    ShowControls(TextRenderChoice::TrueType);
    FillFonts(TextRenderChoice::TrueType, 0);
}

// Leaves the font box's list and text alone, as the three field buttons do, so OK still hands over
// the font name chosen before.
void TTexteingabe::BCButtonClick()
{
    ShowControls(TextRenderChoice::Barcode);
}

void TTexteingabe::AJGraphicButtonClick()
{
    ShowControls(TextRenderChoice::GraphicField);
}

void TTexteingabe::AJSymbolButtonClick()
{
    ShowControls(TextRenderChoice::SymbolField);
}

void TTexteingabe::AJScanButtonClick()
{
    ShowControls(TextRenderChoice::ScanField);
    // Setting the box by code does not trigger ScanLoopCheckBoxClick, so the first line has to be
    // written here too.
    ScanLoopCheckBox->setChecked(m_entry.TemplateAsksForScanLoop());
    SetFirstLine(TTextEntry::ScanFieldText(ScanLoopCheckBox->isChecked()));
}

void TTexteingabe::ScanLoopCheckBoxClick()
{
    // The box has already changed when clicked arrives, so isChecked gives the new state.
    SetFirstLine(TTextEntry::ScanFieldText(ScanLoopCheckBox->isChecked()));
}

// Without a hook nothing happens. An empty file name means the choice was cancelled, and the memo
// keeps its first line.
void TTexteingabe::FileAJButtonClick()
{
    const TFieldFileRequest request = TTextEntry::FieldFileRequest(Choice());
    if (!m_entry.Hooks.PickFieldFile)
        return;
    const QString file = m_entry.Hooks.PickFieldFile(request);
    if (!file.isEmpty())
        SetFirstLine(file);
}

// Hands over the template itself, not a copy, and CancelButtonClick takes no barcode change back.
void TTexteingabe::BarcodePropButtonClick()
{
    if (m_entry.Hooks.EditBarcode)
        m_entry.Hooks.EditBarcode(m_entry.TemplateObject());
}

// The overview gets the font name and mode on each call, since both may have changed since it was
// last open.
void TTexteingabe::CharOverviewSpeedButtonClick()
{
    TCharOverviewDlg &overview = CharOverview();
    overview.Model().FontName = FontComboBox->currentText();
    overview.Model().TrueTypeMode = TTFontButton->isChecked();
    if (!overview.Execute())
        return;
    QStringList lines = MemoLines();
    // The result becomes a new last line and is not inserted at the cursor: "AB" with the result
    // "Ω" gives "AB" and "Ω" on two lines.
    lines.append(overview.Model().ResultText);
    TextEingabeMemo->setPlainText(lines.join(u'\n'));
}

// Checks the whole memo text and asks about words through one question window. If the dictionary
// can't be opened, a warning names it and the text stays as it is.
void TTexteingabe::SpellCheckingButtonClick()
{
    TSpellChecker checker;
    const QString name = CurrentSpellDictionaryName();
    if (!OpenUserSpellChecker(checker)) {
        ShowMessage({m_store.GetText(95000) + u' ' + name, m_store.GetText(276), MessageIcon::Warning,
                     MessageButton::Ok});
        return;
    }
    TSpellCheckDialog question(this, m_store);
    const QString checked
        = CheckText(TextEingabeMemo->toPlainText(), checker, [&](const TSpellQuestion &q) { return question.Ask(q); });
    // Writing back only a changed text spares the cursor position and undo history when nothing
    // was corrected.
    if (checked != TextEingabeMemo->toPlainText())
        TextEingabeMemo->setPlainText(checked);
}

// The input is read before CloseWith empties the memo. When Confirm refuses the height, the window
// stays open with the text intact and the height selected for retyping.
void TTexteingabe::OKButtonClick()
{
    const TTextEntryInput in = Input();
    QStringList fonts;
    for (int i = 0; i < FontComboBox->count(); ++i)
        fonts.append(FontComboBox->itemText(i));
    if (!m_entry.Confirm(in.Lines, in, fonts, FontComboBox->currentIndex())) {
        FontSizeEdit->setFocus();
        FontSizeEdit->selectAll();
        return;
    }
    CloseWith(QDialog::Accepted);
}

void TTexteingabe::CancelButtonClick()
{
    CloseWith(QDialog::Rejected);
}

// Common way out for OK and Cancel. The memo is already empty when done returns control to the
// caller, so the lines must have been taken over before.
void TTexteingabe::CloseWith(int result)
{
    TextEingabeMemo->clear();
    done(result);
}

void TTexteingabe::keyPressEvent(QKeyEvent *event)
{
    // Escape is caught here because QDialog would answer it with reject and so pass by CloseWith,
    // which clears the memo.
    if (event->key() == Qt::Key_Escape) {
        CancelButtonClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Closing by the window frame does not go through CloseWith, so the memo is cleared here; the base
// class then rejects the dialog.
void TTexteingabe::closeEvent(QCloseEvent *event)
{
    TextEingabeMemo->clear();
    QDialog::closeEvent(event);
}

// Only the call that creates the dialog uses parent; later calls return the existing one whatever
// they pass.
TTexteingabe &TexteingabeDialog(QWidget *parent)
{
    static TTexteingabe *dialog = nullptr;
    if (!dialog) {
        dialog = new TTexteingabe(Texteingabe(), parent);
        // If the parent deletes the dialog, the pointer is reset and the next call builds a new
        // window instead of returning a dangling reference.
        QObject::connect(dialog, &QObject::destroyed, [] { dialog = nullptr; });
    }
    return *dialog;
}

} // namespace lx
