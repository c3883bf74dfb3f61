/*
 * Keeps the current language's texts and the English ones together in one read-only set and looks
 * them up by number. A lookup copies the shared pointer to the set under a short lock and reads
 * without one, so another thread may put a new set in place meanwhile. ApplyLanguage drives a
 * change: it notes the old default texts, loads the files, runs the registered steps slot by slot
 * and last adapts the open job. SelectLanguage stores the user's choice in the options and then
 * goes the same way.
 */
#include "i18n/language_text_store.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QTranslator>
#include <QMutexLocker>

#include <algorithm>
#include <array>

#include "i18n/language_file.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/ini_file.h"
#include "platform/job_date_text.h"
#include "platform/message_texts.h"

namespace lx {

namespace {

// The job's date is written in the program's language, by index as in
// Languages; English is the British one (day before month).
QString DateLocaleName(int languageIndex)
{
    static constexpr std::array<const char *, LanguageCount> names = {
        "en_GB", "de_DE", "nl_NL", "pl_PL", "fr_FR", "it_IT", "sv_SE", "da_DK"};
    if (languageIndex < 0 || languageIndex >= LanguageCount)
        languageIndex = EnglishLanguage;
    return QString::fromLatin1(names[std::size_t(languageIndex)]);
}

// Tests at compile time that each slot stands in TranslationOrder at least once. Without it, a
// slot added to the enum alone would accept steps that ApplyLanguage never runs.
constexpr bool EverySlotRuns()
{
    for (std::size_t s = 0; s < TranslationSlotCount; ++s)
        if (std::find(TranslationOrder.begin(), TranslationOrder.end(), TranslationSlot(s))
            == TranslationOrder.end())
            return false;
    return true;
}
static_assert(EverySlotRuns(), "a translation slot missing from the order");

QString PathInFolder(const QString &folder, const char *fileName)
{
    return QDir(folder).filePath(QLatin1String(fileName));
}

} // namespace

// Starts with an empty set rather than a null pointer, because the lookups dereference m_texts
// unchecked. m_steps gets one list per slot here, so that a slot's value can index it directly.
TLanguagePropertyDialog::TLanguagePropertyDialog()
    : m_texts(std::make_shared<const Texts>())
    , m_caption(QString::fromUtf16(Languages[EnglishLanguage].caption))
    , m_steps(TranslationSlotCount)
{
}

TLanguagePropertyDialog::~TLanguagePropertyDialog() = default;

void TLanguagePropertyDialog::SetOptions(LanguageOptions *options)
{
    m_options = options;
}

std::shared_ptr<const TLanguagePropertyDialog::Texts> TLanguagePropertyDialog::CurrentTexts() const
{
    QMutexLocker lock(&m_textsMutex);
    return m_texts;
}

QString TLanguagePropertyDialog::Lookup(const Texts &texts, int number) const
{
    QStringView text = texts.current.View(number);
    // An entry that is present but empty counts as missing and gives way to English.
    if (text.isEmpty())
        text = texts.fallback.View(number);
    return text.toString();
}

QString TLanguagePropertyDialog::GetText(int number) const
{
    const std::shared_ptr<const Texts> texts = CurrentTexts();
    QString text = Lookup(*texts, number);
    // The prefix is added to a missing text too: number 12 without a text gives "(12) ", which is
    // not empty.
    if (ShowTextIds())
        text = u'(' + QString::number(number) + QStringLiteral(") ") + text;
    return text;
}

QString TLanguagePropertyDialog::GetPlainText(int number) const
{
    return Lookup(*CurrentTexts(), number);
}

QString TLanguagePropertyDialog::GetTextPair(int first, int second) const
{
    // One set serves both lookups, so a change of language in between cannot join texts of two
    // languages.
    const std::shared_ptr<const Texts> texts = CurrentTexts();
    return Lookup(*texts, first) + u' ' + Lookup(*texts, second);
}

bool TLanguagePropertyDialog::IsTextInAnyLanguage(int number, const QString &text) const
{
    // A number without a text reads as empty, so an empty argument would match it by accident.
    if (text.isEmpty())
        return false;
    const std::shared_ptr<const Texts> texts = CurrentTexts();
    if (texts->current.View(number) == text || texts->fallback.View(number) == text)
        return true;
    const std::shared_ptr<const std::vector<LanguageTexts>> every = EveryLanguage();
    return std::any_of(every->begin(), every->end(),
                       [&](const LanguageTexts &language) { return language.View(number) == text; });
}

QString TLanguagePropertyDialog::LanguageFolder() const
{
    const QString folder = Options().ProgramFolder();
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

std::shared_ptr<const std::vector<LanguageTexts>> TLanguagePropertyDialog::EveryLanguage() const
{
    // The lock is held while the files are read, so a second thread waits for the finished list
    // instead of reading them again.
    QMutexLocker lock(&m_everyMutex);
    if (!m_every) {
        const QString folder = LanguageFolder();
        auto every = std::make_shared<std::vector<LanguageTexts>>();
        for (const LanguageInfo &language : Languages)
            every->push_back(ReadLanguageFile(PathInFolder(folder, language.fileName), language.codePage));
        m_every = std::move(every);
    }
    return m_every;
}

void TLanguagePropertyDialog::OpenLanguageFiles()
{
    const QString folder = LanguageFolder();
    {
        QMutexLocker lock(&m_everyMutex);
        m_every.reset();
    }
    const LanguageInfo &language = LanguageOf(Options().LanguageIndex());
    auto texts = std::make_shared<Texts>();
    texts->fallback = ReadLanguageFile(PathInFolder(folder, Languages[EnglishLanguage].fileName),
                                       Languages[EnglishLanguage].codePage);
    if (&language == &Languages[EnglishLanguage])
        texts->current = texts->fallback;
    else
        texts->current = ReadLanguageFile(PathInFolder(folder, language.fileName), language.codePage);

    // Taken after the parsing, so lookups on other threads go on with the old set and are held up
    // just for the swap.
    QMutexLocker lock(&m_textsMutex);
    m_texts = std::move(texts);
}

namespace {

// The first five info lines of a new job, in the language now in force.
QStringList JobInfoPlaceholders()
{
    // The position counts: UpdateJobForLanguage compares entry i with info line i and relies on
    // entry 0 being the "not specified" text. The date is today's, so a line with another day's
    // date is not recognised as a default.
    return {
        MessageText(169),
        ShortDateText(QDate::currentDate()),
        MessageText(170),
        MessageText(171),
        MessageText(103),
    };
}

} // namespace

void TLanguagePropertyDialog::ApplyLanguage()
{
    // Both must be read before anything is reloaded: they are the old language's defaults, by
    // which UpdateJobForLanguage later recognises what the user did not write.
    const QString untitledName = MessageText(90);
    const QStringList previousPlaceholders = JobInfoPlaceholders();
    OpenLanguageFiles();

    const LanguageInfo &language = LanguageOf(Options().LanguageIndex());
    m_caption = QString::fromUtf16(language.caption);
    m_spellUi = language.spellUi;
    InstallQtTranslator(language);
    SetDateLocale(DateLocaleName(Options().LanguageIndex()));

    // Steps in slots ahead of MessageTexts run before LoadMessageTexts, the others after it. A
    // slot listed twice runs its steps twice, so a step must bear repeating.
    for (TranslationSlot slot : TranslationOrder) {
        if (slot == TranslationSlot::MessageTexts)
            LoadMessageTexts();
        // By id: a step may open or close windows and so change the list.
        std::vector<Step> &steps = m_steps[std::size_t(slot)];
        std::vector<int> ids;
        ids.reserve(steps.size());
        for (const Step &step : steps)
            ids.push_back(step.id);
        for (int id : ids) {
            auto it = std::find_if(steps.begin(), steps.end(), [id](const Step &s) { return s.id == id; });
            if (it == steps.end())
                continue;
            // Called through a copy, since a step that registers or unregisters in this slot may
            // move or destroy the function stored in the list.
            const TranslationStep run = it->run;
            run();
        }
    }

    // Comes last because it needs the message texts loaded in the loop.
    UpdateJobForLanguage(untitledName, previousPlaceholders);
}

void TLanguagePropertyDialog::InstallQtTranslator(const LanguageInfo &language)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    // The language file's name gives Qt's language code.
    static const std::pair<const char *, const char *> codes[] = {
        {"ENGLISH.INI", "en"}, {"GERMAN.INI", "de"}, {"DUTCH.INI", "nl"},   {"POLISH.INI", "pl"},
        {"FRENCH.INI", "fr"},  {"ITALIAN.INI", "it"}, {"SWEDISH.INI", "sv"}, {"DANISH.INI", "da"},
    };
    QString code = QStringLiteral("en");
    for (const auto &[file, qtCode] : codes)
        if (qstrcmp(language.fileName, file) == 0)
            code = QLatin1String(qtCode);
    // The old translator goes even if the new one fails to load; without one, Qt falls back to its
    // built-in English texts.
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator.get());
        m_qtTranslator.reset();
    }
    auto translator = std::make_shared<QTranslator>();
    if (translator->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        // Qt does not take ownership, so the member must keep the translator alive while it is
        // installed.
        m_qtTranslator = std::move(translator);
    }
}

