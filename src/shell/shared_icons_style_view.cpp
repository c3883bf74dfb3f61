#include "shell/shared_icons_style_view.h"

#include "shell/deferred_icon_engine.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <QWidget>

namespace lx {

namespace {

struct Key {
    int which;
    bool rightToLeft;
    qreal ratio;
    bool operator==(const Key &) const = default;
};

size_t qHash(const Key &key, size_t seed)
{
    return qHashMulti(seed, key.which, key.rightToLeft, key.ratio);
}

class TSharedIconsStyle : public QProxyStyle {
public:
    explicit TSharedIconsStyle(QStyle *base) : QProxyStyle(base)
    {
        // The same name keeps the application treating it as the style it was.
        setObjectName(base->objectName());
    }

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const override
    {
        // What the base style's icon depends on: its direction (the
        // option's, else the application's) and, for icons drawn from a
        // pixmap, the window's pixel ratio.
        const bool rightToLeft = option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
        const qreal ratio = widget ? widget->devicePixelRatioF() : qApp->devicePixelRatio();
        const Key key{int(which), rightToLeft, ratio};
        auto found = m_icons.constFind(key);
        if (found != m_icons.constEnd())
            return *found;
        // The toolbars' and the menu bar's overflow buttons are rarely shown:
        // their icons (never null) are made when first drawn, taking the
        // direction asked for along.
        if (which != SP_ToolBarHorizontalExtensionButton && which != SP_ToolBarVerticalExtensionButton) {
            const QIcon icon = QProxyStyle::standardIcon(which, option, widget);
            m_icons.insert(key, icon);
            return icon;
        }
        QStyleOption direction;
        direction.direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
        const QPointer<QWidget> window(const_cast<QWidget *>(widget));
        const QPointer<const TSharedIconsStyle> self(this);
        const QIcon icon(new DeferredIconEngine([self, which, direction, window] {
            return self ? self->baseStyle()->standardIcon(which, &direction, window.data()) : QIcon();
        }));
        m_icons.insert(key, icon);
        return icon;
    }

private:
    mutable QHash<Key, QIcon> m_icons;
};

} // namespace

void ShareStandardIcons()
{
    QStyle *style = QApplication::style();
    if (!style || dynamic_cast<TSharedIconsStyle *>(style))
        return;
    // The proxy takes the base style over; the application deletes the proxy.
    QApplication::setStyle(new TSharedIconsStyle(style));
}

} // namespace lx
