/*
 * Lets the user pick a printer, a scale and the report parts, then prints the picture and, if
 * asked, the report as two separate documents. PrinterName ties the steps together: Execute sets
 * it to the default printer, SetupButtonClick may replace it while the dialog is open, and each
 * print step opens its own QPrinter on it. Both steps take their data from CurrentJob, and the
 * picture goes first, because its failure cancels the report.
 */
#include "printers/printing_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/notifier.h"
#include "platform/printer_service.h"
#include "printers/print_run.h"
#include "settings/dialog_controls_widget.h"

namespace lx {

namespace {

// The printer on A4 in its default settings; false when it is no printer.
bool PreparePrinter(QPrinter &printer, const QString &name, const QString &pdfFile)
{
    if (!SelectPrinter(printer, name, pdfFile))
        return false;
    // The print steps measure the printable area from this page layout, so A4 has to be set before
    // they read it.
    printer.setPageSize(QPageSize(QPageSize::A4));
    return true;
}

} // namespace

TPrintingDialog::TPrintingDialog(TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent), m_store(store), m_translation(store, TranslationSlot::PrintingDialog, [this] { Translate(); })
{
    setObjectName(QStringLiteral("PrintingDialog"));
    PrinterLabel = Named(new QLabel, "PrinterLabel");
    PrinterNameLabel = Named(new QLabel, "PrinterNameLabel");
    SetupButton = Named(new QPushButton, "SetupButton");
    ScaleGroup = Named(new QGroupBox, "ScaleGroup");
    NoScaleRadioButton = Named(new QRadioButton, "NoScaleRadioButton");
    FitToPageRadioButton = Named(new QRadioButton, "FitToPageRadioButton");
    ScaleToRadioButton = Named(new QRadioButton, "ScaleToRadioButton");
    PrintSizeEdit = Named(new QLineEdit(QStringLiteral("100")), "PrintSizeEdit");
    PrintSizeEdit->setMaximumWidth(80);
    NoScaleRadioButton->setChecked(true);
    ReportGroup = Named(new QGroupBox, "ReportGroup");
    CommentCheckBox = Named(new QCheckBox, "CommentCheckBox");
    TextCheckBox = Named(new QCheckBox, "TextCheckBox");
    GraphicCheckBox = Named(new QCheckBox, "GraphicCheckBox");

    auto *printerRow = new QHBoxLayout;
    printerRow->addWidget(PrinterLabel);
    printerRow->addWidget(PrinterNameLabel, 1);
    printerRow->addWidget(SetupButton);
    auto *scale = new QVBoxLayout(ScaleGroup);
    scale->addWidget(NoScaleRadioButton);
    scale->addWidget(FitToPageRadioButton);
    auto *percentRow = new QHBoxLayout;
    percentRow->addWidget(ScaleToRadioButton);
    percentRow->addWidget(PrintSizeEdit);
    percentRow->addWidget(new QLabel(QStringLiteral("%")));
    percentRow->addStretch();
    // Joining the row to the group's layout makes ScaleGroup the parent of its widgets too. Qt
    // makes radio buttons exclude each other by common parent, so without this ScaleToRadioButton
    // could stay checked beside the other two.
    scale->addLayout(percentRow);
    auto *report = new QVBoxLayout(ReportGroup);
    report->addWidget(CommentCheckBox);
    report->addWidget(TextCheckBox);
    report->addWidget(GraphicCheckBox);
    auto *groups = new QHBoxLayout;
    groups->addWidget(ScaleGroup);
    groups->addWidget(ReportGroup);
    auto *page = new QVBoxLayout(contentArea());
    page->setContentsMargins(0, 0, 0, 0);
    page->addLayout(printerRow);
    page->addLayout(groups);

    connect(SetupButton, &QPushButton::clicked, this, &TPrintingDialog::SetupButtonClick);
    // textEdited fires for typing but not for setText, so only the user's own input switches to
    // the percentage.
    connect(PrintSizeEdit, &QLineEdit::textEdited, this, [this] { ScaleToRadioButton->setChecked(true); });
    // Translate writes to the controls, so it can run only after all of them exist.
    Translate();
}

void TPrintingDialog::Translate()
{
    const TLanguagePropertyDialog &t = m_store;
    setWindowTitle(t.GetText(38700));
    OKButton->setText(t.GetText(178));
    CancelButton->setText(t.GetText(179));
    SetupButton->setText(t.GetText(38701));
    PrinterLabel->setText(t.GetText(38702));
    NoScaleRadioButton->setText(t.GetText(38703));
    FitToPageRadioButton->setText(t.GetText(38704));
    ScaleToRadioButton->setText(t.GetText(38705));
    ReportGroup->setTitle(t.GetText(38706));
    CommentCheckBox->setText(t.GetText(38707));
    TextCheckBox->setText(t.GetText(38708));
    GraphicCheckBox->setText(t.GetText(38709));
    ScaleGroup->setTitle(t.GetText(98264));
}

// The suffix keeps the picture's file and the report's file apart; without a job the name is built
// from an empty file name.
QString TPrintingDialog::PdfFile(const QString &suffix) const
{
    return PdfPrinterFileName(CurrentJob ? CurrentJob->FileName : QString(), suffix);
}

void TPrintingDialog::Execute()
{
    // A printer chosen through Setup lasts for one showing only, since the next Execute starts
    // from the default again.
    PrinterName = CurrentPrinterService().DefaultPrinterName();
    PrinterNameLabel->setText(PrinterName);
    if (exec() != QDialog::Accepted)
        return;
    if (!PrintBitmap())
        return;
    // Lets waiting events such as repaints run between the two blocking print steps.
    QCoreApplication::processEvents();
    if (CommentCheckBox->isChecked() || TextCheckBox->isChecked() || GraphicCheckBox->isChecked())
        PrintReport();
}

std::optional<double> TPrintingDialog::ScaleFactor(int printableWidthCm, int printableHeightCm,
                                                   std::int32_t objectWidth, std::int32_t objectLength)
{
    PrintScale scale = PrintScale::AsInDocument;
    double percent = 100;
    if (FitToPageRadioButton->isChecked()) {
        scale = PrintScale::FitToPage;
    } else if (ScaleToRadioButton->isChecked()) {
        scale = PrintScale::Percent;
        bool ok = false;
        percent = PrintSizeEdit->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || percent <= 0) {
            const QString message = m_store.GetText(97001);
            // The text may come without a placeholder; arg is then left out, as Qt warns about an
            // argument with no place to go.
            ShowError(message.contains(QLatin1String("%1")) ? message.arg(m_store.GetText(38705)) : message);
            return std::nullopt;
        }
    }
    return PrintScaleFactor(scale, percent, printableWidthCm, printableHeightCm, objectWidth, objectLength);
}

