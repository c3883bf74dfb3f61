/*
 * Reads a fixed text of a job into an editable copy, applies changes to its selected characters
 * and writes them back. Open finds the first marked text header, sets the font folder and has
 * BuildTextObject collect the character objects line by line; the setters then change the copy
 * through ForSelected. WriteTextObject finds the way back by the object indices stored in the
 * characters, so the job's objects must keep their order between the two calls.
 */
#include "texts/extended_text_model.h"

#include <algorithm>
#include <cmath>

#include "editor/object_selection.h"
#include "editor/properties/engraving_font_files.h"
#include "render/text_group_layout.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "render/engraving_font.h"
#include "render/engraving_text_strokes.h"
#include "render/painter_settings.h"
#include "render/truetype_font_list.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"

namespace lx {

namespace {

constexpr int BoldBit = 0x01;
constexpr int ItalicBit = 0x02;
constexpr int UnderlineBit = 0x04;
// Bit numbers for TextFlags, not masks like the three above: 1 << 15 is 8000h.
constexpr int SuperscriptFlag = 15; // text flag 8000h
constexpr int SubscriptFlag = 16;   // text flag 10000h
constexpr std::int32_t StrokeHeight = 1000;

// Each character of a text is an object of its own, with the character at the start of its first
// line; an object without text reads as a space. The index is the way back for WriteTextObject.
TCharacter CharacterOf(const TBMObject &o, int index)
{
    TCharacter c;
    const QString first = o.Lines.value(0);
    c.Character = first.isEmpty() ? u' ' : first.at(0).unicode();
    c.Bold = (o.FontStyle & BoldBit) ? 1 : 0;
    c.Italic = (o.FontStyle & ItalicBit) ? 1 : 0;
    c.Underline = (o.FontStyle & UnderlineBit) ? 1 : 0;
    c.SuperScript = o.TextFlags.Has(SuperscriptFlag) ? 1 : 0;
    c.SubScript = o.TextFlags.Has(SubscriptFlag) ? 1 : 0;
    c.EngravingFont = o.TrueType ? 0 : 1;
    c.FontName = o.FontName;
    c.ObjectIndex = index;
    c.TextHeight = o.Size;
    c.ToolWidth = o.EngraveParams.TOOLWIDTH;
    return c;
}

} // namespace

// ---- strokes ----

TExtendedTextStrokes::TExtendedTextStrokes()
    : m_text(std::make_unique<TEngravingText>())
    , m_work(std::make_unique<TBMObject>())
{
}

TExtendedTextStrokes::~TExtendedTextStrokes() = default;

void TExtendedTextStrokes::SetFontFolder(const QString &folder) { m_text->Settings.FontFolder = folder; }

const QString &TExtendedTextStrokes::FontFolder() const { return m_text->Settings.FontFolder; }

// Lets the engraving code fill a scratch object of fixed height and copies its points out. A font
// that raises EngravingFontError at the width call gives no strokes and an advance of 0.
std::vector<TStrokePoint> TExtendedTextStrokes::Strokes(char16_t code, const QString &fontName, std::int32_t &advance)
{
    advance = 0;
    std::vector<TStrokePoint> out;
    try {
        // Also refuses a name with a folder part: such a font opens nothing.
        advance = m_text->GetEngravingCharWidth(code, fontName, StrokeHeight, 1.0);
    } catch (const EngravingFontError &) {
        advance = 0;
        return out;
    }
    // The scratch object is set anew each time, so nothing from the character before carries over.
    TBMObject &w = *m_work;
    if (DefaultObject)
        TBMJob::CopyObject(*DefaultObject, w);
    else
        w = TBMObject();
    w.XL = 0;
    w.YL = 0;
    w.XR = advance;
    w.YR = StrokeHeight;
    w.Size = StrokeHeight;
    w.ScaleX = 1.0;
    w.ScaleY = 1.0;
    w.FontName = fontName;
    w.EngraveParams.TOOLWIDTH = 1;
    w.ClearLines();
    w.FreePoints();
    w.AddLine(QString(QChar(code)));
    m_text->BuildCharStrokes(w, m_text->CurrentEngravingFont());
    out.reserve(w.Points.size());
    for (const TPolyPoint &p : w.Points)
        out.push_back({p.X, p.Y, p.Flag != 0});
    w.FreePoints();
    return out;
}

// ---- characters ----

void TCharacter::LoadStrokes(TExtendedTextStrokes &strokes)
{
    ClearStrokes();
    Strokes = strokes.Strokes(Character, FontName, AdvanceWidth);
}

void TCharacter::ClearStrokes()
{
    Strokes.clear();
    AdvanceWidth = 0;
}

// ---- job and model ----

int FirstMarkedTextHeader(const TBMJob &job)
{
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (o.Marked && IsFixedTextHeader(o) && o.FontType < FontKind::PdfPage)
            return i;
    }
    return -1;
}

