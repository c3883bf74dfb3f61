/*
 * Draws a caption with a two-tone line to its right, and stacks such a caption above a box of
 * controls. Caption and font decide the size hints, so a change of either tells the layout.
 */
#include "platform/group_label_widget.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace lx {

TGroupLabel::TGroupLabel(QWidget *parent)
    : QWidget(parent)
{
    resize(64, 13);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TGroupLabel::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    updateGeometry();
    update();
}

int TGroupLabel::LineStart() const
{
    return fontMetrics().horizontalAdvance(m_caption) + 10;
}

QSize TGroupLabel::sizeHint() const
{
    // The extra 40 leaves some line visible: a caption 60 wide starts its line at 70 and asks for
    // 110.
    return {LineStart() + 40, fontMetrics().height()};
}

QSize TGroupLabel::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_caption), fontMetrics().height()};
}

void TGroupLabel::paintEvent(QPaintEvent *)
{
    ++m_paints;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(0, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
    const int start = LineStart();
    if (start >= width())
        return;
    // Taken from the font, not the widget: a font height of 16 puts the dark line on row 8 and the
    // light one on row 9.
    const int y = fontMetrics().height() / 2;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(start, y, width() - 1, y);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(start, y + 1, width() - 1, y + 1);
}

void TGroupLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

TGroupLabel *CaptionedGroup(QWidget *box, const char *name, QBoxLayout *layout)
{
    auto *column = new QVBoxLayout;
    auto *label = new TGroupLabel(box->parentWidget());
    label->setObjectName(QLatin1String(name));
    column->addWidget(label);
    column->addWidget(box);
    // Takes up spare height, so that label and box stay together.
    column->addStretch();
    layout->addLayout(column);
    return label;
}

} // namespace lx
