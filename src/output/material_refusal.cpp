/*
 * Builds the refusal text from the job's plate and material sizes and two language texts, and
 * changes nothing in the job.
 */
#include "output/material_refusal.h"

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "settings/length_fields.h"

namespace lx {

QString MaterialRefusalMessage(const TBMJob &job, const TLanguagePropertyDialog &texts)
{
    // A job factor of 0 or less leaves the current unit untouched; a job factor without a name
    // keeps the current name.
    TLengthUnit unit = CurrentLengthUnit();
    if (job.UnitFactor > 0) {
        unit.factor = job.UnitFactor;
        if (!job.UnitName.isEmpty())
            unit.name = job.UnitName;
    }
    const auto length = [&unit](double v) { return LengthText(v, unit); };
    // The caption of the button that opens the material window, as a name.
    QString window = texts.GetText(783);
    // Turns a caption such as "&Material..." into "Material".
    window.remove(QLatin1Char('&'));
    while (window.endsWith(QLatin1Char('.')) || window.endsWith(QChar(0x2026)))
        window.chop(1);
    const TBMObject &plate = job.Plate();
    const TPrinterLayout &layout = job.PrinterLayout;
    return texts.GetText(27700) + QStringLiteral("\n\n")
           + texts.GetText(27703)
                 .arg(length(plate.Width), length(plate.Height), unit.name, length(layout.MaterialWidth),
                      length(layout.MaterialLength), window.trimmed());
}

} // namespace lx
