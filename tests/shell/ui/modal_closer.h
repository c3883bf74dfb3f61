#pragma once
// Closes every modal window as it comes up and notes its name, so that a
// walk over commands or output modes is never held by one.
#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace lx::test {

class ModalCloser {
public:
    ModalCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            if (modal != m_last)
                Opened << modal->objectName();
            m_last = modal;
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        m_timer.start(5);
    }
    QStringList Opened;

private:
    QTimer m_timer;
    QWidget *m_last = nullptr;
};

} // namespace lx::test
