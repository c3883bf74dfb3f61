#pragma once
// The whole plate painted on a window-filling box, as the drawing surface
// paints it, with text frames off and the strokes as the page prints them
// (the job's own tool simulation); a job turned by
// 90 degrees shows its plate turned. Nothing of the job changes.
#include <QImage>
#include <QWidget>

#include <functional>

#include "i18n/language_text_store.h"

class QPushButton;

namespace lx {

// The plate of the current job drawn into an image of the given size;
// a null image while an output runs or without a job. The job, its
// switches and the screen factors are as before afterwards.
QImage PaintFullScreenPreview(QSize size);

class TFullScreenPreview : public QWidget {
    Q_OBJECT

public:
    explicit TFullScreenPreview(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    // Shows the window maximised (not modal).
    void ShowPreview();
    void CloseButtonClick();
    void Translate();
    // Draws the picture again at the box's size.
    void Refresh();

    // After the preview closed: the object-properties window again and the
    // whole document in the main window; empty: nothing.
    std::function<void()> OnClosed;

    QWidget *FSPaintBox;
    QWidget *Panel1;
    QPushButton *CloseButton;

    const QImage &Picture() const { return m_picture; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    QImage m_picture;
};

} // namespace lx
