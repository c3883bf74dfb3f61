/*
 * Checks the spelling of texts with Hunspell and keeps the user's spelling settings.
 * OpenUserSpellChecker picks the dictionary from the settings or the program language, opens it
 * and adds the personal words. CheckText then walks through a text, asks its callback about each
 * word the checker rejects, and returns the text with the replacements. Settings are read from and
 * written to a small sectioned text file.
 */
#include "texts/spell_checker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <hunspell.hxx>

#include "i18n/language_text_store.h"
#include "platform/user_file_read.h"
#include "settings/program_paths.h"

namespace lx {

// An empty Speller is the closed state, which the methods of TSpellChecker test for.
struct TSpellChecker::Impl {
    std::unique_ptr<Hunspell> Speller;
};

// A variable that is set but empty counts as not set.
QString SpellDictionaryFolder()
{
    const QString folder = qEnvironmentVariable("LUDEX_SPELL_DICTIONARIES");
    return folder.isEmpty() ? QStringLiteral("/usr/share/hunspell") : folder;
}

QString SpellDictionaryName(SpellUiLanguage language)
{
    switch (language) {
    case SpellUiLanguage::German: return QStringLiteral("de_DE");
    case SpellUiLanguage::Dutch: return QStringLiteral("nl_NL");
    case SpellUiLanguage::Polish: return QStringLiteral("pl_PL");
    case SpellUiLanguage::French: return QStringLiteral("fr_FR");
    case SpellUiLanguage::Swedish: return QStringLiteral("sv_SE");
    case SpellUiLanguage::English: break;
    }
    return QStringLiteral("en_US");
}

// The user's choice counts only while both of its files are in the folder; otherwise the
// dictionary of the program language is named, without a check that it exists. Open finds that
// out.
QString CurrentSpellDictionaryName()
{
    const QString chosen = LoadSpellSettings().Dictionary;
    if (!chosen.isEmpty() && AvailableSpellDictionaries(SpellDictionaryFolder()).contains(chosen))
        return chosen;
    return SpellDictionaryName(LanguagePropertyDialog().SpellCheckUiLanguage());
}

QStringList AvailableSpellDictionaries(const QString &folder)
{
    const QDir dir(folder);
    QStringList names;
    // A dictionary needs both files, so an .aff without its .dic is left out. completeBaseName
    // cuts only the last suffix: "de_DE.aff" gives "de_DE".
    for (const QFileInfo &aff : dir.entryInfoList({QStringLiteral("*.aff")}, QDir::Files, QDir::Name))
        if (dir.exists(aff.completeBaseName() + QStringLiteral(".dic")))
            names << aff.completeBaseName();
    return names;
}

QString SpellSettingsFile()
{
    return QDir(UserConfigDir()).filePath(QStringLiteral("spelling.ini"));
}

TSpellSettings LoadSpellSettings()
{
    TSpellSettings s;
    // A list of words far beyond any user's: left unread.
    constexpr qint64 kMaxBytes = 16ll * 1024 * 1024;
    const TUserFileRead read = ReadUserFile(SpellSettingsFile(), kMaxBytes);
    // A file that cannot be read gives the defaults: no chosen dictionary and no personal words.
    if (!read)
        return s;
    // "[DICTIONARY]" then "NAME=...", "[WORDS]" then one word a line.
    QString section;
    for (const QString &raw : QString::fromUtf8(read.Bytes).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        // Tested before the section contents, so a word in square brackets would start a section.
        // Section names may be in any case, "NAME=" may not.
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).toUpper();
        } else if (section == QLatin1String("DICTIONARY") && line.startsWith(QLatin1String("NAME="))) {
            s.Dictionary = line.mid(5).trimmed();
        } else if (section == QLatin1String("WORDS") && !s.PersonalWords.contains(line)) {
            s.PersonalWords << line;
        }
    }
    return s;
}

