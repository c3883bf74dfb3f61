#pragma once
// Lines of a text file or of the clipboard for text objects and the text
// list: "ASCII-Import" (file, range and layout choice), the common text-file
// reader with its column choice ("Gefundene Spalten"), and "Zwischenablage"
// (the clipboard's lines with a quantity each). The placing is in
// text_import.h.
#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

#include "i18n/language_text_store.h"
#include "texts/text_import.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace lx {

// Reads a file's lines for a reading mode: ANSI text through the system
// code page, Unicode text by its byte order mark. Empty, with a message for
// the user, when the file cannot be read.
std::optional<QStringList> ReadImportFileLines(const QString &path, TextImportMode mode, QString *message);

// The platform's open dialog for a filter of description and pattern pairs
// ("Text|*.txt|All|*.*"): the path (empty after Cancel) and the filter
// chosen (from 1).
std::pair<QString, int> PickOpenFile(QWidget *parent, const QString &title, const QString &filter, int filterIndex,
                                     const QString &folder);

class TComTxtImDlg : public QDialog {
    Q_OBJECT

public:
    explicit TComTxtImDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    TextImportMode ImportMode = TextImportMode::AnsiLines;
    QString ImportFileName;
    QStringList AnsiLines;
    QStringList WideLines;
    // Shows the column choice; empty: the window itself, modally.
    std::function<bool(TComTxtImDlg &)> ShowModal;

    // Reads the file by the mode; true when lines were read (column modes:
    // when a column was chosen with "Einfügen"). A file that cannot be read
    // is told and gives false.
    bool Execute();
    // The lines of the last read.
    const QStringList &Lines() const { return IsUnicodeMode(ImportMode) ? WideLines : AnsiLines; }
    void Translate();

    QLabel *const ColLabel;
    QListWidget *const ColListBox;
    QPushButton *const InsertButton;
    QPushButton *const CancelButton;

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

class TSelAsciiDlg : public QDialog {
    Q_OBJECT

public:
    explicit TSelAsciiDlg(TComTxtImDlg &reader, TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                          QWidget *parent = nullptr);

    // A file for the browse button: the filter and start folder given, the
    // path and the filter chosen (from 1) back; empty path after Cancel.
    std::function<std::pair<QString, int>(const QString &filter, int filterIndex, const QString &folder)> PickFile;
    // The start folder (the options' text folder).
    QString TextFolder;
    // Shows the window; empty: modally.
    std::function<bool(TSelAsciiDlg &)> ShowModal;

    // The whole file import; false when cancelled or the file gives no lines.
    bool Execute();
    // The clipboard's lines, placed like a file with "einfügen".
    bool ImportClipboardLines(const QStringList &lines);
    // The file type (1 to 5, as the filter's items).
    int FileType() const;
    void SetFileType(int type);
    // The path field changed: the range becomes 1 to the file's line count
    // ("1" and "1" when it cannot be read).
    void PathChanged();
    void Translate();

    QLabel *const FileLabel;
    QLineEdit *const PathEdit;
    QPushButton *const BrowseButton;
    QComboBox *const FileTypeComboBox;
    QLabel *const GroupLabel2;
    QLabel *const Label5;
    QLineEdit *const vonEdit;
    QLabel *const Label6;
    QLineEdit *const bisEdit;
    QLabel *const GroupLabel3;
    QRadioButton *const EinfuegRadio;
    QRadioButton *const AppendRadio;
    QPushButton *const OKButton;
    QPushButton *const CancelButton;

    void accept() override;

private:
    void Browse();

    TComTxtImDlg &m_reader;
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

class TClipboardDlg : public QDialog {
    Q_OBJECT

public:
    explicit TClipboardDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    // The clipboard's text; empty: the system clipboard.
    std::function<QString()> ClipboardText;
    // Shows the window; empty: modally.
    std::function<bool(TClipboardDlg &)> ShowModal;
    // The result lines after "Übernehmen" (the memo).
    QStringList Lines;

    bool Execute();
    // Fills the grid from the clipboard (Execute's first steps).
    void Prepare();
    void CalcQuantityButtonClick();
    void Translate();

    QTableWidget *const ClipboardGrid;
    QPushButton *const CalcQuantityButton;
    QPushButton *const OkButton;
    QPushButton *const CancelButton;

    void accept() override;

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

} // namespace lx