void TLanguagePropertyDialog::UpdateJobForLanguage(const QString &previousUntitledName,
                                                   const QStringList &previousPlaceholders)
{
    if (!CurrentJob)
        return;
    TBMJob &job = *CurrentJob;
    // Worked out before the rename below, after which the old name could no longer be matched. An
    // empty name counts as untitled too but stays empty.
    const bool untitled = job.FileName.isEmpty() || job.FileName == previousUntitledName;
    if (job.FileName == previousUntitledName)
        job.FileName = MessageText(90);
    if (!untitled)
        return;
    // The default info lines follow the language. Of a job that was edited,
    // the lines the user wrote stay; a line that still holds the default of
    // the language before is no one's and follows too.
    const QStringList placeholders = JobInfoPlaceholders();
    const QString previousNotSpecified = previousPlaceholders.value(0);
    for (int i = 0; i < placeholders.size(); ++i) {
        // A short list is filled up: a job with two info lines gets entries 2, 3 and 4 appended.
        if (i >= job.JobInfo.size()) {
            job.JobInfo.append(placeholders.at(i));
            continue;
        }
        const QString &line = job.JobInfo.at(i);
        // A new job's comment line starts as "not specified", the language's
        // reset makes it "new plate": both are defaults.
        const bool byDefault = line == previousPlaceholders.value(i) || (i == 4 && line == previousNotSpecified);
        if (job.Saved || byDefault)
            job.JobInfo[i] = placeholders.at(i);
    }
}

