#pragma once
// The send dialog of a spooler machine: spooler port and copies, file
// output, and the number of plates of the job. OK writes the choices into
// the program options (and the settings file); Cancel and Escape change
// nothing.
#include <QDialog>

#include <cstdint>
#include <functional>

#include "i18n/language_text_store.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace lx {

class TProgramOption;

class TSendForm : public QDialog {
    Q_OBJECT

public:
    explicit TSendForm(QWidget *parent = nullptr, TLanguagePropertyDialog &store = LanguagePropertyDialog());

    QPushButton *OKButton, *Cancel, *Options;
    QCheckBox *PlotToFile, *KeepJob, *SortCutterCheckBox;
    QGroupBox *SpoolerOptions, *GroupBox2;
    QLabel *CopiesLabel, *SpoolCom, *NoOfPlates, *PlatesLabel;
    QSpinBox *SpinEdit1, *SpinEdit2; // copies, spooler port
    // The program configuration; the form shows the options again afterwards.
    std::function<void()> OpenConfiguration;

    // Modal; true after OK with the options updated and saved.
    bool Execute(TProgramOption &options, std::int32_t totalCopies);
    void Translate();
    void LoadOptions(const TProgramOption &options, std::int32_t totalCopies);
    // The form into the options and the settings file; false (with a
    // message) when the file could not be written.
    bool UpdateOptions(TProgramOption &options);

private:
    TLanguagePropertyDialog &m_store;
    TProgramOption *m_options = nullptr;
    std::int32_t m_copies = 0;
};

} // namespace lx
