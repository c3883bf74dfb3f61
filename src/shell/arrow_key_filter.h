#pragma once
// The application-wide key hook of the main window. Arrow keys move the
// selection by the small steps (PROGRAM SSTEPX, SSTEPY), with Alt by the
// large ones (LSTEPX, LSTEPY); presses and releases of arrow keys are
// swallowed, so they never reach the focused control (a field being typed
// into keeps them), and nothing moves
// while an output runs. Other key presses go to the main window's own key
// handler. All of it only while the main window is the active window and
// no open menu has the keys.
#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>

class QKeyEvent;

namespace lx {

struct TNudgeSteps {
    std::int32_t smallX = 0;
    std::int32_t smallY = 0;
    std::int32_t largeX = 0;
    std::int32_t largeY = 0;
};

struct TNudgeMove {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
};

// The move of an arrow key (Alt: the large steps); nothing for other keys.
std::optional<TNudgeMove> ArrowKeyMove(int key, Qt::KeyboardModifiers modifiers, const TNudgeSteps &steps);

class ArrowKeyFilter : public QObject {
public:
    struct Context {
        // The arrow keys belong to the drawing surface: the main window has
        // the keys, no field is typed into, and the text list is off or the
        // surface was used last.
        std::function<bool()> arrowKeysActive;
        // The main window is the active window and no open menu or list has
        // the keys (for its other keys).
        std::function<bool()> mainWindowActive;
        // The first widget a key event goes to (the focused one).
        std::function<bool(QObject *watched)> isFirstReceiver;
        std::function<bool()> outputRunning;
        std::function<TNudgeSteps()> steps;
        // Moves the selection and repaints.
        std::function<void(std::int32_t dx, std::int32_t dy)> move;
        // The main window's other keys; true when it used the key.
        std::function<bool(QKeyEvent &event)> otherKey;
    };

    explicit ArrowKeyFilter(Context context, QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Context m_context;
};

} // namespace lx
