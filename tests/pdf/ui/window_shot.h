#pragma once
// A window as the user sees it, saved as <LUDEX_SHOT_DIR>/<name>.png when
// that variable is set (for looking at, not compared).
#include <QCoreApplication>
#include <QString>
#include <QWidget>

namespace lx::test {

inline void Shot(QWidget &w, const QString &name)
{
    const QByteArray shots = qgetenv("LUDEX_SHOT_DIR");
    if (shots.isEmpty())
        return;
    w.show();
    QCoreApplication::processEvents();
    w.grab().save(QString::fromLocal8Bit(shots) + "/" + name + ".png");
    w.hide();
}

} // namespace lx::test
