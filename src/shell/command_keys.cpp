/*
 * Holds two key tables and answers which keys belong to a command. StandardCommandKeys and
 * FixedCommandKeys give out the tables themselves; CommandKeys merges them for one command. Names
 * are compared exactly, including case.
 */
#include "shell/command_keys.h"

namespace lx {

namespace {

using SK = QKeySequence::StandardKey;

// Redo is left out: the program has no redo. Open is a fixed key (Ctrl+O).
constexpr TStandardCommandKey kStandardKeys[] = {
    {"NewJob", SK::New, KeyScope::Window, false},
    {"Save", SK::Save, KeyScope::Window, false},
    {"SaveAsJob", SK::SaveAs, KeyScope::Window, false},
    {"Print", SK::Print, KeyScope::Window, false},
    {"Exit", SK::Quit, KeyScope::Window, false},
    {"Undo", SK::Undo, KeyScope::Surface, false},
    {"SelectAll", SK::SelectAll, KeyScope::Surface, false},
    // Delete with a selection is one of the drawing's own keys.
    {"Delete", SK::Delete, KeyScope::Surface, true},
    {"Cut", SK::Cut, KeyScope::Surface, false},
    {"Copy", SK::Copy, KeyScope::Surface, false},
    {"Paste", SK::Paste, KeyScope::Surface, false},
    {"ZoomIn", SK::ZoomIn, KeyScope::Surface, false},
    {"ZoomOut", SK::ZoomOut, KeyScope::Surface, false},
};

// Rows with nullptr list keys that belong to no menu command; CommandKeys passes over them.
const TFixedCommandKey kFixedKeys[] = {
    {"Preview", Qt::CTRL | Qt::Key_G},
    {"OpenJob", Qt::CTRL | Qt::Key_O},
    {"ZoomOut", Qt::CTRL | Qt::Key_F3},
    {"ZoomAllObjects", Qt::CTRL | Qt::Key_F4},
    {nullptr, Qt::ALT | Qt::Key_F2},
    {"LockProgram", Qt::SHIFT | Qt::Key_F11},
    {"DocumentCenter", QKeyCombination(Qt::Key_F1)},
    {nullptr, QKeyCombination(Qt::Key_F2)},
    {nullptr, QKeyCombination(Qt::Key_F3)},
    {"SendToMachine", QKeyCombination(Qt::Key_F9)},
    // The letter keys of the PDF objects and the page keys.
    {nullptr, QKeyCombination(Qt::Key_A)}, {nullptr, QKeyCombination(Qt::Key_S)},
    {nullptr, QKeyCombination(Qt::Key_W)}, {nullptr, QKeyCombination(Qt::Key_Y)},
    {nullptr, QKeyCombination(Qt::Key_D)}, {nullptr, QKeyCombination(Qt::Key_P)},
    {nullptr, QKeyCombination(Qt::Key_B)}, {"MatrixPrevious", QKeyCombination(Qt::Key_F4)},
    {nullptr, QKeyCombination(Qt::Key_F5)}, {"MatrixNext", QKeyCombination(Qt::Key_F6)},
    {nullptr, QKeyCombination(Qt::Key_F7)},
};

} // namespace

// The span only refers to the static table, which lives as long as the program, so callers may
// keep it.
std::span<const TStandardCommandKey> StandardCommandKeys()
{
    return kStandardKeys;
}

std::span<const TFixedCommandKey> FixedCommandKeys()
{
    return kFixedKeys;
}

QList<QKeySequence> CommandKeys(const QString &command, bool hasHandler)
{
    QList<QKeySequence> keys;
    // The null test matters: an empty command would otherwise equal a row without a name and
    // collect its keys. The loop does not stop at a match, so a command may have several fixed
    // keys.
    for (const TFixedCommandKey &k : kFixedKeys)
        if (k.command && command == QLatin1String(k.command))
            keys << QKeySequence(k.key);
    // A standard key can have several bindings or none, depending on the platform, and those
    // already listed are skipped. ZoomOut with a handler gives Ctrl+F3 first, then the platform's
    // zoom-out keys; without a handler, Ctrl+F3 alone.
    if (hasHandler)
        for (const TStandardCommandKey &k : kStandardKeys)
            if (command == QLatin1String(k.command))
                for (const QKeySequence &key : QKeySequence::keyBindings(k.key))
                    if (!keys.contains(key))
                        keys << key;
    return keys;
}

} // namespace lx
