#pragma once
// Qt splits large fills, gradients and dotted lines of a paint over its
// global thread pool. At start that pool has no threads yet, and the first
// paint of the main window (the toolbars' gradients, the plate's dotted
// margin) would start one per core and hand them hundreds of small jobs:
// on a machine with many cores that cost more processor time than the
// fills saved. Until the main window has been painted once, the pool keeps
// to one thread; then it gets back the threads it had.
#include <QObject>

class QWidget;

namespace lx {

class FirstPaintThreads : public QObject {
public:
    // Limits the pool now; gives its threads back once window's first
    // exposure has been handled. Owned by window.
    explicit FirstPaintThreads(QWidget *window);
    ~FirstPaintThreads() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Release();

    QWidget *m_window;
    int m_threads; // the pool's limit before
    bool m_released = false;
};

} // namespace lx
