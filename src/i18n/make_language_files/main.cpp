// Build step: writes the language files (ENGLISH.INI, GERMAN.INI, DUTCH.INI
// ...) into the program folder from the language table.
// Usage: make_language_files <table.tsv> <program folder>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <exception>

#include "i18n/language_source_table.h"
#include "i18n/language_table.h"
#include "platform/ini_file.h"

namespace {

struct Output {
    lx::SourceLanguage column;
    int languageIndex; // in lx::Languages: file name and code page
};

constexpr Output Outputs[] = {
    {lx::SourceLanguage::English, 0}, {lx::SourceLanguage::German, 1}, {lx::SourceLanguage::Dutch, 2},
    {lx::SourceLanguage::Polish, 3},  {lx::SourceLanguage::French, 4}, {lx::SourceLanguage::Italian, 5},
    {lx::SourceLanguage::Swedish, 6}, {lx::SourceLanguage::Danish, 7},
};

bool IsTranslation(lx::SourceLanguage l)
{
    return l != lx::SourceLanguage::German && l != lx::SourceLanguage::English;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <language table> <program folder>\n", argv[0]);
        return 2;
    }
    const QString tablePath = QString::fromLocal8Bit(argv[1]);
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    try {
        QFile table(tablePath);
        if (!table.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + tablePath.toStdString());
        const auto rows = lx::ParseLanguageSource(table.readAll());
        // A translation missing a placeholder or accelerator would break its
        // message or menu; the build stops at it.
        QStringList problems;
        for (const Output &o : Outputs)
            if (IsTranslation(o.column))
                for (const lx::LanguageSourceRow &row : rows)
                    for (const QString &p : lx::TranslationProblems(row, o.column))
                        problems << QStringLiteral("text %1 (%2): %3")
                                        .arg(row.number)
                                        .arg(lx::SourceLanguageName(o.column), p);
        if (!problems.isEmpty())
            throw lx::LanguageSourceError(problems.join(u'\n').toStdString());
        for (const Output &o : Outputs) {
            const lx::LanguageInfo &info = lx::Languages[size_t(o.languageIndex)];
            lx::WriteLanguageFile(folder.filePath(QString::fromLatin1(info.fileName)), rows, o.column,
                                  info.codePage);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", tablePath.toLocal8Bit().constData(), e.what());
        return 1;
    }
    return 0;
}
