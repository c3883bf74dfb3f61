#pragma once
// Fonts that the screen's font database lists the way the font lists must
// not offer them, made at test time from the installed Liberation Sans:
// - a family whose regular and bold files come from two foundries, which
//   the database names twice ("Ludex Liste Probe [LXAA]", "... [LXBB]"),
//   each entry with only one of the styles;
// - a family given to the database from memory, which it lists but which
//   no font file holds, so the painter cannot open it.
#include <QFile>
#include <QFontDatabase>
#include <QString>
#include <QStringList>

#include <tuple>

#include "pdf/font_collection.h"
#include "render/truetype_face.h"

namespace lx::test {

// The file's face under another family and foundry (the vendor of its OS/2
// table, which fontconfig takes as the foundry); empty when it is no sfnt.
inline QByteArray RenamedFont(const QString &file, const QString &family, const QByteArray &vendor)
{
    SfntFace face = ReadSfnt(file);
    bool named = false, vendored = false;
    for (auto &[tag, data] : face.Tables) {
        if (tag == "name") {
            data = NameTable(family, QString(family).remove(QLatin1Char(' ')));
            named = true;
        } else if (tag == "OS/2" && data.size() >= 62 && vendor.size() == 4) {
            data.replace(58, 4, vendor);
            vendored = true;
        }
    }
    return named && vendored ? FontFile(face) : QByteArray();
}

struct FontListFonts {
    QString Family = QStringLiteral("Ludex Liste Probe");
    QString MemoryFamily = QStringLiteral("Ludex Liste Speicher");
    QString RegularFile, BoldFile;

    // Whether Liberation Sans, regular and bold, is installed to make them from.
    static bool Available()
    {
        const TTrueTypeMatch regular = MatchTrueTypeFont(QStringLiteral("Liberation Sans"), 0);
        const TTrueTypeMatch bold = MatchTrueTypeFont(QStringLiteral("Liberation Sans"), 1);
        return regular.Family == QLatin1String("Liberation Sans") && !bold.Embolden
               && regular.File.endsWith(QLatin1String(".ttf")) && bold.File.endsWith(QLatin1String(".ttf"))
               && regular.File != bold.File;
    }

    // Writes the fonts into the folder and gives them to the font database.
    // False with the reason when that fails or the database does not list
    // them as described above.
    bool Install(const QString &folder, QString &why)
    {
        if (!Available()) {
            why = QStringLiteral("Liberation Sans is not installed");
            return false;
        }
        const TTrueTypeMatch regular = MatchTrueTypeFont(QStringLiteral("Liberation Sans"), 0);
        const TTrueTypeMatch bold = MatchTrueTypeFont(QStringLiteral("Liberation Sans"), 1);
        RegularFile = folder + QStringLiteral("/probe-regular.ttf");
        BoldFile = folder + QStringLiteral("/probe-bold.ttf");
        for (const auto &[path, from, vendor] : {std::tuple{RegularFile, regular.File, QByteArray("LXAA")},
                                                 std::tuple{BoldFile, bold.File, QByteArray("LXBB")}}) {
            const QByteArray data = RenamedFont(from, Family, vendor);
            QFile f(path);
            if (data.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
                why = QStringLiteral("cannot write ") + path;
                return false;
            }
            f.close();
            if (QFontDatabase::addApplicationFont(path) < 0) {
                why = QStringLiteral("the font database refuses ") + path;
                return false;
            }
        }
        if (QFontDatabase::addApplicationFontFromData(RenamedFont(regular.File, MemoryFamily, "LXCC")) < 0) {
            why = QStringLiteral("the font database refuses a font from memory");
            return false;
        }
        const QStringList screen = QFontDatabase::families();
        for (const QString &listed :
             {Family + QStringLiteral(" [LXAA]"), Family + QStringLiteral(" [LXBB]"), MemoryFamily}) {
            if (!screen.contains(listed)) {
                why = QStringLiteral("the font database does not list ") + listed;
                return false;
            }
        }
        return true;
    }
};

} // namespace lx::test
