#pragma once
// Where the drawing surface goes: it shows the current job's plate and
// objects through the painter, fitted into the widget. Drawing tools,
// rulers, scrolling and zoom belong to the drawing surface proper.
#include <QImage>
#include <QWidget>
#include <functional>

namespace lx {

class TPlateSurfaceWidget : public QWidget {
    Q_OBJECT

public:
    explicit TPlateSurfaceWidget(QWidget *parent = nullptr);

    // Fits the plate into the widget (unless a zoom step is held).
    void FitPlate();
    // The last picture painted (tests, screenshots).
    const QImage &Picture() const { return m_picture; }

    // A right click on the surface: the object popup menu.
    std::function<void(const QPoint &globalPos)> ShowContextMenu;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void PaintPicture();

    QImage m_picture;
};

} // namespace lx
