#include "files/job_file_fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <mutex>

#include "model/bm_object.h"
#include "platform/ini_file.h"
#include "render/truetype_face.h"

namespace lx {

QStringList InstalledEngravingFonts(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    QDir dir(FindFileIgnoringCase(folder));
    if (!dir.exists())
        return {};
    QStringList fonts;
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files)) {
        const QString suffix = info.suffix().toUpper();
        if (suffix == QLatin1String("QV2") || suffix == QLatin1String("ZVF"))
            fonts.append(info.fileName());
    }
    std::sort(fonts.begin(), fonts.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return fonts;
}

QString DefaultEngravingFont(const QStringList &installed)
{
    const QString preferred = QString::fromLatin1(PreferredEngravingFont);
    for (const QString &font : installed)
        if (font.compare(preferred, Qt::CaseInsensitive) == 0)
            return font;
    return installed.isEmpty() ? QString() : installed.last();
}

namespace {

// Installed family names, lower case; read once per run.
const QSet<QString> &InstalledFamilies()
{
    static QSet<QString> families;
    static std::once_flag once;
    std::call_once(once, [] {
        FcPattern *pattern = FcPatternCreate();
        FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, nullptr);
        FcFontSet *set = FcFontList(nullptr, pattern, objects);
        if (set) {
            for (int i = 0; i < set->nfont; ++i) {
                FcChar8 *name = nullptr;
                for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n)
                    families.insert(QString::fromUtf8(reinterpret_cast<const char *>(name)).toLower());
            }
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    });
    return families;
}

std::mutex FontconfigMutex;

} // namespace

bool TrueTypeFamilyResolves(const QString &family, QString *drawnAs)
{
    if (family.trimmed().isEmpty())
        return false;
    const QSet<QString> &installed = InstalledFamilies();
    std::lock_guard lock(FontconfigMutex);
    // The installed families are read once per run, so the answer for a
    // name stays the same; asking fontconfig again cost every load of a job
    // a good part of a millisecond.
    static QHash<QString, std::pair<bool, QString>> answered;
    if (const auto it = answered.constFind(family); it != answered.cend()) {
        if (drawnAs)
            *drawnAs = it->second;
        return it->first;
    }
    FcPattern *pattern = FcPatternCreate();
    // The font lists' "C059 [UKWN]" is the family "C059".
    const QByteArray utf8 = TrueTypeFamilyOfName(family).toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(utf8.constData()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);

    // The family and its strong aliases come first; the weak ones are the
    // generic fallbacks that any name would get.
    bool present = false;
    FcPatternIter iter;
    if (FcPatternFindIter(pattern, &iter, FC_FAMILY)) {
        const int count = FcPatternIterValueCount(pattern, &iter);
        for (int i = 0; i < count && !present; ++i) {
            FcValue value;
            FcValueBinding binding = FcValueBindingWeak;
            if (FcPatternIterGetValue(pattern, &iter, i, &value, &binding) != FcResultMatch)
                continue;
            if (binding == FcValueBindingWeak || value.type != FcTypeString)
                continue;
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(value.u.s));
            present = installed.contains(name.toLower());
        }
    }
    FcPatternDestroy(pattern);
    // What the painter draws the name with, by the painter's own matching.
    const QString drawn = MatchTrueTypeFont(family, 0).Family;
    answered.insert(family, {present, drawn});
    if (drawnAs)
        *drawnAs = drawn;
    return present;
}

TMissingFontReplacer::TMissingFontReplacer(TFontCatalog catalog)
    : m_catalog(std::move(catalog))
{
    if (!m_catalog.TrueTypeResolves)
        m_catalog.TrueTypeResolves = [](const QString &family, QString *drawnAs) {
            return TrueTypeFamilyResolves(family, drawnAs);
        };
    m_defaultEngravingFont = DefaultEngravingFont(m_catalog.EngravingFonts);
    for (const QString &font : m_catalog.EngravingFonts)
        m_installedLower.insert(font.toLower(), font);
    if (!m_catalog.ReplacementIni.isEmpty())
        m_replacements = std::make_unique<IniFile>(FindFileIgnoringCase(m_catalog.ReplacementIni));
}

TMissingFontReplacer::~TMissingFontReplacer() = default;

// Font files come over from Windows and are found without regard to case.
bool TMissingFontReplacer::EngravingFontInstalled(const QString &name) const
{
    // Jobs repeat a few names over thousands of objects: each is lowered once.
    auto it = m_engravingChecked.constFind(name);
    if (it == m_engravingChecked.cend())
        it = m_engravingChecked.insert(name, m_installedLower.contains(name.toLower()));
    return *it;
}

QString TMissingFontReplacer::EngravingReplacement(const QString &name)
{
    if (!m_replacements)
        return m_defaultEngravingFont;
    try {
        return m_replacements->ReadString(QStringLiteral("QV2"), name, m_defaultEngravingFont).left(255);
    } catch (const std::exception &) {
        return m_defaultEngravingFont;
    }
}

namespace {

void AddOnce(QStringList &list, const QString &entry)
{
    if (!list.contains(entry))
        list.append(entry);
}

} // namespace

void TMissingFontReplacer::operator()(TBMObject &o)
{
    if (o.TrueType != 0 && o.FontType < FontKind::Barcode && o.FontName.isEmpty()) {
        // No name to keep: the TrueType text gets the usual default family.
        o.FontName = QString::fromLatin1(DefaultTrueTypeFamily);
        AddOnce(TrueTypeEntries, QStringLiteral(" => ") + o.FontName);
    } else if (o.TrueType != 0 && o.FontType < FontKind::Barcode && o.FontName != m_lastTrueType) {
        // A text repeats its family over each of its characters: a name
        // just checked is listed already.
        auto it = m_trueTypeChecked.find(o.FontName);
        if (it == m_trueTypeChecked.end()) {
            QString drawnAs;
            const bool present = m_catalog.TrueTypeResolves(o.FontName, &drawnAs);
            it = m_trueTypeChecked.insert(o.FontName, {present, drawnAs});
        }
        if (!it->first)
            AddOnce(TrueTypeEntries, o.FontName + QStringLiteral(" => ") + it->second);
        m_lastTrueType = o.FontName;
    }
    if (o.FontName.isEmpty()) {
        o.FontName = m_defaultEngravingFont;
        o.TrueType = 0;
    }
    if (o.TrueType == 0 && o.FontType < FontKind::Barcode && !o.FontName.isEmpty()) {
        if (o.FontName != m_lastEngraving) {
            m_lastEngraving = o.FontName;
            m_lastEngravingReplacement.clear();
            if (!EngravingFontInstalled(o.FontName)) {
                const QString replacement = EngravingReplacement(o.FontName);
                AddOnce(EngravingEntries, o.FontName + QStringLiteral(" => ") + replacement);
                m_lastEngravingReplacement = replacement;
            }
        }
        // Without any installed font there is nothing to put in its place.
        if (!m_lastEngravingReplacement.isEmpty())
            o.FontName = m_lastEngravingReplacement;
    }
}

} // namespace lx
