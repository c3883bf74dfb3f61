// The material database's colour file from a workbook: the rows that make
// sections, ShowHint's exact "ja", keys of existing sections kept, refused
// rows and unreadable or unwritable files leaving the file as it was, and
// the same file from an .xls as from an .xlsx.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "files/material_database.h"
#include "files/material_import.h"
#include "i18n/language_text_store.h"
#include "platform/ini_file.h"
#include "settings/program_texts.h"
#include "support/xls_test_workbook.h"
#include "support/xlsx_test_workbook.h"

namespace lx {
namespace {

// Gives each test a program folder with an empty Material folder in it. The colour file does not
// exist until a test or an import creates it.
class MaterialImport : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString program;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        program = dir.filePath(QStringLiteral("program"));
        ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/Material")));
        // The tests compare the beginnings of messages literally, so the program language has to
        // be set before an import can report anything.
        test::UseProgramLanguage(LanguagePropertyDialog(), 0);
    }

    // The import is given only the program folder and the workbook; this is the file it writes to.
    QString ColorFile() const { return program + QStringLiteral("/Material/KVLD_MATERIAL.ini"); }
    QString Workbook(const std::vector<QStringList> &rows, const char *name = "m.xlsx")
    {
        const QString path = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(test::WriteTestWorkbook(path, rows));
        return path;
    }
    QByteArray Bytes(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Returns the number of sections written, or nothing on failure, in which case the message
    // holds the reason.
    std::optional<int> Import(const QString &workbook, QString *message = nullptr)
    {
        return ImportMaterialWorkbook(TMaterialDatabase(program), workbook, message);
    }
};

// The cells follow the order of kHeader: the first names the section and the other nine become its
// keys. The hint comes last.
QStringList Row(const QString &section, const QString &hint, const QString &picture = QStringLiteral("holz.bmp"))
{
    return {section, QStringLiteral("Name ") + section, QStringLiteral("B"), picture, QStringLiteral("16777215"),
            QStringLiteral("255"), QStringLiteral("Eins"), QStringLiteral("Zwei"), QStringLiteral("Drei"), hint};
}

// The import skips the first row as a heading, although its first cell is not empty. It still
// counts in messages, so the first data row is row 2.
const QStringList kHeader = {"Nr", "Name", "Typ", "Bild", "Farbe", "Kern", "K1", "K2", "K3", "Hinweis"};

TEST_F(MaterialImport, RowsWithAFirstCellBecomeSections)
{
    // Seven rows give four sections: the heading, the row without a first cell and the empty row
    // make none. Color3 and Color4 come after such gaps, so a blank row does not end the import.
    const QString book = Workbook({kHeader, Row("Color1", "ja"), Row("Color2", "Ja"), Row("", "ja"),
                                   Row("Color3", "JA"), QStringList{}, Row("Color4", "nein")});
    QString message;
    ASSERT_EQ(Import(book, &message), 4) << message.toStdString();
    const IniFile ini(ColorFile());
    EXPECT_EQ(ini.ReadSections(), QStringList({"Color1", "Color2", "Color3", "Color4", "General"}));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("Color1")),
              QStringList({"Name", "SurfaceType", "SurfaceBmpName", "SurfaceColor", "CoreColor", "Comment", "Comment2",
                           "Comment3", "ShowHint"}));
    EXPECT_EQ(ini.ReadString("Color1", "Name", ""), "Name Color1");
    EXPECT_EQ(ini.ReadString("Color1", "SurfaceBmpName", ""), "holz.bmp");
    EXPECT_EQ(ini.ReadString("Color1", "SurfaceColor", ""), "16777215");
    EXPECT_EQ(ini.ReadString("Color1", "Comment3", ""), "Drei");
    EXPECT_EQ(ini.ReadString("Color1", "ShowHint", ""), "1");
    EXPECT_EQ(ini.ReadString("Color2", "ShowHint", ""), "0") << "Ja";
    EXPECT_EQ(ini.ReadString("Color3", "ShowHint", ""), "0") << "JA";
    EXPECT_EQ(ini.ReadString("Color4", "ShowHint", ""), "0");
    EXPECT_EQ(ini.ReadString("General", "Num", ""), "4");
}

