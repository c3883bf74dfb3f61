#pragma once
// A clean editor for each test: CurrentJob with a plate, UndoJob with its
// first object, DefaultObject, a screen mapping of one pixel per model unit
// at origin 0, and small builders for the objects the tests select.
#include <cstdint>
#include <vector>

#include "model/bm_job.h"
#include "model/bm_object.h"

namespace lx::test {

// Model, paint and editor state back to their start values; then the jobs
// and ObjectSelection made afresh.
void NewEditor(std::int32_t plateWidth = 30000, std::int32_t plateHeight = 20000);
// Everything freed again.
void ResetEditor();

// A rectangle with frame and enclosing rectangle (l, t, r, b), anchor top left.
TBMObject &AddRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t group = 0);
// A fixed text: header (kind 2, text flag 2, index 0) of group g over
// (l, t, r, b), followed by n characters numbered 1 .. n side by side.
TBMObject &AddFixedText(std::int32_t group, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, int n);
// A PDF object (kind 2, font type 10, ungrouped) on a job page, from a part-list position.
TBMObject &AddPdf(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int16_t page,
                  const char *position = "", const char *file = "");

// Indices of the marked objects after the plate.
std::vector<int> MarkedIndices();
TBMJob &Job();

} // namespace lx::test
