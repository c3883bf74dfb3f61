/*
 * Builds the window with eight tool rows and a machine list, and turns its state into settings on
 * OK. Execute fills the machine list afresh from the options, runs the modal loop and calls
 * TakeChoices only when the window was accepted. The tool rows are set up once in the constructor
 * and not reset by Prepare, so they reappear as the user left them, while the machine selection
 * follows the options each time.
 */
#include "import/import_options_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "import/import_tools.h"
#include "settings/program_option.h"

namespace lx {

namespace {

constexpr int kCaption = 17560;
constexpr int kToolsPage = 17561;
constexpr int kToolRow = 17562; // "Werkzeug %1:"
constexpr int kEngraving = 17563;
constexpr int kCutOut = 17564;
constexpr int kMachine = 17565;
constexpr int kOk = 17566;
constexpr int kCancel = 17567;

} // namespace

TImportFilterDlg::TImportFilterDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent), m_store(store), m_translation(store, TranslationSlot::ImportFilterDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("ImportFilterDlg"));
    PageControl = new QTabWidget;
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("ToolsTabSheet"));
    auto *grid = new QGridLayout(page);
    for (int i = 0; i < 8; ++i) {
        auto *box = new QCheckBox;
        box->setObjectName(QStringLiteral("ToolCheckBox%1").arg(i + 1));
        box->setChecked(true);
        auto *mode = new QComboBox;
        mode->setObjectName(QStringLiteral("ToolModeComboBox%1").arg(i + 1));
        // Two empty entries are enough here, but they must exist: Translate only sets the texts of
        // items 0 and 1. The position carries the meaning, as TakeChoices stores index 0 as mode 1
        // and index 1 as mode 2.
        mode->addItems({QString(), QString()});
        mode->setCurrentIndex(0);
        ToolCheckBoxes[std::size_t(i)] = box;
        ToolModeComboBoxes[std::size_t(i)] = mode;
        grid->addWidget(box, i, 0);
        grid->addWidget(mode, i, 1);
    }
    MachineLabel = new QLabel;
    MachineLabel->setObjectName(QStringLiteral("MachineLabel"));
    MachineComboBox = new QComboBox;
    MachineComboBox->setObjectName(QStringLiteral("MachineComboBox"));
    MachineComboBox->setMinimumWidth(260);
    grid->addWidget(MachineLabel, 8, 0);
    grid->addWidget(MachineComboBox, 8, 1);
    grid->setColumnStretch(1, 1);
    PageControl->addTab(page, QString());

    OKButton = new QPushButton;
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton;
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);
    // Comes last because it writes to the tab, the rows and the buttons made above.
    Translate();
}

void TImportFilterDlg::Translate()
{
    const TLanguagePropertyDialog &t = m_store;
    setWindowTitle(t.GetText(kCaption));
    PageControl->setTabText(0, t.GetText(kToolsPage));
    for (std::size_t i = 0; i < ToolCheckBoxes.size(); ++i) {
        // The text holds a place for the tool number, which counts from 1: row 0 is labelled as
        // tool 1, row 7 as tool 8.
        ToolCheckBoxes[i]->setText(t.GetText(kToolRow).arg(i + 1));
        ToolModeComboBoxes[i]->setItemText(0, t.GetText(kEngraving));
        ToolModeComboBoxes[i]->setItemText(1, t.GetText(kCutOut));
    }
    MachineLabel->setText(t.GetText(kMachine));
    OKButton->setText(t.GetText(kOk));
    CancelButton->setText(t.GetText(kCancel));
}

// Each entry carries its machine number as item data, since the row need not match it: with
// machines 1 and 3 listed, row 1 stands for number 3.
void TImportFilterDlg::Prepare(const TProgramOption &options)
{
    const TImportMachineChoice choice = ImportMachineChoice(options);
    MachineComboBox->clear();
    for (std::size_t i = 0; i < choice.Texts.size(); ++i)
        MachineComboBox->addItem(choice.Texts[i], choice.Numbers[i]);
    // Needed even for the first row's sake, as Qt selects the first item added on its own. An
    // index of -1 leaves nothing selected.
    MachineComboBox->setCurrentIndex(choice.Selected);
}

void TImportFilterDlg::TakeChoices(TImportTools &tools, TProgramOption &options) const
{
    for (std::size_t i = 0; i < ToolCheckBoxes.size(); ++i)
        tools.SetToolMode(int(i + 1), ToolCheckBoxes[i]->isChecked(),
                          std::uint8_t(ToolModeComboBoxes[i]->currentIndex() + 1));
    // Without a machine to choose the current one stays.
    const int n = MachineComboBox->currentIndex() >= 0 ? MachineComboBox->currentData().toInt() : 0;
    // Machine numbers count from 1, so with three machines 3 is accepted and 4 is not. The tool
    // entries are already stored when this returns.
    if (n < 1 || std::size_t(n) > options.MachineList.size())
        return;
    options.MachineDefaultIndex = n;
    options.SelectMachine(n);
}

bool TImportFilterDlg::Execute(TImportTools &tools, TProgramOption &options)
{
    Prepare(options);
    if (exec() != QDialog::Accepted)
        return false;
    TakeChoices(tools, options);
    return true;
}

// The parent counts only on the call that creates the window.
TImportFilterDlg &ImportFilterDlg(QWidget *parent)
{
    // QPointer becomes null when the parent destroys the window, so the next call builds a new one
    // instead of returning a dangling reference.
    static QPointer<TImportFilterDlg> dialog;
    if (!dialog)
        dialog = new TImportFilterDlg(LanguagePropertyDialog(), parent ? parent : QApplication::activeWindow());
    return *dialog;
}

} // namespace lx
