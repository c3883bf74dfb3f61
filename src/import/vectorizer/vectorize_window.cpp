/*
 * Lets the user tune a trace by eye. Opening a picture or moving the slider leads to Retrace,
 * which recomputes m_outlines from m_picture and then refreshes the status, the use button and the
 * preview. UseAndClose writes the outlines of the last trace instead of tracing again, so a change
 * to the picture or the threshold has to go through Retrace to reach the plot.
 */
#include "vectorize_window.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QVBoxLayout>

#include "outline_trace.h"
#include "platform/atomic_file.h"

namespace lx::vectorizer {

namespace {

constexpr QSize kPreviewSize(640, 440);

} // namespace

// The widget pointers are const, so the widgets are made in the initialiser list, without a
// parent. Installing the layouts makes them children of this window, which then deletes them.
TVectorizeWindow::TVectorizeWindow(QString plotFile, std::function<QString(int)> text, QWidget *parent)
    : QWidget(parent)
    , OpenButton(new QPushButton)
    , ThresholdLabel(new QLabel)
    , Threshold(new QSlider(Qt::Horizontal))
    , ThresholdValue(new QLabel)
    , Preview(new QLabel)
    , Status(new QLabel)
    , UseButton(new QPushButton)
    , CancelButton(new QPushButton)
    , m_plotFile(std::move(plotFile))
    , m_text(std::move(text))
{
    setObjectName(QStringLiteral("VectorizeWindow"));
    Threshold->setObjectName(QStringLiteral("Threshold"));
    // The trace takes greys strictly below the threshold: 1 keeps pure black alone, 255 takes in
    // all but pure white.
    Threshold->setRange(1, 255);
    Threshold->setValue(128);
    Threshold->setMinimumWidth(220);
    // Room for four digits keeps the slider from changing length as the number grows from 9 to 10
    // or 100.
    ThresholdValue->setMinimumWidth(ThresholdValue->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
    Preview->setMinimumSize(kPreviewSize);
    Preview->setAlignment(Qt::AlignCenter);
    Preview->setFrameShape(QFrame::StyledPanel);
    Preview->setStyleSheet(QStringLiteral("background: white"));
    // Stays off until Retrace has found at least one outline.
    UseButton->setEnabled(false);
    UseButton->setDefault(true);

    setWindowTitle(m_text(268));
    OpenButton->setText(m_text(35621));
    ThresholdLabel->setText(m_text(35622));
    UseButton->setText(m_text(35623));
    CancelButton->setText(m_text(35624));
    Preview->setText(m_text(35629));

    auto *top = new QHBoxLayout;
    top->addWidget(OpenButton);
    top->addSpacing(16);
    top->addWidget(ThresholdLabel);
    top->addWidget(Threshold, 1);
    top->addWidget(ThresholdValue);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Status, 1);
    bottom->addWidget(UseButton);
    bottom->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Preview, 1);
    layout->addLayout(bottom);

    connect(OpenButton, &QPushButton::clicked, this, &TVectorizeWindow::ChoosePicture);
    connect(Threshold, &QSlider::valueChanged, this, [this] {
        ThresholdValue->setText(QString::number(Threshold->value()));
        Retrace();
    });
    connect(UseButton, &QPushButton::clicked, this, &TVectorizeWindow::UseAndClose);
    connect(CancelButton, &QPushButton::clicked, this, &QWidget::close);
    // A plain window has no dialog's Escape: it closes as Cancel does.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    // The slider was set to 128 before its signal was connected, so the first number is written by
    // hand.
    ThresholdValue->setText(QString::number(Threshold->value()));
}

void TVectorizeWindow::ChoosePicture()
{
    // The text doubles as the button's caption, so its mnemonic mark is taken out for the title.
    // Cancelling gives an empty path.
    const QString path = QFileDialog::getOpenFileName(this, m_text(35621).remove(u'&'), QString(), m_text(35625));
    if (!path.isEmpty())
        OpenPicture(path);
}

// When reading fails the status text changes but the earlier picture, its outlines and the use
// button stay as they were.
bool TVectorizeWindow::OpenPicture(const QString &path)
{
    const QImage picture = ReadPictureFile(path, nullptr);
    if (picture.isNull()) {
        Status->setText(m_text(35627).arg(path));
        return false;
    }
    m_picture = picture;
    Retrace();
    return true;
}

void TVectorizeWindow::Retrace()
{
    // The slider can be moved before a picture is open.
    if (m_picture.isNull())
        return;
    // A failed trace is treated like one that found nothing: the count shows 0 and the use button
    // goes off.
    m_outlines = TraceOutlines(m_picture, Threshold->value()).value_or(std::vector<QPolygonF>{});
    Status->setText(m_text(35626).arg(m_outlines.size()));
    UseButton->setEnabled(!m_outlines.empty());
    ShowPreview();
}

void TVectorizeWindow::ShowPreview()
{
    // The label may not be laid out yet, so its minimum size is the least assumed. At that size
    // 632 by 432 is left, and a picture of 1000 by 500 is shown at 632 by 316.
    const QSize area = Preview->size().expandedTo(kPreviewSize) - QSize(8, 8);
    const QSize shown = m_picture.size().scaled(area, Qt::KeepAspectRatio);
    QImage view(shown, QImage::Format_ARGB32);
    view.fill(Qt::white);
    QPainter p(&view);
    p.setOpacity(0.35);
    p.drawImage(view.rect(), m_picture);
    p.setOpacity(1);
    p.setRenderHint(QPainter::Antialiasing);
    // Outlines are in picture pixels and need this scale; the picture above was already fitted to
    // the view, so it has to be drawn before.
    p.scale(double(shown.width()) / m_picture.width(), double(shown.height()) / m_picture.height());
    QPainterPath path;
    for (const QPolygonF &outline : m_outlines)
        path.addPolygon(outline);
    // An outline inside another one stays open as a hole.
    path.setFillRule(Qt::OddEvenFill);
    p.fillPath(path, QColor(0, 0, 0, 160));
    // A pen of width 0 is one pixel wide whatever the scale.
    p.setPen(QPen(QColor(204, 0, 0), 0));
    p.drawPath(path);
    p.end();
    Preview->setPixmap(QPixmap::fromImage(view));
}

bool TVectorizeWindow::UseAndClose()
{
    if (m_picture.isNull())
        return false;
    QString error;
    // On failure the window stays open with the reason, so the user can try again without losing
    // the trace.
    if (!WriteFileAtomically(m_plotFile, OutlinesToHpgl(m_outlines, m_picture.height(), PlotUnitsPerPixel(m_picture)),
                             &error)) {
        Status->setText(m_text(35628).arg(error));
        return false;
    }
    close();
    return true;
}

} // namespace lx::vectorizer
