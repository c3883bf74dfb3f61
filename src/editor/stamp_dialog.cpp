/*
 * Shows a slider for the edge slope and passes its value to CreateStampRelief when the create
 * button is clicked. The constructor builds the layout, connects the signals and then takes the
 * texts from the language store. When the relief was made, OnPictureChanged tells the owner of the
 * dialog.
 */
#include "editor/stamp_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "editor/picture_filters.h"

namespace lx {

TCreateStamp::TCreateStamp(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , StampGroup(new QGroupBox(QStringLiteral("Stempel")))
    , SlopeLabel(new QLabel(QStringLiteral("Kantensteigung:")))
    , Stamp_Res(new QSlider(Qt::Horizontal))
    , SteepLabel(new QLabel(QStringLiteral("Steil")))
    , FlatLabel(new QLabel(QStringLiteral("Flach")))
    , Steigung(new QLabel)
    , Stamp_Button(new QPushButton(QStringLiteral("&Stempel erstellen ...")))
    , Button1(new QPushButton(QStringLiteral("S&chliessen")))
    , m_store(store)
{
    setObjectName(QStringLiteral("CreateStamp"));
    setWindowTitle(QStringLiteral("Stempel erstellen"));
    StampGroup->setObjectName(QStringLiteral("StampGroup"));
    Stamp_Res->setObjectName(QStringLiteral("Stamp_Res"));
    Steigung->setObjectName(QStringLiteral("Steigung"));
    Stamp_Button->setObjectName(QStringLiteral("Stamp_Button"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Stamp_Res->setRange(0, 100);
    Stamp_Res->setTickInterval(10);
    Stamp_Res->setTickPosition(QSlider::TicksBelow);
    Stamp_Res->setPageStep(10);
    Stamp_Res->setValue(10);
    Stamp_Res->setMinimumWidth(260);
    Steigung->setMinimumWidth(Steigung->fontMetrics().horizontalAdvance(QStringLiteral("000")));
    Steigung->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Stamp_Button->setDefault(true);

    // The widgets were made without a parent. Adding them to these layouts gives them one,
    // StampGroup or the dialog, and Qt then deletes them together with it.
    auto *grid = new QGridLayout(StampGroup);
    grid->addWidget(SlopeLabel, 0, 0, 1, 2);
    grid->addWidget(Steigung, 0, 2);
    grid->addWidget(SteepLabel, 1, 0);
    grid->addWidget(Stamp_Res, 1, 1);
    grid->addWidget(FlatLabel, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Stamp_Button);
    buttons->addWidget(Button1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(StampGroup);
    layout->addLayout(buttons);

    // The slider was set to 10 before this connection, so that change reached no slot. The direct
    // call of Stamp_ResChange at the end of the constructor writes the first number.
    connect(Stamp_Res, &QSlider::valueChanged, this, &TCreateStamp::Stamp_ResChange);
    connect(Stamp_Button, &QPushButton::clicked, this, &TCreateStamp::Stamp_ButtonClick);
    connect(Button1, &QPushButton::clicked, this, &TCreateStamp::Button1Click);
    Translate();
    Stamp_ResChange();
}

void TCreateStamp::Stamp_ResChange() { Steigung->setText(QString::number(Stamp_Res->value())); }

void TCreateStamp::Stamp_ButtonClick()
{
    // The hook is optional and runs only after CreateStampRelief returned true; otherwise the
    // click has no further effect here.
    if (CreateStampRelief(Stamp_Res->value()) && OnPictureChanged)
        OnPictureChanged();
}

// Replaces the German texts set in the constructor; it touches nothing but texts, so it can run
// again at any time.
void TCreateStamp::Translate()
{
    setWindowTitle(m_store.GetText(35600));
    StampGroup->setTitle(m_store.GetText(35601));
    SlopeLabel->setText(m_store.GetText(35602));
    SteepLabel->setText(m_store.GetText(35603));
    FlatLabel->setText(m_store.GetText(35604));
    Stamp_Button->setText(m_store.GetText(35605));
    Button1->setText(m_store.GetText(35606));
}

} // namespace lx
