#pragma once
// The user's hand on the main window's drawing surface: presses, moves and
// releases sent to the surface itself, at positions in model units of the
// plate. A fixture mixes it in and says which surface.
#include <QApplication>
#include <QMouseEvent>

#include <cstdint>

#include "editor/drawing_surface_widget.h"
#include "render/screen_factors.h"

namespace lx::test {

class SurfaceHand {
protected:
    virtual ~SurfaceHand() = default;
    virtual TDrawingSurfaceWidget &Surface() const = 0;

    static QPoint At(std::int32_t x, std::int32_t y)
    {
        return {ModelToPixels(x) + ScreenFactors.OriginX, ModelToPixels(y) + ScreenFactors.OriginY};
    }
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) const
    {
        QMouseEvent event(type, QPointF(p), Surface().mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&Surface(), &event);
    }
    void Press(QPoint p) const { Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    void Move(QPoint p) const { Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    void Release(QPoint p) const { Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
};

} // namespace lx::test
