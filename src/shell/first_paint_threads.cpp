#include "shell/first_paint_threads.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThreadPool>
#include <QWidget>
#include <QWindow>

namespace lx {

FirstPaintThreads::FirstPaintThreads(QWidget *window)
    : QObject(window), m_window(window), m_threads(QThreadPool::globalInstance()->maxThreadCount())
{
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // The window's native window may not exist yet: its exposure is seen
    // among the application's events.
    QCoreApplication::instance()->installEventFilter(this);
}

FirstPaintThreads::~FirstPaintThreads()
{
    Release();
}

bool FirstPaintThreads::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && !m_released && m_window->windowHandle() == watched
        && static_cast<QWindow *>(watched)->isExposed()) {
        // The exposure is painted after this filter: released once it is.
        QMetaObject::invokeMethod(this, &FirstPaintThreads::Release, Qt::QueuedConnection);
    }
    return false;
}

void FirstPaintThreads::Release()
{
    if (m_released)
        return;
    m_released = true;
    QCoreApplication::instance()->removeEventFilter(this);
    QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
}

} // namespace lx
