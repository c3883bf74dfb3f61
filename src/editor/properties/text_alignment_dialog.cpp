/*
 * Turns a text's alignment flag set into pressed buttons and back again. On each showing FormShow
 * loads AlignFlags into the buttons, the user's clicks change just the buttons, and OKButtonClick
 * folds their state back into AlignFlags before the dialog closes. The bit work is left to the
 * functions in text_alignment_flags, with TAlignmentButtons as the form exchanged between them and
 * the widgets. AlignFlags therefore has to be set before the dialog is shown, and read after it
 * was accepted.
 */
#include "editor/properties/text_alignment_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/group_label_widget.h"

namespace lx {

namespace {

// Makes a checkable button without a caption; Translate() supplies the text, so a new button needs
// a line there too.
QToolButton *MakeButton(QWidget *parent, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setCheckable(true);
    b->setMinimumWidth(78);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

TAusrichtungDialog::TAusrichtungDialog(QWidget *parent, TLanguagePropertyDialog &store)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("AusrichtungDialog"));
    auto *layout = new QVBoxLayout(this);
    auto *groups = new QHBoxLayout;
    layout->addLayout(groups);

    auto *horizontalBox = new QWidget(this);
    GroupLabel1 = CaptionedGroup(horizontalBox, "GroupLabel1", groups);
    auto *h = new QGridLayout(horizontalBox);
    LeftButton = MakeButton(horizontalBox, "LeftButton");
    XCenterButton = MakeButton(horizontalBox, "XCenterButton");
    RightButton = MakeButton(horizontalBox, "RightButton");
    BlockButton = MakeButton(horizontalBox, "BlockButton");
    // Hidden but still a member of the group below, so a justified text (0x800) has a button to
    // hold its state: it loads as Horizontal 3 and OK writes 0x800 back unless another button was
    // clicked.
    BlockButton->hide();
    XStretchButton = MakeButton(horizontalBox, "XStretchButton");
    XLimitButton = MakeButton(horizontalBox, "XLimitButton");
    h->addWidget(LeftButton, 0, 0);
    h->addWidget(XCenterButton, 1, 0);
    h->addWidget(RightButton, 2, 0);
    h->addWidget(XStretchButton, 0, 1);
    h->addWidget(XLimitButton, 1, 1);
    // A QButtonGroup is exclusive by default: pressing one button releases the others, and a click
    // on the pressed one does not release it. The stretch and limit buttons stay outside because
    // they combine freely with an alignment.
    auto *horizontal = new QButtonGroup(this);
    for (QToolButton *b : {LeftButton, XCenterButton, RightButton, BlockButton})
        horizontal->addButton(b);

    auto *verticalBox = new QWidget(this);
    GroupLabel2 = CaptionedGroup(verticalBox, "GroupLabel2", groups);
    auto *v = new QGridLayout(verticalBox);
    TopButton = MakeButton(verticalBox, "TopButton");
    YCenterButton = MakeButton(verticalBox, "YCenterButton");
    BottomButton = MakeButton(verticalBox, "BottomButton");
    YStretchButton = MakeButton(verticalBox, "YStretchButton");
    YLimitButton = MakeButton(verticalBox, "YLimitButton");
    v->addWidget(TopButton, 0, 0);
    v->addWidget(YCenterButton, 1, 0);
    v->addWidget(BottomButton, 2, 0);
    v->addWidget(YStretchButton, 0, 1);
    v->addWidget(YLimitButton, 1, 1);
    // One vertical button at most, and none at first.
    for (QToolButton *b : {TopButton, YCenterButton, BottomButton}) {
        // Done by hand because an exclusive group would not let the user release the pressed
        // button, and no vertical alignment (-1) is a valid state. setChecked() does not emit
        // clicked, so releasing the others does not run this handler again.
        connect(b, &QToolButton::clicked, this, [this, b](bool checked) {
            if (!checked)
                return;
            for (QToolButton *other : {TopButton, YCenterButton, BottomButton})
                if (other != b)
                    other->setChecked(false);
        });
    }

    ProportionalButtonCheckBox = new QCheckBox(this);
    ProportionalButtonCheckBox->setObjectName(QStringLiteral("ProportionalButtonCheckBox"));
    layout->addWidget(ProportionalButtonCheckBox);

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

    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // clicked arrives after the button has toggled, so Buttons() already holds the new state. With
    // X down and Y up, a click on X leaves both up, LimitButtonClicked sets YLimit, and the Y
    // button goes down. Just the other button needs writing back.
    connect(XLimitButton, &QToolButton::clicked, this, [this] {
        TAlignmentButtons b = Buttons();
        LimitButtonClicked(b, true);
        YLimitButton->setChecked(b.YLimit);
    });
    connect(YLimitButton, &QToolButton::clicked, this, [this] {
        TAlignmentButtons b = Buttons();
        LimitButtonClicked(b, false);
        XLimitButton->setChecked(b.XLimit);
    });

