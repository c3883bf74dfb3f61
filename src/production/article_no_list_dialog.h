#pragma once
// "Artikelnummer Liste erstellen": chooses the folder to search and the
// folder of the lists, and runs the article-number list with its progress
// in a memo.
#include <QDialog>

#include "i18n/language_text_store.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace lx {

class TCreateArticleNoListDlg : public QDialog {
    Q_OBJECT

public:
    explicit TCreateArticleNoListDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                                     QWidget *parent = nullptr);

    // The jobs folder and "Auftragnummer-Tool" of the data folder.
    void Prepare();
    bool Execute();
    void SetSearchPathButtonClick();
    void SetOutPutPathButtonClick();
    void StartSearchButtonClick();
    void Translate();

    QString SearchPath;
    QString ExportPath;

    QLabel *SearchPathLabel, *ExportPathLabel;
    QCheckBox *DeleteExistingFilesCheckbox;
    QPlainTextEdit *FileSearchResultMemo;
    QPushButton *SetSearchPathButton, *SetOutPutPathButton, *StartSearchButton, *CloseButton;

private:
    QString Text(int number) const { return m_store.GetText(number); }

    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    QList<QPair<QLabel *, int>> m_captions;
};

} // namespace lx
