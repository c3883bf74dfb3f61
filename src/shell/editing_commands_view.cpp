/*
 * Carries out the editing commands of the main window on the current job, and keeps its font and
 * property toolbars in step with the selection. InstallEditingCommands creates one EditingCommands
 * object owned by the form; Install registers a handler under each command name and then wires the
 * toolbar controls. A typical handler first asks Ready(), then works on the marked objects through
 * the globals CurrentJob and ObjectSelection, and ends by reloading the properties window and
 * repainting. Where it makes an undo step, the place of the SaveUndo call matters: before a change
 * to existing objects, after the making of new ones that come marked. In the other direction, the
 * properties model calls ApplyFontToolbar to show the selection's font.
 */
#include "shell/editing_commands_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QToolBar>

#include <memory>

#include "editor/alignment_dialog.h"
#include "editor/clipboard_commands.h"
#include "editor/drill_wizard_dialog.h"
#include "editor/editor_state.h"
#include "editor/hatch.h"
#include "editor/object_commands.h"
#include "editor/object_selection.h"
#include "editor/properties/engraving_font_files.h"
#include "editor/properties/object_properties_model.h"
#include "editor/properties/object_properties_window.h"
#include "editor/scale_wizard_dialog.h"
#include "editor/selection_properties.h"
#include "editor/symbol_wizard_dialog.h"
#include "editor/text_border_dialog.h"
#include "render/text_group_layout.h"
#include "editor/text_to_circle_dialog.h"
#include "editor/undo_steps.h"
#include "editor/weld.h"
#include "machines/depth_dialog.h"
#include "i18n/language_text_store.h"
#include "import/import_filter.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/internal_clipboard.h"
#include "model/program_state.h"
#include "model/windows_color.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/painter_settings.h"
#include "render/pcx_image.h"
#include "render/truetype_font_list.h"
#include "settings/program_option.h"
#include "settings/user_data.h"
#include "shell/file_dialog_service.h"
#include "shell/main_window.h"
#include "shell/object_properties_view.h"
#include "shell/text_list_panel_view.h"