    // Presses the left button through the default Horizontal 0; an exclusive group starts with
    // nothing pressed, and Buttons() would read that as 3.
    SetButtons(m_buttons);
    // Registered and called after all widgets exist, because Translate() dereferences them. The
    // direct call below words the dialog for its first use.
    m_translation = std::make_unique<TranslationStepRegistration>(store, TranslationSlot::AusrichtungDialog,
                                                                  [this] { Translate(); });
    Translate();
}

TAusrichtungDialog::~TAusrichtungDialog() = default;

// Stretch and limit use the same two texts on both axes, so changing 94544 or 94545 affects a
// horizontal and a vertical button together.
void TAusrichtungDialog::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    setWindowTitle(t(18001));
    GroupLabel1->SetCaption(t(18002));
    GroupLabel2->SetCaption(t(18003));
    OKButton->setText(t(178));
    CancelButton->setText(t(179));
    LeftButton->setText(t(94540));
    XCenterButton->setText(t(94541));
    RightButton->setText(t(94542));
    BlockButton->setText(t(94543));
    XStretchButton->setText(t(94544));
    XLimitButton->setText(t(94545));
    TopButton->setText(t(94546));
    YCenterButton->setText(t(94547));
    BottomButton->setText(t(94548));
    YStretchButton->setText(t(94544));
    YLimitButton->setText(t(94545));
    ProportionalButtonCheckBox->setText(t(94549));
}

TAlignmentButtons TAusrichtungDialog::Buttons() const
{
    // Reads the widgets alone and not m_buttons, so it also reports clicks that have not been
    // confirmed with OK.
    TAlignmentButtons b;
    b.Horizontal = LeftButton->isChecked()      ? 0
                   : XCenterButton->isChecked() ? 1
                   : RightButton->isChecked()   ? 2
                                                : 3;
    b.Vertical = TopButton->isChecked() ? 0 : YCenterButton->isChecked() ? 1 : BottomButton->isChecked() ? 2 : -1;
    b.XStretch = XStretchButton->isChecked();
    b.XLimit = XLimitButton->isChecked();
    b.YStretch = YStretchButton->isChecked();
    b.YLimit = YLimitButton->isChecked();
    b.Proportional = ProportionalButtonCheckBox->isChecked();
    return b;
}

// Setting the buttons from code emits no clicked signal, so neither the vertical handlers nor the
// limit rule run here; the state is shown just as it is given.
void TAusrichtungDialog::SetButtons(const TAlignmentButtons &b)
{
    QToolButton *horizontal[] = {LeftButton, XCenterButton, RightButton, BlockButton};
    // Pressing one button is enough, as the group releases the rest. The clamp keeps the index
    // inside the array: -1 presses left, 7 presses the block button.
    horizontal[std::clamp(b.Horizontal, 0, 3)]->setChecked(true);
    TopButton->setChecked(b.Vertical == 0);
    YCenterButton->setChecked(b.Vertical == 1);
    BottomButton->setChecked(b.Vertical == 2);
    XStretchButton->setChecked(b.XStretch);
    XLimitButton->setChecked(b.XLimit);
    YStretchButton->setChecked(b.YStretch);
    YLimitButton->setChecked(b.YLimit);
    ProportionalButtonCheckBox->setChecked(b.Proportional);
}

void TAusrichtungDialog::showEvent(QShowEvent *event)
{
    // Loaded before the base class handles the event, so the buttons already match AlignFlags by
    // then.
    FormShow();
    QDialog::showEvent(event);
}

void TAusrichtungDialog::FormShow()
{
    // Starts from the present buttons because AlignmentButtonsFromFlags leaves an axis without an
    // alignment bit untouched. If AlignFlags has no vertical bit, the vertical button from the
    // previous showing stays down.
    m_buttons = Buttons();
    AlignmentButtonsFromFlags(AlignFlags, m_buttons);
    SetButtons(m_buttons);
}

void TAusrichtungDialog::OKButtonClick()
{
    m_buttons = Buttons();
    // The old set goes in as well, since the bits the dialog does not own are taken from it. This
    // must precede accept(), after which the caller reads AlignFlags; Cancel goes to reject() and
    // never gets here.
    AlignFlags = AlignmentFlagsFromButtons(AlignFlags, m_buttons);
    accept();
}

TAusrichtungDialog &AusrichtungDialog()
{
    static TAusrichtungDialog *dialog = nullptr;
    if (!dialog) {
        dialog = new TAusrichtungDialog(nullptr);
        // Clears the pointer when the dialog is deleted, so the next call makes a new one instead
        // of returning a dangling reference.
        QObject::connect(dialog, &QObject::destroyed, [] { dialog = nullptr; });
    }
    return *dialog;
}

} // namespace lx
