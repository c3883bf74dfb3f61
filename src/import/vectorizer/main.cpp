// ludex-vectorize: traces pictures into outlines for the program's import.
//   ludex-vectorize [--language N] [--program-folder DIR] [--out-dir DIR]
//       the window; "Use and close" writes DIR/BRAKMEL.PLT.
//   ludex-vectorize --trace in.png [--threshold 128] --out file.plt
//       the same without a window.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include <cstdio>

#include "i18n/language_text_store.h"
#include "outline_trace.h"
#include "vectorize_window.h"

using namespace lx;

// Returns 0 after a successful trace, 1 when the trace fails and 2 for a missing --out or a bad
// threshold; with the window, the result of the event loop.
int main(int argc, char **argv)
{
    bool headless = false;
    // The mode must be known before an application object exists: the window needs a QApplication,
    // while tracing gets by with a QCoreApplication, which needs no display. Hence this plain scan
    // ahead of the parser.
    for (int i = 1; i < argc; ++i)
        headless = headless || qstrcmp(argv[i], "--trace") == 0;
    if (headless) {
        QCoreApplication app(argc, argv);
        QCommandLineParser parser;
        const QCommandLineOption trace(QStringLiteral("trace"), QStringLiteral("Picture to trace."),
                                       QStringLiteral("file"));
        const QCommandLineOption threshold(QStringLiteral("threshold"), QStringLiteral("Grey below which is ink."),
                                           QStringLiteral("0-255"), QStringLiteral("128"));
        const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Plot file to write."),
                                     QStringLiteral("file"));
        parser.addOptions({trace, threshold, out});
        // Ends the program itself on an unknown option or a missing value, so the code below sees
        // only arguments that parsed.
        parser.process(app);
        bool number = false;
        const int level = parser.value(threshold).toInt(&number);
        // Without --threshold the default 128 passes; "abc" leaves number false, and 256 fails the
        // range test.
        if (!parser.isSet(out) || !number || level < 0 || level > 255) {
            std::fputs("usage: ludex-vectorize --trace in.png --threshold 0..255 --out file.plt\n", stderr);
            return 2;
        }
        QString error;
        if (!vectorizer::TraceFileToPlot(parser.value(trace), level, parser.value(out), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }

    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption language(QStringLiteral("language"), QStringLiteral("Language index."),
                                      QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption folder(QStringLiteral("program-folder"), QStringLiteral("Folder of the language files."),
                                    QStringLiteral("dir"));
    const QCommandLineOption outDir(QStringLiteral("out-dir"), QStringLiteral("Folder of the plot file."),
                                    QStringLiteral("dir"));
    parser.addOptions({language, folder, outDir});
    parser.process(app);

    TLanguagePropertyDialog &texts = LanguagePropertyDialog();
    // Without --program-folder, the parent of the executable's own folder is taken.
    texts.PlainOptions().programFolder = parser.isSet(folder)
                                             ? parser.value(folder)
                                             : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(".."));
    // An omitted option gives 1, a text that is no number gives 0.
    texts.PlainOptions().languageIndex = parser.value(language).toInt();
    // Comes after the folder and index are set, and before the window that looks up its texts
    // through GetText.
    texts.OpenLanguageFiles();

    const QString dir = parser.isSet(outDir) ? parser.value(outDir) : QDir::currentPath();
    // Built after app, since Qt allows no widget without a QApplication, and destroyed before it.
    vectorizer::TVectorizeWindow window(QDir(dir).filePath(QStringLiteral("BRAKMEL.PLT")),
                                        [&texts](int n) { return texts.GetText(n); });
    window.resize(720, 560);
    window.show();
    // By default Qt leaves this loop when the last window is closed.
    return app.exec();
}
