#pragma once
// Where the shell hands work to parts of the program that are not in it
// yet, and the notice that tells the user so. Each hook is optional; an
// empty one means the part is missing and the command says so.
#include <QString>
#include <cstdint>
#include <functional>

namespace lx {

class TBMJob;

struct TShellHooks {
    // Writes the job to job.FileName in the format of TargetVersionTag and
    // marks it saved; throws on failure.
    std::function<void(TBMJob &job)> SaveJob;
    // Opens a job file named on the command line.
    std::function<void(const QString &path)> OpenJobFile;
    // Moves the marked objects by (dx, dy) model units, undo copies first.
    // Empty: MoveMarkedObjects.
    std::function<void(std::int32_t dx, std::int32_t dy)> MoveMarked;
    // The start dialog: 2 when cancelled, else the choice 100..105.
    // Empty: 100, the empty plate.
    std::function<int()> RunStartDialog;
};

extern TShellHooks ShellHooks;

// The move of the marked objects until the selection's own one is there:
// an undo step, then every marked object and its outline points move.
void MoveMarkedObjects(std::int32_t dx, std::int32_t dy);

// Through ShellHooks.MoveMarked, or MoveMarkedObjects.
void MoveSelection(std::int32_t dx, std::int32_t dy);

// "This window is not part of this version yet", naming the command by its
// caption (access-key marks dropped).
void ShowLaterWindowNotice(const QString &commandCaption);

} // namespace lx
