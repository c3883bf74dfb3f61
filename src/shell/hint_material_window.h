#pragma once
// The small material-hint window: "Bitte Hinweise" / "beachten!" beside a
// picture; a click on the picture opens "Layout - Vorlage".
#include <QWidget>
#include <functional>

#include "i18n/language_text_store.h"

class QLabel;

namespace lx {

class THintMaterialWin : public QWidget {
    Q_OBJECT

public:
    explicit THintMaterialWin(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    QLabel *const Label1;
    QLabel *const Label2;
    QLabel *const Image1;
    // What a click on the picture opens; empty: the layout-template dialog.
    std::function<void()> OpenTemplateDialog;

    void Translate();
    void Image1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

} // namespace lx
