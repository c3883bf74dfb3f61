#pragma once
// The vectorizer's window: a picture opened, a threshold chosen, the traced
// outlines shown over it; "Use and close" writes the plot and ends the
// program, which the main program waits for.
#include <QImage>
#include <QPolygonF>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QSlider;

namespace lx::vectorizer {

class TVectorizeWindow : public QWidget {
    Q_OBJECT

public:
    // plotFile: where "Use and close" writes the plot; text(n): the
    // program's texts in the user's language.
    TVectorizeWindow(QString plotFile, std::function<QString(int)> text, QWidget *parent = nullptr);

    QPushButton *const OpenButton;
    QLabel *const ThresholdLabel;
    QSlider *const Threshold;
    QLabel *const ThresholdValue;
    QLabel *const Preview;
    QLabel *const Status;
    QPushButton *const UseButton;
    QPushButton *const CancelButton;

    // False (and the reason shown in the window) when it cannot be read.
    bool OpenPicture(const QString &path);
    // Writes the plot and closes; false (reason shown) when it cannot be written.
    bool UseAndClose();
    const std::vector<QPolygonF> &Outlines() const { return m_outlines; }

private:
    void ChoosePicture();
    void Retrace();
    void ShowPreview();

    QString m_plotFile;
    std::function<QString(int)> m_text;
    QImage m_picture;
    std::vector<QPolygonF> m_outlines;
};

} // namespace lx::vectorizer
