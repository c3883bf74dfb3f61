/*
 * Asks for a raster factor in a non-modal dialog and runs the HPGL raster output with it. A click
 * on the create button goes to CreateButtonClick, which takes the number from Factor, calls
 * OutputHpglRaster under a wait cursor and then reports through OutputDone. Captions come from the
 * text store by number; Translate sets them at construction and is also the callback given to the
 * translation registration.
 */
#include "machines/raster_output_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "machines/hpgl_raster_output.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"

namespace lx {

TRasterOutputDlg::TRasterOutputDlg(QWidget *parent, TLanguagePropertyDialog &store)
    : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("RasterOutputDlg"));
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    ScaleLabel = new QLabel(this);
    ScaleLabel->setObjectName(QStringLiteral("ScaleLabel"));
    ScaleMMPTEdit = new QLineEdit(this);
    ScaleMMPTEdit->setObjectName(QStringLiteral("ScaleMMPTEdit"));
    ScaleMMPTEdit->setMaximumWidth(80);
    // Formatted with the same default locale that Factor parses with, so the preset reads back as
    // 0.1 even where it shows as 0,1.
    ScaleMMPTEdit->setText(QLocale().toString(0.1));
    m_points = new QLabel(this);
    row->addWidget(ScaleLabel);
    row->addWidget(ScaleMMPTEdit);
    row->addWidget(m_points);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    CreateButton = new QPushButton(this);
    CreateButton->setObjectName(QStringLiteral("CreateButton"));
    CloseButton = new QPushButton(this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    buttons->addStretch();
    buttons->addWidget(CreateButton);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    connect(CreateButton, &QPushButton::clicked, this, [this] { CreateButtonClick(); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
    // Translate touches the labels and buttons, so this comes after they are created. The callback
    // captures this, so the registration is a member and goes with the dialog.
    m_translation = std::make_unique<TranslationStepRegistration>(store, TranslationSlot::RasterOutputDlg,
                                                                  [this] { Translate(); });
    Translate();
}

TRasterOutputDlg::~TRasterOutputDlg() = default;

void TRasterOutputDlg::Translate()
{
    setWindowTitle(m_store.GetText(39000));
    ScaleLabel->setText(m_store.GetText(39001));
    m_points->setText(m_store.GetText(39002));
    CreateButton->setText(m_store.GetText(39010));
    CloseButton->setText(m_store.GetText(39011));
}

std::optional<double> TRasterOutputDlg::Factor() const
{
    bool ok = false;
    const double factor = QLocale().toDouble(ScaleMMPTEdit->text().trimmed(), &ok);
    // The negated comparison also turns away NaN, for which factor <= 0 would be false.
    if (!ok || !(factor > 0)) {
        ShowMessage({m_store.GetText(30523).arg(m_store.GetText(39012)), MessageText(51), MessageIcon::Error,
                     MessageButton::Ok});
        return std::nullopt;
    }
    return factor;
}

void TRasterOutputDlg::CreateButtonClick()
{
    const std::optional<double> factor = Factor();
    if (!factor) {
        ScaleMMPTEdit->setFocus();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const OutputResult result = OutputHpglRaster(*factor);
    QApplication::restoreOverrideCursor();
    // The cursor is back to normal before OutputDone runs. A cancelled output skips the callback.
    if (result != OutputResult::Cancelled && OutputDone)
        OutputDone();
}

} // namespace lx
