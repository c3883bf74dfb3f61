/*
 * Asks how a plate longer than the machine's travel is to be divided and runs the division itself.
 * Execute lends the dialog the caller's job and SplitPlate for one modal run, OK passes both with
 * the two options to Split, and the steps stay in the caller's SplitPlate afterwards. The texts
 * come from the language store through Translate, which can run again at any time.
 */
#include "machines/split_plate_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "machines/split_plate.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"

namespace lx {

TSplitPlateWin::TSplitPlateWin(QWidget *parent, TLanguagePropertyDialog &store)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("SplitPlateWin"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    m_options = new QGroupBox(this);
    auto *options = new QVBoxLayout(m_options);
    SplitCharCheckBox = new QCheckBox(m_options);
    SplitCharCheckBox->setObjectName(QStringLiteral("SplitCharCheckBox"));
    // Disabled and unchecked, so Split gets SplitCharacters false unless a caller changes the box.
    SplitCharCheckBox->setEnabled(false);
    SplitGraphicCheckBox = new QCheckBox(m_options);
    SplitGraphicCheckBox->setObjectName(QStringLiteral("SplitGraphicCheckBox"));
    SplitGraphicCheckBox->setChecked(true);
    options->addWidget(SplitCharCheckBox);
    options->addWidget(SplitGraphicCheckBox);
    layout->addWidget(m_options);

    auto *row = new QHBoxLayout;
    row->addStretch();
    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    row->addWidget(OKButton);
    row->addWidget(CancelButton);
    layout->addLayout(row);
    // A failed split closes the dialog like Cancel does; the user gets no second try with other
    // options.
    connect(OKButton, &QPushButton::clicked, this, [this] {
        if (Store()) {
            accept();
        } else {
            Cancelled = true;
            reject();
        }
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        Cancelled = true;
        reject();
    });

    m_translation =
        std::make_unique<TranslationStepRegistration>(store, TranslationSlot::SplitPlateWin, [this] { Translate(); });
    Translate();
}

TSplitPlateWin::~TSplitPlateWin() = default;

void TSplitPlateWin::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    setWindowTitle(t(14501));
    Label1->setText(t(14502));
    Label2->setText(t(14503));
    m_options->setTitle(t(14504));
    SplitCharCheckBox->setText(t(14505));
    SplitGraphicCheckBox->setText(t(14506));
    OKButton->setText(t(178));
    CancelButton->setText(t(179));
}

bool TSplitPlateWin::Store()
{
    // Both pointers are set only while Execute runs; outside it nothing is split and no message
    // appears.
    if (!m_job || !m_split)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Cancelled = false;
    const SplitPlate::Result result = m_split->Split(
        *m_job, m_travelY, SplitOptions{SplitCharCheckBox->isChecked(), SplitGraphicCheckBox->isChecked()});
    // The wait cursor has to go before the message box, which waits for the user.
    QApplication::restoreOverrideCursor();
    if (result == SplitPlate::Result::Done)
        return true;
    ShowMessage({m_store.GetText(result == SplitPlate::Result::TooManySteps ? 97760 : 97761), MessageText(51),
                 MessageIcon::Error, MessageButton::Ok});
    return false;
}

bool TSplitPlateWin::Execute(TBMJob &job, std::int32_t travelY, SplitPlate &split)
{
    m_job = &job;
    m_split = &split;
    m_travelY = travelY;
    Cancelled = false;
    // Closing the dialog by Esc rejects it without setting Cancelled, so the result of exec is
    // tested as well.
    const bool ok = exec() == QDialog::Accepted && !Cancelled;
    // Job and split belong to the caller and may be gone before the next call.
    m_job = nullptr;
    m_split = nullptr;
    return ok;
}

} // namespace lx
