#pragma once
// "Seriennummer": the user defines a serial number as a row of entries and
// gets one serial text per plate. The caller shows it modally and reads
// SerialTexts afterwards (empty after Cancel).
#include <QDialog>
#include <QStringList>

#include <vector>

#include "i18n/language_text_store.h"
#include "texts/serial_numbers.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace lx {

class TAutoNoDialog : public QDialog {
    Q_OBJECT

public:
    explicit TAutoNoDialog(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);
    ~TAutoNoDialog() override;

    QStringList SerialTexts;
    int PlateCount = 1;

    // The entries as the grid holds them, left to right.
    std::vector<SerialEntry> Entries() const;
    // The grid column being edited (from 1).
    int CurrentColumn() const { return m_column; }
    void SelectColumn(int column);
    void Translate();

    QTableWidget *const AutoNoGrid;
    QPushButton *const VNoButton;
    QPushButton *const VAlButton;
    QPushButton *const ConstButton;
    QPushButton *const AddButton;
    QPushButton *const DelButton;
    QLineEdit *const StartEdit;
    QLineEdit *const StopEdit;
    QLineEdit *const StepEdit;
    QLineEdit *const EntryEdit;
    QLineEdit *const PlatesEdit;
    QPushButton *const OKButton;
    QPushButton *const CancelButton;

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void SetMode(SerialEntryKind mode);
    void SetEntry(int column, const SerialEntry &entry);
    void EntryButtonClick(SerialEntryKind kind);
    void AddButtonClick();
    void DelButtonClick();
    void FieldLeft(int row, QLineEdit *edit);
    bool PlatesLeft();
    void ResetGrid();
    void FitCaptionColumn();

    TLanguagePropertyDialog &m_store;
    SerialEntryKind m_mode = SerialEntryKind::Numeric;
    int m_column = 1;
    QLabel *m_labels[5] = {};
    TranslationStepRegistration m_translation;
};

} // namespace lx
