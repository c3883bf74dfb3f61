#pragma once
// A section caption for dialogs: the caption, then an etched line from beside
// it to the right edge at half the caption's height.
#include <QWidget>

class QBoxLayout;

namespace lx {

class TGroupLabel : public QWidget {
    Q_OBJECT

public:
    explicit TGroupLabel(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    // Repaints only when the caption changes.
    void SetCaption(const QString &caption);
    // Where the line starts: caption width + 10; the right edge or beyond
    // means no line.
    int LineStart() const;
    int PaintCount() const { return m_paints; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_caption = QStringLiteral("GroupLabel");
    int m_paints = 0;
};

// A group of controls headed by a group label: the label (named name) above
// box, both put into layout. Returns the label.
TGroupLabel *CaptionedGroup(QWidget *box, const char *name, QBoxLayout *layout);

} // namespace lx
