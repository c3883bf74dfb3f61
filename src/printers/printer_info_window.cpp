/*
 * Builds a non-modal dialog with one caption and one value label per row, and fills it from
 * PrinterInfoFor. Captions change with the language through Translate, while values are read anew
 * by Refresh on each show, on the refresh button and after a language change in a visible window.
 * Captions, object names and values are matched by row index alone.
 */
#include "printers/printer_info_window.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "printers/printer_info.h"

namespace lx {

namespace {

// Caption text numbers of the rows.
constexpr int CaptionTexts[TPrinterInfoWin::RowCount] = {97262, 97263, 97264, 97265, 97266, 97267, 97268,
                                                         97269, 97270, 97271, 97272, 97273, 97274};
// Same order as CaptionTexts and the values array in Refresh; a row added or moved in one must
// change in all three. The names become object names such as "OffsetXCaption" and "OffsetXValue".
const char *const RowNames[TPrinterInfoWin::RowCount] = {
    "Printer", "LogicalWidth", "LogicalHeight", "PhysicalWidth", "PhysicalHeight", "OffsetX", "OffsetY",
    "PixelsX", "PixelsY",        "LeftMargin",  "RightMargin",    "SmallestPaper", "LargestPaper"};

} // namespace

TPrinterInfoWin::TPrinterInfoWin(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , RefreshButton(new QPushButton)
    , CloseButton(new QPushButton)
    , m_store(store)
    , m_translation(store, TranslationSlot::ControlPrinterDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("PrinterInfoWin"));
    setModal(false);
    RefreshButton->setObjectName(QStringLiteral("RefreshButton"));
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    // The grid and its labels have no parent yet; they get this dialog as owner once the grid
    // joins the dialog's layout below.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    for (int i = 0; i < RowCount; ++i) {
        Captions[std::size_t(i)] = new QLabel;
        Captions[std::size_t(i)]->setObjectName(QLatin1String(RowNames[i]) + QStringLiteral("Caption"));
        Values[std::size_t(i)] = new QLabel;
        Values[std::size_t(i)]->setObjectName(QLatin1String(RowNames[i]) + QStringLiteral("Value"));
        Values[std::size_t(i)]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(Captions[std::size_t(i)], i, 0);
        grid->addWidget(Values[std::size_t(i)], i, 1);
    }
    grid->setColumnMinimumWidth(1, 200);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(RefreshButton);
    row->addWidget(CloseButton);
    layout->addLayout(row);
    connect(RefreshButton, &QPushButton::clicked, this, &TPrinterInfoWin::Refresh);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
    // Comes last because Translate writes to every caption and both buttons, which must exist by
    // then.
    Translate();
}

void TPrinterInfoWin::Translate()
{
    setWindowTitle(m_store.GetText(97261));
    for (int i = 0; i < RowCount; ++i)
        Captions[std::size_t(i)]->setText(m_store.GetText(CaptionTexts[i]));
    RefreshButton->setText(m_store.GetText(97275));
    CloseButton->setText(m_store.GetText(123));
    // A hidden window skips the printer query; showEvent catches up. A visible one needs it
    // because the text for an unknown printer is in the old language.
    if (isVisible())
        Refresh();
}

void TPrinterInfoWin::Refresh()
{
    const TPrinterInfoTexts t = PrinterInfoFor(PrinterInfoPrinterName());
    const QString unknown = t.Known ? QString() : m_store.GetText(97278);
    const QString values[RowCount] = {t.Name,       t.PrintableWidth, t.PrintableHeight, t.PageWidth, t.PageHeight,
                                      t.OffsetX,    t.OffsetY,        t.DpiX,            t.DpiY,      t.LeftMargin,
                                      t.RightMargin, t.SmallestPaper, t.LargestPaper};
    for (int i = 0; i < RowCount; ++i) {
        QString v = values[i];
        if (v.isEmpty())
            v = i == 0 ? unknown : QStringLiteral("-");
        // Replaces whatever the name row got above: for a missing printer "Lab" it reads "Lab (",
        // text 97278 and ")", while the other rows, being empty, show "-".
        if (i == 0 && !t.Known)
            v = t.Name + QStringLiteral(" (") + unknown + QLatin1Char(')');
        Values[std::size_t(i)]->setText(v);
    }
}

void TPrinterInfoWin::showEvent(QShowEvent *event)
{
    // Runs before the base handler, so the labels hold current values for the job and printer of
    // this moment.
    Refresh();
    QDialog::showEvent(event);
}

TPrinterInfoWin &PrinterInfoWin(QWidget *parent)
{
    static QPointer<TPrinterInfoWin> window;
    // The QPointer turns null when the window is destroyed, for example with its parent, and the
    // next call then builds a new one. While a window exists, the parent passed in is ignored.
    if (!window)
        window = new TPrinterInfoWin(LanguagePropertyDialog(), parent);
    return *window;
}

} // namespace lx
