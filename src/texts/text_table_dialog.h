#pragma once
// "Texte": the text table editor's window. Four pages with five grids over
// one model of the table (text_table.h); the grids select, scroll and frame
// marked rows together, choice columns open a small pop-up beside the cell,
// and a page the user has no right to is refused with message 225.
#include <QAbstractTableModel>
#include <QDialog>
#include <QPointer>
#include <QStyledItemDelegate>

#include <array>
#include <functional>
#include <vector>

#include "i18n/language_text_store.h"
#include "texts/spell_checker.h"
#include "texts/text_table.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QToolButton;

namespace lx {

// The five grids side by side as one model: grid g's column c is model
// column ColumnOffset(g) + c; model row r is table row r + 1.
class TTextTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TTextTableModel(TTextTable &table, QObject *parent = nullptr);
    static int ColumnOffset(TextGrid grid);
    static TextGrid GridOf(int modelColumn);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    // After the table changed on its own: everything shown again.
    void Reload();

    // Called with the message when a write-back refused a cell.
    std::function<void(const QString &)> Refused;

private:
    TTextTable &m_table;
    int m_rows = 0;
};

// Draws the frame of marked rows in the column they were marked in.
class TTextTableDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    TTextTableDelegate(TTextTable &table, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TTextTable &m_table;
};

class TTextEdit : public QDialog {
    Q_OBJECT

public:
    explicit TTextEdit(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);
    ~TTextEdit() override;

    TTextTable Table;

    // Whether the user may open page 0..3; empty: the logged-in user's
    // TextTabPage1..4.
    std::function<bool(int page)> PageAllowed;
    // The value editor of a variable text, shown modally; empty: a window of its own.
    std::function<void()> ShowValueEditor;
    // The text-file and clipboard imports; empty: their windows.
    std::function<void()> ImportFile;
    std::function<void()> ImportClipboard;
    // Answers of the spell check; empty: the spell-check window.
    SpellAsk SpellQuestion;
    // After Apply: the drawing and the object properties follow the job.
    std::function<void()> AfterApply;

    // The page shown last with the right, kept from one opening to the next.
    static int LastAllowedPage;

    // Fills everything from the current job (the window's show).
    void FormShow();
    void Translate();

    QTabWidget *const ObjNotebook;
    std::array<QTableView *, TextGridCount> Grids{};
    QTableView *TextTab2 = nullptr, *LayoutTab = nullptr, *ParameterTab = nullptr, *EffekteTab = nullptr,
               *KreisTab = nullptr;
    QLabel *SchildNrLabel = nullptr, *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr,
           *EasyLayFactorLabel = nullptr;
    QLineEdit *SchildNrEdit = nullptr, *IdealWidthEdit = nullptr, *EasyLayFactorEdit = nullptr;
    QToolButton *PreviousPlateButton = nullptr, *NextPlateButton = nullptr, *VarTextButton = nullptr,
                *YPosButton2 = nullptr;
    QRadioButton *EngraveFontButton = nullptr, *TrueTypeFontButton = nullptr;
    QToolButton *AllEqSpeedButton = nullptr, *SizeEqSpeedButton = nullptr, *IndSpeedButton = nullptr;
    QCheckBox *UseEasyLayCheckBox = nullptr;
    QStackedWidget *Notebook1 = nullptr;
    QToolButton *AlleLinks = nullptr, *AlleMitte = nullptr, *AlleRechts = nullptr, *YPosButton = nullptr;
    QToolButton *PropLayOptBtn = nullptr, *ConstLayOptBtn = nullptr, *TypoLayOptBtn = nullptr;
    QToolButton *AddSpeedButton = nullptr, *DeleteSpeedButton = nullptr, *AsciiSpeedButton = nullptr,
                *SpeedButton1 = nullptr, *ClipboardSpeedButton = nullptr, *DelimiterSpeedButton = nullptr;
    QPushButton *ApplyButton = nullptr, *CancelButton = nullptr;
    // The choice pop-up open now (null when none; it deletes itself on
    // closing, and goes with the window).
    QPointer<QMenu> ChoiceMenu;
    TTextTableModel *Model = nullptr;

    // Handlers, public for the tests.
    void EndeButtonClick();
    void CancelButtonClick();
    void SpellCheckClick();
    void VarTextButtonClick();
    void DelimiterSpeedButtonClick();
    bool Cancelled() const { return m_cancelled; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableView *MakeGrid(TextGrid grid, const std::vector<int> &widths);
    void CurrentChanged(TextGrid grid, const QModelIndex &index);
    void CellClicked(TextGrid grid, const QModelIndex &index);
    void OpenChoice(TextGrid grid, ChoicePanel panel, const QModelIndex &index);
    void PageChanged(int page);
    bool Allowed(int page) const;
    void Refresh();
    void FitColumns();
    void ShowError(const QString &text);
    // The settings' controls from Table's settings (the controls write
    // their changes into Table as they happen).
    void ShowSettings();

    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    std::array<std::vector<int>, TextGridCount> m_widths;
    bool m_syncing = false;
    bool m_cancelled = false;
    Qt::KeyboardModifiers m_pressModifiers;
};

} // namespace lx
