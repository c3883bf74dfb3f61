#pragma once
// The components of the main window as data: menus, toolbars, the
// information bars, the popup menus, the text-list tab with its print
// pages, and the file dialogs. Each has the name other code and the
// language files know it by, where it sits, its built-in (German) caption
// and hint, the numbers of the language texts that replace them, and the
// command it runs. The window is built from this table and translated
// from it, so the two cannot drift apart.
#include <cstdint>
#include <span>

namespace lx {

enum class ComponentKind : std::uint8_t {
    Menu,       // a submenu: of the menu bar, of a menu, or a toolbar button with a menu
    Item,       // a command of a menu or a toolbar
    CheckItem,  // a command with a check mark (or a toolbar button that stays down)
    LabelItem,  // a caption line inside a menu
    SharedItem, // a command of another menu, shown on this toolbar too
    Separator,
    Toolbar,
    Label,
    Edit,
    ComboBox,
    Button,
    RadioButton,
    CheckBox,
    ToolButton,
    PageControl,
    Page,
    Panel,
    PopupMenu,
    FileDialog,
    Grid,
};

namespace ComponentFlag {
inline constexpr std::uint8_t Hidden = 0x01;   // not shown until code shows it
inline constexpr std::uint8_t Disabled = 0x02; // not enabled until code enables it
inline constexpr std::uint8_t Break = 0x04;    // a toolbar that starts a new row of its dock
} // namespace ComponentFlag

// Where a toolbar docks; Panel: inside the text-list tab, not docked.
enum class ToolbarArea : std::uint8_t { None, Top, Left, Right, Bottom, Panel };

struct TComponentSpec {
    const char *name;
    const char *parent;  // nullptr: the window itself
    ComponentKind kind;
    int captionText;     // 0: the caption is not translated
    int hintText;        // 0: the hint is not translated
    const char *caption; // built-in, UTF-8; nullptr: none
    const char *hint;
    const char *command; // nullptr: none
    std::uint8_t flags;
    ToolbarArea area;    // toolbars only
};

// In window order; parents come before their children.
std::span<const TComponentSpec> MainWindowComponents();
// nullptr when there is no such component.
const TComponentSpec *FindMainWindowComponent(const char *name);

// A command that toggles a toolbar's visibility names it after this prefix.
inline constexpr const char *ToggleToolbarCommand = "ToggleToolbar:";

} // namespace lx
