/*
 * Checks how the program's argument list becomes an edition number and a file name, and which
 * titles and captions belong to each edition. One table feeds both argument functions, since the
 * first parameter is either an exact edition word or a file name.
 */
#include <gtest/gtest.h>

#include "shell/edition.h"

using namespace lx;

TEST(Edition, FirstParameterChoosesEditionOrNamesAFile)
{
    struct Case {
        QStringList arguments;
        int edition;
        QString file;
    };
    const QString program = QStringLiteral("ludex");
    // Edition 1 is also the result without a parameter and with any file name. Only the first
    // parameter counts: in the last row OEM0 follows a file, so the edition stays 1.
    const Case cases[] = {
        {{program}, 1, {}},
        {{program, QStringLiteral("OEM0")}, 0, {}},
        {{program, QStringLiteral("OEM1")}, 1, {}},
        {{program, QStringLiteral("OEM2")}, 2, {}},
        // Compared whole and case-sensitively: these are file names.
        {{program, QStringLiteral("oem0")}, 1, QStringLiteral("oem0")},
        {{program, QStringLiteral("OEM3")}, 1, QStringLiteral("OEM3")},
        {{program, QStringLiteral("OEM0 ")}, 1, QStringLiteral("OEM0 ")},
        {{program, QStringLiteral("/jobs/plate.qxf"), QStringLiteral("OEM0")}, 1, QStringLiteral("/jobs/plate.qxf")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        EXPECT_EQ(EditionFromArguments(c.arguments), c.edition);
        EXPECT_EQ(CommandLineFileArgument(c.arguments), c.file);
    }
}

TEST(Edition, TitlesAndCaptions)
{
    EXPECT_TRUE(ApplicationTitleForEdition(0).startsWith(QStringLiteral("BRAKMEL 3.0 - ")));
    EXPECT_TRUE(ApplicationTitleForEdition(1).startsWith(QStringLiteral("Ludex - ")));
    EXPECT_EQ(ApplicationTitleForEdition(2), QStringLiteral("Ludex"));
    EXPECT_TRUE(MainWindowCaptionForEdition(0).startsWith(QStringLiteral("BRAKMEL LABEL 3.0 - ")));
    EXPECT_TRUE(MainWindowCaptionForEdition(1).startsWith(QStringLiteral("LUDEX 2.70")));
    EXPECT_EQ(MainWindowCaptionForEdition(2), QStringLiteral("Ludex - Velmora"));
}
