/*
 * Sees key events before their receiver does and decides who gets them. ArrowKeyMove turns key and
 * modifiers into a distance; eventFilter asks the context's callbacks whether that move applies
 * now, and otherwise offers key presses to otherKey.
 */
#include "shell/arrow_key_filter.h"

#include <QKeyEvent>

namespace lx {

// Y grows downwards, so Up is negative. With smallX 5 and largeX 50, Left gives {-5, 0} and
// Alt+Left {-50, 0}; other modifiers make no difference.
std::optional<TNudgeMove> ArrowKeyMove(int key, Qt::KeyboardModifiers modifiers, const TNudgeSteps &steps)
{
    const bool large = modifiers.testFlag(Qt::AltModifier);
    const std::int32_t x = large ? steps.largeX : steps.smallX;
    const std::int32_t y = large ? steps.largeY : steps.smallY;
    switch (key) {
    case Qt::Key_Left: return TNudgeMove{-x, 0};
    case Qt::Key_Up: return TNudgeMove{0, -y};
    case Qt::Key_Right: return TNudgeMove{x, 0};
    case Qt::Key_Down: return TNudgeMove{0, y};
    default: return std::nullopt;
    }
}

ArrowKeyFilter::ArrowKeyFilter(Context context, QObject *parent) : QObject(parent), m_context(std::move(context)) {}

bool ArrowKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    // A key event that no one used travels on to the parents of its first
    // receiver; it is looked at once.
    if (m_context.isFirstReceiver && !m_context.isFirstReceiver(watched))
        return false;
    auto &key = static_cast<QKeyEvent &>(*event);
    const std::optional<TNudgeMove> move =
        ArrowKeyMove(key.key(), key.modifiers(), m_context.steps ? m_context.steps() : TNudgeSteps{});
    if (move && m_context.arrowKeysActive && m_context.arrowKeysActive()) {
        const bool busy = m_context.outputRunning && m_context.outputRunning();
        if (type == QEvent::KeyPress && !busy && m_context.move)
            m_context.move(move->dx, move->dy);
        // Also swallowed while an output runs, so the focused control does not react instead.
        return true;
    }
    // An arrow key reaches this point too when the drawing does not have the arrow keys.
    if (type == QEvent::KeyPress && m_context.otherKey && m_context.mainWindowActive
        && m_context.mainWindowActive())
        return m_context.otherKey(key);
    return false;
}

} // namespace lx
