#pragma once
// Texts in engraving fonts turned into strokes: every character object
// (kind 6) gets the point list of its glyph, scaled into its box; around
// that, character widths, the code mapping of old fonts, superscript,
// subscript, underline and kerning.
//
// Points: flag 1 is drawn from the previous point, flag 0 is a move.
// Character fields used: XL/YL/XR/YR the box (left, top, right, bottom),
// Size the text height, ScaleX/ScaleY the width and height factors,
// LineSpacing, CharSpacing, EngraveParams.TOOLWIDTH, Group (the text) and
// GroupIndex (running number over all lines), UXL/UYL/UXR/UYR the layout
// box, FontStyle bit 2 underline, TextFlags elements 15 and 16 superscript
// and subscript, TrueType, line 1 (its first character is drawn).
// Text header fields used: Lines, TextFlags 8 (centred), 10 (right
// aligned) and 17 (pair-kerned), CharSpacing.
#include <QHash>
#include <QSet>
#include <QString>

#include "platform/folder_change_watch.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lx {

class TBMJob;
class TBMObject;
class TEngravingFontV2;
struct TProgramOptionValues;

// Text-header flag element set once a text has been kerned by font pairs.
inline constexpr int PairKernedTextFlag = 17;

struct TEngravingTextSettings {
    bool ManualKerning = true; // PROGRAM MANKERNING: "<" and ">" move characters by a tenth of the height
    bool SelfKerning = true;   // PROGRAM SELFKERN: a text kerned by font pairs is not kerned again
    double UpCharSize = 0.5;   // OBJDEF UPCHARSIZE
    double UpCharPos = 0.5;    // OBJDEF UPCHARPOS
    double DownCharSize = 0.5; // OBJDEF DOWNCHARSIZE
    double DownCharPos = 0.5;  // OBJDEF DOWNCHARPOS
    double UnderlinePos = 0.1; // OBJDEF UNDERLINEPOS
    QString FontFolder;        // DIR QUVIAN

    // Per paint: the job's resolution (0 coarse .. 2 fine) and tool
    // simulation, and whether the strokes are for a machine.
    int Resolution = 2;
    bool ToolSimulation = false;
    bool MachineOutputActive = false;

    // The kerning profile dump, a debugging aid: written only when on, to
    // Kerning.dbg in this folder (the user's data folder when empty), and
    // started afresh once it exceeds KerningDebugLimit bytes.
    bool KerningDebug = false;
    QString KerningDebugFolder;
    qint64 KerningDebugLimit = 1 << 20;
};

// The settings the options give (the per-paint values are left alone).
void LoadEngravingTextSettings(const TProgramOptionValues &options, TEngravingTextSettings &settings);

class TEngravingText {
public:
    TEngravingText();
    ~TEngravingText();

    TEngravingTextSettings Settings;
    // Runs pending window messages between kerning pairs; may be empty.
    std::function<void()> ProcessPendingMessages;

    TEngravingFontV2 &CurrentEngravingFont() { return *m_font; }
    // Fonts kept loaded, so that texts mixing fonts do not read a file for
    // every character; a font file changed on disk is read again.
    static constexpr std::size_t CachedFonts = 4;
    const QString &LastEngravingFontName() const { return m_lastFontName; }
    // The message of the last font that failed to load (empty after a good load).
    const QString &LastFontError() const { return m_lastError; }

    // Loads the font of that file name from the font folder unless it is
    // the one loaded last (from the same folder). Throws EngravingFontError when the file cannot be
    // read, or when the name is no plain file name (EngravingFontPath): then
    // nothing is opened. The name counts as loaded all the same (with what
    // could be read), so a missing font is not read again for every character.
    void SelectEngravingFont(const QString &fontName);
    // The same for a full path (the painter's start-up font).
    void LoadEngravingFontFile(const QString &path);

    // The code under which fonts older than version 4 store a character.
    static std::uint16_t MapSpecialChar(std::uint16_t code);

    // Advance of a character in model units.
    std::int32_t GetEngravingCharWidth(char16_t code, const QString &fontName, std::int32_t height,
                                       double letterSpacing);

    // Appends the strokes of the character's glyph to its point list.
    void BuildCharStrokes(TBMObject &character, const TEngravingFontV2 &font) const;

    // Builds every character of the given object's text that has no points
    // yet, with superscript, subscript and underline. Font load errors are
    // thrown on (see SelectEngravingFont), or with throwFontErrors off kept
    // in LastFontError while the characters of that font are drawn from what
    // could be read.
    void BuildTextStrokes(TBMJob &job, const TBMObject &object, bool throwFontErrors = true);

