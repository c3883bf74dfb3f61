#pragma once
// "Ludex Auftrag": the running orders of the newest ERP export, the
// production lines of the chosen order and the production article of a
// line, assigned and edited through the article editor.
// "Produktionsartikel": a new production article or one of the workbook.
// "Verzeichnisse Auftrag": the fixed production folders, for reading.
#include <QDialog>
#include <QStringList>

#include <functional>

#include "i18n/language_text_store.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace lx {

class TLudexFADataBase;
class TLudexFAProject;
class TLudexOrderData;

class TLudexProductionNoDlg : public QDialog {
    Q_OBJECT

public:
    enum { NewArticle = 200, TakeArticle = 210 };

    explicit TLudexProductionNoDlg(TLudexFADataBase &db, TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                                   QWidget *parent = nullptr);

    // Fills the list; what Execute does before showing.
    void Prepare();
    // True for a new (200) or an existing (210) article; Result() tells which.
    bool Execute();
    int Result() const { return m_result; }
    // The selected line up to its first tab; empty without a selection.
    QString ChosenNumber() const;
    void Translate();

    QListWidget *ProductionNoListBox;
    QPushButton *NewButton, *TakeButton, *CancelButton;

private:
    TLudexFADataBase &m_db;
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    int m_result = 0;
};

class TLudexOrderDlg : public QDialog {
    Q_OBJECT

public:
    TLudexOrderDlg(TLudexOrderData &order, TLudexFAProject &article, TLudexFADataBase &db,
                   TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    // The article editor on the current article; true when it was saved.
    // The program's editor unless replaced.
    std::function<bool()> EditArticle;
    // The ".ord" chosen to load; empty when none.
    std::function<QString(const QString &caption, const QString &filter, const QString &folder)> ChooseOpenFile;

    // Everything Execute does before showing; false (after saying so) when
    // no export could be read, the order data then unchanged.
    bool Prepare();
    bool Execute();

    void OrderStringGridClick(int row);
    void FAStringGridClick(int row);
    void AssignPAButtonClick();
    void SearchOrder(const QString &text);
    void SearchFA(const QString &text);
    void SaveLudexOrderButtonClick();
    void ReadLudexOrderButtonClick();
    void Translate();

    const QStringList &CsvRows() const { return m_csv; }
    QString SelectedOrder() const { return m_selectedOrder; }
    QString SelectedFA() const { return m_fa; }

    QTableWidget *OrderStringGrid, *FAStringGrid;
    QListWidget *PAWorkStepListBox;
    QLabel *CSVFileNameLabel, *PANoLabel, *PAInfoLabel;
    QLineEdit *OrderNoEdit, *CustomerName1Edit, *AdrStreetEdit, *AdrPlaceEdit, *CustomerIDEdit, *ProjectIDEdit,
        *DeliveryDateEdit, *OrderSearchStrEdit, *FASearchStrEdit;
    QPushButton *AssignPAButton, *StartOrderSearchButton, *StartFASearchButton, *SaveLudexOrderButton,
        *ReadLudexOrderButton, *CloseButton;
    TLudexProductionNoDlg *ProductionNoDlg;

private:
    QString Text(int number) const { return m_store.GetText(number); }
    void BuildOrderList();
    void FillOrderGrid();
    void FillFAGrid();
    void TakeFARow(int row);
    void ShowProductionArticle();
    void ExtractLines();

    TLudexOrderData &m_order;
    TLudexFAProject &m_article;
    TLudexFADataBase &m_db;
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    QList<QPair<QLabel *, int>> m_captions;
    QStringList m_csv;
    QString m_selectedOrder, m_fa, m_articleNumber, m_description, m_productionArticle;
    bool m_filling = false;
};

class TLudexOrderOptionsDlg : public QDialog {
    Q_OBJECT

public:
    explicit TLudexOrderOptionsDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                                   QWidget *parent = nullptr);

    // Shows the folders of program_paths.
    void Prepare();
    bool Execute();
    void Translate();

    // Order, article, resource, export and order-file folders.
    QList<QLineEdit *> FolderEdits;
    QPushButton *OKButton;

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    QList<QLabel *> m_labels;
};

} // namespace lx
