/*
 * Builds a notice with an information icon, a wrapped text and an OK button, and hands out one
 * shared instance of it. The constructor creates the widgets first and then has Translate() fill
 * in the texts, both at once and as a registered translation step.
 */
#include "editor/rotate_plate_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "settings/dialog_controls_widget.h"

namespace lx {

TRotatePlateWin::TRotatePlateWin(QWidget *parent, TLanguagePropertyDialog &store)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("RotatePlateWin"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    Image1 = Named(new QLabel(this), "Image1");
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    // Icon and size come from the current style, so the notice looks like the platform's own
    // message boxes.
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(side, side));
    Image1->setAlignment(Qt::AlignTop);
    Label1 = Named(new QLabel(this), "Label1");
    Label1->setWordWrap(true);
    Label1->setMinimumWidth(260);
    row->addWidget(Image1);
    row->addWidget(Label1, 1);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    OKButton = Named(new QPushButton(this), "OKButton");
    buttons->addWidget(OKButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // Has to follow the creation of the label and the button, which Translate() writes to.
    m_translation = std::make_unique<TranslationStepRegistration>(store, TranslationSlot::RotatePlateWin,
                                                                  [this] { Translate(); });
    Translate();
}

TRotatePlateWin::~TRotatePlateWin() = default;

void TRotatePlateWin::Translate()
{
    setWindowTitle(m_store.GetText(15001));
    Label1->setText(m_store.GetText(15002));
    OKButton->setText(m_store.GetText(178));
}

// The parent counts just for the call that creates the window; later calls ignore theirs. If that
// parent is deleted, Qt deletes the window with it, and the destroyed handler resets the pointer
// so that the next call builds a new one.
TRotatePlateWin &RotatePlateWin(QWidget *parent)
{
    static TRotatePlateWin *window = nullptr;
    if (!window) {
        window = new TRotatePlateWin(parent);
        QObject::connect(window, &QObject::destroyed, [] { window = nullptr; });
    }
    return *window;
}

} // namespace lx
