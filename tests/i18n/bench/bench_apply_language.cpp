// How long ApplyLanguage takes: over the program's real windows, every one
// constructed, switching between German and English (goal: under 100 ms);
// then over a full-size ENGLISH.INI with a few hundred generated steps.
// Runs headless. Prints figures; not a test.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "editor/optimize_curve_dialog.h"
#include "editor/properties/engraving_properties_window.h"
#include "editor/properties/object_properties_window.h"
#include "editor/properties/text_alignment_dialog.h"
#include "i18n/language_dialog.h"
#include "i18n/language_text_store.h"
#include "platform/code_page.h"
#include "render/engraving_fonts_missing_window.h"
#include "settings/browse_folder_dialog.h"
#include "settings/configuration_dialog.h"
#include "settings/display_options_dialog.h"
#include "settings/editor_options_dialog.h"
#include "settings/engrave_parameter_dialog.h"
#include "settings/folder_property_dialog.h"
#include "settings/laser_parameter_dialog.h"
#include "settings/machine_property_dialog.h"
#include "settings/object_defaults_dialog.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "settings/progress_window.h"
#include "settings/user_data.h"
#include "settings/users_login_dialog.h"
#include "settings/users_manager_window.h"
#include "shell/about_dialog.h"
#include "shell/main_window.h"
#include "shell/open_dialog.h"
#include "shell/program_start_view.h"
#include "shell/start_dialog.h"
#include "shell/startup_services.h"
#include "support/bench_program_folders.h"

