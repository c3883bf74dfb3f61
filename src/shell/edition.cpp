/*
 * Turns the first command-line parameter into an edition number, and that number into the
 * program's title, its window caption and the text number for symbol files. A word that names an
 * edition is not taken for a file to open, so the two readings of the parameter exclude each
 * other. Numbers other than 0 and 2 get the same texts as 1.
 */
#include "shell/edition.h"

namespace lx {

int EditionState = 1;
const QString ProgramVersionText = QStringLiteral("2.70");

namespace {

// The company names that follow the product names.
const char *const kEarlierMaker = "Brakmel Graviersysteme";
const char *const kMaker = "Ludex Schildertechnik";
const char *const kMakerShortName = "Ludex";
const char *const kPartnerEdition = "Velmora";

} // namespace

int EditionFromArguments(const QStringList &arguments)
{
    // Entry 0 is the program itself, so a list of one entry carries no parameter.
    if (arguments.size() < 2)
        return 1;
    const QString &first = arguments.at(1);
    if (first == QLatin1String("OEM0"))
        return 0;
    if (first == QLatin1String("OEM2"))
        return 2;
    // "OEM1", a file name and an unknown word such as "OEM3" all end here.
    return 1;
}

bool IsEditionWord(const QString &parameter)
{
    return parameter == QLatin1String("OEM0") || parameter == QLatin1String("OEM1")
           || parameter == QLatin1String("OEM2");
}

QString CommandLineFileArgument(const QStringList &arguments)
{
    // "OEM2" gives an empty string; "sign.qxf" comes back as it stands.
    if (arguments.size() < 2 || IsEditionWord(arguments.at(1)))
        return {};
    return arguments.at(1);
}

QString ApplicationTitleForEdition(int edition)
{
    switch (edition) {
    case 0: return QStringLiteral("BRAKMEL 3.0 - ") + QLatin1String(kEarlierMaker);
    case 2: return QStringLiteral("Ludex");
    default: return QStringLiteral("Ludex - ") + QLatin1String(kMaker);
    }
}

QString MainWindowCaptionForEdition(int edition)
{
    switch (edition) {
    case 0: return QStringLiteral("BRAKMEL LABEL 3.0 - ") + QLatin1String(kEarlierMaker);
    case 2: return QStringLiteral("Ludex - ") + QLatin1String(kPartnerEdition);
    default:
        return QStringLiteral("LUDEX ") + ProgramVersionText + QStringLiteral(" - ") + QLatin1String(kMakerShortName);
    }
}

int SymbolFileTypeTextForEdition(int edition)
{
    // Only the earlier maker's edition calls them by its own product's name.
    return edition == 0 ? 21001 : 21011;
}

} // namespace lx
