#pragma once
// Thumbnails of the job's pages for the part-list tab: only the PDF objects
// of the page (and those of every page) and the frames of the placeholders;
// texts and other objects are left out so the strip shows what is placed.
#include <QImage>
#include <QSize>

namespace lx {

class TBMJob;

// Page n (1-based) with the plate fitted into box. The screen mapping and
// the paint canvas are as before afterwards.
QImage DrawPageThumbnailImage(TBMJob &job, int page, QSize box);

} // namespace lx
