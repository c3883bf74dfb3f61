#pragma once
// Jobs for the painter tests and the paint benchmark, and a clean paint state.
#include <QImage>
#include <cstdint>
#include <vector>

#include "model/bm_job.h"
#include "model/bm_object.h"

namespace lx::test {

// Paint flags, painter settings and hooks, screen mapping, paint context
// and the model's program state back to their start values.
void ResetPaintState();

// A new CurrentJob holding only a plate of w x h model units.
TBMJob &NewCurrentJob(std::int32_t w = 30000, std::int32_t h = 20000);

// Objects with bounds, anchor in the centre and a visible outline.
TBMObject &AddShape(TBMJob &job, std::uint8_t kind, std::int32_t l, std::int32_t t, std::int32_t r,
                    std::int32_t b, TColor line = 0x000000);
TBMObject &AddPolyline(TBMJob &job, const std::vector<TPolyPoint> &points, TColor line = 0x000000);
// A picture object showing a colour gradient of the given pixel size.
TBMObject &AddPicture(TBMJob &job, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, int pixelWidth,
                      int pixelHeight);

// One object of every kind but characters, in fixed places on a 30000 x 20000 plate.
void FillEveryKindJob(TBMJob &job);
// count objects of mixed kinds spread over the plate.
void FillMixedJob(TBMJob &job, int count);

// An image of the given size in white.
QImage WhiteImage(int w, int h);

} // namespace lx::test
