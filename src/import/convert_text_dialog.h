#pragma once
// "Texte konvertieren": brings a delimited text file, a table file, a Word
// document, the sheets of a workbook or the clipboard's text into the text
// list. The source is read into entries, split into a preview, and OK runs
// the import steps that place the preview into the target grid
// (table_import.h). Made once for the program's run; the choices stay
// between uses.
#include <QDialog>

#include <functional>
#include <optional>

#include "i18n/language_text_store.h"
#include "import/table_import.h"
#include "texts/table_sources.h"
#include "platform/workbook_reader.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTableView;

namespace lx {

class TGridTableModel;

class TConvertTextDialog : public QDialog {
    Q_OBJECT

public:
    explicit TConvertTextDialog(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);
    ~TConvertTextDialog() override;

    enum class Source { Workbook, TextFile, Word, Clipboard };

    // Set by the caller before every call.
    TTextListGrid *TargetGrid = nullptr;
    QString FileName;
    QString Delimiter;
    int WorkbookNumber = 1;
    // The clipboard's text; the system clipboard unless a test answers.
    std::function<QString()> ClipboardText;

    QStringList Entries;
    TImportCounts Counts;
    Source SourceKind = Source::TextFile;

    // The loaders read FileName (the clipboard) into Entries and split them.
    // A source that cannot be read is told with a message naming the file;
    // false then, and nothing else changes.
    bool LoadTextFile();
    bool LoadTableFile();
    bool LoadWordDocument();
    bool OpenWorkbook();
    void ImportFromClipboard();

    // Shows the dialog modally; true after an import.
    bool Execute();
    // Execute's steps before and after the modal show; Accept returns false
    // (after its message) when the import was refused, the target unchanged.
    void Prepare();
    bool Accept();
    void Translate();

    // The preview as split (row 0 headers, column 0 row numbers).
    const TTextListGrid &Preview() const { return m_preview; }
    TImportOptions Options() const;

    QGroupBox *const PositionGroupBox;
    QRadioButton *const InsertTextRadioButton;
    QRadioButton *const AddTextRadioButton;
    QRadioButton *const DeleteTextListRadioButton;
    QCheckBox *const OverwriteTextCheckBox;
    QCheckBox *const AddSelectionCheckbox;
    QLabel *const FirstPosLabel;
    QLineEdit *const FirstPosEdit;
    QLabel *const LastPosLabel;
    QLineEdit *const LastPosEdit;
    QGroupBox *const OptionsGroupBox;
    QRadioButton *const RowOrderRadioButton;
    QRadioButton *const ColOrderRadioButton;
    QRadioButton *const CellOrderRadioButton;
    QCheckBox *const UseLFCheckbox;
    QLineEdit *const LFPosEdit;
    QLabel *const LFPosLabel;
    QCheckBox *const UseColAsNoCheck;
    QLineEdit *const ColAsNoEdit;
    QLabel *const ColAsNoLabel;
    QCheckBox *const TrimStringsCheckBox;
    QGroupBox *const DelimiterGroupBox;
    QComboBox *const LFDelimiterComboBox;
    QLineEdit *const ZeilenTrennEdit;
    QPushButton *const RefreshImportButton;
    QGroupBox *const ExtrasGroupBox;
    QLabel *const PresentWorkSheetLabel;
    QLineEdit *const PresentWorkSheetEdit;
    QTabBar *const SelectTabControl;
    QTableView *const PreviewGrid;
    QGroupBox *const ImportGroupBox;
    QComboBox *const ImportConditionCheckBox;
    QCheckBox *const ImportConditionRowCheckbox;
    QLineEdit *const ImportConditionRowEdit;
    QLabel *const ImportConditionRowLabel;
    QCheckBox *const ImportConditionColCheckbox;
    QLineEdit *const ImportConditionColEdit;
    QLineEdit *const ImportConditionColNoEdit;
    QLabel *const ContainLabel;
    QCheckBox *const DeleteEmptyRowsCheckbox;
    QGroupBox *const MultiPageImportPanel;
    QCheckBox *const ImportAllSheetsCheckBox;
    QLineEdit *const ImportAllSheetsStartEdit;
    QCheckBox *const UseFirstRowAsColNamesCheckBox;
    QCheckBox *const UseCombineSheetsAtRowNoCheckBox;
    QLineEdit *const CombineSheetsAtRowNoEdit;
    QPushButton *const OKButton;
    QPushButton *const CancelButton;

private:
    void SplitEntries();
    void RefreshImport();
    void ReReadSource();
    void ReadSheet(int index);
    void ReadSelectedSheet();
    void ShowPreview();
    void OrderChanged();
    // Takes a reader's entries, or tells why there are none.
    bool LoadEntries(const std::optional<QStringList> &entries, const TSourceRefusal &refusal, Source kind);
    QString Text(int number) const;

    TLanguagePropertyDialog &m_store;
    TTextListGrid m_preview;
    TTextListGrid m_copy;
    bool m_refused = false; // the last split passed the limits; m_preview is empty
    std::optional<TWorkbook> m_workbook;
    bool m_delimiterTyped = false; // the user chose or typed a delimiter since Prepare
    TGridTableModel *m_model = nullptr;
    TranslationStepRegistration m_translation;
};

} // namespace lx
