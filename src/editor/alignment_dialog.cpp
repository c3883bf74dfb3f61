/*
 * Builds a modeless-capable dialog of two radio groups and a page-centre box, turns the checked
 * choices into small mode numbers and hands them to AlignMarked for the current selection. The
 * constructor creates the widgets first and only then registers and runs Translate, which writes
 * to all of them. Button clicks and key releases lead to the same confirm or reject steps. The
 * choices live only in the widgets, so they last as long as the dialog object does.
 */
#include "editor/alignment_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/selection_transforms.h"
#include "model/bm_job.h"
#include "model/program_state.h"

namespace lx {

namespace {

// Qt makes radio buttons with the same parent exclusive, so passing the group box as parent keeps
// the vertical and horizontal choices independent of each other.
QRadioButton *Radio(QWidget *parent, QLayout *layout, const char *name)
{
    auto *b = new QRadioButton(parent);
    b->setObjectName(QLatin1String(name));
    layout->addWidget(b);
    return b;
}

} // namespace

TAlignmentDlg::TAlignmentDlg(QWidget *parent, TLanguagePropertyDialog &store)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("AlignmentDlg"));
    auto *layout = new QVBoxLayout(this);
    auto *groups = new QHBoxLayout;
    layout->addLayout(groups);

    GroupLabel1 = new QGroupBox(this);
    GroupLabel1->setObjectName(QStringLiteral("GroupLabel1"));
    auto *v = new QVBoxLayout(GroupLabel1);
    VDNone = Radio(GroupLabel1, v, "VDNone");
    VDTop = Radio(GroupLabel1, v, "VDTop");
    VDMiddle = Radio(GroupLabel1, v, "VDMiddle");
    VDBottom = Radio(GroupLabel1, v, "VDBottom");
    VDTop->setChecked(true);
    groups->addWidget(GroupLabel1);

    GroupLabel2 = new QGroupBox(this);
    GroupLabel2->setObjectName(QStringLiteral("GroupLabel2"));
    auto *h = new QVBoxLayout(GroupLabel2);
    HDNone = Radio(GroupLabel2, h, "HDNone");
    HDLeft = Radio(GroupLabel2, h, "HDLeft");
    HDCenter = Radio(GroupLabel2, h, "HDCenter");
    HDRight = Radio(GroupLabel2, h, "HDRight");
    HDLeft->setChecked(true);
    groups->addWidget(GroupLabel2);

    PageCenter = new QCheckBox(this);
    PageCenter->setObjectName(QStringLiteral("PageCenter"));
    layout->addWidget(PageCenter);

    auto *row = new QHBoxLayout;
    row->addStretch();
    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // With auto-default on, a focused button would click itself on the Enter press, ahead of the
    // release handling below.
    OKButton->setAutoDefault(false);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    row->addWidget(OKButton);
    row->addWidget(CancelButton);
    layout->addLayout(row);

    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Every click, on or off, leaves both axes at "none".
    connect(PageCenter, &QCheckBox::clicked, this, [this] {
        // Checking the "none" button unchecks its siblings, so both modes then read 0.
        VDNone->setChecked(true);
        HDNone->setChecked(true);
    });

    // The step captures this. As a member, the registration is destroyed before the QDialog base
    // deletes the child widgets that Translate uses.
    m_translation = std::make_unique<TranslationStepRegistration>(store, TranslationSlot::AlignmentDlg,
                                                                  [this] { Translate(); });
    Translate();
}

TAlignmentDlg::~TAlignmentDlg() = default;

void TAlignmentDlg::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    setWindowTitle(t(89500));
    GroupLabel1->setTitle(t(89501));
    VDNone->setText(t(89502));
    VDTop->setText(t(89503));
    VDMiddle->setText(t(89504));
    VDBottom->setText(t(89505));
    GroupLabel2->setTitle(t(89506));
    HDNone->setText(t(89507));
    HDLeft->setText(t(89508));
    HDCenter->setText(t(89509));
    HDRight->setText(t(89510));
    PageCenter->setText(t(89511));
    OKButton->setText(t(178));
    CancelButton->setText(t(179));
}

// With HDCenter checked, HDRight fails, HDCenter matches and the result is 2. HDNone is not asked:
// 0 is what remains when the other three are off.
std::uint8_t TAlignmentDlg::HorizontalMode() const
{
    return HDRight->isChecked() ? 3 : HDCenter->isChecked() ? 2 : HDLeft->isChecked() ? 1 : 0;
}

std::uint8_t TAlignmentDlg::VerticalMode() const
{
    return VDBottom->isChecked() ? 3 : VDMiddle->isChecked() ? 2 : VDTop->isChecked() ? 1 : 0;
}

void TAlignmentDlg::OKButtonClick()
{
    // Without a selection or a job nothing is saved or moved, yet the dialog still closes as
    // accepted.
    if (ObjectSelection && CurrentJob) {
        // A step of its own: the undo puts the objects back.
        ObjectSelection->SaveUndo();
        AlignMarked(*ObjectSelection, HorizontalMode(), VerticalMode(), PageCenter->isChecked());
    }
    accept();
}

void TAlignmentDlg::keyPressEvent(QKeyEvent *event)
{
    // Enter and Escape act when the key is let go.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        // Passing the press on would let QDialog reject on Escape at once, before the key is
        // released.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAlignmentDlg::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OKButtonClick();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

} // namespace lx