namespace {

constexpr int kTexts = 6000; // about what every window of the program will need
constexpr int kSteps = 300;
constexpr int kTextsPerStep = 20;

// Takes a copy, so the sort leaves the caller's order alone. The list must not be empty. With an
// even count it gives the upper of the two middle values: for 20 runs v[10], the 11th smallest.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The program started in folders of its own (as the start-up benchmark
// does), every window that has a translation step made, and the language
// switched back and forth. False when the program does not start.
bool RealWindows()
{
    // Declared first and so removed last, after the form and the services that work in these
    // folders are gone.
    QTemporaryDir root;
    lx::bench::LayOutProgramFolders(root.path(), QStringLiteral(LUDEX_PROGRAM_DIR));

    std::unique_ptr<lx::TForm1> form = lx::StartProgram({QStringLiteral("ludex")});
    if (!form)
        return false;
    // This is the program's own store, so the steps the main window registered at start are run
    // and timed as well.
    lx::TLanguagePropertyDialog &store = lx::LanguagePropertyDialog();
    {
        // The inner block destroys all these windows before the form is closed and the services
        // are reset, because they hold references to the store, the options and users. For the
        // same reason users comes before the windows that take it.
        lx::TUserData users;
        lx::TOptimizeCurveDlg optimizeCurve(store);
        lx::LanguageDialog language(store);
        lx::TFontsMissingWin fontsMissing(store);
        lx::TSendProgressWin progress(store);
        lx::TSelectUserWin selectUser(users, store);
        lx::TUsrManWin userManager(users, store);
        lx::TAboutDlg about(store);
        lx::TProgramOption &options = *lx::ProgramOptions;
        lx::TPrgConfigDialog configuration(options, store);
        lx::TDisplaySetupWin display(options, store);
        lx::TEditOptWin editorOptions(options, store);
        lx::TStandardWin objectDefaults(options, store);
        lx::TMachinePropertyDialog machine(options, store);
        lx::TGGISPropertyDialog ggis(options, store);
        lx::TLaserparameter laser(options, store);
        lx::TGravParaWin engraveParameters(options, store);
        lx::TFolderPropertyDialog folders(options, store);
        lx::TBrowseFolderDialog browse(store);
        lx::TObjektSettings objectProperties(form.get(), store);
        lx::TGravPropWin engravingProperties(nullptr, store);
        lx::TAusrichtungDialog alignment(nullptr, store);
        lx::TExtOpenDialog open(nullptr, store);
        lx::TNewDialog start(store);

        std::vector<double> times;
        // The index alternates, so each run after the first really changes the language. Eleven is
        // odd, so the median is one true middle value, v[5].
        for (int run = 0; run < 11; ++run) {
            // The language is set before the timer starts, so only ApplyLanguage itself is
            // measured.
            store.Options().SetLanguageIndex(run % 2 == 0 ? 0 : 1); // English, German
            QElapsedTimer timer;
            timer.start();
            store.ApplyLanguage();
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        const double m = Median(times);
        std::printf("ApplyLanguage over the program's windows (%d steps registered), German <-> English:\n",
                    store.RegisteredStepCount());
        // The last figure is the share of the goal used: a median of 25 ms prints 0.25, and
        // anything above 1 misses it.
        std::printf("  median of %zu: %.2f ms; goal 100 ms: %.2f of the goal\n", times.size(), m, m / 100.0);
    }
    // With the attribute set, close() would have the form deleted by Qt, and the unique_ptr would
    // then delete it a second time.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->close();
    form.reset();
    // The services go last, when neither the windows nor the form are left to use them.
    lx::ResetAllServices();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication picks its platform plugin when constructed, so this must come first. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!RealWindows()) {
        std::printf("the program did not start\n");
        return 1;
    }
    QTemporaryDir folder;

    // The real ENGLISH.INI, grown with generated texts to full size.
    QFile real(QStringLiteral(LUDEX_PROGRAM_DIR "/ENGLISH.INI"));
    // Without the shipped file, a bare GEN heading remains, so that the generated keys still stand
    // in a section.
    QByteArray english = real.open(QIODevice::ReadOnly) ? real.readAll() : QByteArray("[GEN]\r\n");
    const int realLines = int(english.count('\n'));
    // Fills up to kTexts lines: with 2000 real lines, 4000 are added, numbered 50000 to 53999. If
    // the real file already has that many lines, nothing is added.
    for (int n = 50000; n < 50000 + kTexts - realLines; ++n)
        english += QByteArray::number(n) + "=Generated text number " + QByteArray::number(n) + " of the bench\r\n";
    const QString path = folder.filePath(QStringLiteral("ENGLISH.INI"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(english);
    file.close();

    lx::TLanguagePropertyDialog store;
    store.PlainOptions().programFolder = folder.path();

    // All rows are made up front, and the outer vector must not grow afterwards, since each step
    // keeps a reference to its own row.
    std::vector<std::vector<QString>> windows(kSteps, std::vector<QString>(kTextsPerStep));
    for (int s = 0; s < kSteps; ++s) {
        // The steps go round the slots in turn, so each slot gets about the same number.
        const auto slot = lx::TranslationSlot(s % int(lx::TranslationSlotCount));
        store.RegisterTranslationStep(slot, [&store, &texts = windows[s], s] {
            // Each step asks for 20 numbers in a row and the modulo wraps them after 5000: step 0
            // takes 50000 to 50019, and step 250 starts at 50000 again.
            for (int i = 0; i < kTextsPerStep; ++i)
                texts[i] = store.GetText(50000 + (s * kTextsPerStep + i) % 5000);
        });
    }

    QElapsedTimer timer;
    // This can be measured only once per store, because later runs no longer start from an unread
    // file. Hence there is no median for it.
    timer.start();
    store.ApplyLanguage();
    const double first = timer.nsecsElapsed() / 1e6;

    std::vector<double> unchanged;
    std::vector<double> changed;
    std::vector<double> raw;
    qint64 rawBytes = 0;
    for (int run = 0; run < 20; ++run) {
        // The file was last written before the previous ApplyLanguage call, in the first run as in
        // later ones, so this call finds it unchanged.
        timer.restart();
        store.ApplyLanguage();
        unchanged.push_back(timer.nsecsElapsed() / 1e6);

        // A file edited on disk is parsed again.
        file.open(QIODevice::WriteOnly);
        // The run number in the last line makes the content differ from the one before each time.
        // Writing happens outside the timed part.
        file.write(english + "99999=edit " + QByteArray::number(run) + "\r\n");
        file.close();
        timer.restart();
        store.ApplyLanguage();
        changed.push_back(timer.nsecsElapsed() / 1e6);

        // Baseline: the same file's bytes read raw.
        timer.restart();
        QFile bytes(path);
        // Opening the file is part of the baseline. If it fails, the printed size is 0 and shows
        // that the baseline is worthless.
        rawBytes = bytes.open(QIODevice::ReadOnly) ? bytes.readAll().size() : 0;
        raw.push_back(timer.nsecsElapsed() / 1e6);
    }

    std::printf("ApplyLanguage, %d texts in ENGLISH.INI, %d steps fetching %d texts each:\n", kTexts, kSteps,
                kTextsPerStep);
    std::printf("  first run (file parsed):        %.2f ms\n", first);
    std::printf("  file unchanged (median of 20):  %.2f ms\n", Median(unchanged));
    std::printf("  file changed (median of 20):    %.2f ms, worst %.2f ms\n", Median(changed),
                *std::max_element(changed.begin(), changed.end()));
    std::printf("  baseline, the file read raw (%lld bytes, median of 20): %.2f ms\n",
                static_cast<long long>(rawBytes), Median(raw));
    return 0;
}
