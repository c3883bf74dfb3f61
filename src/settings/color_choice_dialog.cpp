/*
 * Lets the user pick a colour and shows it in a panel. The panel asks ChooseColor, which prefers a
 * chooser installed with SetColorChooser and falls back on Qt's dialog. The chooser is one static
 * object shared by the whole program. Colours are kept as Windows values and converted to Qt's RGB
 * just for Qt's dialog and the palette.
 */
#include "settings/color_choice_dialog.h"

#include <QColorDialog>
#include <QMouseEvent>

#include "model/windows_color.h"

namespace lx {

namespace {

ColorChooser &Chooser()
{
    static ColorChooser chooser;
    return chooser;
}

} // namespace

std::optional<std::int32_t> ChooseColor(std::int32_t start, QWidget *parent)
{
    if (Chooser())
        return Chooser()(start, parent);
    const QColor chosen = QColorDialog::getColor(QColor::fromRgb(RgbFromColor(start)), parent);
    if (!chosen.isValid())
        return std::nullopt;
    return ColorFromRgb(chosen.rgb());
}

ColorChooser SetColorChooser(ColorChooser chooser)
{
    // Moved out before the new one goes in, so the caller can put it back later.
    ColorChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

TColorPanel::TColorPanel(const char *name, QWidget *parent) : QFrame(parent)
{
    setObjectName(QLatin1String(name));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAutoFillBackground(true);
    setMinimumSize(40, 20);
    SetColor(0);
}

void TColorPanel::SetColor(std::int32_t color)
{
    m_color = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor::fromRgb(RgbFromColor(color)));
    setPalette(p);
}

bool TColorPanel::ChooseFromPanel()
{
    const std::optional<std::int32_t> chosen = ChooseColor(m_color, this);
    if (chosen)
        SetColor(*chosen);
    return chosen.has_value();
}

void TColorPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the panel is no click, so a press can still be called off by dragging
    // away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QFrame::mouseReleaseEvent(event);
}

} // namespace lx
