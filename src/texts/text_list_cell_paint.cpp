/*
 * Works out how one text-list cell is painted by starting from its shown text on a plain ground
 * and running a fixed series of tests, where a later match overwrites what an earlier one set. The
 * tests look at the stored cell text, its column and row headers and the panel's context; the
 * folder test looks at the shown text instead. Nothing is drawn here: the result is a value for
 * the caller to paint. The folder cache stands beside it so that repeated folder questions need
 * not reach the disk.
 */
#include "texts/text_list_cell_paint.h"

#include <QFileInfo>

#include "i18n/language_text_store.h"
#include "model/windows_color.h"
#include "texts/text_list_cell_tools.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"
#include "texts/variable_fields.h"

namespace lx {

namespace {

// A tag whose number cannot be parsed gives silver instead of letting the exception escape into
// painting.
QRgb TagColor(std::int32_t (*get)(int), int index)
{
    try {
        return RgbFromColor(get(index));
    } catch (const FieldNumberError &) {
        return CellColors::Silver;
    }
}

} // namespace

TCellPaint TextListCellPaint(int col, int row, const TCellPaintContext &context)
{
    const TTextListGrid &g = TextList();
    const QString cell = g.Cell(col, row);
    const QString colHeader = g.Cell(col, 0);
    const QString rowHeader = g.Cell(0, row);
    TCellPaint p;
    p.Text = ShownTextListCellText(col, row);
    const QString shown = p.Text;
    // Takes the text back to the shown one along with the new ground, so a caption from an earlier
    // rule does not survive; TextColor stays as it was.
    const auto fill = [&](QRgb colour) {
        p.Fill = colour;
        p.Text = shown;
    };

    if (HasHeaderColorTag(colHeader) && col > 0)
        fill(TagColor(GetColumnColor, col));
    if (HasHeaderColorTag(rowHeader) && row > 0)
        fill(TagColor(GetRowColor, row));
    if (context.MarkerDiameterColumn > 0 && col == context.MarkerDiameterColumn)
        fill(CellColors::Red);
    if (col > 0 && colHeader.contains(QLatin1String("#P")))
        fill(CellColors::Green);
    if (cell.contains(QLatin1String(":#"))) {
        const bool module = cell.contains(QLatin1String(":#moduleprinting"));
        fill(module ? CellColors::Green : CellColors::Yellow);
        if (context.ModulePrintingSeen)
            context.ModulePrintingSeen();
    }
    if (cell.contains(QLatin1String("#TC"))) {
        const QRgb font = RgbFromColor(GetTextColorTag(cell));
        QString text = shown;
        RemoveTextColorTags(text);
        p.TextColor = font;
        // White letters would vanish on the default white ground.
        if (font == CellColors::White)
            p.Fill = CellColors::Silver;
        p.Text = text;
    }
    if (cell.contains(QLatin1String(":%"))) {
        p.Fill = CellColors::Silver;
        p.TextColor = CellColors::Black;
        if (cell.contains(QLatin1String("cutlabel")))
            p.Text = LanguagePropertyDialog().GetText(89026);
        else if (cell.contains(QLatin1String("nextjob")))
            p.Text = LanguagePropertyDialog().GetText(89041);
        else
            p.Text = shown;
    }
    // Row 1 is left out, where InsertModulePrintingCommand puts its head command.
    if (context.ModuleLengthColumn > 0 && col == context.ModuleLengthColumn && row > 1
        && !cell.contains(QLatin1String(":#")) && !cell.contains(QLatin1String(":%")))
        fill(CellColors::SkyBlue);
    if (col > 0 && row > 0 && context.FolderExists) {
        const QString folder = CellFolderPart(shown);
        if (!folder.isEmpty() && context.FolderExists(folder)) {
            p.Text = CellFileName(shown);
            p.TextColor = CellColors::Grey;
        }
    }
    if (row > 0 && rowHeader.contains(QLatin1String("#JE@"))) {
        if (col == 0)
            fill(CellColors::ButtonFace);
        p.JobEndLine = true;
    }
    // These rules set Fill directly, since the fill helper would undo captions and file names. Sky
    // blue comes last, so a marked row or column wins over the selected column's silver.
    if (!context.SelectionView) {
        if ((col > 0 && row > 0 && (cell.contains(QLatin1String("@#")) || cell.contains(QLatin1String("@+"))))
            || (col > 0 && col == context.SelectedHeaderColumn))
            p.Fill = CellColors::Silver;
        // The text keeps what the rules above made of it (captions, file names).
        if ((row > 0 && rowHeader.contains(QLatin1Char('*'))) || (col > 0 && colHeader.contains(QLatin1Char('*'))))
            p.Fill = CellColors::SkyBlue;
    }
    return p;
}

// The key is the folder as spelled, so "a\b" and "a/b" are asked separately. A "no" is remembered
// too: a folder created later shows up only after Clear.
bool TFolderExistsCache::operator()(const QString &folder)
{
    const auto it = m_known.constFind(folder);
    if (it != m_known.constEnd())
        return it.value();
    const bool exists = QFileInfo(QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/'))).isDir();
    m_known.insert(folder, exists);
    return exists;
}

} // namespace lx
