#pragma once
// The character map below the text list: a font, a Unicode block, a grid
// of the block's characters, a one-cell preview and the character's code.
// Double-clicking a character hands it to CharacterChosen (the panel
// appends it to the current text-list cell).
#include <QAbstractTableModel>
#include <QFont>
#include <QWidget>

#include <functional>

#include "i18n/language_text_store.h"
#include "texts/char_map.h"

class QComboBox;
class QLabel;
class QTableView;

namespace lx {

class TCharGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void Fill(const QString &range, int columns, const QFont &font);
    const TCharGrid &Grid() const { return m_grid; }

private:
    TCharGrid m_grid;
    QFont m_font;
};

class TCharMapPanel : public QWidget {
    Q_OBJECT
public:
    explicit TCharMapPanel(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    std::function<int()> CellSize;          // TEXTLIST TLCHARMAPCELLSIZE; empty: 20
    std::function<void(const QString &ch)> CharacterChosen;

    // Columns from the grid's width and the cell size, then the chosen
    // group's characters.
    void BuildCharMap();
    // A character cell clicked (preview and code) or double-clicked (also
    // handed on); an empty cell does nothing.
    void CharClicked(int col, int row, bool twice);
    void Translate();
    // The font choice, filled once: on the first show or the first build,
    // since asking every font of the system costs the program's start.
    void ListFonts();

    QWidget *const CharMapMenuPanel;
    QLabel *const FontLabel;
    QComboBox *const CharmapFontComboBox;
    QLabel *const GroupLabel;
    QComboBox *const CharMapCharGroupComboBox;
    QTableView *const CharMapTNTStringGrid;
    QLabel *const CharMapPreviewStringGrid;
    QLabel *const CharMapCharCodeLabel;
    TCharGridModel *const Model;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    int m_builtWidth = -1;
    bool m_fontsListed = false;
};

} // namespace lx