// GroupIndex counts the characters through all lines from 1: for "AB" and "CDE" the first line
// takes 1 and 2, the second 3 to 5. Within a line only the next number is accepted, so the objects
// must stand in the job in rising order; if 4 is missing, the second line ends after 3. With a
// null strokes pointer no strokes are loaded.
void BuildTextObject(TTextObject &model, const TBMJob &job, const TBMObject &header, TExtendedTextStrokes *strokes)
{
    model.Lines.clear();
    model.Group = header.Group;
    std::int32_t first = 1;
    for (const QString &text : header.Lines) {
        TTextLine line;
        const std::int32_t length = std::int32_t(text.size());
        for (int k = 1; k < job.Count(); ++k) {
            const TBMObject &o = job.Items(k);
            if (o.Group != header.Group || o.Kind == ObjectKind::DataHeader)
                continue;
            const std::int32_t expected = first + std::int32_t(line.size());
            // Once "AB" is full, expected is 3, a number of the next line; the second test keeps
            // it out.
            if (o.GroupIndex != expected || o.GroupIndex >= first + length)
                continue;
            line.push_back(CharacterOf(o, k));
            if (strokes && line.back().EngravingFont)
                line.back().LoadStrokes(*strokes);
        }
        model.Lines.push_back(std::move(line));
        // Moves by the header's length and not by the characters found, so a gap in one line
        // doesn't shift the next.
        first += length;
    }
}

// Writes the attributes the editor can change; the characters themselves stay. Whether the frame
// follows its letters is asked before the loop, as the new sizes would spoil the answer.
void WriteTextObject(const TTextObject &model, TBMJob &job)
{
    // A frame that was its letters' box stays so at their new sizes.
    const bool follows = FrameFollowsLetters(job, model.Group);
    for (const TTextLine &line : model.Lines) {
        for (const TCharacter &c : line) {
            // The job is the one the model was built from; an index that
            // no longer names a character of the text is left alone.
            if (c.ObjectIndex < 1 || c.ObjectIndex >= job.Count())
                continue;
            TBMObject &o = job.Items(c.ObjectIndex);
            if (o.Group != model.Group || o.Kind == ObjectKind::DataHeader)
                continue;
            // Other style bits are kept: 0x09 with bold switched off and italic on becomes 0x0A.
            std::uint8_t style = o.FontStyle & ~(BoldBit | ItalicBit | UnderlineBit);
            style |= (c.Bold ? BoldBit : 0) | (c.Italic ? ItalicBit : 0) | (c.Underline ? UnderlineBit : 0);
            o.FontStyle = style;
            if (c.SuperScript)
                o.TextFlags.Include(SuperscriptFlag);
            else
                o.TextFlags.Exclude(SuperscriptFlag);
            if (c.SubScript)
                o.TextFlags.Include(SubscriptFlag);
            else
                o.TextFlags.Exclude(SubscriptFlag);
            o.TrueType = c.EngravingFont ? 0 : 1;
            // The painter draws a character by its font type as well: a
            // character moved to the other kind of font takes that type.
            if (o.FontType == FontKind::Engraving || o.FontType == FontKind::TrueType)
                o.FontType = c.EngravingFont ? FontKind::Engraving : FontKind::TrueType;
            o.FontName = c.FontName;
            o.Size = c.TextHeight;
            o.EngraveParams.TOOLWIDTH = c.ToolWidth;
            o.ClearPoints();
        }
    }
    if (follows)
        FitFrameToLetters(job, model.Group);
    else
        RecalcGroupGeometry(job, model.Group);
}

// ---- the editor ----

TExtendedTextEditor::TExtendedTextEditor() = default;

// A job without a marked text leaves an empty model and not the one before. The font folder must
// be set before the build, which already loads strokes.
bool TExtendedTextEditor::Open(const TBMJob &job)
{
    Model = TTextObject();
    m_line = 0;
    m_selection.clear();
    const int header = FirstMarkedTextHeader(job);
    if (header < 0)
        return false;
    Strokes.SetFontFolder(ProgramOptions ? ProgramOptions->DirQuvian : PainterSettings.FontFolder);
    BuildTextObject(Model, job, job.Items(header), &Strokes);
    ChooseLine(0);
    return true;
}

QStringList TExtendedTextEditor::LineTexts() const
{
    QStringList out;
    for (const TTextLine &line : Model.Lines) {
        QString s;
        for (const TCharacter &c : line)
            s.append(QChar(c.Character));
        out.append(s);
    }
    return out;
}

void TExtendedTextEditor::ChooseLine(int line)
{
    m_line = std::clamp(line, 0, std::max(0, int(Model.Lines.size()) - 1));
    m_selection.clear();
    if (const TTextLine *l = ChosenLine(); l && !l->empty())
        m_selection.push_back(0);
}

TTextLine *TExtendedTextEditor::ChosenLine()
{
    return m_line < int(Model.Lines.size()) ? &Model.Lines[std::size_t(m_line)] : nullptr;
}

const TTextLine *TExtendedTextEditor::ChosenLine() const
{
    return m_line < int(Model.Lines.size()) ? &Model.Lines[std::size_t(m_line)] : nullptr;
}

