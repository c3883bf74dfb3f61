#pragma once
// "Drucker Systeminfo": the current printer's page, printable area,
// offsets, resolution, margins and paper sizes; shown without blocking,
// filled when shown and by "Aktualisieren".
#include <QDialog>

#include <array>

#include "i18n/language_text_store.h"

class QLabel;
class QPushButton;

namespace lx {

class TPrinterInfoWin : public QDialog {
    Q_OBJECT

public:
    explicit TPrinterInfoWin(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    static constexpr int RowCount = 13;
    // Caption and value of each row, in the order of TPrinterInfoTexts.
    std::array<QLabel *, RowCount> Captions{};
    std::array<QLabel *, RowCount> Values{};
    QPushButton *const RefreshButton;
    QPushButton *const CloseButton;

    void Refresh();
    void Translate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

TPrinterInfoWin &PrinterInfoWin(QWidget *parent = nullptr);

} // namespace lx
