/*
 * Boils the screen's family names down to those the painter can draw and looks stored names up in
 * such a list. A name is stripped of its foundry, kept once whatever its case, then put to
 * TrueTypeFamilyDraws, which matches it, opens the face and asks for a capital's outline. The list
 * for the whole screen remembers its last input and result under a mutex, so those trials run
 * again only when the families differ.
 */
#include "render/truetype_font_list.h"

#include <QFontDatabase>
#include <QSet>

#include <mutex>

#include "render/truetype_face.h"

namespace lx {

bool TrueTypeFamilyDraws(const QString &family)
{
    const QString name = TrueTypeFamilyOfName(family).trimmed();
    if (name.isEmpty())
        return false;
    const TTrueTypeMatch match = MatchTrueTypeFont(name, 0);
    bool named = false;
    // A match alone proves little, since fontconfig answers unknown names with a substitute; the
    // face must go by this name itself.
    for (const QString &own : match.Families)
        named = named || own.compare(name, Qt::CaseInsensitive) == 0;
    if (!named)
        return false;
    // Opened for the question only: the painter opens (and keeps) the faces
    // that texts use, not every face a list names.
    const auto face = OpenTrueTypeFace(match);
    if (!face)
        return false;
    TGlyphBox box;
    // M before A, as in TrueTypeReferenceHeight, which would return 0 for a face that fails here.
    for (const char16_t capital : {u'M', u'A'})
        if (face->Outline(capital, nullptr, &box) && box.Height() > 0)
            return true;
    return false;
}

QStringList TrueTypeFontList(const QStringList &screenFamilies)
{
    QStringList list;
    QSet<QString> seen;
    for (const QString &screenFamily : screenFamilies) {
        const QString family = TrueTypeFamilyOfName(screenFamily).trimmed();
        if (family.isEmpty() || seen.contains(family.toCaseFolded()))
            continue;
        seen.insert(family.toCaseFolded());
        if (TrueTypeFamilyDraws(family))
            list.append(family);
    }
    list.sort(Qt::CaseInsensitive);
    return list;
}

int FontListIndex(const QStringList &items, const QString &name)
{
    for (int i = 0; i < items.size(); ++i)
        if (items[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    // "C059 [UKWN]" is looked up again as "C059".
    const QString family = TrueTypeFamilyOfName(name).trimmed();
    if (family.isEmpty() || family == name)
        return -1;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].compare(family, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList TrueTypeFontList()
{
    static std::mutex mutex;
    static QStringList from;
    static QStringList list;
    QStringList families;
    for (const QString &family : QFontDatabase::families())
        if (!QFontDatabase::isPrivateFamily(family))
            families.append(family);
    std::lock_guard lock(mutex);
    if (families != from) {
        list = TrueTypeFontList(families);
        from = families;
    }
    return list;
}

} // namespace lx
