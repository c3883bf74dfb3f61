#pragma once
// Where the shell hands work to other parts of the program, and the notice
// of a window that is not in the program yet. Each hook is optional; an
// empty one takes the default stated with it.
#include <QString>
#include <cstdint>
#include <functional>


namespace lx {

struct TShellHooks {
    // Opens a file named on the command line. The file commands install
    // their command-line open here.
    std::function<void(const QString &path)> OpenJobFile;
    // Moves the marked objects by (dx, dy) model units, undo copies first.
    // Empty: MoveMarkedObjects.
    std::function<void(std::int32_t dx, std::int32_t dy)> MoveMarked;
    // The start dialog: 2 when cancelled, else the choice 100..105. The
    // file commands install the start dialog here; empty: 100, the empty
    // plate.
    std::function<int()> RunStartDialog;
    // The full-screen preview, shown maximised; empty: the notice that the
    // window is not in the program yet.
    std::function<void()> ShowFullScreenPreview;
    // Closes the object-properties window (before the preview); empty: none.
    std::function<void()> CloseObjectProperties;
};

extern TShellHooks ShellHooks;

// The move of the marked objects until the selection's own one is there:
// an undo step, then every marked object and its outline points move.
void MoveMarkedObjects(std::int32_t dx, std::int32_t dy);

// Through ShellHooks.MoveMarked, or MoveMarkedObjects.
void MoveSelection(std::int32_t dx, std::int32_t dy);

} // namespace lx
