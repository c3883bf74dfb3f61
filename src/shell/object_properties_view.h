#pragma once
// Connects the object-properties window and the engraving-properties
// window to the main window: the menu item that shows or hides the first,
// the command that opens the second, the editor's refresh hook, and the
// window's state at start and in the saved settings.
namespace lx {

class TForm1;
class TObjektSettings;
class TGravPropWin;

// Makes the properties window (once) and shows it as the options say:
// shown, closed, or rolled up. The engraving-properties window is made
// when first opened.
void InstallObjectPropertyWindows(TForm1 &form);

TObjektSettings *ObjectPropertiesOf(TForm1 &form);
// The engraving-properties window, made on first call.
TGravPropWin &EngravePropertiesOf(TForm1 &form);

} // namespace lx
