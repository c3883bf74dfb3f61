#pragma once
// The character overview (TCharOverviewDlg): every character of the font
// chosen in the text entry window in a grid of nine columns; a double click
// adds the character to the picked text, "Apply" hands it back. The grid
// draws only the rows in view, so a TrueType face with 7,279 rows opens at
// once. What it lists lives in TCharOverview (char_overview.h).
#include <QAbstractTableModel>
#include <QDialog>

#include <memory>

#include "i18n/language_text_store.h"
#include "texts/char_overview.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace lx {

// The grid's model: ceiling(count / 9) rows of nine cells.
class TCharOverviewGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TCharOverviewGridModel(const TCharOverview &overview, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void Reload();

private:
    const TCharOverview &m_overview;
};

class TCharOverviewDlg : public QDialog {
    Q_OBJECT

public:
    explicit TCharOverviewDlg(QWidget *parent = nullptr, TLanguagePropertyDialog &store = LanguagePropertyDialog());
    ~TCharOverviewDlg() override;

    TCharOverview &Model() { return m_overview; }
    // The engraving-font folder and the fonts that may be opened; empty:
    // the options' folder and EngravingFontFiles().
    QString FontFolder;
    QStringList KnownFonts;

    QTableView *CharDrawGrid;
    QLabel *SelectedTextLabel;
    QLineEdit *SelectedTextEdit;
    QPushButton *OkButton, *CancelButton;

    // Fills the grid for FontName and TrueTypeMode, shows it modally; true
    // when left with "Apply" (ResultText then holds the text).
    bool Execute();
    // Fills the grid without showing it (Execute's first steps).
    bool Prepare();
    // A double click on cell (column, row).
    void CharDrawGridDblClick(int column, int row);
    void Translate();
    TCharOverviewGridModel &GridModel() { return *m_model; }

private:
    TCharOverview m_overview;
    TCharOverviewGridModel *m_model;
    TLanguagePropertyDialog &m_store;
    std::unique_ptr<TranslationStepRegistration> m_translation;
};

} // namespace lx
