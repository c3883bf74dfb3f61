// Builds the program's own engraving fonts from the Hershey fonts at build
// time: make_engraving_fonts --hershey-dir <folder of .jhf files> --out <font folder>
#include "font_composer.h"
#include "hershey_font.h"

#include "platform/atomic_file.h"
#include "render/engraving_font.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <memory>

using namespace lx;
using namespace lx::fonttool;

namespace {

// One font to build: the output file, the Hershey file it is drawn from and the settings for the
// composer. Several faces may share a source, as the rowmans ones do.
struct Face {
    const char *fileName;
    const char *source;
    // The composer refers to these rather than copying them, so they must outlive its run; the
    // static table sees to that.
    FaceOptions options;
};

// Weight and slant shape only the parts the composer draws itself, not the strokes taken from the
// source. A slant of 0.3 moves a point 21 units above the baseline 6.3 units to the right. With
// utility set, symbols replace some ASCII characters, which is why that face has a preview text of
// its own.
FaceOptions Options(const char *id, int weight = 1, double slant = 0, bool utility = false,
                    const char *preview = "AaBb12")
{
    FaceOptions o;
    o.IdText = QString::fromLatin1(id);
    o.InfoText = QStringLiteral("Converted from the Hershey fonts; see Hershey-Fonts-Acknowledgement.txt");
    o.PreviewText = QString::fromLatin1(preview);
    o.Weight = weight;
    o.Slant = slant;
    o.UtilitySymbols = utility;
    return o;
}

// Texts name their font by file name and the names are compared exactly.
const Face Faces[] = {
    {"Norm West 1L (1451-3).QV2", "rowmans.jhf", Options("Norm West 1L")},
    {"Helvet1.qv2", "rowmans.jhf", Options("Helvet1")},
    {"VUtility.qv2", "rowmans.jhf", Options("VUtility", 1, 0, true, "~rbc}s")},
    {"Hershey Simplex.QV2", "rowmans.jhf", Options("Hershey Simplex")},
    {"Hershey Duplex.QV2", "rowmand.jhf", Options("Hershey Duplex", 2)},
    {"Hershey Triplex.QV2", "rowmant.jhf", Options("Hershey Triplex", 3)},
    {"Hershey Script.QV2", "scripts.jhf", Options("Hershey Script", 1, 0.3)},
};

// Written beside the fonts because the terms quoted in it require the acknowledgements to go with
// the font data. Adjacent literals join without a break, so each line needs its own newline.
const char Acknowledgement[] =
    "Engraving fonts of Ludex\n"
    "========================\n"
    "\n"
    "The engraving fonts in this folder (*.QV2) were converted from the Hershey\n"
    "fonts as distributed in Debian's hershey-fonts-data package. The accented\n"
    "letters of Latin-1 and Latin Extended-A, the ligatures and letters with\n"
    "a stroke, the sharp s, the degree, euro and micro signs and the arrows\n"
    "and marks of VUtility.qv2 were composed or drawn for Ludex.\n"
    "\n"
    "The distribution terms of the Hershey font data require these\n"
    "acknowledgements to be distributed with the font data:\n"
    "\n"
    "  - The Hershey Fonts were originally created by Dr.\n"
    "    A. V. Hershey while working at the U. S.\n"
    "    National Bureau of Standards.\n"
    "  - The format of the Font data in this distribution\n"
    "    was originally created by\n"
    "      James Hurt\n"
    "      Cognition, Inc.\n"
    "      900 Technology Park Drive\n"
    "      Billerica, MA 01821\n"
    "      (mit-eddie!ci-dandelion!hurt)\n"
    "\n"
    "The terms in full, as the source distribution states them:\n"
    "\n"
    " This distribution of the Hershey Fonts may be used by anyone for\n"
    " any purpose, commercial or otherwise, providing that:\n"
    " \t1. The following acknowledgements must be distributed with\n"
    " \t\tthe font data:\n"
    " \t\t- The Hershey Fonts were originally created by Dr.\n"
    " \t\t\tA. V. Hershey while working at the U. S.\n"
    " \t\t\tNational Bureau of Standards.\n"
    " \t\t- The format of the Font data in this distribution\n"
    " \t\t\twas originally created by\n"
    " \t\t\t\tJames Hurt\n"
    " \t\t\t\tCognition, Inc.\n"
    " \t\t\t\t900 Technology Park Drive\n"
    " \t\t\t\tBillerica, MA 01821\n"
    " \t\t\t\t(mit-eddie!ci-dandelion!hurt)\n"
    " \t2. The font data in this distribution may be converted into\n"
    " \t\tany other format *EXCEPT* the format distributed by\n"
    " \t\tthe U.S. NTIS (which organization holds the rights\n"
    " \t\tto the distribution and use of the font data in that\n"
    " \t\tparticular format). Not that anybody would really\n"
    " \t\t*want* to use their format... each point is described\n"
    " \t\tin eight bytes as \"xxx yyy:\", where xxx and yyy are\n"
    " \t\tthe coordinate values as ASCII numbers.\n";

// Returns 2, so that a calling build can tell a wrong command line from a failed conversion, which
// returns 1.
int Usage()
{
    std::fprintf(stderr, "usage: make_engraving_fonts --hershey-dir <folder> --out <folder>\n");
    return 2;
}

} // namespace

// Takes the two folders from the command line, then reads, composes and saves each face of the
// table in turn. The acknowledgement comes last, so a run writes it only once all its faces are
// saved.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString hersheyDir, outDir;
    for (int i = 1; i < args.size(); ++i) {
        // The value is taken by stepping i past it. An option that ends the command line has no
        // value and falls through to the usage message, as does an unknown word; of a repeated
        // option the last one counts.
        if (args[i] == QLatin1String("--hershey-dir") && i + 1 < args.size())
            hersheyDir = args[++i];
        else if (args[i] == QLatin1String("--out") && i + 1 < args.size())
            outDir = args[++i];
        else
            return Usage();
    }
    // An option given with an empty value counts as missing too.
    if (hersheyDir.isEmpty() || outDir.isEmpty())
        return Usage();

    try {
        // An existing folder is no error here, so the tool can run again over its earlier output.
        if (!QDir().mkpath(outDir))
            throw std::runtime_error("cannot create " + outDir.toStdString());
        for (const Face &face : Faces) {
            const HFont source = ReadHersheyFont(QDir(hersheyDir).filePath(QString::fromLatin1(face.source)));
            // Each face needs a new object, since the composer expects an empty font and clears
            // only the codes it stores.
            auto font = std::make_unique<TEngravingFontV2>();
            ComposeEngravingFont(source, face.options, *font);
            QString error;
            const QString path = QDir(outDir).filePath(QString::fromLatin1(face.fileName));
            // The composer stamps the font as version 4.2, so the format asked for here has to
            // change together with those numbers.
            if (!SaveQv2File(*font, path, Qv2Version::V42, &error))
                throw std::runtime_error("cannot write " + path.toStdString() + ": " + error.toStdString());
        }
        QString error;
        // Each font's info text names this file, so a new name must be set in Options as well.
        const QString ackPath = QDir(outDir).filePath(QStringLiteral("Hershey-Fonts-Acknowledgement.txt"));
        if (!WriteFileAtomically(ackPath, QByteArray(Acknowledgement), &error))
            throw std::runtime_error("cannot write " + ackPath.toStdString() + ": " + error.toStdString());
    } catch (const std::exception &e) {
        // The first failure ends the run: later faces are not attempted, and those already saved
        // stay in the folder.
        std::fprintf(stderr, "make_engraving_fonts: %s\n", e.what());
        return 1;
    }
    return 0;
}
