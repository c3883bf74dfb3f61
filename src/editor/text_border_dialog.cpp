/*
 * Lets the user pick frame sides and a line weight and turns them into a bit mask. Execute runs
 * the dialog and, after OK, hands the mask from FrameBits to SetTextBorderFlags for the current
 * job. The controls are the only store of the choice, so even changes left by a cancelled showing
 * are there again the next time.
 */
#include "editor/text_border_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editor/selection_properties.h"
#include "platform/group_label_widget.h"
#include "model/bm_job.h"
#include "model/program_state.h"

namespace lx {

TTextBorderDialog::TTextBorderDialog(QWidget *parent, TLanguagePropertyDialog &store)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("TextBorderDialog"));
    auto *layout = new QVBoxLayout(this);
    auto *groups = new QHBoxLayout;
    layout->addLayout(groups);

    Panel = new QGroupBox(this);
    Panel->setObjectName(QStringLiteral("Panel1"));
    auto *sides = new QGridLayout(Panel);
    const auto check = [this](const char *name) {
        auto *c = new QCheckBox(Panel);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    TopCheckBox = check("TopCheckBox");
    LeftCheckBox = check("LeftCheckBox");
    RightCheckBox = check("RightCheckBox");
    BottomCheckBox = check("BottomCheckBox");
    // Each check box sits on the side it stands for, around an empty centre cell.
    sides->addWidget(TopCheckBox, 0, 1);
    sides->addWidget(LeftCheckBox, 1, 0);
    sides->addWidget(RightCheckBox, 1, 2);
    sides->addWidget(BottomCheckBox, 2, 1);
    groups->addWidget(Panel);

    auto *weightBox = new QWidget(this);
    GroupLabel1 = CaptionedGroup(weightBox, "GroupLabel1", groups);
    auto *weights = new QVBoxLayout(weightBox);
    // The buttons share weightBox as their parent, which makes Qt treat them as one exclusive set.
    const auto radio = [weightBox, weights](const char *name) {
        auto *r = new QRadioButton(weightBox);
        r->setObjectName(QLatin1String(name));
        weights->addWidget(r);
        return r;
    };
    ThinRadioButton = radio("ThinRadioButton");
    MediumRadioButton = radio("MediumRadioButton");
    ThickRadioButton = radio("ThickRadioButton");
    // With one button checked from the start, the exclusive set keeps exactly one weight chosen.
    ThinRadioButton->setChecked(true);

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
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    m_translation = std::make_unique<TranslationStepRegistration>(store, TranslationSlot::MainWindow,
                                                                  [this] { Translate(); });
    // The controls were made without captions; this call supplies them before the first showing.
    Translate();
}

TTextBorderDialog::~TTextBorderDialog() = default;

void TTextBorderDialog::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    setWindowTitle(t(89520));
    Panel->setTitle(t(89521));
    LeftCheckBox->setText(t(89522));
    TopCheckBox->setText(t(89523));
    RightCheckBox->setText(t(89524));
    BottomCheckBox->setText(t(89525));
    GroupLabel1->SetCaption(t(89526));
    ThinRadioButton->setText(t(89527));
    MediumRadioButton->setText(t(89528));
    ThickRadioButton->setText(t(89529));
    OKButton->setText(t(178));
    CancelButton->setText(t(179));
}

// Bits 18 to 21 are left, top, right and bottom; bit 22 is medium and bit 23 thick. Thin has no
// bit of its own, so it is the absence of both. Top and bottom with medium give 0x80000 + 0x200000
// + 0x400000 = 0x680000. The weight bit is set even when no side is checked.
std::uint32_t TTextBorderDialog::FrameBits() const
{
    std::uint32_t bits = 0;
    if (LeftCheckBox->isChecked())
        bits |= 0x40000;
    if (TopCheckBox->isChecked())
        bits |= 0x80000;
    if (RightCheckBox->isChecked())
        bits |= 0x100000;
    if (BottomCheckBox->isChecked())
        bits |= 0x200000;
    if (MediumRadioButton->isChecked())
        bits |= 0x400000;
    if (ThickRadioButton->isChecked())
        bits |= 0x800000;
    return bits;
}

bool TTextBorderDialog::Execute()
{
    if (exec() != QDialog::Accepted)
        return false;
    // Without a job there is nothing to change, but the result is still true: it tells that OK was
    // pressed, not that a text was altered.
    if (CurrentJob)
        SetTextBorderFlags(*CurrentJob, FrameBits());
    return true;
}

} // namespace lx
