/*
 * Lists the characters a font offers as a grid and collects the picked ones in SelectedText. Load
 * fills m_codes, either with a fixed range in TrueType mode or with the drawn glyphs of an
 * engraving font; CharAt and Pick then address that list by column and row. Until a Load succeeds
 * the grid is empty.
 */
#include "texts/char_overview.h"

#include <QFileInfo>

#include "render/engraving_font.h"
#include "render/engraving_font_path.h"

namespace lx {

TCharOverview::TCharOverview() = default;

TCharOverview::~TCharOverview() = default;

bool TCharOverview::Load(const QString &folder, const QStringList &knownFonts, QString *error)
{
    // Emptied first, so a failed load leaves no characters of the previous font behind.
    Release();
    if (TrueTypeMode) {
        m_codes.reserve(LastTrueTypeChar - FirstTrueTypeChar + 1);
        // The counter is wider than char16_t, so it could pass even FFFF and end the loop.
        for (char32_t c = FirstTrueTypeChar; c <= LastTrueTypeChar; ++c)
            m_codes.push_back(char16_t(c));
        return true;
    }
    // Only a font of the list, by its own spelling, inside the folder.
    QString known;
    for (const QString &name : knownFonts) {
        if (name.compare(FontName, Qt::CaseInsensitive) == 0) {
            known = name;
            break;
        }
    }
    const QString path = EngravingFontPath(folder, known);
    if (path.isEmpty()) {
        if (error)
            *error = FontName;
        return false;
    }
    auto font = std::make_unique<TEngravingFontV2>();
    font->FileName = path;
    try {
        if (!QFileInfo(font->FileName).isFile() || !font->LoadFromFile()) {
            if (error)
                *error = font->FileName;
            return false;
        }
    } catch (const EngravingFontError &e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
    for (int c = 0; c < TEngravingFontV2::GlyphSlots; ++c) {
        // Slots without strokes are left out, so a cell's place is its position in the list, not
        // its code.
        if (font->GetStrokeCount(std::uint16_t(c)) > 0)
            m_codes.push_back(char16_t(c));
    }
    // Taken over only when loading has succeeded; until then every early return frees the font.
    m_font = std::move(font);
    return true;
}

void TCharOverview::Release()
{
    m_codes.clear();
    m_codes.shrink_to_fit();
    m_font.reset();
}

int TCharOverview::CharAt(int column, int row) const
{
    if (column < 0 || column >= CharOverviewColumns || row < 0)
        return -1;
    // Computed in long long, as a large row times the column count could overflow int.
    const long long i = (long long)row * CharOverviewColumns + column;
    return i < CharCount() ? int(m_codes[std::size_t(i)]) : -1;
}

// Each hit is appended, so repeated picks build up a text; an empty cell leaves it unchanged.
bool TCharOverview::Pick(int column, int row)
{
    const int code = CharAt(column, row);
    if (code < 0)
        return false;
    SelectedText.append(QChar(char16_t(code)));
    return true;
}

} // namespace lx
