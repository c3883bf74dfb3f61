#pragma once
// The production windows in the main window: the order form ("Test" of the
// "Ludex FA" menu) and the print layout's material, work-step and
// production-article buttons.
namespace lx {

class TForm1;
class TPrinterLayoutDef;

void InstallProductionWindows(TForm1 &form);
// The material choice, material data and work-step windows for the layout
// dialog's buttons; they are made once, as children of the main window.
void InstallLayoutProduction(TForm1 &form, TPrinterLayoutDef &dialog);

} // namespace lx