// The order given is kept, since the last cell is the one Shown returns; cells outside the line
// and repeats are dropped: {2, 9, 2, 0} on four characters leaves {2, 0}.
void TExtendedTextEditor::Select(const std::vector<int> &cells)
{
    m_selection.clear();
    const TTextLine *line = ChosenLine();
    const int n = line ? int(line->size()) : 0;
    for (int c : cells)
        if (c >= 0 && c < n && std::find(m_selection.begin(), m_selection.end(), c) == m_selection.end())
            m_selection.push_back(c);
}

void TExtendedTextEditor::SelectAll()
{
    const TTextLine *line = ChosenLine();
    std::vector<int> all;
    for (int i = 0; line && i < int(line->size()); ++i)
        all.push_back(i);
    Select(all);
}

const TCharacter *TExtendedTextEditor::Shown() const
{
    const TTextLine *line = ChosenLine();
    if (!line || m_selection.empty())
        return nullptr;
    return &(*line)[std::size_t(m_selection.back())];
}

template <class F>
void TExtendedTextEditor::ForSelected(F f)
{
    TTextLine *line = ChosenLine();
    if (!line)
        return;
    for (int i : m_selection)
        if (i >= 0 && i < int(line->size()))
            f((*line)[std::size_t(i)]);
}

void TExtendedTextEditor::SetBold(bool on)
{
    ForSelected([on](TCharacter &c) { c.Bold = on; });
}

void TExtendedTextEditor::SetUnderline(bool on)
{
    ForSelected([on](TCharacter &c) { c.Underline = on; });
}

void TExtendedTextEditor::SetItalic(bool on)
{
    ForSelected([on](TCharacter &c) { c.Italic = on; });
}

// Setting both flags from one position keeps a character from being raised and lowered at once.
void TExtendedTextEditor::SetScript(ScriptPosition position)
{
    ForSelected([position](TCharacter &c) {
        c.SuperScript = position == ScriptPosition::Superscript;
        c.SubScript = position == ScriptPosition::Subscript;
    });
}

// The name must be in place before LoadStrokes, which reads it. A TrueType character keeps no
// strokes, as it is drawn as text.
void TExtendedTextEditor::SetFont(bool engraving, const QString &fontName)
{
    ForSelected([&](TCharacter &c) {
        c.EngravingFont = engraving;
        c.FontName = fontName;
        if (engraving)
            c.LoadStrokes(Strokes);
        else
            c.ClearStrokes();
    });
}

// The strokes stay as they are, being built at a fixed height. The range is checked in ReadLength,
// not here.
void TExtendedTextEditor::SetTextHeight(std::int32_t height)
{
    ForSelected([height](TCharacter &c) { c.TextHeight = height; });
}

void TExtendedTextEditor::SetToolWidth(std::int32_t width)
{
    ForSelected([width](TCharacter &c) { c.ToolWidth = width; });
}

// Engraving fonts are listed anew on each call, the screen fonts are read once and kept for the
// life of the editor. EngravingFonts and ScreenFonts, when set, take the place of the built-in
// lists.
QStringList TExtendedTextEditor::FontItems(bool engraving) const
{
    if (engraving) {
        QStringList items = EngravingFonts ? EngravingFonts() : EngravingFontFiles();
        items.sort(Qt::CaseInsensitive);
        return items;
    }
    if (!m_screenFontsRead) {
        m_screenFonts = ScreenFonts ? ScreenFonts() : TrueTypeFontList();
        m_screenFonts.sort(Qt::CaseInsensitive);
        m_screenFontsRead = true;
    }
    return m_screenFonts;
}

// Turns the typed length into whole model units: with a factor of 100, 2.5 gives 250. A height
// must be at least one unit (0.01), a tool width may be 0. On an error the message comes back and
// value is left untouched.
QString TExtendedTextEditor::ReadLength(const QString &text, const QString &field, double unitFactor, bool height,
                                        std::int32_t &value, const TLanguagePropertyDialog *texts)
{
    const double unit = unitFactor > 0 ? unitFactor : 100.0;
    const double min = height ? 1.0 / unit : 0.0;
    const double max = MaxModelUnits / unit;
    const TLanguagePropertyDialog &store = texts ? *texts : LanguagePropertyDialog();
    const QString error = FieldValueError(field, text, LengthFormat, min, max, store);
    if (!error.isEmpty())
        return error;
    const std::optional<double> number = ReadFloatText(text);
    const double units = std::nearbyint(*number * unit);
    // Less than half a model unit: no height at all.
    if (height && units < 1)
        return FieldValueError(field, QStringLiteral("0"), LengthFormat, min, max, store);
    value = std::int32_t(units);
    return {};
}

// One editor for the whole program, made on the first call; its model, selection and screen font
// list are shared by its users.
TExtendedTextEditor &ExtendedTextEditor()
{
    static TExtendedTextEditor editor;
    return editor;
}

} // namespace lx