bool TPrintingDialog::PrintBitmap()
{
    if (!CurrentJob)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    if (!PreparePrinter(printer, PrinterName, PdfFile(QStringLiteral(" - Bild")))) {
        ShowError(m_store.GetText(97000));
        return false;
    }
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    std::int32_t w = 0, l = 0;
    PrintedObjectSize(*CurrentJob, w, l);
    // The fit works on whole centimetres: 4500 dots at 600 dpi are 19.05 cm and count as 19.
    const std::optional<double> factor =
        ScaleFactor(DotsToCentimetres(area.width(), printer.logicalDpiX()),
                    DotsToCentimetres(area.height(), printer.logicalDpiY()), w, l);
    // ScaleFactor has already shown its message, so none is added here.
    if (!factor)
        return false;
    QString failure;
    if (!PrintPicture(printer, Picture, *factor, w, l, &failure,
                      [this] { return PdfFile(QStringLiteral(" - Bild")); })) {
        // failure stays empty when the painter could not start; the general text stands in for it
        // then.
        ShowError(failure.isEmpty() ? m_store.GetText(97000) : failure);
        return false;
    }
    return true;
}

// Uses a fresh QPrinter, so the report is a document of its own with its own PDF name, even when
// the picture went to the same printer.
bool TPrintingDialog::PrintReport()
{
    if (!CurrentJob)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    if (!PreparePrinter(printer, PrinterName, PdfFile(QStringLiteral(" - Bericht")))) {
        ShowError(m_store.GetText(97000));
        return false;
    }
    TReportParts parts;
    parts.Comments = CommentCheckBox->isChecked();
    parts.Texts = TextCheckBox->isChecked();
    parts.Graphics = GraphicCheckBox->isChecked();
    QString failure;
    if (!PrintReportLines(printer, BuildJobReport(*CurrentJob, parts), &failure,
                          [this] { return PdfFile(QStringLiteral(" - Bericht")); })) {
        ShowError(failure.isEmpty() ? m_store.GetText(97000) : failure);
        return false;
    }
    return true;
}

void TPrintingDialog::SetupButtonClick()
{
    // The PDF printer has no settings of a system queue to show.
    if (IsPdfPrinter(PrinterName))
        return;
    // This printer only serves the setup dialog and prints nothing, hence the empty file name.
    QPrinter printer(QPrinter::HighResolution);
    if (!PreparePrinter(printer, PrinterName, QString()))
        return;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString chosen = printer.printerName();
    // An empty name or one the printer service does not list is dropped, and the printer chosen
    // before stays.
    if (!chosen.isEmpty() && CurrentPrinterService().PrinterNames().contains(chosen)) {
        PrinterName = chosen;
        PrinterNameLabel->setText(PrinterName);
    }
}

} // namespace lx
