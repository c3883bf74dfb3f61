#pragma once
// The paint box of one ruler. It asks for its view (plate extent, unit,
// scale, origin) at every paint, so it follows zooming and scrolling.
#include <QWidget>
#include <functional>

#include "editor/rulers.h"

namespace lx {

class TRulerWidget : public QWidget {
    Q_OBJECT

public:
    // orientation: RulerKind::Horizontal or RulerKind::Vertical.
    TRulerWidget(int orientation, QWidget *parent = nullptr);

    // The view to paint; the panel size is filled in by the widget.
    std::function<TRulerView()> ViewSource;
    const TRuler &Ruler() const { return m_ruler; }
    // The ruler as it paints now.
    QImage Picture();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TRuler m_ruler;
};

} // namespace lx
