#pragma once
// "Text an Kreis ausrichten": the arc settings of one text header (radius,
// centre, character height, angles, range and reading side). Execute
// writes them into the object on OK.
#include <QDialog>

#include <memory>

#include "i18n/language_text_store.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lx {

class TBMObject;

class TTextToCircleDlg : public QDialog {
    Q_OBJECT

public:
    explicit TTextToCircleDlg(QWidget *parent = nullptr, TLanguagePropertyDialog &store = LanguagePropertyDialog());
    ~TTextToCircleDlg() override;

    QLineEdit *ObjRadiusEdit, *FontSizeIsEdit, *CircleXPosEdit, *CircleYPosEdit, *StartWinkelEdit, *EndWinkelEdit;
    QComboBox *StandardPosComboBox; // "Oben", "Unten", "Links", "Rechts"
    QComboBox *TextDirComboBox;     // "Außen", "Innen"
    QPushButton *OKButton;
    QPushButton *CancelButton;

    // The object whose arc settings the dialog edits.
    TBMObject *Object = nullptr;
    // Modal; true on OK with the object holding the new values.
    bool Execute();
    void Translate();
    // Fields shown from Object; Store writes them back (false, with a
    // message and the object untouched, when a field holds no number).
    void Load();
    bool Store();

private:
    void StandardPosComboBoxChange();

    TLanguagePropertyDialog &m_store;
    std::unique_ptr<TranslationStepRegistration> m_translation;
    QLabel *m_labels[9] = {};
    QLabel *m_units[4] = {};
    bool m_loading = false;
};

} // namespace lx
