#pragma once
// The start window: shown while the main window prepares itself, closed
// when the main window is first shown.
#include <QWidget>

namespace lx {

class TSplashWin : public QWidget {
    Q_OBJECT

public:
    explicit TSplashWin(int edition, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
};

} // namespace lx
