/*
 * Turns layout figures into other layout figures for the print layout window. LayoutFromEdits and
 * EditsFromLayout translate between the lengths a user sees and the stored record, each undoing
 * the other for the same kind. The card grid from CardsOnPage feeds AutoPositions and the
 * information texts, and StorePositions and PositionRows write and read the resulting corners as
 * text lists in the job.
 */
#include "output/print_layout.h"

#include <QDir>

#include <algorithm>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "output/output_device.h"

namespace lx {

// Kinds 3 and 5 swap width with length, row with column distance and X with Y offset, and move the
// borders one side round in opposite directions. Edits with left, top, right, bottom of 1, 2, 3, 4
// give a record of 4, 1, 2, 3 under kind 3, of 2, 3, 4, 1 under kind 5 and of 3, 4, 1, 2 under
// kind 4. The other kinds copy straight across.
void LayoutFromEdits(TPrinterLayout &l, const TLayoutEdits &e, std::uint8_t kind)
{
    const bool turned = kind == 3 || kind == 5;
    l.MaterialWidth = turned ? e.MaterialLength : e.MaterialWidth;
    l.MaterialLength = turned ? e.MaterialWidth : e.MaterialLength;
    l.RowDistance = turned ? e.ColDistance : e.RowDistance;
    l.ColDistance = turned ? e.RowDistance : e.ColDistance;
    l.XOffset = turned ? e.YOffset : e.XOffset;
    l.YOffset = turned ? e.XOffset : e.YOffset;
    switch (kind) {
    case 3:
        l.BorderLeft = e.BorderBottom;
        l.BorderTop = e.BorderLeft;
        l.BorderRight = e.BorderTop;
        l.BorderBottom = e.BorderRight;
        break;
    case 5:
        l.BorderLeft = e.BorderTop;
        l.BorderTop = e.BorderRight;
        l.BorderRight = e.BorderBottom;
        l.BorderBottom = e.BorderLeft;
        break;
    case 4:
        l.BorderLeft = e.BorderRight;
        l.BorderTop = e.BorderBottom;
        l.BorderRight = e.BorderLeft;
        l.BorderBottom = e.BorderTop;
        break;
    default:
        l.BorderLeft = e.BorderLeft;
        l.BorderTop = e.BorderTop;
        l.BorderRight = e.BorderRight;
        l.BorderBottom = e.BorderBottom;
        break;
    }
}

// Each case has to undo its twin in LayoutFromEdits: a kind 3 record of 4, 1, 2, 3 comes back as
// 1, 2, 3, 4. A change to only one of the two would move the borders whenever the dialog reads its
// fields and refills them.
TLayoutEdits EditsFromLayout(const TPrinterLayout &l, std::uint8_t kind)
{
    const bool turned = kind == 3 || kind == 5;
    TLayoutEdits e;
    e.MaterialWidth = turned ? l.MaterialLength : l.MaterialWidth;
    e.MaterialLength = turned ? l.MaterialWidth : l.MaterialLength;
    e.RowDistance = turned ? l.ColDistance : l.RowDistance;
    e.ColDistance = turned ? l.RowDistance : l.ColDistance;
    e.XOffset = turned ? l.YOffset : l.XOffset;
    e.YOffset = turned ? l.XOffset : l.YOffset;
    switch (kind) {
    case 3:
        e.BorderBottom = l.BorderLeft;
        e.BorderLeft = l.BorderTop;
        e.BorderTop = l.BorderRight;
        e.BorderRight = l.BorderBottom;
        break;
    case 5:
        e.BorderTop = l.BorderLeft;
        e.BorderRight = l.BorderTop;
        e.BorderBottom = l.BorderRight;
        e.BorderLeft = l.BorderBottom;
        break;
    case 4:
        e.BorderRight = l.BorderLeft;
        e.BorderBottom = l.BorderTop;
        e.BorderLeft = l.BorderRight;
        e.BorderTop = l.BorderBottom;
        break;
    default:
        e.BorderLeft = l.BorderLeft;
        e.BorderTop = l.BorderTop;
        e.BorderRight = l.BorderRight;
        e.BorderBottom = l.BorderBottom;
        break;
    }
    return e;
}

namespace {

// Starts from the count that fits without gaps and lowers it until the gaps fit too. Page 1000,
// card 200, margin 50, gap 50: room is 900, so n starts at 4, but 4 cards need 950, and 3 need
// 700, so the result is 3. A card or room of zero or less gives 0, which also keeps the division
// valid.
std::int32_t CardsOnAxis(std::int64_t page, std::int64_t card, std::int64_t outer, std::int64_t inner)
{
    const std::int64_t room = page - 2 * outer;
    if (card <= 0 || room <= 0)
        return 0;
    std::int64_t n = room / card;
    while (n > 0 && room < n * card + (n - 1) * inner)
        --n;
    return std::int32_t(n);
}

} // namespace

TCardFit CardsOnPage(std::int32_t pageWidth, std::int32_t pageLength, std::int32_t cardWidth, std::int32_t cardLength,
                     std::int32_t outer, std::int32_t inner)
{
    return TCardFit{CardsOnAxis(pageWidth, cardWidth, outer, inner), CardsOnAxis(pageLength, cardLength, outer, inner)};
}

std::vector<TPoint> AutoPositions(AutoPositionMode mode, const TAutoPositionInput &in)
{
    std::vector<TPoint> r;
    if (in.Count <= 0)
        return r;
    const std::int64_t W = in.CardWidth, L = in.CardLength, h = in.HeaderHeight;
    // At least 1, because the loop divides by perRow and Across is 0 when no card fits.
    std::int64_t perRow = std::max<std::int32_t>(1, in.Across);
    std::int64_t x0 = 0, y0 = 0, gx = 0, gy = 0;
    if (mode == AutoPositionMode::Distributed) {
        // Spreads the free width over one gap more than there are cards. Page 1000 with 3 cards of
        // 200 gives (1000 - 600) / 4 = 100, so the cards start at 100, 400 and 700 and end 100
        // before the edge.
        gx = (in.PageWidth - W * in.Across) / (std::int64_t(in.Across) + 1);
        gy = (in.PageLength - h - L * in.Down) / (std::int64_t(in.Down) + 1);
    } else if (mode == AutoPositionMode::CentredBlock) {
        // This mode works out its own columns from the bare page width, without Across, margin or
        // gap. Page 1000, card 300, 7 cards: 3 columns, 3 rows and x0 = (1000 - 900) / 2 = 50. The
        // block is centred by full rows, so a short last row stays at its left.
        const std::int64_t columns = W > 0 ? in.PageWidth / W : 0;
        const std::int64_t rows = columns > 0 ? (in.Count + columns - 1) / columns : 0;
        x0 = (in.PageWidth - W * columns) / 2;
        y0 = (in.PageLength - h - L * rows) / 2;
        perRow = std::max<std::int64_t>(1, columns);
    }
    for (std::int32_t k = 0; k < in.Count; ++k) {
        const std::int64_t c = k % perRow + 1, row = k / perRow + 1;
        std::int64_t x = 0, y = 0;
        switch (mode) {
        case AutoPositionMode::LeftWithMargin:
            x = (c - 1) * W + in.Outer + (c - 1) * in.Inner;
            y = (row - 1) * L + in.Outer + h + (row - 1) * in.Inner;
            break;
        case AutoPositionMode::Distributed:
            x = (c - 1) * W + gx * c;
            y = (row - 1) * L + gy * row + h;
            break;
        case AutoPositionMode::CentredBlock:
            x = (c - 1) * W + x0;
            y = (row - 1) * L + h + y0;
            break;
        }
        r.push_back(TPoint{std::int32_t(x), std::int32_t(y)});
    }
    return r;
}

TLayoutInfoTexts LayoutInfoTexts(const TBMJob &job, const TCardFit &cards)
{
    return LayoutInfoTexts(job, cards, LanguagePropertyDialog());
}

TLayoutInfoTexts LayoutInfoTexts(const TBMJob &job, const TCardFit &cards, const TLanguagePropertyDialog &t)
{
    const TPrinterLayout &l = job.PrinterLayout;
    const bool turned = l.Orientation == 3 || l.Orientation == 5;
    const std::int64_t across = turned ? CountPlatesDown(job) : CountPlatesAcross(job);
    const std::int64_t down = turned ? CountPlatesAcross(job) : CountPlatesDown(job);
    auto inXinY = [&t](std::int64_t x, std::int64_t y) {
        return t.GetText(787) + QString::number(x) + QStringLiteral(" / ") + t.GetText(788) + QString::number(y);
    };
    TLayoutInfoTexts r;
    r.MaterialInXInY = inXinY(across, down);
    r.MaterialMax = t.GetText(789) + QString::number(across * down);
    if (MultiMatrixSwitch(l)) {
        // Copies of the material per page: the grid when it is automatic, else the number of
        // positions. With 2 x 5 plates on the material and 4 copies the page holds 40.
        const std::int64_t blocks = AutoGridSwitch(l) ? std::int64_t(l.MatrixPerPageX) * l.MatrixPerPageY : l.MultiMatrixPos;
        r.PageMax = t.GetText(789) + QString::number(blocks * across * down);
        r.PageInXInY = inXinY(l.MatrixPerPageX, l.MatrixPerPageY);
    } else {
        r.PageMax = r.MaterialMax;
        r.PageInXInY = r.MaterialInXInY;
    }
    r.CardsInXInY = t.GetText(96520) + QString::number(cards.Across) + QStringLiteral("  ") + t.GetText(96521)
                    + QString::number(cards.Down);
    r.CardsMax = t.GetText(96522) + QString::number(std::int64_t(cards.Across) * cards.Down) + t.GetText(96523);
    r.PagePlates = QString::number(std::int64_t(CountPlatesAcross(job)) * l.MultiMatrixPos * CountPlatesDown(job));
    return r;
}

std::vector<TPoint> PositionRows(const TBMJob &job, std::int32_t count)
{
    std::vector<TPoint> r;
    const TPrinterLayout &l = job.PrinterLayout;
    // A missing or unreadable entry counts as 0, so lists shorter than the position count do no
    // harm.
    auto at = [](const QStringList &list, int k) {
        bool ok = false;
        const int v = k < list.size() ? list.at(k).trimmed().toInt(&ok) : 0;
        return ok ? v : 0;
    };
    for (std::int32_t k = 0; k < count; ++k) {
        if (k < l.MultiMatrixPos)
            r.push_back(TPoint{at(job.MatrixTextList1, k), at(job.MatrixTextList2, k)});
        else
            r.push_back(TPoint{job.Plate().Width, job.Plate().Height});
    }
    return r;
}

void StorePositions(TBMJob &job, const std::vector<TPoint> &positions)
{
    job.MatrixTextList1.clear();
    job.MatrixTextList2.clear();
    for (const TPoint &p : positions) {
        job.MatrixTextList1.append(QString::number(p.X));
        job.MatrixTextList2.append(QString::number(p.Y));
    }
}

QString ProductionArticlePath(const QString &folder, const QString &resourceId, const QString &articleNo,
                              const QString &version, const QString &materialCode, const QString &suffix)
{
    for (const QString &part : {resourceId, articleNo, version, materialCode})
        if (part.contains(QLatin1Char('/')) || part.contains(QLatin1Char('\\')) || part.contains(QLatin1String(".."))
            || part.contains(QChar(0)))
            return {};
    if (folder.isEmpty())
        return {};
    // Parts B1, 4711, 2, ST and suffix .txt give "B1 4711 - 2 ST.txt". The dialog's article label
    // is built in the same order.
    const QString name = resourceId + QLatin1Char(' ') + articleNo + QStringLiteral(" - ") + version + QLatin1Char(' ')
                         + materialCode + suffix;
    return QDir(folder).filePath(name);
}

} // namespace lx
