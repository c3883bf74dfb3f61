/*
 * Finds the font file for a family name and style through fontconfig, opens it with FreeType and
 * hands out glyph outlines, boxes and advances in unscaled font units. FindTrueTypeFace is the
 * cached way in: it asks MatchTrueTypeFont for a file and OpenTrueTypeFace for a face, and keeps
 * the result. Where fontconfig asks for an artificial bold or slant, the match carries that along,
 * and the face applies it to each outline it delivers. Glyph calls on a face share FreeType's
 * single glyph slot, so a loaded outline lasts only until the next load.
 */
#include "render/truetype_face.h"

#include <QRegularExpression>
#include <QHash>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <cstring>
#include <mutex>

#include "platform/user_file_read.h"

namespace lx {

namespace {

// Font collections of many scripts reach a few hundred megabytes.
constexpr qint64 kTrueTypeMaxFileBytes = qint64(1) << 30;

// Held by MatchFamily for a whole lookup, from building the pattern to copying the results out.
std::mutex &FontconfigMutex()
{
    static std::mutex m;
    return m;
}

// FreeType is started once, on first use. A failed start is kept as null, and OpenTrueTypeFace
// then returns no face.
FT_Library Library()
{
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            l = nullptr;
        return l;
    }();
    return library;
}

} // namespace

// Splits a name such as "Sans [Abc ]" into family "Sans" and foundry "Abc ", keeping the space
// inside the brackets. A name without a bracketed end, or with nothing before the bracket, comes
// back whole with an empty foundry.
QString TrueTypeFamilyOfName(const QString &name, QString *foundry)
{
    static const QRegularExpression bracketed(QStringLiteral("^(.*\\S)\\s*\\[([^\\[\\]]+)\\]\\s*$"));
    const QRegularExpressionMatch m = bracketed.match(name);
    if (foundry)
        *foundry = m.hasMatch() ? m.captured(2) : QString();
    return m.hasMatch() ? m.captured(1) : name;
}

namespace {

// fontconfig's best face for a family (and a foundry, when not empty).
TTrueTypeMatch MatchFamily(const QString &name, const QString &foundry, std::uint8_t style)
{
    TTrueTypeMatch result;
    std::lock_guard lock(FontconfigMutex());
    FcPattern *pattern = FcPatternCreate();
    const QByteArray utf8 = name.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(utf8.constData()));
    if (!foundry.isEmpty())
        FcPatternAddString(pattern, FC_FOUNDRY, reinterpret_cast<const FcChar8 *>(foundry.toUtf8().constData()));
    // Only style bits 0 and 1 choose a face, so style 3 asks for bold italic; underline and
    // strike-out play no part.
    FcPatternAddInteger(pattern, FC_WEIGHT, (style & 1) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, (style & 2) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Outline fonts only: a bitmap face has no contours to cut.
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // FcFontMatch expects both substitutions to have been made on the pattern, the configuration's
    // rules first and then the defaults for whatever is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult res = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &res);
    if (match) {
        FcChar8 *text = nullptr;
        // A font may list several family names, for example in different languages; GoesBy needs
        // them all to recognise the one asked for.
        for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &text) == FcResultMatch; ++n)
            result.Families.append(QString::fromUtf8(reinterpret_cast<const char *>(text)));
        if (!result.Families.isEmpty())
            result.Family = result.Families.first();
        if (FcPatternGetString(match, FC_FILE, 0, &text) == FcResultMatch)
            result.File = QString::fromUtf8(reinterpret_cast<const char *>(text));
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
            result.Index = index;
        // The rules can ask for a made-up bold or slant when the family has no such face. Both are
        // only recorded here and take effect in Outline and the advances.
        FcBool embolden = FcFalse;
        if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch)
            result.Embolden = embolden == FcTrue;
        FcMatrix *matrix = nullptr;
        if (FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix)
            result.Shear = matrix->xy;
        // The strings read above belong to the pattern, so they must be copied before it is
        // destroyed.
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return result;
}