    // The characters drawn as missing since the record was last cleared,
    // each once, in the order met (blanks and the manual-kerning brackets
    // are left out: they have no glyph on purpose). An output names them,
    // so that a wrong label is not sent unknowingly.
    const QString &MissingCharacters() const { return m_missing; }
    void ClearMissingCharacters() { m_missing.clear(); }
    // Adds the characters of the job that were built as missing before the
    // record started (they keep their points and are not built again).
    void NoteMissingCharacters(const TBMJob &job);

    // Moves the text's characters horizontally by kerning.
    void KernText(TBMJob &job, TBMObject &header);

    // Fills a horizontal profile of the character over bands of its layout
    // box: side 1 the rightmost x per band, side 0 the leftmost.
    bool BuildKerningProfile(const TBMObject &character, std::vector<std::int32_t> &profile, int bands,
                             int side, const TBMJob *job) const;

private:
    struct FontSlot {
        QString Path;
        QString Name; // the file name part of Path
        qint64 Size = -1;
        qint64 Modified = -1;
        bool Loaded = false;
        std::uint64_t LastUse = 0;
        std::uint64_t CheckedInPass = 0; // the text build that last looked at the file
        // Looked at after the font folder's look Look gave this (0: outside a
        // build), and a file whose changes that folder's queue reports.
        std::uint64_t Look = 0;
        bool Watched = false;
        std::unique_ptr<TEngravingFontV2> Font;
    };
    // One text build: a font file looked at once in it is not looked at
    // again for every character that changes back to that font.
    class TextPass {
    public:
        explicit TextPass(TEngravingText &t) : m_t(t), m_owner(t.m_pass == 0)
        {
            if (m_owner)
                t.m_pass = ++t.m_passClock;
        }
        ~TextPass()
        {
            if (m_owner)
                m_t.m_pass = 0;
        }
        TextPass(const TextPass &) = delete;
        TextPass &operator=(const TextPass &) = delete;

    private:
        TEngravingText &m_t;
        bool m_owner;
    };
    // A font name met in the current text build and the slot it selected,
    // so that characters changing back to it skip the lookups by name and path.
    struct FontPick {
        QString Name;
        std::size_t Slot = 0;
    };
    static constexpr std::size_t PickCount = 8;
    bool SelectPickedFont(const QString &fontName);
    void PickCurrentFont(const QString &fontName);
    void UseSlot(FontSlot &slot);
    // The path as found on disk without regard to case; the font folder is
    // listed once per folder, not per font change. inListedFolder: found in
    // the listed (and watched) folder.
    QString ResolveFontPath(const QString &path, bool &inListedFolder);
    void ListFontFolder(const QString &folder);
    std::vector<FontSlot> m_slots;
    QString m_listedFolder;                    // as asked for
    QString m_listedFolderOnDisk;              // as found
    QHash<QString, QString> m_folderFiles;     // lower-case name -> name on disk (first by name)
    QSet<QString> m_folderExactNames;
    // The listed folder's changes: a build after a quiet one takes the fonts
    // looked at before without a stat of each.
    TFolderChangeWatch m_folderWatch;
    std::uint64_t m_passLook = 0;     // the watch's look in the build m_lookedInPass
    std::uint64_t m_lookedInPass = 0;
    QString m_pathsFolder;                     // the font folder m_pathsByName belongs to
    QHash<QString, QString> m_pathsByName;     // font name asked for -> its path in that folder
    std::array<FontPick, PickCount> m_picks;
    std::size_t m_pickCount = 0;
    std::uint64_t m_picksPass = 0; // the text build the picks belong to
    std::uint64_t m_useClock = 0;
    std::uint64_t m_pass = 0;      // the text build under way; 0 outside one
    std::uint64_t m_passClock = 0;
    TEngravingFontV2 *m_font = nullptr; // the current font, owned by a slot (or m_noFont)
    std::unique_ptr<TEngravingFontV2> m_noFont; // stands for a name that names no font file
    QString m_lastFontName;
    QString m_lastFontPath;
    QString m_lastError;
    mutable QString m_missing;
    void NoteMissing(char16_t ch) const;
};

// Advance of a character of a loaded font in model units: the letter-spacing
// extra of the space, the glyph (looked up through MapSpecialChar for old
// fonts); with manual kerning ">" and "<" are a tenth of the height forward
// and back. 0 for a font without an em size.
std::int32_t EngravingCharWidth(const TEngravingFontV2 &font, char16_t code, std::int32_t height,
                                double letterSpacing, bool manualKerning);

// True when some point of the object is drawn (flag 1).
bool HasPenDownPoint(const TBMObject &object);

// The program's one instance, used by the painter's hooks.
TEngravingText &EngravingText();

// Registers the engraving-text functions as the painter's engraving-font
// hooks (they work on CurrentJob, the paint flags and the painter settings).
void InstallEngravingFontHooks();

} // namespace lx