TEST_F(MaterialImport, ExistingSectionsKeepTheirOtherKeys)
{
    {
        // The inner block closes the file and flushes it to disk before the import opens it.
        QFile f(ColorFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\r\nNum=7\r\n[Color1]\r\nName=Alt\r\nLS=5\r\n[Color9]\r\nName=Bleibt\r\n");
    }
    ASSERT_EQ(Import(Workbook({kHeader, Row("Color1", "ja")})), 1);
    const IniFile ini(ColorFile());
    EXPECT_EQ(ini.ReadString("Color1", "Name", ""), "Name Color1");
    EXPECT_EQ(ini.ReadString("Color1", "LS", ""), "5");
    EXPECT_EQ(ini.ReadString("Color9", "Name", ""), "Bleibt");
    // Num is set to the rows imported in this run, not to the sections present: it drops from 7 to
    // 1 although Color9 stays in the file.
    EXPECT_EQ(ini.ReadString("General", "Num", ""), "1");
}

TEST_F(MaterialImport, RefusedRowsAndFailuresLeaveTheFile)
{
    const QByteArray before = "[General]\r\nNum=1\r\n[Color1]\r\nName=Alt\r\n";
    {
        QFile f(ColorFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    // Several cases put a valid Color1 row before the refused one. The file must stay byte for
    // byte the same, so all rows have to be checked before anything is written.
    const struct {
        std::vector<QStringList> rows;
        const char *says;
    } cases[] = {
        {{kHeader, Row("Color1", "ja"), Row("Color2", "ja", "../x.bmp")}, "Row 3 of the workbook: the picture file"},
        {{kHeader, Row("Color1", "ja"), Row("Color2", "ja", "/etc/x.bmp")}, "Row 3"},
        {{kHeader, Row("Color1", "ja"), Row("Color2", "ja", "sub/../../x.bmp")}, "Row 3"},
        {{kHeader, Row("a]b", "ja")}, "Row 2 of the workbook: the name \"a]b\""},
        {{kHeader, Row("Color1", "ja"), Row("a[b", "")}, "Row 3"},
        {{kHeader, Row("a=b", "ja")}, "Row 2"},
        {{kHeader, Row("a\tb", "ja")}, "Row 2"},
        {{kHeader, Row("a\nb", "ja")}, "Row 2"},
    };
    for (const auto &c : cases) {
        QString message;
        EXPECT_FALSE(Import(Workbook(c.rows), &message));
        // Only the start is compared; the short entries check just which row is blamed. A bad
        // second data row is row 3, as the heading is row 1.
        EXPECT_TRUE(message.startsWith(QLatin1String(c.says))) << message.toStdString();
        EXPECT_EQ(Bytes(ColorFile()), before);
    }
    // A picture in a folder below Material is fine.
    EXPECT_EQ(Import(Workbook({kHeader, Row("Color1", "ja", "Holz/eiche.bmp")})), 1);

    // The successful import above changed the colour file, so the known content is put back before
    // the failures that follow.
    QFile::remove(ColorFile());
    {
        QFile f(ColorFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    // No workbook.
    const QString junk = dir.filePath(QStringLiteral("junk.xlsx"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    }
    QString message;
    EXPECT_FALSE(Import(junk, &message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("The workbook "))) << message.toStdString();
    EXPECT_EQ(Bytes(ColorFile()), before);

    // A colour file that cannot be written (a folder in its place).
    ASSERT_TRUE(QFile::remove(ColorFile()));
    // A folder of that name cannot be opened as a file for writing whatever rights the test runs
    // with, which removing write permission would not ensure.
    ASSERT_TRUE(QDir().mkpath(ColorFile()));
    EXPECT_FALSE(Import(Workbook({kHeader, Row("Color1", "ja")}), &message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("The colour file "))) << message.toStdString();
    // The failed import has neither removed the folder nor put a file in its place.
    EXPECT_TRUE(QFileInfo(ColorFile()).isDir());
}

TEST_F(MaterialImport, XlsGivesTheSameFileAsXlsx)
{
    const std::vector<QStringList> rows = {kHeader, Row("Color1", "ja"), Row("Color2", "Ja"), Row("", "ja"),
                                           Row("Grün 3", "ja")};
    ASSERT_EQ(Import(Workbook(rows)), 3);
    const QByteArray fromXlsx = Bytes(ColorFile());
    // The second import has to start without a colour file like the first. Existing sections keep
    // their keys, so leftovers could hide a value the .xls reader failed to deliver.
    ASSERT_TRUE(QFile::remove(ColorFile()));
    const QString xls = dir.filePath(QStringLiteral("m.xls"));
    QString error;
    ASSERT_TRUE(test::WriteTestXls(xls, {{QStringLiteral("Tabelle1"), rows}}, &error)) << error.toStdString();
    ASSERT_EQ(Import(xls), 3);
    EXPECT_EQ(Bytes(ColorFile()), fromXlsx);
    // The ü is the single byte FC in code page 1252; in UTF-8 it would be the two bytes C3 BC and
    // this search would fail.
    EXPECT_TRUE(fromXlsx.contains("[Gr\xFCn 3]")) << "code page 1252";
}

} // namespace
} // namespace lx
