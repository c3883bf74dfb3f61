#pragma once
// The language text store: every text the program shows is fetched here by
// its number from the language file of the current language, with ENGLISH.INI
// as fallback. ApplyLanguage re-reads the files and runs the translation
// steps that the windows registered, so a change of language shows at once.
//
// The files are parsed when they are opened and looked up from memory; a
// lookup may run on any thread (the Auto-Job polling thread fetches status
// texts) while the main thread replaces the files.
//
// The texts come from data/language_texts.tsv, from which the build writes
// ENGLISH.INI and GERMAN.INI. Write text numbers as literals in GetText,
// GetTextPair and GetPlainText calls: a test finds them in the sources and
// checks that ENGLISH.INI holds every one.
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

class QTranslator;

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "i18n/language_file.h"
#include "i18n/language_table.h"
#include "i18n/translation_steps.h"

namespace lx {

// What the store needs of the program options. The options object implements
// it and hands itself over with SetOptions; until then the store uses its own
// PlainLanguageOptions. Reading and writing PROGRAM LANGUAGE is the options'
// business (LanguageIndexFromCode / LanguageCodeFromIndex).
class LanguageOptions {
public:
    virtual ~LanguageOptions() = default;
    // The folder that holds the language files; empty: the program's folder.
    virtual QString ProgramFolder() const = 0;
    // 0..7 as in Languages.
    virtual int LanguageIndex() const = 0;
    // The language dialog's choice; stored in the settings file with the other options.
    virtual void SetLanguageIndex(int index) = 0;
    // PROGRAM MSYSTEM: 1 mm, 2 cm, 3 inch.
    virtual int MeasuringSystem() const = 0;
};

struct PlainLanguageOptions final : LanguageOptions {
    QString programFolder;
    int languageIndex = EnglishLanguage;
    int measuringSystem = 1;

    QString ProgramFolder() const override { return programFolder; }
    int LanguageIndex() const override { return languageIndex; }
    void SetLanguageIndex(int index) override { languageIndex = index; }
    int MeasuringSystem() const override { return measuringSystem; }
};

class TLanguagePropertyDialog {
public:
    TLanguagePropertyDialog();
    ~TLanguagePropertyDialog();
    TLanguagePropertyDialog(const TLanguagePropertyDialog &) = delete;
    TLanguagePropertyDialog &operator=(const TLanguagePropertyDialog &) = delete;

    // nullptr goes back to the store's own values. The options must outlive
    // their use here.
    void SetOptions(LanguageOptions *options);
    LanguageOptions &Options() const { return m_options ? *m_options : m_plainOptions; }
    // The store's own values; in force while no options object is set.
    PlainLanguageOptions &PlainOptions() { return m_plainOptions; }

    // The text with the number, from the current language, else English, else
    // empty; with ShowTextIds on it begins with "(n) ". Any thread.
    QString GetText(int number) const;
    // Both texts (each with the English fallback) joined by one blank, never
    // with number prefixes.
    QString GetTextPair(int first, int second) const;
    // The text as GetText gives it, never with its number in front: for
    // values that are printed.
    QString GetPlainText(int number) const;
    // Whether text is the text with the number in any of the languages. A
    // text that a job keeps (the no-columns entry of a column list) is in
    // the language it was made in. Any thread.
    bool IsTextInAnyLanguage(int number, const QString &text) const;

    // The text-number switch: while on, GetText puts each text's number in
    // front. The caller applies the language afterwards.
    bool ShowTextIds() const { return m_showTextIds.load(std::memory_order_relaxed); }
    void SetShowTextIds(bool on) { m_showTextIds.store(on, std::memory_order_relaxed); }

    // Reads the file of the current language and ENGLISH.INI. A missing file
    // leaves its texts empty; nothing fails.
    void OpenLanguageFiles();
    // Fills the program's message texts, each cut to its capacity.
    void LoadMessageTexts();
    // Reopens the files and re-translates every registered window.
    void ApplyLanguage();
    // Shows the language dialog; on OK applies the chosen language and
    // resets the job's unit to the measuring system. False when cancelled.
    bool SelectLanguage();
    // The start window's step; it has nothing to translate.
    void TranslateStartWindow() {}

    // Chosen by ApplyLanguage from the language index: the language dialog's
    // caption and the language of the spell checkers' dialogs.
    QString Caption() const { return m_caption; }
    SpellUiLanguage SpellCheckUiLanguage() const { return m_spellUi; }

    // Steps run on the main thread within ApplyLanguage. A step registered
    // while it runs takes part from the next ApplyLanguage on; one
    // unregistered meanwhile no longer runs.
    using TranslationStep = std::function<void()>;
    int RegisterTranslationStep(TranslationSlot slot, TranslationStep step);
    void UnregisterTranslationStep(int id);
    int RegisteredStepCount() const;

    // The language dialog, which lives in the window library: shows itself
    // with the current index selected and returns the chosen index, or
    // nothing when cancelled.
    using LanguageChooser = std::function<std::optional<int>(int currentIndex)>;
    void SetLanguageChooser(LanguageChooser chooser) { m_chooser = std::move(chooser); }

private:
    struct Texts {
        LanguageTexts current;
        LanguageTexts fallback;
    };
    struct Step {
        int id;
        TranslationStep run;
    };

    std::shared_ptr<const Texts> CurrentTexts() const;
    QString LanguageFolder() const;
    // The files of every language, read when first asked for.
    std::shared_ptr<const std::vector<LanguageTexts>> EveryLanguage() const;
    QString Lookup(const Texts &texts, int number) const;
    void UpdateJobForLanguage(const QString &previousUntitledName, const QStringList &previousPlaceholders);

    LanguageOptions *m_options = nullptr;
    mutable PlainLanguageOptions m_plainOptions;
    std::atomic<bool> m_showTextIds{false};

    mutable QMutex m_textsMutex; // guards m_texts only while it is swapped or copied
    std::shared_ptr<const Texts> m_texts;
    mutable QMutex m_everyMutex;
    mutable std::shared_ptr<const std::vector<LanguageTexts>> m_every; // dropped by OpenLanguageFiles

    QString m_caption;
    SpellUiLanguage m_spellUi = SpellUiLanguage::English;

    std::vector<std::vector<Step>> m_steps; // by slot
    int m_nextStepId = 1;
    LanguageChooser m_chooser;
    // Qt's own texts (file dialogs, standard buttons) in the same language.
    std::shared_ptr<QTranslator> m_qtTranslator;
    void InstallQtTranslator(const LanguageInfo &language);
};

// The one store of the program, alive until it ends.
TLanguagePropertyDialog &LanguagePropertyDialog();

// A window's translation step for the lifetime of the window.
class TranslationStepRegistration {
public:
    TranslationStepRegistration() = default;
    TranslationStepRegistration(TLanguagePropertyDialog &store, TranslationSlot slot,
                                TLanguagePropertyDialog::TranslationStep step)
        : m_store(&store), m_id(store.RegisterTranslationStep(slot, std::move(step)))
    {
    }
    ~TranslationStepRegistration()
    {
        if (m_store)
            m_store->UnregisterTranslationStep(m_id);
    }
    TranslationStepRegistration(const TranslationStepRegistration &) = delete;
    TranslationStepRegistration &operator=(const TranslationStepRegistration &) = delete;

private:
    TLanguagePropertyDialog *m_store = nullptr;
    int m_id = 0;
};

} // namespace lx
