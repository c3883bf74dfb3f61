#pragma once
// "Überlanges Schild": the notice that an over-long plate can only be
// engraved turned by 90 degrees. Made at start-up; no command shows it.
#include <QDialog>

#include <memory>

#include "i18n/language_text_store.h"

class QLabel;
class QPushButton;

namespace lx {

class TRotatePlateWin : public QDialog {
    Q_OBJECT

public:
    explicit TRotatePlateWin(QWidget *parent = nullptr, TLanguagePropertyDialog &store = LanguagePropertyDialog());
    ~TRotatePlateWin() override;

    QLabel *Image1;
    QLabel *Label1;
    QPushButton *OKButton;

    void Translate();

private:
    TLanguagePropertyDialog &m_store;
    std::unique_ptr<TranslationStepRegistration> m_translation;
};

TRotatePlateWin &RotatePlateWin(QWidget *parent = nullptr);

} // namespace lx
