#pragma once
// The PDF windows joined to the main window: the help document centre
// ("DocumentCenter", F1), the placeholder dialog of the placeholder tool and
// of the object menu's "EditPdfObject".
namespace lx {

class TForm1;

void InstallPdfWindows(TForm1 &form);

} // namespace lx