bool TLanguagePropertyDialog::SelectLanguage()
{
    if (!m_chooser)
        return false;
    const std::optional<int> chosen = m_chooser(Options().LanguageIndex());
    if (!chosen)
        return false;
    // Stored first, since ApplyLanguage reads the index back from the options.
    Options().SetLanguageIndex(*chosen);
    ApplyLanguage();

    if (CurrentJob) {
        TBMJob &job = *CurrentJob;
        // Comes after ApplyLanguage so that the unit name is in the new language. The factor is
        // the unit's length in hundredths of a millimetre: 100 for mm, 1000 for cm, 2540 for an
        // inch of 25.4 mm. Another value leaves the unit unchanged.
        switch (Options().MeasuringSystem()) {
        case 1:
            job.UnitFactor = 100;
            job.UnitName = MessageText(55);
            break;
        case 2:
            job.UnitFactor = 1000;
            job.UnitName = MessageText(56);
            break;
        case 3:
            job.UnitFactor = 2540;
            job.UnitName = MessageText(57);
            break;
        default:
            break;
        }
    }
    return true;
}

int TLanguagePropertyDialog::RegisterTranslationStep(TranslationSlot slot, TranslationStep step)
{
    // Ids are counted up and not reused, so an old id cannot hit a later step.
    const int id = m_nextStepId++;
    m_steps[std::size_t(slot)].push_back(Step{id, std::move(step)});
    return id;
}

void TLanguagePropertyDialog::UnregisterTranslationStep(int id)
{
    for (std::vector<Step> &steps : m_steps)
        std::erase_if(steps, [id](const Step &s) { return s.id == id; });
}

int TLanguagePropertyDialog::RegisteredStepCount() const
{
    int count = 0;
    for (const std::vector<Step> &steps : m_steps)
        count += int(steps.size());
    return count;
}

TLanguagePropertyDialog &LanguagePropertyDialog()
{
    static TLanguagePropertyDialog store;
    return store;
}

} // namespace lx
