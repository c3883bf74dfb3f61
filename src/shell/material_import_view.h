#pragma once
// The help menu's import of the material database from a workbook.
namespace lx {

class TForm1;

void InstallMaterialImport(TForm1 &form);

} // namespace lx
