#pragma once
// Where the main window's toolbars sit, kept in the main settings file in
// one section per toolbar: "TOOLBARS" followed by the toolbar's name.
#include <QString>
#include <optional>

namespace lx {

class IniFile;

inline constexpr const char *ToolbarSectionPrefix = "TOOLBARS";

struct TToolbarPosition {
    bool visible = true;
    QString dock;  // "Top", "Left", "Right" or "Bottom"
    int row = 0;   // counted from the window's edge
    int index = 0; // place within its row

    bool operator==(const TToolbarPosition &) const = default;
};

// Nothing when the file has no usable section for the toolbar.
std::optional<TToolbarPosition> ReadToolbarPosition(const IniFile &ini, const QString &toolbar);
// Throws IniWriteError.
void WriteToolbarPosition(IniFile &ini, const QString &toolbar, const TToolbarPosition &position);

} // namespace lx
