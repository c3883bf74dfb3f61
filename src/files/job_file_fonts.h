#pragma once
// The fonts a job names, checked when its records are read. Engraving fonts
// are the font files of the engraving-font folder (DIR QUVIAN); a missing
// one is replaced by the entry of "fntrep.ini" in the program folder or the
// default engraving font. A TrueType family counts as present when the
// system's font matching resolves it to an installed family of its own or
// a metric-compatible alias (Arial to Liberation Sans); its stored name is
// kept either way, and only a family that resolves to nothing of its own is
// listed as missing.
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace lx {

class IniFile;
class TBMObject;

inline constexpr const char *PreferredEngravingFont = "Norm West 1L (1451-3).QV2";
inline constexpr const char *DefaultTrueTypeFamily = "Arial";

// The engraving font files of a folder (".QV2" and ".ZVF", any case), sorted
// by name without regard to case; empty for a missing folder.
QStringList InstalledEngravingFonts(const QString &folder);
// "Norm West 1L (1451-3).QV2" when installed, else the last entry, else empty.
QString DefaultEngravingFont(const QStringList &installed);

// Whether the system's font matching finds the family itself or a
// metric-compatible alias of it among the installed fonts. drawnAs (when
// given) receives the family the system draws the name with.
bool TrueTypeFamilyResolves(const QString &family, QString *drawnAs = nullptr);

// The fonts as one load sees them.
struct TFontCatalog {
    QStringList EngravingFonts;
    QString ReplacementIni; // path of "fntrep.ini"; empty for none
    // Defaults to TrueTypeFamilyResolves.
    std::function<bool(const QString &family, QString *drawnAs)> TrueTypeResolves;
};

// The step after each record of a text character or fixed-text header:
// engraving fonts not installed are replaced; TrueType families are checked
// and listed, never renamed. Each entry "name => replacement" is listed once.
class TMissingFontReplacer {
public:
    explicit TMissingFontReplacer(TFontCatalog catalog);
    ~TMissingFontReplacer();

    void operator()(TBMObject &object);

    QStringList EngravingEntries;
    QStringList TrueTypeEntries;

private:
    bool EngravingFontInstalled(const QString &name) const;
    QString EngravingReplacement(const QString &name);

    TFontCatalog m_catalog;
    QString m_defaultEngravingFont;
    QHash<QString, QString> m_installedLower; // lower-case name -> name
    QHash<QString, std::pair<bool, QString>> m_trueTypeChecked;
    mutable QHash<QString, bool> m_engravingChecked; // name as found in the job -> installed
    // The names of the record before: its checks and entries are done.
    QString m_lastTrueType;
    QString m_lastEngraving;
    QString m_lastEngravingReplacement; // empty: installed, or no replacement
    std::unique_ptr<IniFile> m_replacements;
};

} // namespace lx
