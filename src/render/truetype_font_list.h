#pragma once
// The TrueType fonts the font lists offer. The screen's font database names
// a family once per foundry where its style files come from several ("C059
// [UKWN]", "C059 [urw]", each with only some of the styles) and adds names
// no font goes by ("Sans Serif"), or fonts only it can open (fonts given to
// it from memory). The lists offer each family once under its own name, and
// only a family the painter draws under that name.
#include <QString>
#include <QStringList>

namespace lx {

// Whether the painter's font matching gives the family back as itself (a
// foundry in brackets aside) and its face has an outline capital to scale
// the text by, as every TrueType text needs.
bool TrueTypeFamilyDraws(const QString &family);

// The given screen families without their foundries, each once (compared
// without regard to case), those that draw only, sorted without regard to
// case.
QStringList TrueTypeFontList(const QStringList &screenFamilies);

// The item of a font list a stored name stands for: the item of that name
// (without regard to case), else the item of its family when the name has a
// foundry in brackets; -1 for none.
int FontListIndex(const QStringList &items, const QString &name);

// The list of the screen's families (QFontDatabase, private families left
// out); worked out again only when those change.
QStringList TrueTypeFontList();

} // namespace lx
