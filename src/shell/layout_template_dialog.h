#pragma once
// "Layout - Vorlage": material and colour of the current job from the
// material database (with a colour search), the operator's remarks and the
// recommended light-barrier value, and the job's customer, date and
// comment. The values and OK live in layout_template.h.
#include <QDialog>

#include "i18n/language_text_store.h"
#include "shell/layout_template.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace lx {

class TLayoutDatabaseDialog : public QDialog {
    Q_OBJECT

public:
    explicit TLayoutDatabaseDialog(TLanguagePropertyDialog &store = LanguagePropertyDialog(),
                                   QWidget *parent = nullptr);

    QComboBox *const MaterialTypeComboBox;
    QComboBox *const MaterialColorComboBox;
    QLineEdit *const SearchForMaterialCodeEdit;
    QLabel *const MaterialCommentLabel;
    QLabel *const LayoutCodeLabel;
    QLabel *const LayoutCode2Label;
    QLabel *const LightBarrierLabel;
    QLabel *const MaterialSizeLabel;
    QLineEdit *const CustomNameEdit;
    QLineEdit *const DateEdit;
    QPlainTextEdit *const CommentMemo;
    QCheckBox *const ShowCommentHintCheckBox;
    QPushButton *const OKButton;
    QPushButton *const CancelButton;

    const TLayoutTemplateValues &Values() const { return m_values; }
    void Translate();
    void OKButtonClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ShowLists();
    void Gather();
    TMaterialDatabase Database() const;

    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    TLayoutTemplateValues m_values;
    QLabel *m_materialLabel, *m_colorLabel, *m_searchLabel, *m_customLabel, *m_dateLabel;
    bool m_filling = false;
};

// The one layout-template dialog of the program; made on first use (as a child of parent, else of the active window).
TLayoutDatabaseDialog &LayoutDatabaseDialog(QWidget *parent = nullptr);

} // namespace lx
