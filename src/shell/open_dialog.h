#pragma once
// The program's file dialogs on the screen: Qt's own (not the desktop's)
// file dialog, so that the program can add to it. The open dialog for jobs
// and layouts ("Datei öffnen") carries a preview panel that shows the
// customer, date, material, price, comment and preview picture stored in
// the selected file; the save-as-job dialog carries the check box
// "Backup vor Speichern erstellen".
#include <QFileDialog>
#include <QImage>
#include <QPointer>

#include "i18n/language_text_store.h"
#include "shell/file_dialog_service.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace lx {

class TExtOpenDialog : public QFileDialog {
    Q_OBJECT

public:
    explicit TExtOpenDialog(QWidget *parent = nullptr, TLanguagePropertyDialog &store = LanguagePropertyDialog());

    QWidget *const Panel1;
    QLabel *const PreviewImage;       // 70 x 70 on a white panel
    QCheckBox *const ShowPreviewCheckBox;
    QLabel *const Label3;
    QLabel *const CustomerLabel;
    QLabel *const Label6;
    QLabel *const DateLabel;
    QLabel *const Label7;
    QLabel *const MaterialLabel;
    QLabel *const Label8;
    QLabel *const PriceLabel;
    QLabel *const Label1;
    QPlainTextEdit *const CommentMemo;

    // The dialog opens: "---" in the value labels, an empty memo.
    void FormOpenDialogShow();
    // The selected file changed: its header, or "---" for anything but an
    // existing job or layout file.
    void FormOpenDialogSelectionChange(const QString &path);
    void ShowPreviewCheckBoxClick();
    void Translate();

    // The picture the preview shows.
    const QImage &Picture() const { return m_picture; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ClearPreviewSquare();
    void ShowPicture();

    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    QString m_selected;
    QImage m_picture;
};

// "Symbole öffnen": the open dialog for symbol files with "Vorschau" and an
// 80 x 80 white panel holding the symbol's 76 x 76 picture.
class TSymbolOpenDialogForm : public QFileDialog {
    Q_OBJECT

public:
    explicit TSymbolOpenDialogForm(QWidget *parent = nullptr, TLanguagePropertyDialog &store = LanguagePropertyDialog());

    QWidget *const Panel1;
    QLabel *const PreviewImage;
    QCheckBox *const ShowPreviewCheckBox;

    void SymbolOpenDialogSelectionChange(const QString &path);
    void ShowPreviewCheckBoxClick();
    void SymbolOpenDialogFolderChange();
    void Translate();
    const QImage &Picture() const { return m_picture; }

private:
    void ShowPicture(const QImage &picture);

    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    QString m_selected;
    QImage m_picture;
};

// The file dialog service of the program's windows.
class TQtFileDialogService final : public TFileDialogService {
public:
    explicit TQtFileDialogService(QWidget *parent);
    ~TQtFileDialogService() override;

    TFileDialogAnswer Run(const TFileDialogRequest &request) override;

    // The one open dialog with preview (made when first needed).
    TExtOpenDialog &ExtOpenDialog();
    TSymbolOpenDialogForm &SymbolOpenDialog();

private:
    QPointer<QWidget> m_parent;
    QPointer<TExtOpenDialog> m_openDialog;
    QPointer<TSymbolOpenDialogForm> m_symbolDialog;
};

// Sets a dialog's title, filters, folder, file name and mode from the request.
void PrepareFileDialog(QFileDialog &dialog, const TFileDialogRequest &request);
// What the dialog ended with.
TFileDialogAnswer FileDialogAnswer(const QFileDialog &dialog, bool accepted);

} // namespace lx
