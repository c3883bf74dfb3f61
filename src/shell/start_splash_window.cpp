#include "shell/start_splash_window.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "shell/edition.h"

namespace lx {

TSplashWin::TSplashWin(int edition, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , m_title(MainWindowCaptionForEdition(edition))
{
    setObjectName(QStringLiteral("SplashWin"));
    setFixedSize(360, 120);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TSplashWin::paintEvent(QPaintEvent *)
{
    // The window's own font, which the main window has loaded already:
    // every other size costs the start a font of its own.
    QPainter p(this);
    p.fillRect(rect(), QColor(36, 58, 92));
    p.setPen(QColor(230, 236, 245));
    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    p.drawText(rect().adjusted(24, 24, -24, -64), Qt::AlignLeft | Qt::AlignVCenter, m_title.section(u'-', 0, 0).trimmed());
    font.setBold(false);
    p.setFont(font);
    p.drawText(rect().adjusted(24, 72, -24, -16), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Version ") + ProgramVersionText);
}

} // namespace lx
