// How long ApplyLanguage takes over a full-size ENGLISH.INI with a few
// hundred windows registered. Prints figures; not a test.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "i18n/language_text_store.h"
#include "platform/code_page.h"

namespace {

constexpr int kTexts = 6000; // about what every window of the program will need
constexpr int kSteps = 300;
constexpr int kTextsPerStep = 20;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;

    // The real ENGLISH.INI, grown with generated texts to full size.
    QFile real(QStringLiteral(LUDEX_PROGRAM_DIR "/ENGLISH.INI"));
    QByteArray english = real.open(QIODevice::ReadOnly) ? real.readAll() : QByteArray("[GEN]\r\n");
    const int realLines = int(english.count('\n'));
    for (int n = 50000; n < 50000 + kTexts - realLines; ++n)
        english += QByteArray::number(n) + "=Generated text number " + QByteArray::number(n) + " of the bench\r\n";
    const QString path = folder.filePath(QStringLiteral("ENGLISH.INI"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(english);
    file.close();

    lx::TLanguagePropertyDialog store;
    store.PlainOptions().programFolder = folder.path();

    std::vector<std::vector<QString>> windows(kSteps, std::vector<QString>(kTextsPerStep));
    for (int s = 0; s < kSteps; ++s) {
        const auto slot = lx::TranslationSlot(s % int(lx::TranslationSlotCount));
        store.RegisterTranslationStep(slot, [&store, &texts = windows[s], s] {
            for (int i = 0; i < kTextsPerStep; ++i)
                texts[i] = store.GetText(50000 + (s * kTextsPerStep + i) % 5000);
        });
    }

    QElapsedTimer timer;
    timer.start();
    store.ApplyLanguage();
    const double first = timer.nsecsElapsed() / 1e6;

    std::vector<double> unchanged;
    std::vector<double> changed;
    for (int run = 0; run < 20; ++run) {
        timer.restart();
        store.ApplyLanguage();
        unchanged.push_back(timer.nsecsElapsed() / 1e6);

        // A file edited on disk is parsed again.
        file.open(QIODevice::WriteOnly);
        file.write(english + "99999=edit " + QByteArray::number(run) + "\r\n");
        file.close();
        timer.restart();
        store.ApplyLanguage();
        changed.push_back(timer.nsecsElapsed() / 1e6);
    }

    std::printf("ApplyLanguage, %d texts in ENGLISH.INI, %d steps fetching %d texts each:\n", kTexts, kSteps,
                kTextsPerStep);
    std::printf("  first run (file parsed):        %.2f ms\n", first);
    std::printf("  file unchanged (median of 20):  %.2f ms\n", Median(unchanged));
    std::printf("  file changed (median of 20):    %.2f ms, worst %.2f ms\n", Median(changed),
                *std::max_element(changed.begin(), changed.end()));
    return 0;
}
