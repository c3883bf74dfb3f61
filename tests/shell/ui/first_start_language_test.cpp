// The first job of a fresh start is made before the language files are
// read; it still has to carry the names of the language the user chose,
// and follow a change of language as long as the user has not touched it.
#include <QAction>
#include <QDate>
#include <QLabel>

#include <ostream>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "settings/configuration_dialog.h"
#include "shell/shell_hooks.h"
#include "shell_fixture.h"

namespace lx::test {
namespace {

struct LanguageNames {
    const char *language;
    QByteArray settings; // added to the shipped seed; empty: the seed as it is
    QString untitled;    // the file-name field
    QString comment;     // the first comment line, the job's name in the bar
    QString customer;
    QString material;
    QString dateFormat; // the job's date, whatever the system's locale
};

void PrintTo(const LanguageNames &names, std::ostream *os)
{
    *os << names.language;
}

const LanguageNames English{"English", {}, "Untitled.qxf", "new plate", "not specified", "Standard", "dd/MM/yyyy"};
const LanguageNames German{"German", "[PROGRAM]\r\nLANGUAGE=2\r\n", "Unbenannt.qxf", "neues Schild", "keine Angaben",
                           "Normal", "dd.MM.yy"};
const LanguageNames Dutch{"Dutch", "[PROGRAM]\r\nLANGUAGE=5\r\n", "Naamloos.qxf", "nieuwe plaat", "niet opgegeven",
                          "Standaard", "dd-MM-yyyy"};

class FirstStartLanguage : public ShippedStartTest {
protected:
    // The user's settings are the shipped seed, with the language chosen.
    std::unique_ptr<TForm1> FreshStart(const LanguageNames &names)
    {
        if (!names.settings.isEmpty()) {
            QFile seed(QDir(programDir).filePath(QStringLiteral("Default/Settings/Ludex.ini")));
            EXPECT_TRUE(seed.open(QIODevice::ReadOnly));
            Write(UserSettingsFile(), seed.readAll() + "\r\n" + names.settings);
        }
        return Launch();
    }

    static void SwitchTo(TForm1 &form, int language)
    {
        LanguagePropertyDialog().SetLanguageChooser([language](int) { return language; });
        form.ConfigurationDlg().OpenNode(form.ConfigurationDlg().MachineCount() + 8);
    }

    static QString Label(TForm1 &form, const char *name)
    {
        auto *label = qobject_cast<QLabel *>(form.Component(QLatin1String(name)));
        return label ? label->text() : QStringLiteral("(no label)");
    }

    // The untouched job shows the names of that language, in the job and on screen.
    static void ExpectNamesOf(TForm1 &form, const LanguageNames &names)
    {
        SCOPED_TRACE(names.language);
        EXPECT_EQ(CurrentJob->FileName.toStdString(), names.untitled.toStdString());
        EXPECT_EQ(Label(form, "FileNameLabel").toStdString(), names.untitled.toStdString());
        EXPECT_EQ(CurrentJob->JobInfo.value(0).toStdString(), names.customer.toStdString());
        EXPECT_EQ(CurrentJob->JobInfo.value(1).toStdString(),
                  QDate::currentDate().toString(names.dateFormat).toStdString());
        EXPECT_EQ(CurrentJob->JobInfo.value(2).toStdString(), names.material.toStdString());
        EXPECT_EQ(CurrentJob->JobInfo.value(4).toStdString(), names.comment.toStdString());
        EXPECT_EQ(Label(form, "MaterialCommentLabel").toStdString(), names.comment.toStdString());
        EXPECT_EQ(CurrentJob->Saved, 1) << "nothing to save in a job nobody touched";
    }
};

class FirstStartIn : public FirstStartLanguage, public ::testing::WithParamInterface<LanguageNames> {};

TEST_P(FirstStartIn, TheFirstJobCarriesTheNamesOfTheLanguage)
{
    auto form = FreshStart(GetParam());
    ASSERT_TRUE(form);
    ExpectNamesOf(*form, GetParam());
}

INSTANTIATE_TEST_SUITE_P(ShippedSeed, FirstStartIn, ::testing::Values(English, German, Dutch),
                         [](const auto &info) { return std::string(info.param.language); });

TEST_F(FirstStartLanguage, OnlyAnUntouchedJobFollowsAChangeOfLanguage)
{
    auto form = FreshStart(English);
    ASSERT_TRUE(form);
    SwitchTo(*form, 1);
    ExpectNamesOf(*form, German);
    SwitchTo(*form, 0);
    ExpectNamesOf(*form, English);

    // Edited but never saved: still untitled, so the untitled name follows;
    // the lines the user wrote stay, the defaults no one wrote follow.
    CurrentJob->JobInfo[4] = QStringLiteral("Reception desk");
    CurrentJob->Saved = 0;
    SwitchTo(*form, 1);
    EXPECT_EQ(CurrentJob->FileName, German.untitled);
    EXPECT_EQ(Label(*form, "FileNameLabel"), German.untitled);
    EXPECT_EQ(CurrentJob->JobInfo.value(4), QStringLiteral("Reception desk"));
    EXPECT_EQ(CurrentJob->JobInfo.value(0), German.customer) << "a default line follows the language";

    // Saved under a name of the user's: name and lines stay.
    const QString file = QDir(root.path()).filePath(QStringLiteral("desk.qxf"));
    fileDialogs.choose(file);
    form->Action(QStringLiteral("SaveAsJob"))->trigger();
    ASSERT_EQ(CurrentJob->FileName, file);
    ASSERT_EQ(CurrentJob->Saved, 1);
    SwitchTo(*form, 0);
    EXPECT_EQ(CurrentJob->FileName, file);
    EXPECT_EQ(Label(*form, "FileNameLabel"), QStringLiteral("desk.qxf"));
    EXPECT_EQ(CurrentJob->JobInfo.value(4), QStringLiteral("Reception desk"));
    EXPECT_EQ(CurrentJob->JobInfo.value(0), German.customer) << "a saved job's lines stay";
}

} // namespace
} // namespace lx::test