// Writes the format LoadSpellSettings reads, with one trimmed word a line and blank words left
// out.
bool SaveSpellSettings(const TSpellSettings &settings, QString *error)
{
    QDir().mkpath(UserConfigDir());
    // QSaveFile writes to a temporary file and replaces the old one at commit, so a failed save
    // keeps the previous settings.
    QSaveFile file(SpellSettingsFile());
    QByteArray bytes = "[DICTIONARY]\nNAME=" + settings.Dictionary.toUtf8() + "\n[WORDS]\n";
    for (const QString &w : settings.PersonalWords)
        if (!w.trimmed().isEmpty())
            bytes += w.trimmed().toUtf8() + '\n';
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool OpenUserSpellChecker(TSpellChecker &checker)
{
    if (!checker.Open(SpellDictionaryFolder(), CurrentSpellDictionaryName()))
        return false;
    // Must follow Open, which starts a new engine without these words; on a closed checker
    // AddWords does nothing.
    checker.AddWords(LoadSpellSettings().PersonalWords);
    return true;
}

void TSpellChecker::AddWords(const QStringList &words)
{
    if (!m_impl->Speller)
        return;
    // toStdString gives UTF-8, the one dictionary encoding Open accepts. The words go into the
    // loaded engine, not into the dictionary file.
    for (const QString &w : words)
        m_impl->Speller->add(w.toStdString());
}

TSpellChecker::TSpellChecker() : m_impl(std::make_unique<Impl>()) {}

// Defined after Impl, because deleting it needs the complete type.
TSpellChecker::~TSpellChecker() = default;

bool TSpellChecker::Open(const QString &folder, const QString &name)
{
    // The old dictionary is dropped first, so a failed Open leaves the checker closed and without
    // a name.
    m_impl->Speller.reset();
    m_name.clear();
    const QDir dir(folder);
    const QString aff = dir.filePath(name + QStringLiteral(".aff"));
    const QString dic = dir.filePath(name + QStringLiteral(".dic"));
    // Hunspell opens them by name: only regular files of a dictionary's size.
    constexpr qint64 kMaxDictionaryBytes = 256ll * 1024 * 1024;
    if (name.isEmpty() || CheckUserFile(aff, kMaxDictionaryBytes) != UserFileProblem::None
        || CheckUserFile(dic, kMaxDictionaryBytes) != UserFileProblem::None)
        return false;
    m_impl->Speller = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    // The dictionaries the program uses are UTF-8; others are not offered.
    if (QString::fromStdString(m_impl->Speller->get_dict_encoding()).compare(QStringLiteral("UTF-8"), Qt::CaseInsensitive)
        != 0) {
        m_impl->Speller.reset();
        return false;
    }
    m_name = name;
    return true;
}

bool TSpellChecker::IsOpen() const
{
    return m_impl->Speller != nullptr;
}

bool TSpellChecker::IsCorrect(const QString &word) const
{
    // Without a dictionary each word counts as correct, so CheckText asks nothing.
    if (!m_impl->Speller)
        return true;
    return m_impl->Speller->spell(word.toStdString());
}

QStringList TSpellChecker::Suggestions(const QString &word) const
{
    QStringList out;
    if (!m_impl->Speller)
        return out;
    for (const std::string &s : m_impl->Speller->suggest(word.toStdString()))
        out.append(QString::fromStdString(s));
    return out;
}

namespace {

// Combining marks belong to the word, so an accent stored as its own character does not split it.
// Digits do end a word.
bool WordChar(QChar c)
{
    return c.isLetter() || c.isMark();
}

// Apostrophes and hyphens join two letters into one word.
bool Joiner(QChar c)
{
    return c == u'\'' || c == u'-' || c == QChar(0x2019);
}

} // namespace

// Replaces words in a copy and returns it. Cancel ends the walk but keeps the replacements made so
// far; with an empty ask the text comes back unchanged.
QString CheckText(const QString &text, const TSpellChecker &checker, const SpellAsk &ask)
{
    QString out = text;
    int i = 0;
    while (i < out.size()) {
        if (!WordChar(out[i])) {
            ++i;
            continue;
        }
        int end = i;
        // A joiner counts only with a word character right after it: "don't" is one word, while
        // "end-" stops before the hyphen.
        while (end < out.size()
               && (WordChar(out[end]) || (Joiner(out[end]) && end + 1 < out.size() && WordChar(out[end + 1]))))
            ++end;
        const QString word = out.mid(i, end - i);
        if (checker.IsCorrect(word) || !ask) {
            i = end;
            continue;
        }
        // The callback gets the text as changed so far, and i is a position in that text.
        const TSpellDecision d = ask({out, i, word, checker.Suggestions(word)});
        if (d.Kind == TSpellDecision::Action::Cancel)
            break;
        if (d.Kind == TSpellDecision::Action::Replace) {
            out.replace(i, end - i, d.Replacement);
            // Goes on behind the replacement, which is not checked itself. Replacing "alot" at 0
            // by "a lot" moves the end from 4 to 5.
            end = i + int(d.Replacement.size());
        }
        i = end;
    }
    return out;
}

} // namespace lx
