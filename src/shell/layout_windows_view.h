#pragma once
// The plate dialog, the layout wizard, the layout-template dialog with its
// hint window and the matrix-template dialog in the main window: their
// commands, the labels that open them, and the job-file reader's material
// colours.
namespace lx {

class TForm1;

void InstallLayoutWindows(TForm1 &form);

// The layout wizard on the current job: a new layout or an update; then
// the caption and file information. For a new job the print page becomes
// the wizard's plate, once, before the material window may follow.
void RunLayoutWizard(TForm1 &form, bool newLayout, bool newJob = false);
// The matrix-template dialog; then the caption, file information and surface.
void RunTemplateDialog(TForm1 &form);

} // namespace lx
