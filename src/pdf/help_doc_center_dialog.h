#pragma once
// "Hilfe - Dokumentencenter": browses the help documents by category,
// previews a document page by page and opens it in the desktop's PDF reader.
#include <QDialog>

#include <functional>
#include <memory>

#include "i18n/language_text_store.h"
#include "pdf/help_doc_center.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace lx {

class THelpDocCenter : public QDialog {
    Q_OBJECT

public:
    explicit THelpDocCenter(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr,
                            QStringList docsFolders = THelpDocuments::DefaultDocsFolders());
    ~THelpDocCenter() override;

    // Fresh state (category "Allgemein", zoom 0.8), then modal.
    int Execute();
    void Translate();
    void LoadDocList();
    THelpDocuments &Documents() { return *m_docs; }
    const QImage &Preview() const { return m_preview; }

    void ShowDocButtonClick();
    void OpenWithDefaultProgramClick();
    void RefreshDocumentButtonClick();
    void GoToPageClick();

    // The desktop's opener; tests put their own in place.
    std::function<bool(const QString &path)> OpenExternally;

    QComboBox *DirComboBox, *DocComboBox;
    QPushButton *ShowDocButton, *OpenWinPDFReaderButton, *RefreshDocumentButton, *CancelButton;
    QToolButton *SpeedButton1, *SpeedButton2, *DecPageNoButton, *IncPageNoButton, *SpeedButton3;
    QLineEdit *SetPageNoEdit;
    QLabel *NoOfPageLabel, *PDFImage;
    // Below the document list when it is empty: the folders looked in.
    QLabel *DocsFolderLabel;
    QScrollArea *ScrollBox1;

private:
    void Reset();
    void Render(bool showPage);
    void ShowPageDisplay();
    void ShowFoldersWhenEmpty();
    bool HasDocumentChosen() const;

    TLanguagePropertyDialog &m_store;
    QStringList m_folders;
    std::unique_ptr<THelpDocuments> m_docs;
    QImage m_preview;
    QLabel *m_dirLabel, *m_docLabel;
    TranslationStepRegistration m_translation;
};

} // namespace lx
