#pragma once
// The texts of one language file: section GEN, the key a number in decimal
// without leading zeros (a key like "012" is no text), the first of equal
// keys wins, values read as the settings reader reads them. One pass over
// the file, since every start reads it.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/code_page.h"

namespace lx {

// The decoded file kept whole, with each text a view into it: one string
// for all texts instead of one per text. Copies share the data.
class LanguageTexts {
public:
    // Empty when the file has no text with the number.
    QStringView View(int number) const;
    QString Text(int number) const { return View(number).toString(); }
    bool Contains(int number) const;
    qsizetype size() const { return m_data ? qsizetype(m_data->entries.size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    // Every number with a text, ascending.
    QList<int> Numbers() const;

private:
    friend LanguageTexts ParseLanguageTexts(const QByteArray &bytes, CodePage codePage);
    struct Entry {
        int number;
        std::uint32_t begin;
        std::uint32_t length;
    };
    struct Data {
        QString text;
        std::vector<Entry> entries; // by number
    };
    const Entry *Find(int number) const;
    std::shared_ptr<const Data> m_data;
};

LanguageTexts ReadLanguageFile(const QString &path, CodePage codePage);

} // namespace lx