namespace lx {

namespace {

QString Text(int n) { return LanguagePropertyDialog().GetText(n); }

// The number is looked up by MessageText, while Text() reads the language store. The two kinds of
// number can't be exchanged.
void Error(int message)
{
    ShowMessage({MessageText(message), MessageText(51), MessageIcon::Error, MessageButton::Ok});
}

// Barcodes, variable texts, PDF objects and pictures have no points a line
// could take over: the commands that make lines refuse them and say so.
bool RefusedAsDrawnFromData()
{
    // Only the marked objects count; such objects elsewhere in the job don't block a command.
    if (!MarkedHaveObjectsDrawnFromData(*CurrentJob))
        return false;
    ShowMessage({Text(99950), MessageText(51), MessageIcon::Error, MessageButton::Ok});
    // True means the user has been told already, so the caller just returns without a message of
    // its own.
    return true;
}

// The gate in front of nearly every handler: after it returned true, CurrentJob and
// ObjectSelection may be used without another null check. The job pointer is tested before Count()
// is called on it. While output is running the answer is false, so the job isn't edited under it.
bool Ready() { return CurrentJob && CurrentJob->Count() > 0 && ObjectSelection && !PaintFlags.OutputRunning; }

// Gives 0 without a selection object, so it can also be asked where Ready() wasn't.
int MarkedUnits() { return ObjectSelection ? ObjectSelection->CountMarked() : 0; }

// The object-properties window reads the selection again.
void Reload()
{
    // The hook may be unset; then there is nothing to refresh.
    if (EditorHooks.RefreshObjectSettings)
        EditorHooks.RefreshObjectSettings(true);
}

// Draws the line-width list (a line of the item's pen width and its
// text) and the colour list (a swatch and the text).
class PropertyListDelegate : public QStyledItemDelegate {
public:
    // The combo box is passed as parent and so owns its delegate.
    PropertyListDelegate(bool lineWidths, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_lineWidths(lineWidths)
    {
    }
    // Row numbers choose what is drawn, so the order of the items in the box must match the order
    // of the choice tables.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &pal = option.palette;
        painter->save();
        painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
        const QColor ink = selected ? pal.highlightedText().color() : pal.text().color();
        const QRect r = option.rect;
        const int item = index.row();
        if (m_lineWidths) {
            // Row 0 gets a pen 1 pixel wide, row 4 one of 5. The flat cap ends the line exactly at
            // its end points; a square cap would lengthen a 5 pixel line by 2.5 pixels at both
            // ends, towards the text on the left.
            painter->setPen(QPen(ink, item + 1, Qt::SolidLine, Qt::FlatCap));
            const int y = r.top() + r.height() / 2;
            painter->drawLine(r.left() + 40, y, r.right() - 5, y);
            painter->setPen(ink);
            painter->drawText(r.adjusted(3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, LineWidthChoiceText(item));
        } else {
            // A separator gets its text but no swatch.
            if (!IsColorChoiceSeparator(item)) {
                painter->setPen(ink);
                painter->setBrush(QColor(RgbFromColor(ColorChoiceColour(item))));
                // A one-pixel outline covers one pixel more than the rectangle's width and height.
                // In a row 18 pixels high it fills rows 1 to 16 and leaves 0 and 17 free; across,
                // it ends at left + 18, clear of the text that starts at left + 22.
                painter->drawRect(QRect(r.left() + 1, r.top() + 1, 17, r.height() - 3));
            }
            painter->setPen(ink);
            // The colour names come from the model, where Translate() puts them, so they follow
            // the language. The line-width texts above are taken straight from
            // LineWidthChoiceText.
            painter->drawText(r.adjusted(22, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                              index.data(Qt::DisplayRole).toString());
        }
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The style's own size is only ever enlarged, so a large font still gets the room it
        // needs.
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(std::max(s.height(), 18));
        s.setWidth(std::max(s.width(), m_lineWidths ? 110 : 150));
        return s;
    }

private:
    bool m_lineWidths;
};

// Lives as a child of the form, so the reference to the form and the handlers that capture this
// object share the form's lifetime. The dialogs are made at first use with the form as parent and
// then used again.
class EditingCommands : public QObject {
public:
    explicit EditingCommands(TForm1 &form)
        : QObject(&form)
        , m_form(form)
    {
    }

    void Install();

private:
    TForm1 &m_form;
    // The form owns the dialogs. A QPointer turns null when its dialog is deleted, and the next
    // use then makes a new one.
    QPointer<TAlignmentDlg> m_alignment;
    QPointer<TTextBorderDialog> m_border;
    QPointer<TTextToCircleDlg> m_circle;
    QPointer<TDrillWizard> m_drill;
    QPointer<TSymbolWizWin> m_symbol;
    QPointer<TScaleWizDlg> m_scale;
    QPointer<TDepthWindow> m_depth;
    // These four controls belong to the form and are null until BuildControls() has looked them
    // up.
    QComboBox *m_fontBox = nullptr;
    QLineEdit *m_fontHeight = nullptr;
    QComboBox *m_lineWidths = nullptr;
    QComboBox *m_colours = nullptr;
    // Made only once the controls have been found, because the step it registers writes to them.
    std::unique_ptr<TranslationStepRegistration> m_translation;

    void On(const char *command, std::function<void()> handler)
    {
        m_form.SetCommandHandler(QLatin1String(command), std::move(handler));
    }
    QAction *Action(const char *name) const { return m_form.Action(QLatin1String(name)); }
    void Repaint() { m_form.RepaintSurface(); }
    // Relayout and refresh.
    void Relayout()
    {
        // The groups are laid out before the properties window reads the selection, so it gets the
        // new measures. CurrentJob must exist, which callers ensure with Ready().
        RecalcMarkedTextGroups(*CurrentJob);
        Reload();
        Repaint();
    }
    // Null as long as the form has no object-properties window; callers have to test for it.
    TObjectPropertiesModel *Properties() const
    {
        TObjektSettings *w = ObjectPropertiesOf(m_form);
        return w ? &w->Model() : nullptr;
    }

    void Cut();
    void Copy();
    void Paste();
    void FontKind(int kind);
    // Checks the kind button of kind (0 engraving, 1 TrueType, 2 barcode; -1 none).
    void ShowFontKind(int kind);
    void BarcodeOptions();
    void FontChosen();
    void FontHeightExit();
    void Bold();
    void Kerning();
    void UndoKerning();
    void TextToCircle();
    void Weld();
    void Hatch();
    void DrillWizard();
    void SymbolWizard();
    void ScaleWizard();
    void EngraveDepth();
    void PopupMenuOpening();
    void ApplyFontToolbar(const TFontToolbarUpdate &u);
    void BuildControls();
    void Translate();
};

void EditingCommands::Cut()
{
    if (!Ready())
        return;
    // Paste() prefers a picture on the system clipboard to the internal one. Emptying the system
    // clipboard makes the next paste take the objects cut here.
    QGuiApplication::clipboard()->clear();
    // A step that Undo takes back; with nothing marked there is none.
    if (ObjectSelection->CountMarkedObjects() > 0)
        ObjectSelection->SaveUndo();
    // Comes after the undo step, which has to be taken while the marked objects are still in the
    // job.
    CutMarkedObjects(*CurrentJob, *InternalClipboard);
    ObjectSelection->UnmarkAll();
    Reload();
    Repaint();
}

void EditingCommands::Copy()
{
    if (!Ready())
        return;
    // Emptied for the same reason as in Cut(): an older picture there would win over the objects
    // copied now.
    QGuiApplication::clipboard()->clear();
    CopyMarkedObjects(*CurrentJob, *InternalClipboard);
}

// Goes by the format names, since they differ between platforms: "image/x-wmf" matches through
// "wmf", a name with "MetaFile" in it through the third test, whatever its case. The pointer must
// not be null.
bool IsMetafile(const QMimeData *mime)
{
    for (const QString &format : mime->formats())
        if (format.contains(QLatin1String("wmf"), Qt::CaseInsensitive)
            || format.contains(QLatin1String("emf"), Qt::CaseInsensitive)
            || format.contains(QLatin1String("metafile"), Qt::CaseInsensitive))
            return true;
    return false;
}

// Takes one source, in this order: a metafile, another image, the objects on the internal
// clipboard. Text for the text list is handled apart from that choice.
void EditingCommands::Paste()
{
    if (!Ready())
        return;
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    const bool metafile = mime && IsMetafile(mime);
    // Empty in two cases, no metafile at all or one of a kind that can't be read; the flag beside
    // it tells them apart.
    const QByteArray wmf = metafile ? ClipboardMetafile(*mime) : QByteArray();
    if (metafile && wmf.isEmpty()) {
        // Other metafile kinds are not read: refused, the job, its selection
        // and the internal clipboard as they were.
        ShowMessage({Text(89820), MessageText(51), MessageIcon::Information, MessageButton::Ok});
        return;
    }
    // Done only after the refusal above, which must leave the selection alone. With the old marks
    // gone, the undo step taken below holds just what was pasted.
    ObjectSelection->UnmarkAll();
    // A clipboard can offer the same picture as metafile and as bitmap. The metafile wins, so its
    // lines can be imported as vectors.
    const bool image = mime && MimeDataHasImage(*mime) && !metafile;
    if (!metafile && !image && !InternalClipboard->Empty()) {
        // The copies come marked: they are the step an undo takes away.
        if (PasteClipboardObjects(*CurrentJob, *InternalClipboard) > 0)
            ObjectSelection->SaveUndo();
        ObjectSelection->RecalcBounds();
    } else if (image) {
        // Cut() and Copy() empty the system clipboard, so a picture found there came after them.
        // The older internal objects are dropped and won't return with a later paste.
        InternalClipboard->Clear();
        if (PasteImageObject(*CurrentJob, ImageFromMimeData(*mime))) {
            // A step of its own that an undo takes away again.
            ObjectSelection->SaveUndo();
            // The new picture object is the last item of the job. It is recorded after SaveUndo(),
            // because it belongs to the step that call opens.
            RecordCreatedInUndoStep(CurrentJob->Items(CurrentJob->Count() - 1));
        }
    } else if (metafile) {
        InternalClipboard->Clear();
        // The vectors are imported only if the size could be read. The menu text is passed without
        // its mnemonic mark, so "&Paste" would arrive as "Paste".
        if (ImportFilter().ReadPastedMetafileSize(wmf))
            ImportFilter().ImportMetafileVectors(wmf, Action("PasteTBXItem")->text().remove(u'&'));
    }
    // Stands outside the branches above: text can go to the text list in the same paste that
    // brought in objects or a picture.
    if (mime && mime->hasText() && ProgramOptions && ProgramOptions->UseTextList)
        if (TTextListPanel *panel = TextListPanelOf(m_form))
            panel->ImportClipboardText();
    Reload();
    Repaint();
}

// The index is the font kind: 0 engraving, 1 TrueType, 2 barcode. ShowFontKind() and FontKind()
// rely on this order.
constexpr const char *kFontKindButtons[] = {"SM_EngraveFontButton", "SM_TrueTypeFontButton", "SM_BarCodeFontButton"};

// Stores the shown state in the "wasChecked" property as well. A click toggles a checkable button
// before its handler runs, so isChecked() can no longer tell FontKind() what was shown before.
// Kind -1 matches no index and clears all three.
void EditingCommands::ShowFontKind(int kind)
{
    for (int i = 0; i < 3; ++i) {
        Action(kFontKindButtons[i])->setChecked(i == kind);
        Action(kFontKindButtons[i])->setProperty("wasChecked", i == kind);
    }
}

void EditingCommands::FontKind(int kind)
{
    // The kind buttons show one kind; a click on the one shown changes nothing.
    int previous = -1;
    for (int i = 0; i < 3; ++i)
        if (Action(kFontKindButtons[i])->property("wasChecked").toBool())
            previous = i;
    // The click has already changed the button, so even a refused or repeated choice must put the
    // old picture back. With TrueType shown, a second click on it unchecks it, and ShowFontKind(1)
    // checks it again.
    if (!Ready() || previous == kind) {
        ShowFontKind(previous);
        return;
    }
    TBMJob &job = *CurrentJob;
    if (kind == 2) {
        TObjectPropertiesModel *model = Properties();
        if (!model) {
            ShowFontKind(previous);
            return;
        }
        // Cleared before the dialog runs, so that a value of true afterwards can't be left over
        // from an earlier confirmation.
        model->BarcodeDialogConfirmed = false;
        model->BarcodeButtonClick();
        // Nothing in the job has been given the barcode type yet, so a dialog that wasn't
        // confirmed only needs the old button shown again.
        if (!model->BarcodeDialogConfirmed) {
            ShowFontKind(previous);
            return;
        }
        ShowFontKind(2);
        m_fontBox->setVisible(false);
        Action("SM_BarCodeOptionsButton")->setVisible(true);
        // The order matters: the type is set and the groups are laid out before the model reads
        // the selection, and the model has read it before the code is generated.
        SetFontType(job, 2);
        RecalcMarkedTextGroups(job);
        model->SelectionLoaded = false;
        model->LoadFromSelection();
        model->GenerateButtonClick();
        Repaint();
        return;
    }
    ShowFontKind(kind);
    // The font list and the barcode options button take turns: one is shown while the other is
    // hidden.
    m_fontBox->setVisible(true);
    Action("SM_BarCodeOptionsButton")->setVisible(false);
    SetFontType(job, kind);
    QString name;
    if (kind == 1) {
        // A change of kind starts with the first font of the new kind's list, as a name from the
        // other list wouldn't fit. An empty list gives an empty name.
        const QStringList families = TrueTypeFontList();
        name = families.isEmpty() ? QString() : families.first();
    } else {
        name = EngravingFontFiles().isEmpty() ? QString() : EngravingFontFiles().first();
    }
    // The third argument is 1 for TrueType and 0 for an engraving font, in line with the type set
    // above.
    SetFontName(job, 0, std::uint8_t(kind == 1 ? 1 : 0), name);
    Relayout();
}

void EditingCommands::BarcodeOptions()
{
    TObjectPropertiesModel *model = Properties();
    if (!Ready() || !model)
        return;
    // The loaded mark is taken back first, then the model loads the present selection, before the
    // barcode button's code works with it.
    model->SelectionLoaded = false;
    model->LoadFromSelection();
    model->BarcodeButtonClick();
    model->GenerateButtonClick();
    Repaint();
}

void EditingCommands::FontChosen()
{
    // An index below 0 means that no font is chosen, for example in an empty list.
    if (!Ready() || m_fontBox->currentIndex() < 0)
        return;
    // Read from the buttons, not from the marked objects. If neither the barcode nor the TrueType
    // button is checked, the font counts as an engraving font.
    const int kind = Action("SM_BarCodeFontButton")->isChecked()    ? 2
                     : Action("SM_TrueTypeFontButton")->isChecked() ? 1
                                                                     : 0;
    SetFontType(*CurrentJob, kind);
    SetFontName(*CurrentJob, 0, std::uint8_t(kind == 1 ? 1 : 0), m_fontBox->currentText());
    Relayout();
}

void EditingCommands::FontHeightExit()
{
    // The signal also comes when the field merely loses the focus. Without the test for typed
    // changes, passing through the field would give every marked text the height shown there.
    if (!Ready() || !m_fontHeight->isModified())
        return;
    // Cleared before the message box can open: the box takes the focus, which can send the same
    // signal again, and the message would then appear twice.
    m_fontHeight->setModified(false);
    std::int32_t height = 0;
    if (!ParseTextHeight(m_fontHeight->text(), height)) {
        ShowMessage({Text(89642), MessageText(51), MessageIcon::Error, MessageButton::Ok});
        return;
    }
    SetTextSize(*CurrentJob, 0, height);
    Relayout();
}

void EditingCommands::Bold()
{
    if (!Ready())
        return;
    QAction *bold = Action("SM_BoldFontButton");
    std::uint8_t style = 0;
    const bool wasChecked = !bold->isChecked(); // the click toggled it already
    // Without a common style there is nothing to build the new one from, so the button goes back
    // to how it was before the click.
    if (!GetCommonFontStyle(*CurrentJob, style)) {
        bold->setChecked(wasChecked);
        return;
    }
    // Bit 0 is bold and the other bits are kept. Style 2 becomes 3 if the button was unchecked
    // before the click, and style 3 becomes 2 if it was checked.
    style = wasChecked ? std::uint8_t(style & ~1u) : std::uint8_t(style | 1u);
    SetFontStyle(*CurrentJob, 0, style);
    Relayout();
}

void EditingCommands::Kerning()
{
    if (!Ready())
        return;
    // Kerned once: the option goes back to what it was, the shapes stay
    // until the objects are rebuilt.
    const bool option = ProgramOptions ? ProgramOptions->Kerning : PainterSettings.Kerning;
    // Two flags are kept apart, the program option and the painter's setting. Both are switched on
    // for the one pass below and both get their own old value back.
    const bool painter = PainterSettings.Kerning;
    if (ProgramOptions)
        ProgramOptions->Kerning = true;
    PainterSettings.Kerning = true;
    // The stored points are dropped so that the pass below has to build them again, this time with
    // kerning on.
    CurrentJob->ClearAllPoints();
    // Painting on the null canvas shows nothing; it is done for the points that are rebuilt on the
    // way.
    if (EngraveEngine)
        EngraveEngine->PaintJobOnCanvas(NullCanvas());
    if (ProgramOptions)
        ProgramOptions->Kerning = option;
    PainterSettings.Kerning = painter;
    // The click may have checked the item. This is an action done once and not a lasting state, so
    // the mark is removed, here and in the menu.
    if (QAction *item = Action("KerningTBXItem"))
        item->setChecked(false);
    if (QAction *item = Action("KerningMenuItem"))
        item->setChecked(false);
    Repaint();
}

// Unlike Kerning(), this leaves both flags switched off for good.
void EditingCommands::UndoKerning()
{
    if (!Ready())
        return;
    // Each override cursor must be restored once, so there must be no early return between here
    // and the end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (ProgramOptions)
        ProgramOptions->Kerning = false;
    PainterSettings.Kerning = false;
    TBMJob &job = *CurrentJob;
    job.ClearAllPoints();
    // Each text group once; loose objects have no group to lay out.
    std::vector<std::int32_t> groups;
    // Groups are collected first and laid out afterwards, so the job isn't changed while it is
    // walked. Items with the groups 3, 3, 0, 5 give the list 3, 5. Item 0 isn't looked at.
    for (int i = 1; i < job.Count(); ++i) {
        const std::int32_t g = job.Items(i).Group;
        if (g != 0 && std::find(groups.begin(), groups.end(), g) == groups.end())
            groups.push_back(g);
    }
    for (std::int32_t g : groups)
        RecalcGroupGeometry(job, g);
    for (const char *name : {"UndoKerningTBXItem", "UndoKerningMenueItem"})
        if (QAction *item = Action(name))
            item->setChecked(false);
    Repaint();
    QApplication::restoreOverrideCursor();
}

void EditingCommands::TextToCircle()
{
    if (!Ready())
        return;
    std::int32_t group = 0;
    // Gives 0 and fills in the group if the selection is suitable, otherwise the number of the
    // message to show.
    const int message = TextToCircleTarget(*CurrentJob, group);
    if (message != 0) {
        Error(message);
        return;
    }
    TBMObject *header = ObjectSelection->FindGroupHeader(group);
    if (!header)
        return;
    if (!m_circle)
        m_circle = new TTextToCircleDlg(&m_form);
    // Set each time, because the dialog is kept between calls and would still hold the header of
    // the last text.
    m_circle->Object = header;
    if (!m_circle->Execute())
        return;
    ApplyTextToCircle(*CurrentJob, group);
    // The header's corners are read after the text was bent, so the selection rectangle surrounds
    // the new shape.
    ObjectSelection->SetRect(header->XL, header->YL, header->XR, header->YR);
    Reload();
    Repaint();
}

void EditingCommands::Weld()
{
    if (!Ready())
        return;
    // Asked before the weld starts, so a refusal leaves the job as it is.
    if (RefusedAsDrawnFromData())
        return;
    // The welded shapes become one line in the same step: the undo takes
    // the line away and brings back what was there before the weld.
    if (WeldSelectedObjects() && ConvertMarkedToPolyline(*CurrentJob)) {
        // First the step forgets the objects that are no longer in the job, then it takes in the
        // new line, which is the job's last item.
        ForgetGoneFromUndoStep();
        RecordCreatedInUndoStep(CurrentJob->Items(CurrentJob->Count() - 1));
    }
    Reload();
    Repaint();
}

void EditingCommands::Hatch()
{
    if (!Ready())
        return;
    if (MarkedUnits() == 0) {
        Error(7);
        return;
    }
    // A busy cursor; no window messages while the job changes under them.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Whatever hook was set is kept and put back after the hatching, even if it was empty.
    const std::function<void()> pending = PainterHooks.ProcessPendingMessages;
    PainterHooks.ProcessPendingMessages = nullptr;
    HatchSelectedObjects();
    PainterHooks.ProcessPendingMessages = pending;
    Repaint();
    QApplication::restoreOverrideCursor();
}

void EditingCommands::DrillWizard()
{
    if (!Ready())
        return;
    // The undo step after the wizard holds only the new holes.
    ObjectSelection->UnmarkAll();
    if (!m_drill)
        m_drill = new TDrillWizard(&m_form);
    // The step is saved only after the wizard has succeeded, so cancelling leaves no empty undo
    // step behind.
    if (m_drill->Execute()) {
        ObjectSelection->SaveUndo();
        ObjectSelection->RecalcBounds();
        Reload();
        Repaint();
    }
}

void EditingCommands::SymbolWizard()
{
    if (!Ready())
        return;
    if (!m_symbol)
        m_symbol = new TSymbolWizWin(&m_form);
    if (m_symbol->Execute()) {
        // One step: undo takes the symbol away again.
        ObjectSelection->SaveUndo();
        ObjectSelection->RecalcBounds();
        Reload();
        Repaint();
    }
}

void EditingCommands::ScaleWizard()
{
    if (!Ready())
        return;
    // Made once: its settings last as long as the program.
    if (!m_scale) {
        m_scale = new TScaleWizDlg(&m_form);
        // Builds the function for saving and the one for opening from the same code. The inner
        // function holds its own copy of the kind, as the dialog calls it long after this one has
        // ended.
        const auto chooser = [](FileDialogKind kind) {
            return [kind](const QString &filter, const QString &folder) {
                TFileDialogRequest request;
                request.Kind = kind;
                request.Name = kind == FileDialogKind::Save ? QStringLiteral("ScaleSaveDialog")
                                                            : QStringLiteral("ScaleOpenDialog");
                request.Filter = filter;
                request.InitialFolder = folder;
                request.DefaultExtension = QStringLiteral("scw");
                // Only saving can replace an existing file, so only then does the dialog ask.
                request.OverwritePrompt = kind == FileDialogKind::Save;
                const TFileDialogAnswer answer = FileDialogs().Run(request);
                // An empty name tells the wizard that the choice was cancelled.
                return answer.Accepted ? answer.FileName : QString();
            };
        };
        m_scale->ChooseSaveFile = chooser(FileDialogKind::Save);
        m_scale->ChooseOpenFile = chooser(FileDialogKind::Open);
    }
    // With the old marks removed, the step saved below covers only the objects of the new scale.
    ObjectSelection->UnmarkAll();
    if (m_scale->Execute()) {
        // The scale comes marked: one undo step removes all of it.
        ObjectSelection->SaveUndo();
        ObjectSelection->RecalcBounds();
        Reload();
    }
    // Also needed after a cancel, because the marks were removed before the wizard opened.
    Repaint();
}

void EditingCommands::EngraveDepth()
{
    if (!Ready())
        return;
    if (MarkedUnits() == 0) {
        Error(7);
        return;
    }
    if (!m_depth) {
        // The dialog calls the hook set below just before it changes depths. This way the old
        // values get into the step, and a cancelled dialog makes none.
        m_depth = new TDepthWindow(&m_form);
        // The depths before the change become the newest undo step.
        m_depth->BeforeChange = [] { ObjectSelection->SaveUndo(); };
    }
    if (m_depth->Execute(*CurrentJob)) {
        Reload();
        Repaint();
    }
}

// Runs just before the menu shows, so the items match the selection and the clipboard of that
// moment.
void EditingCommands::PopupMenuOpening()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    const bool picture = ClipboardHasPicture(mime);
    const bool internal = InternalClipboard && !InternalClipboard->Empty();
    TObjectPopupState s;
    // Without a job, or with an empty one, there is no selection to judge: only the paste entry is
    // worked out, and the others keep the default values of the state.
    if (CurrentJob && CurrentJob->Count() > 0)
        s = ObjectPopupState(*CurrentJob, picture, internal);
    else
        s.Paste = picture || internal;
    // Entries that this form doesn't have are passed over.
    const auto enable = [this](const char *name, bool on) {
        if (QAction *a = Action(name))
            a->setEnabled(on);
    };
    enable("InsertObjPMenuItem", s.Paste);
    enable("CutObjPMenuItem", s.CutCopyDelete);
    enable("CopyObjPMenuItem", s.CutCopyDelete);
    enable("DeleteObjPMenuItem", s.CutCopyDelete);
    enable("TextEditObjPMenuItem", s.TextEdit);
    enable("ExtTextEditObjPMenuItem", s.TextEdit);
    enable("VTextEditObjPMenuItem", s.VariableTextEdit);
    enable("EditPDFObjPMenuItem", s.PdfEdit);
    enable("PDFLockToCanvasMenuItem", s.PdfEdit);
}

// Each field is optional, and one that isn't set leaves its control alone. The conditions test
// whether a value is present, not what it is: a field holding false gets past its test and
// disables, hides or unchecks.
void EditingCommands::ApplyFontToolbar(const TFontToolbarUpdate &u)
{
    if (u.KindItemsEnabled)
        for (const char *k : kFontKindButtons)
            Action(k)->setEnabled(*u.KindItemsEnabled);
    if (u.CheckedKind)
        ShowFontKind(*u.CheckedKind);
    if (u.FontItems) {
        // While the list is refilled the box would report changes of its current item that no user
        // made.
        const QSignalBlocker block(m_fontBox);
        m_fontBox->clear();
        m_fontBox->addItems(*u.FontItems);
    }
    // Has to follow the refill above, because clearing and filling the list changes the current
    // index.
    if (u.FontIndex) {
        const QSignalBlocker block(m_fontBox);
        m_fontBox->setCurrentIndex(*u.FontIndex);
    }
    if (u.FontHeightText) {
        m_fontHeight->setText(*u.FontHeightText);
        // The text came from the selection and not from the keyboard, so FontHeightExit() must not
        // take it for a new height.
        m_fontHeight->setModified(false);
    }
    if (u.FontControlsEnabled) {
        m_fontBox->setEnabled(*u.FontControlsEnabled);
        m_fontHeight->setEnabled(*u.FontControlsEnabled);
        Action("SM_BarCodeOptionsButton")->setEnabled(*u.FontControlsEnabled);
    }
    if (u.FontBoxVisible)
        m_fontBox->setVisible(*u.FontBoxVisible);
    if (u.BarcodeOptionsVisible)
        Action("SM_BarCodeOptionsButton")->setVisible(*u.BarcodeOptionsVisible);
    if (u.BoldEnabled)
        Action("SM_BoldFontButton")->setEnabled(*u.BoldEnabled);
    if (u.BoldChecked)
        Action("SM_BoldFontButton")->setChecked(*u.BoldChecked);
    // Each button has its own bit. The value 0x1200 is 0x1000 + 0x200, so the middle and the left
    // button are checked and the other four are not.
    if (u.AlignmentFlags) {
        static const std::pair<const char *, std::uint32_t> items[] = {
            {"LeftTextAlignToolbarButton", 0x200}, {"CenterTextAlignToolbarButton", 0x100},
            {"RightTextAlignToolbarButton", 0x400}, {"TopTextAlignToolbarButton", 0x2000},
            {"MiddleTextAlignToolbarButton", 0x1000}, {"BottomTextAlignToolbarButton", 0x4000}};
        for (const auto &[name, flag] : items)
            if (QAction *a = Action(name)) {
                // Comes first, as an action that isn't checkable can't show a check mark.
                a->setCheckable(true);
                a->setChecked((*u.AlignmentFlags & flag) != 0);
            }
    }
}

// Looks up the controls by name on the form. If one is missing or of another type, nothing is
// wired, and the commands registered by Install() still work.
void EditingCommands::BuildControls()
{
    m_fontBox = qobject_cast<QComboBox *>(m_form.Component(QStringLiteral("SM_FontCombobox")));
    m_fontHeight = qobject_cast<QLineEdit *>(m_form.Component(QStringLiteral("SMFontHeight")));
    m_lineWidths = qobject_cast<QComboBox *>(m_form.Component(QStringLiteral("LineWidthPropComboBox")));
    m_colours = qobject_cast<QComboBox *>(m_form.Component(QStringLiteral("ColorPropComboBox")));
    if (!m_fontBox || !m_fontHeight || !m_lineWidths || !m_colours)
        return;
    m_fontBox->setMinimumWidth(170);
    // Text set by code doesn't count as modified, so this starting value isn't applied to an
    // object.
    m_fontHeight->setText(QStringLiteral("10"));
    for (const char *k : {"SM_EngraveFontButton", "SM_TrueTypeFontButton", "SM_BarCodeFontButton", "SM_BoldFontButton"})
        Action(k)->setCheckable(true);
    // This signal is sent for a user's choice only. The changes of index made in
    // ApplyFontToolbar() therefore don't come back as font changes.
    connect(m_fontBox, &QComboBox::activated, this, [this] { FontChosen(); });
    connect(m_fontHeight, &QLineEdit::editingFinished, this, [this] { FontHeightExit(); });

    // The property toolbar: lists that act like menus.
    m_lineWidths->setItemDelegate(new PropertyListDelegate(true, m_lineWidths));
    for (std::size_t i = 0; i < kLineWidthChoices.size(); ++i)
        m_lineWidths->addItem(LineWidthChoiceText(int(i)));
    // With no item chosen the box shows its placeholder, which Translate() sets.
    m_lineWidths->setCurrentIndex(-1);
    m_lineWidths->setMinimumWidth(110);
    m_colours->setItemDelegate(new PropertyListDelegate(false, m_colours));
    // Only creates the rows; Translate() fills in the texts, and it needs all rows to exist by
    // then.
    for (int i = 0; i < kColorChoiceCount; ++i)
        m_colours->addItem(QString());
    m_colours->setCurrentIndex(-1);
    m_colours->setMinimumWidth(150);
    connect(m_lineWidths, &QComboBox::activated, this, [this](int item) {
        if (Ready())
            ApplyLineWidthChoice(*CurrentJob, item);
        m_lineWidths->setCurrentIndex(0);
        Repaint();
    });
    // The user right is asked for only when the cut-out was chosen and the job is ready; the other
    // colours never reach that check.
    connect(m_colours, &QComboBox::activated, this, [this](int item) {
        // The cut-out needs the same right as cutting out elsewhere.
        if (Ready() && (item != kColorChoiceCutOut || CheckUserRight(&TUserRights::CutOut)))
            ApplyColorChoice(*CurrentJob, item);
        // Reset after a refusal too, so the box never seems to show the colour of an object.
        m_colours->setCurrentIndex(-1);
        Reload();
        Repaint();
    });

    // The signal is sent before the menu appears, in time to set the entries.
    if (QMenu *popup = m_form.PopupMenu(QStringLiteral("ObjectPopupMenu")))
        connect(popup, &QMenu::aboutToShow, this, [this] { PopupMenuOpening(); });
    // Set only if the properties window exists by now, so that window has to be made before these
    // commands are installed.
    if (TObjectPropertiesModel *model = Properties())
        model->Hooks.FontToolbar = [this](const TFontToolbarUpdate &u) { ApplyFontToolbar(u); };
    m_translation = std::make_unique<TranslationStepRegistration>(LanguagePropertyDialog(), TranslationSlot::MainWindow,
                                                                  [this] { Translate(); });
    // The registration above serves language changes; this call puts in the texts for the first
    // time.
    Translate();
}

void EditingCommands::Translate()
{
    if (!m_colours)
        return;
    // Separators share one text; the others follow the table.
    static const int texts[kColorChoiceCount] = {89624, 89625, 89626, 89627, 89628, 89629, 89630, 89631, 89632,
                                                 89633, 89634, 89635, 89636, 89637, 89628, 89638, 89639};
    // The index in the table is the row in the list. A new colour choice needs its number at the
    // same place; if one is left out at the end, the compiler fills in 0 without an error.
    for (int i = 0; i < kColorChoiceCount; ++i)
        m_colours->setItemText(i, Text(texts[i]));
    m_colours->setPlaceholderText(Text(89623));
    m_lineWidths->setPlaceholderText(Text(89640));
    m_lineWidths->setToolTip(Text(89640));
    m_colours->setToolTip(Text(89623));
}

void EditingCommands::Install()
{
    On("Cut", [this] { Cut(); });
    On("Copy", [this] { Copy(); });
    On("Paste", [this] { Paste(); });
    static const std::pair<const char *, PlateAlignment> plate[] = {
        {"AlignLeft", PlateAlignment::Left},     {"AlignRight", PlateAlignment::Right},
        {"AlignTop", PlateAlignment::Top},       {"AlignBottom", PlateAlignment::Bottom},
        {"AlignMiddle", PlateAlignment::Middle}, {"AlignCenter", PlateAlignment::Center}};
    // A name from the loop's binding is copied into a capture of its own, so each handler keeps
    // its alignment after the loop has ended.
    for (const auto &[command, alignment] : plate)
        On(command, [this, a = alignment] {
            // With nothing marked this ends without a word, and above all without saving an undo
            // step that would hold nothing.
            if (!Ready() || MarkedUnits() == 0)
                return;
            // A step of its own: the undo puts the objects back.
            ObjectSelection->SaveUndo();
            AlignMarkedToPlate(*CurrentJob, a);
            Repaint();
        });
    On("Align", [this] {
        if (!Ready())
            return;
        if (MarkedUnits() == 0) {
            Error(7);
            return;
        }
        if (!m_alignment)
            m_alignment = new TAlignmentDlg(&m_form);
        // The job is changed through the dialog itself; here only the display has to catch up
        // after it was accepted.
        if (m_alignment->exec() == QDialog::Accepted) {
            Reload();
            Repaint();
        }
    });
    static const std::pair<const char *, int> textAlign[] = {
        {"TextAlignLeft", 1}, {"TextAlignCenter", 2}, {"TextAlignRight", 3},
        {"TextAlignTop", 4},  {"TextAlignMiddle", 5}, {"TextAlignBottom", 6}};
    // The numbers 1 to 3 are the horizontal and 4 to 6 the vertical alignments, handed on as they
    // are.
    for (const auto &[command, type] : textAlign)
        On(command, [type = type] {
            if (!Ready())
                return;
            // A step of its own when it has headers to change: the undo
            // puts their alignment back instead of undoing the step before.
            for (int i = 1; i < CurrentJob->Count(); ++i)
                if (CurrentJob->Items(i).Marked && CurrentJob->Items(i).Kind == ObjectKind::DataHeader) {
                    ObjectSelection->SaveUndo();
                    // One step covers the whole selection, so the search ends at the first marked
                    // header.
                    break;
                }
            SetMarkedTextAlignment(*CurrentJob, type);
        });
    On("FontEngraving", [this] { FontKind(0); });
    On("FontTrueType", [this] { FontKind(1); });
    On("FontBarcode", [this] { FontKind(2); });
    On("BarcodeOptions", [this] { BarcodeOptions(); });
    On("FontBold", [this] { Bold(); });
    On("TextInverse", [this] {
        if (!Ready() || ObjectSelection->CountMarkedObjects() == 0)
            return;
        ObjectSelection->SaveUndo();
        ObjectSelection->ToggleMarkedInverse();
        Repaint();
    });
    On("TextFrame", [this] {
        // The frame needs exactly one marked unit; none or several end the command quietly.
        if (!Ready() || MarkedUnits() != 1)
            return;
        if (!m_border)
            m_border = new TTextBorderDialog(&m_form);
        if (m_border->Execute()) {
            ObjectSelection->UnmarkAll();
            Repaint();
        }
    });
    On("Condensing", [this] {
        if (!Ready())
            return;
        // In mode 0 no text is fitted, and the command only repaints.
        if (CurrentJob->CondensingMode != 0)
            ApplyJobTextFit(*CurrentJob);
        Repaint();
    });
    On("Kerning", [this] { Kerning(); });
    On("UndoKerning", [this] { UndoKerning(); });
    On("TextToCircle", [this] { TextToCircle(); });
    On("TextToGraphic", [this] {
        // The last test can show a message, so it comes after the quiet ones and is reached only
        // with something marked.
        if (!Ready() || ObjectSelection->CountMarked() == 0 || RefusedAsDrawnFromData())
            return;
        // One step: the line goes again and what it was made of comes back.
        BeginStepMakingObjects();
        const bool made = ConvertMarkedToPolyline(*CurrentJob);
        // The step is closed whether or not a line was made, so the result is kept in a variable
        // and looked at afterwards.
        EndStepMakingObjects();
        if (made) {
            Reload();
            Repaint();
        }
    });
    // Both mirror commands share one handler, which keeps its own copy of the direction.
    for (const auto &[command, horizontal] : {std::pair{"MirrorHorizontally", true}, std::pair{"MirrorVertically", false}})
        On(command, [this, h = horizontal] {
            if (!Ready())
                return;
            if (MarkedUnits() == 0) {
                Error(7);
                return;
            }
            if (RefusedAsDrawnFromData())
                return;
            // One step, as Text to graphic: the polyline goes again and
            // what it was made of comes back.
            BeginStepMakingObjects();
            MirrorMarked(*CurrentJob, h);
            // Must follow each begin, which is why the checks that can return early all stand
            // before it.
            EndStepMakingObjects();
            Reload();
            Repaint();
        });
    On("Weld", [this] { Weld(); });
    On("Hatch", [this] { Hatch(); });
    On("DrillWizard", [this] { DrillWizard(); });
    On("SymbolWizard", [this] { SymbolWizard(); });
    On("ScaleWizard", [this] { ScaleWizard(); });
    On("EngraveDepth", [this] { EngraveDepth(); });
    On("SendToBack", [this] {
        if (!Ready())
            return;
        SendMarkedToBack(*CurrentJob);
        ObjectSelection->UnmarkAll();
    });
    On("BringToFront", [this] {
        if (!Ready())
            return;
        BringMarkedToFront(*CurrentJob);
        Repaint();
    });
    // Both clipboard arguments are false because only the answer about variable text is used here.
    On("EditMarkedText", [this] {
        // The properties window edits fixed texts only; a variable text's
        // values are edited in its own editor.
        if (CurrentJob && ObjectPopupState(*CurrentJob, false, false).VariableTextEdit) {
            m_form.RunCommand(QStringLiteral("VariableTextEditor"));
            return;
        }
        if (TObjectPropertiesModel *model = Properties())
            model->EditButtonClick();
        Repaint();
    });
    On("ObjectProperties", [this] {
        // With nothing marked the command means the plate. MarkedUnits() also gives 0 without a
        // selection object, so no readiness check is needed here.
        m_form.RunCommand(MarkedUnits() > 0 ? QStringLiteral("EngraveProperties") : QStringLiteral("PlateSettings"));
    });
    On("StampFormat", [this] {
        if (!Ready())
            return;
        ObjectSelection->UnmarkAll();
        ConvertToStampFormat(*CurrentJob);
        Repaint();
    });
    // Comes last, so the command handlers are in place even if the lookup of the controls ends
    // early.
    BuildControls();
}

} // namespace

// Accepts null, and then says there is no picture; the test has to come first because IsMetafile()
// uses the pointer unchecked.
bool ClipboardHasPicture(const QMimeData *mime)
{
    return mime && (MimeDataHasImage(*mime) || IsMetafile(mime));
}

void InstallEditingCommands(TForm1 &form)
{
    // A second call for the same form does nothing. The search goes by the object name given
    // below, so both places must use the same name, or the handlers and signals would be connected
    // twice.
    if (form.findChild<QObject *>(QStringLiteral("EditingCommands"), Qt::FindDirectChildrenOnly))
        return;
    // The form is the parent and deletes the object, so the pointer isn't kept.
    auto *commands = new EditingCommands(form);
    commands->setObjectName(QStringLiteral("EditingCommands"));
    commands->Install();
}

} // namespace lx
