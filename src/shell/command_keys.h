#pragma once
// The keys of the main window's commands, in one place: the platform's
// standard keys (undo, save, select all, ...) and the fixed keys the program
// gives meanings of its own (Ctrl+G preview, Ctrl+O open, Shift+F11 lock,
// ...). Menus show a command's keys; the main window's key handler runs the
// standard ones. A standard key only counts once its command has a handler,
// so the clipboard keys appear with the clipboard commands.
#include <QKeySequence>
#include <QList>
#include <QString>
#include <cstdint>
#include <span>

namespace lx {

enum class KeyScope : std::uint8_t {
    Window,  // anywhere in the main window, also while typing into a field
    Surface, // only while the drawing has the keys (not in a text field, not in the text list)
};

struct TStandardCommandKey {
    const char *command;
    QKeySequence::StandardKey key;
    KeyScope scope;
    // The main window's own key handling runs it already (shown, not dispatched).
    bool shownOnly;
};

struct TFixedCommandKey {
    const char *command; // nullptr: a key without a menu command (shown nowhere)
    QKeyCombination key;
};

std::span<const TStandardCommandKey> StandardCommandKeys();
std::span<const TFixedCommandKey> FixedCommandKeys();

// Every key of the command on this platform: fixed keys first, then the
// standard keys (when hasHandler is true).
QList<QKeySequence> CommandKeys(const QString &command, bool hasHandler);

} // namespace lx
