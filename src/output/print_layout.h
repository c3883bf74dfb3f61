#pragma once
// The arithmetic of the print layout window: how the edits map onto the
// job's layout record for turned and mirrored layouts (the edits always
// show the layout as it comes out of the printer), how many cards fit on a
// multi-matrix page, the automatic card positions, and the information
// texts. No window here.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "model/bm_object.h"

namespace lx {

class TBMJob;
class TLanguagePropertyDialog;
struct TPrinterLayout;

// The lengths of the layout's edits, in model units, as the user sees them.
struct TLayoutEdits {
    std::int32_t MaterialWidth = 0, MaterialLength = 0;
    std::int32_t BorderLeft = 0, BorderTop = 0, BorderRight = 0, BorderBottom = 0;
    std::int32_t RowDistance = 0, ColDistance = 0;
    std::int32_t XOffset = 0, YOffset = 0;
    bool operator==(const TLayoutEdits &) const = default;
};

// Edits -> record with the mapping of layout kind `kind` (0..5); the
// record's other members stay.
void LayoutFromEdits(TPrinterLayout &layout, const TLayoutEdits &edits, std::uint8_t kind);
// The inverse: what the edits show for the record under that kind.
TLayoutEdits EditsFromLayout(const TPrinterLayout &layout, std::uint8_t kind);

// Cards of width x length that fit on a page with an outer margin and an
// inner gap between cards.
struct TCardFit {
    std::int32_t Across = 0;
    std::int32_t Down = 0;
};
TCardFit CardsOnPage(std::int32_t pageWidth, std::int32_t pageLength, std::int32_t cardWidth, std::int32_t cardLength,
                     std::int32_t outer, std::int32_t inner);

enum class AutoPositionMode {
    LeftWithMargin, // "Linksbündig mit Rand"
    Distributed,    // "Mittig verteilen"
    CentredBlock,   // "Block zentriert"
};
struct TAutoPositionInput {
    std::int32_t Count = 0;          // positions to place
    std::int32_t Across = 0;         // cards per row (CardsOnPage)
    std::int32_t Down = 0;
    std::int32_t CardWidth = 0, CardLength = 0;
    std::int32_t PageWidth = 0, PageLength = 0;
    std::int32_t Outer = 0, Inner = 0;
    std::int32_t HeaderHeight = 0;   // the header line's height when it is on
};
// Top-left corners of positions 1..Count.
std::vector<TPoint> AutoPositions(AutoPositionMode mode, const TAutoPositionInput &in);

// The information texts of the layout window.
struct TLayoutInfoTexts {
    QString MaterialInXInY, MaterialMax, PageInXInY, PageMax;  // labels per material and per page
    QString CardsInXInY, CardsMax, PagePlates;                 // the multi-matrix page
};
TLayoutInfoTexts LayoutInfoTexts(const TBMJob &job, const TCardFit &cards);
TLayoutInfoTexts LayoutInfoTexts(const TBMJob &job, const TCardFit &cards, const TLanguagePropertyDialog &texts);

// "Pos." rows of the position grid: the stored positions, then new rows at
// the plate's width and height.
std::vector<TPoint> PositionRows(const TBMJob &job, std::int32_t count);
// Stores the positions as the job's two position lists (decimal strings).
void StorePositions(TBMJob &job, const std::vector<TPoint> &positions);

// The name of a production article file in the article folder, from its
// parts: empty when a part holds a folder separator or "..".
QString ProductionArticlePath(const QString &folder, const QString &resourceId, const QString &articleNo,
                              const QString &version, const QString &materialCode, const QString &suffix);

} // namespace lx
