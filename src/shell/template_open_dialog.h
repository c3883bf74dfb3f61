#pragma once
// "Matrix laden": the matrix templates (*.lqt) of the template folder. A
// click previews the template (sizes, material, colour and the sheet with
// its plate copies) from a copy; OK loads it into the current job, Cancel
// leaves the job as it was.
#include <QDialog>
#include <QImage>
#include <memory>

#include "i18n/language_text_store.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace lx {

class TBMJob;

// The preview box: draws the last preview picture whenever it is painted.
class TTemplatePreviewWidget : public QWidget {
    Q_OBJECT

public:
    explicit TTemplatePreviewWidget(QWidget *parent = nullptr);
    void SetPicture(const QImage &picture);
    const QImage &Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

class TOpenTemplateDlg : public QDialog {
    Q_OBJECT

public:
    explicit TOpenTemplateDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);
    ~TOpenTemplateDlg() override;

    QListWidget *const TemplateListBox;
    QLabel *const PageSizeLabel;
    QLabel *const LabelSizeLabel;
    QLabel *const MaterialTypeLabel;
    QLabel *const MaterialColorLabel;
    TTemplatePreviewWidget *const PrevTemplatePaintBox;
    QPushButton *const OKButton;
    QPushButton *const CancelButton;

    // Lists the templates, shows the dialog; true when a template was taken.
    bool Execute();
    // The folder of the templates (DIR TEMPLATE).
    QString Folder() const;
    // The full path of the template taken, or empty.
    QString Path() const { return m_path; }
    void Translate();
    void FillList();
    void TemplateListBoxClick();
    void OKButtonClick();

private:
    void PaintTemplatePreview(bool failed);

    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    std::unique_ptr<TBMJob> m_preview;
    bool m_previewFailed = false;
    QString m_path;
    QLabel *m_captions[5];
};

// The one matrix-template dialog of the program; made on first use (as a child of parent, else of the active window).
TOpenTemplateDlg &OpenTemplateDlg(QWidget *parent = nullptr);

} // namespace lx
