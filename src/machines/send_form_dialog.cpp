/*
 * Shows the spooler settings of the program options before a send and writes them back on OK.
 * Execute keeps a pointer to the options while the dialog is open, LoadOptions copies them into
 * the controls, and UpdateOptions copies the controls back and saves the settings file. During
 * Execute, OK closes the dialog only if that save succeeds. The plate count is for display and
 * does not go into the options.
 */
#include "machines/send_form_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/ini_file.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "settings/program_option.h"

namespace lx {

TSendForm::TSendForm(QWidget *parent, TLanguagePropertyDialog &store) : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("SendForm"));
    auto *layout = new QVBoxLayout(this);
    PlotToFile = new QCheckBox(this);
    PlotToFile->setObjectName(QStringLiteral("PlotToFile"));
    layout->addWidget(PlotToFile);

    SpoolerOptions = new QGroupBox(this);
    SpoolerOptions->setObjectName(QStringLiteral("SpoolerOptions"));
    auto *grid = new QGridLayout(SpoolerOptions);
    CopiesLabel = new QLabel(SpoolerOptions);
    SpinEdit1 = new QSpinBox(SpoolerOptions);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // A spin box clamps what setValue gives it: a stored copy count of 0 shows as 1, and OK then
    // writes 1 back. The port range below works the same way.
    SpinEdit1->setRange(1, 9999);
    SpoolCom = new QLabel(SpoolerOptions);
    SpinEdit2 = new QSpinBox(SpoolerOptions);
    SpinEdit2->setObjectName(QStringLiteral("SpinEdit2"));
    SpinEdit2->setRange(1, 4);
    CopiesLabel->setBuddy(SpinEdit1);
    SpoolCom->setBuddy(SpinEdit2);
    grid->addWidget(CopiesLabel, 0, 0);
    grid->addWidget(SpinEdit1, 0, 1);
    grid->addWidget(SpoolCom, 1, 0);
    grid->addWidget(SpinEdit2, 1, 1);
    // Kept in the options as they are; the form does not offer them.
    KeepJob = new QCheckBox(SpoolerOptions);
    // Hidden and disabled, yet still needed: LoadOptions puts the stored flag here and
    // UpdateOptions reads it back. SortCutterCheckBox carries its flag in the same way.
    KeepJob->setObjectName(QStringLiteral("KeepJob"));
    KeepJob->setEnabled(false);
    KeepJob->hide();
    SortCutterCheckBox = new QCheckBox(this);
    SortCutterCheckBox->setObjectName(QStringLiteral("SortCutterCheckBox"));
    SortCutterCheckBox->setEnabled(false);
    SortCutterCheckBox->hide();
    layout->addWidget(SpoolerOptions);

    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *plates = new QHBoxLayout(GroupBox2);
    NoOfPlates = new QLabel(GroupBox2);
    NoOfPlates->setObjectName(QStringLiteral("NoOfPlates"));
    PlatesLabel = new QLabel(GroupBox2);
    plates->addWidget(NoOfPlates);
    plates->addWidget(PlatesLabel);
    plates->addStretch();
    layout->addWidget(GroupBox2);

    auto *row = new QHBoxLayout;
    Options = new QPushButton(this);
    Options->setObjectName(QStringLiteral("Options"));
    row->addWidget(Options);
    row->addStretch();
    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    Cancel = new QPushButton(this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    row->addWidget(OKButton);
    row->addWidget(Cancel);
    layout->addLayout(row);

    // If saving fails the form stays open, with the message already shown. Outside Execute there
    // are no options to write and OK just accepts.
    connect(OKButton, &QPushButton::clicked, this, [this] {
        if (!m_options || UpdateOptions(*m_options))
            accept();
    });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Options, &QPushButton::clicked, this, [this] {
        if (OpenConfiguration)
            OpenConfiguration();
        // The configuration may have changed the options, so they are read again; entries made in
        // the form but not yet confirmed are replaced.
        if (m_options)
            LoadOptions(*m_options, m_copies);
    });
    Translate();
}

void TSendForm::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    setWindowTitle(t(97874));
    PlotToFile->setText(t(97875));
    SpoolerOptions->setTitle(t(97876));
    CopiesLabel->setText(t(97877));
    SpoolCom->setText(t(97878));
    KeepJob->setText(t(97879));
    SortCutterCheckBox->setText(t(97880));
    Options->setText(t(97881));
    GroupBox2->setTitle(t(97882));
    PlatesLabel->setText(t(97883));
    // OK and Cancel use texts 178 and 179, apart from the form's own run of numbers 97874 to
    // 97883.
    OKButton->setText(t(178));
    Cancel->setText(t(179));
}

void TSendForm::LoadOptions(const TProgramOption &o, std::int32_t totalCopies)
{
    // Kept so that the reload after OpenConfiguration can show the same plate count.
    m_copies = totalCopies;
    SpinEdit1->setValue(o.SpoolerCopies);
    SpinEdit2->setValue(o.SpoolerCom);
    SortCutterCheckBox->setChecked(o.MachineSortCutterWidth);
    PlotToFile->setChecked(o.MachineSendToFile);
    KeepJob->setChecked(o.MachineKeepCopy);
    NoOfPlates->setText(QString::number(totalCopies));
}

bool TSendForm::UpdateOptions(TProgramOption &o)
{
    o.SpoolerCom = SpinEdit2->value();
    o.SpoolerCopies = SpinEdit1->value();
    o.MachineSortCutterWidth = SortCutterCheckBox->isChecked();
    o.MachineSendToFile = PlotToFile->isChecked();
    o.MachineKeepCopy = KeepJob->isChecked();
    // SaveSettings reports a failed write by an exception. It ends here as a message and a false
    // result, so that it does not travel on through the button's signal handler.
    try {
        o.SaveSettings();
    } catch (const IniWriteError &e) {
        ShowMessage({QString::fromLocal8Bit(e.what()), MessageText(51), MessageIcon::Error, MessageButton::Ok});
        return false;
    }
    return true;
}

bool TSendForm::Execute(TProgramOption &options, std::int32_t totalCopies)
{
    m_options = &options;
    // The constructor registers no translation callback, so the texts are fetched again here in
    // case the language has changed since.
    Translate();
    LoadOptions(options, totalCopies);
    const bool ok = exec() == QDialog::Accepted;
    // The options belong to the caller; the pointer is meant for the time of this call only.
    m_options = nullptr;
    return ok;
}

} // namespace lx