// fontconfig answers with its nearest font even for an unknown family, so getting a match does not
// show that the name was found. This check does, ignoring case.
bool GoesBy(const TTrueTypeMatch &match, const QString &name)
{
    for (const QString &family : match.Families)
        if (family.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// Tries the name with each spelling of the foundry and takes the first result that really goes by
// that name. The last attempt, by name alone, is taken unchecked, so an unknown family ends up
// with fontconfig's substitute. A blank name gives an empty match, for which no face is opened.
TTrueTypeMatch MatchTrueTypeFont(const QString &family, std::uint8_t style)
{
    QString foundry;
    QString name = TrueTypeFamilyOfName(family, &foundry);
    const qsizetype at = name.indexOf(QLatin1Char('@'));
    if (at >= 0)
        name.remove(at, 1);
    if (name.trimmed().isEmpty())
        return {};
    // The foundry as fontconfig stores it ("URW " with its space), then
    // trimmed as older lists wrote it. fontconfig weighs the foundry above
    // the family, so a foundry that does not make the family would bring
    // another family: the name alone decides then.
    QStringList foundries;
    if (!foundry.isEmpty())
        foundries << foundry;
    if (!foundry.trimmed().isEmpty() && foundry.trimmed() != foundry)
        foundries << foundry.trimmed();
    for (const QString &f : foundries) {
        TTrueTypeMatch m = MatchFamily(name, f, style);
        if (GoesBy(m, name))
            return m;
    }
    return MatchFamily(name, QString(), style);
}

// Owns the FreeType face, so that each early return in OpenTrueTypeFace closes it.
struct TTrueTypeFace::Impl {
    FT_Face Face = nullptr;
    ~Impl()
    {
        if (Face)
            FT_Done_Face(Face);
    }
};

// Needs an opened face in impl. The ascent and descent come from the OS/2 table's Windows values;
// without a usable table, or with both values 0, the face's general ones serve. FreeType's
// descender is negative below the baseline, hence the sign change: -400 becomes 400.
TTrueTypeFace::TTrueTypeFace(std::unique_ptr<Impl> impl, TTrueTypeMatch match)
    : m_impl(std::move(impl))
    , m_match(std::move(match))
{
    FT_Face f = m_impl->Face;
    m_unitsPerEm = f->units_per_EM;
    const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && (os2->usWinAscent != 0 || os2->usWinDescent != 0)) {
        m_winAscent = os2->usWinAscent;
        m_winDescent = os2->usWinDescent;
    } else {
        m_winAscent = f->ascender;
        m_winDescent = -f->descender;
    }
}

TTrueTypeFace::~TTrueTypeFace() = default;

std::shared_ptr<TTrueTypeFace> OpenTrueTypeFace(const TTrueTypeMatch &match)
{
    FT_Library library = Library();
    if (!library || match.File.isEmpty())
        return nullptr;
    // FreeType opens the file itself: a font list older than the folder
    // may name a pipe or a device by now, which it would wait on or read.
    if (CheckUserFile(match.File, kTrueTypeMaxFileBytes) != UserFileProblem::None)
        return nullptr;
    auto impl = std::make_unique<TTrueTypeFace::Impl>();
    const QByteArray path = match.File.toLocal8Bit();
    if (FT_New_Face(library, path.constData(), match.Index, &impl->Face) != 0) {
        impl->Face = nullptr;
        return nullptr;
    }
    // Glyphs are read in font units, which need a scalable face and a nonzero em.
    if (!FT_IS_SCALABLE(impl->Face) || impl->Face->units_per_EM == 0)
        return nullptr;
    FT_Select_Charmap(impl->Face, FT_ENCODING_UNICODE);
    return std::shared_ptr<TTrueTypeFace>(new TTrueTypeFace(std::move(impl), match));
}

bool TTrueTypeFace::HasGlyph(char16_t ch) const
{
    return FT_Get_Char_Index(m_impl->Face, ch) != 0;
}

// Leaves the glyph in the face's slot for Outline to read. Index 0 is the font's "missing
// character" glyph and counts as failure, so its box is never delivered as a character.
bool TTrueTypeFace::Load(char16_t ch) const
{
    FT_Face f = m_impl->Face;
    const FT_UInt index = FT_Get_Char_Index(f, ch);
    if (index == 0)
        return false;
    // Unscaled: font units as stored, no hinting, no bitmaps.
    if (FT_Load_Glyph(f, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return false;
    return f->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

namespace {

// The synthetic bold of FreeType's own slot emboldening, in font units.
FT_Pos BoldStrength(FT_Face f) { return f->units_per_EM / 24; }

} // namespace

// The integer division in BoldStrength makes this a whole number of units: an em of 2048 gives 85,
// one of 1000 gives 41.
double TTrueTypeFace::EmboldenStrength() const
{
    return m_match.Embolden ? double(BoldStrength(m_impl->Face)) : 0.0;
}

// Asks twice: with no buffer FreeType only reports the table's length, then it fills an array of
// that size. The tag must have exactly four characters, so shorter ones are padded, as in "cvt ".
// A missing or empty table gives an empty array.
QByteArray TTrueTypeFace::SfntTable(const char *tag) const
{
    FT_Face f = m_impl->Face;
    if (!FT_IS_SFNT(f) || std::strlen(tag) != 4)
        return {};
    const FT_ULong t = FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]);
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(f, t, 0, nullptr, &length) != 0 || length == 0)
        return {};
    QByteArray data(qsizetype(length), Qt::Uninitialized);
    if (FT_Load_Sfnt_Table(f, t, 0, reinterpret_cast<FT_Byte *>(data.data()), &length) != 0)
        return {};
    return data;
}

QString TTrueTypeFace::FileFamilyName() const
{
    const char *name = m_impl->Face->family_name;
    return name ? QString::fromUtf8(name) : QString();
}

// Adds the same bold strength as the box in Outline, so both give one width for a character. A
// slant does not change the advance.
double TTrueTypeFace::Advance(char16_t ch) const
{
    FT_Face f = m_impl->Face;
    const FT_UInt index = FT_Get_Char_Index(f, ch);
    FT_Fixed units = 0;
    // Straight from the metrics table: no outline is loaded.
    if (index == 0 || FT_Get_Advance(f, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP, &units) != 0)
        return 0;
    double advance = double(units);
    if (m_match.Embolden)
        advance += double(BoldStrength(m_impl->Face));
    return advance;
}

namespace {

// Carries the sink through FreeType's untyped user pointer to the four callbacks below. Each
// returns 0, since another value would stop the decomposition.
struct DecomposeState {
    TOutlineSink *Sink;
};

int MoveToCb(const FT_Vector *to, void *user)
{
    static_cast<DecomposeState *>(user)->Sink->MoveTo(double(to->x), double(to->y));
    return 0;
}

int LineToCb(const FT_Vector *to, void *user)
{
    static_cast<DecomposeState *>(user)->Sink->LineTo(double(to->x), double(to->y));
    return 0;
}

int ConicToCb(const FT_Vector *c, const FT_Vector *to, void *user)
{
    static_cast<DecomposeState *>(user)->Sink->QuadTo(double(c->x), double(c->y), double(to->x), double(to->y));
    return 0;
}

int CubicToCb(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user)
{
    static_cast<DecomposeState *>(user)->Sink->CubicTo(double(c1->x), double(c1->y), double(c2->x), double(c2->y),
                                                       double(to->x), double(to->y));
    return 0;
}

} // namespace

// Either sink or box may be null. The result is false for a glyph without contours, such as a
// space, although Advance still gives its width. Bold comes before slant, and the box is taken
// after both, so it encloses the shape the sink receives. These changes are made in the glyph slot
// itself; the fresh Load on each call keeps them from adding up.
bool TTrueTypeFace::Outline(char16_t ch, TOutlineSink *sink, TGlyphBox *box) const
{
    if (!Load(ch))
        return false;
    FT_Outline &outline = m_impl->Face->glyph->outline;
    if (outline.n_contours <= 0 || outline.n_points <= 0)
        return false;
    if (m_match.Embolden) {
        const FT_Pos s = BoldStrength(m_impl->Face);
        FT_Outline_EmboldenXY(&outline, s, s);
    }
    if (m_match.Shear != 0) {
        FT_Matrix m;
        m.xx = 0x10000;
        // FreeType matrices are 16.16 fixed point, 0x10000 being 1. A shear of 0.2 becomes 13107
        // and moves a point 1000 units above the baseline about 200 to the right.
        m.xy = FT_Fixed(m_match.Shear * 65536.0);
        m.yx = 0;
        m.yy = 0x10000;
        FT_Outline_Transform(&outline, &m);
    }
    if (box) {
        FT_BBox b;
        FT_Outline_Get_BBox(&outline, &b);
        box->XMin = double(b.xMin);
        box->YMin = double(b.yMin);
        box->XMax = double(b.xMax);
        box->YMax = double(b.yMax);
        // Emboldening the outline leaves the slot's metrics alone, so the strength is added to the
        // advance separately.
        box->Advance = double(m_impl->Face->glyph->metrics.horiAdvance);
        if (m_match.Embolden)
            box->Advance += double(BoldStrength(m_impl->Face));
    }
    if (sink) {
        static const FT_Outline_Funcs funcs = {MoveToCb, LineToCb, ConicToCb, CubicToCb, 0, 0};
        DecomposeState state{sink};
        FT_Outline_Decompose(&outline, &funcs, &state);
    }
    return true;
}

namespace {

struct FaceKey {
    QString Family;
    int Style;
    bool operator==(const FaceKey &) const = default;
};

// QHash finds this by argument type. It must cover the same fields as the comparison, so that
// equal keys hash alike.
size_t qHash(const FaceKey &k, size_t seed = 0) { return qHashMulti(seed, k.Family, k.Style); }

} // namespace

// Looks up by name and style first, then by the matched file, so names that lead to the same file
// share one face.
std::shared_ptr<TTrueTypeFace> FindTrueTypeFace(const QString &family, std::uint8_t style)
{
    // Faces live for the program's lifetime; a family that finds no file
    // is remembered too, so it is not looked up again for every character.
    static QHash<FaceKey, std::shared_ptr<TTrueTypeFace>> byName;
    static QHash<QString, std::shared_ptr<TTrueTypeFace>> byFile;
    // Style 5, bold with underline, becomes 1 and shares the entry of plain bold.
    const FaceKey key{family, style & 3};
    const auto found = byName.constFind(key);
    if (found != byName.constEnd())
        return found.value();
    const TTrueTypeMatch match = MatchTrueTypeFont(family, style);
    // Bold and slant belong in the key because one file can serve both as it is and with an
    // artificial style, and a face applies the settings of its own match.
    const QString fileKey = match.File + QLatin1Char('\n') + QString::number(match.Index) + QLatin1Char('\n')
                            + QString::number(int(match.Embolden)) + QLatin1Char('\n') + QString::number(match.Shear);
    std::shared_ptr<TTrueTypeFace> face;
    const auto same = byFile.constFind(fileKey);
    if (same != byFile.constEnd()) {
        face = same.value();
    } else {
        face = OpenTrueTypeFace(match);
        byFile.insert(fileKey, face);
    }
    byName.insert(key, face);
    return face;
}

} // namespace lx
