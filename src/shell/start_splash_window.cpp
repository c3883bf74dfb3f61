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
    setFixedSize(440, 180);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TSplashWin::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(36, 58, 92));
    p.setPen(QColor(230, 236, 245));
    QFont font = p.font();
    font.setPixelSize(26);
    font.setBold(true);
    p.setFont(font);
    p.drawText(rect().adjusted(20, 20, -20, -70), Qt::AlignLeft | Qt::AlignVCenter, m_title.section(u'-', 0, 0).trimmed());
    font.setPixelSize(14);
    font.setBold(false);
    p.setFont(font);
    p.drawText(rect().adjusted(20, 100, -20, -20), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Version ") + ProgramVersionText);
}

} // namespace lx
