#pragma once
// The two views of the drawing surface, one sign or the sheet page it lies
// on, with the sign (or page) number edit of the matrix toolbar; and the
// HPGL raster output window of the engraving menu.
#include <cstdint>

class QLabel;
class QLineEdit;

namespace lx {

class TForm1;

void InstallMatrixPreview(TForm1 &form);

// The handlers, also for tests.
void OnScreenSingleSignPreviewButtonClick(TForm1 &form);
void OnScreenMatrixPreviewButtonClick(TForm1 &form);
// The number typed into the edit (Enter or leaving it); a text that is no number is ignored.
void PresentSignNoEditExit(TForm1 &form);
QLabel *PresentSignNoLabel(const TForm1 &form);
QLineEdit *PresentSignNoEdit(const TForm1 &form);

} // namespace lx
