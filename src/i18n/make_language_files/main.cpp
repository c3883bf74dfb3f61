// Build step: writes ENGLISH.INI and GERMAN.INI into the program folder from
// the language table. Usage: make_language_files <table.tsv> <program folder>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <exception>

#include "i18n/language_source_table.h"
#include "platform/ini_file.h"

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
        lx::WriteLanguageFile(folder.filePath("ENGLISH.INI"), rows, lx::SourceLanguage::English,
                              lx::CodePage::Cp1252);
        lx::WriteLanguageFile(folder.filePath("GERMAN.INI"), rows, lx::SourceLanguage::German,
                              lx::CodePage::Cp1252);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", tablePath.toLocal8Bit().constData(), e.what());
        return 1;
    }
    return 0;
}
