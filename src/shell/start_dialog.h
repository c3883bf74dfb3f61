#pragma once
// "Neues Schild erstellen ...": how a new piece of work begins. Six choices
// (an empty plate, the layout wizard, a text list, an existing job, a
// matrix template, a layout file) or cancel; the check box "Beim Start
// anzeigen" is the option NEWDLG, saved at once when the dialog closes. The
// main window's new-job flow acts on the choice.
#include <QDialog>
#include <QPixmap>

#include "i18n/language_text_store.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace lx {

// The choices Execute returns.
namespace StartChoice {
inline constexpr int Cancel = 2;
inline constexpr int EmptyPlate = 100;
inline constexpr int LayoutWizard = 101;
inline constexpr int TextList = 102;
inline constexpr int OpenJob = 103;
inline constexpr int OpenTemplate = 104;
inline constexpr int OpenLayout = 105;
} // namespace StartChoice

class TNewDialog : public QDialog {
    Q_OBJECT

public:
    explicit TNewDialog(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    QToolButton *const NewTBXButton;
    QToolButton *const LayoutButton;
    QToolButton *const TextListButton;
    QToolButton *const OpenButton;
    QToolButton *const OpenTemplateButton;
    QToolButton *const OpenLayoutButton;
    QPushButton *const CloseButton;
    QCheckBox *const ShowStart;
    QLabel *const WelcomeLabel;

    // Shows the dialog with "Beim Start anzeigen" as NEWDLG has it, writes
    // the box back into NEWDLG and saves that key; returns the choice
    // (StartChoice), Cancel also for a dialog closed by its frame.
    int Execute();
    void Translate();

    // The picture of choice n (0 to 5, in button order) with its caption
    // under the sign.
    static QPixmap ChoicePicture(int n, const QString &caption);
    // Caption of choice n from the language texts.
    QString ChoiceCaption(int n) const;

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

} // namespace lx
