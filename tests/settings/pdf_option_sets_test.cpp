// Print marks and PDF output in the main file, and the named PDF option
// sets of PDFOptions.ini.
#include <QDir>

#include "platform/ini_file.h"
#include "settings/program_option.h"
#include "settings_fixture.h"

namespace lx::test {
namespace {

class PdfOptionSets : public SettingsFolders {
protected:
    // This override replaces the one of the base class, so it has to call it before adding the
    // factory file.
    void SetUp() override
    {
        SettingsFolders::SetUp();
        WriteFactoryFile();
    }
    // Replaces the user's main settings file as a whole; a test sees its effect after the next
    // LoadSettings.
    void WriteSettings(const QByteArray &text) const { WriteFile(UserSettingsFile(), text); }
    QString SetFile() const { return QDir(configDir).filePath(QStringLiteral("PDFOptions.ini")); }
};

TEST_F(PdfOptionSets, PrintMarkSizeOfShapeTwoDefaultsTo600)
{
    TProgramOption options;
    options.LoadSettings();
    // Shapes count from 1 and this array from 0, so shape 2 finds its 600 at index 1.
    const int expected[] = {300, 600, 300, 300, 300};
    for (int shape = 1; shape <= 5; ++shape) {
        options.PrintPageMarksShape = std::uint8_t(shape);
        EXPECT_EQ(options.GetPrintMarkSize(), expected[shape - 1]) << shape;
    }

    // The file also selects the shape. The loop left shape 5 in force, and without the second key
    // the size read back would be that of another shape.
    WriteSettings("[PRINTMARKS]\nPRINTPAGEMARKSIZE2=450\nPRINTPAGEMARKSSHAPE=2\n");
    options.LoadSettings();
    EXPECT_EQ(options.GetPrintMarkSize(), 450);
    // Getter and setter both work on the size of the current shape, so 470 has to appear under the
    // key that ends in 2.
    options.SetPrintMarkSize(470);
    options.SavePrintMarkSettings();
    EXPECT_EQ(IniFile(UserSettingsFile()).ReadInteger("PRINTMARKS", "PRINTPAGEMARKSIZE2", 0), 470);
}

TEST_F(PdfOptionSets, PartListColumnsTwoAndFiveKeepTheirWidths)
{
    // Column 1 shows that widths are read from the file at all. Columns 2 and 5 ignore their
    // entries: 70 comes back as 40, and 10 as 160.
    WriteSettings("[PDFOUTPUT]\nOLCOLWIDTH1=70\nOLCOLWIDTH2=70\nOLCOLWIDTH5=10\n");
    TProgramOption options;
    options.LoadSettings();
    EXPECT_EQ(options.PdfOptions.OLCOLWIDTH[1], 70);
    EXPECT_EQ(options.PdfOptions.OLCOLWIDTH[2], 40);
    EXPECT_EQ(options.PdfOptions.OLCOLWIDTH[5], 160);
}

TEST_F(PdfOptionSets, SavePrintMarkSettingsWritesItsSectionsInOrder)
{
    TProgramOption options;
    options.LoadSettings();
    options.SavePrintMarkSettings();
    // The user's file did not exist before this save, so the order of its sections is the order in
    // which they were written.
    const IniFile file(UserSettingsFile());
    EXPECT_EQ(file.ReadSections(), QStringList({"DIR", "PRINTMARKS", "DEGRIDFRAME", "OUTPUTFILEPDF", "PDFPOSNO",
                                                "CARDLINE", "BORDERLINE", "PDFOUTPUT"}));
    // This partial save writes one folder; the other folders of the options stay out of the file.
    EXPECT_EQ(file.ReadSection("DIR"), QStringList({"PDFOUTPUTDIR"}));
    // Read from the file, never written there.
    EXPECT_FALSE(file.ValueExists("PDFOUTPUT", "CREATEMERGEPDFOPTIONS"));
}

TEST_F(PdfOptionSets, ASetHoldsItsKeysInTheirOrder)
{
    TProgramOption options;
    options.LoadSettings();
    options.SavePDFOptionSet(QStringLiteral("Folie"));
    // A set keeps in one flat section what the main file spreads over several. The names are
    // matched as text, so even odd spellings such as DISPALYQUALITY must stay, or values in
    // existing files would no longer be found. CREATEMERGEDPDFOPTIONS and CREATEMERGEPDFOPTIONS
    // are two separate keys, and the second is written here although the main file leaves it out.
    const QStringList order = {
        "PDFOUTPUTDIR", "CREATECUTDATA", "CREATEPRINTDATA", "USEPRINTMARKS", "PRINTBORDERSINGLECARDTOCUTDATA",
        "PRINTUMRANDUNGTOCUTDATA", "EXTRACTCUTCONTOURTOCUTTODATA", "USECUTCONTOURINPRINT",
        "USEOVERPRINTFILLEDCUTCONTOUR", "USEOVERPRINTSIZEFILLEDCUTCONTOUR", "MODE", "PRINTPAGEMARKSIZE1",
        "PRINTPAGEMARKSIZE2", "PRINTPAGEMARKSIZE3", "PRINTPAGEMARKSIZE4", "PRINTPAGEMARKSIZE5", "FIXEDY",
        "FIXEDYDISTANCE", "USEFIXEDNOINY", "FIXEDNOINY", "PRINTPAGEMARKSSHAPE", "PRINTPAGEMARKSDIRECTION",
        "HEADLINEHEIGHT", "HEADLINETEXTDISTANCEY", "HEADLINETEXTHEIGHT", "HEADLINEBCHEIGHT", "HEADLINEBCTYPE",
        "HEADLINETEXTWIDTH", "HEADLINEBCWIDTH", "HEADLINEOBJDISTANCEX", "USEDEGRID", "USEDEGRIDINPRINT",
        "USEDEGRIDINCUT", "USEDEGRIDINNERFRAME", "USECHECKFILECREATION", "CHECKFILECREATIONOPTIONS",
        "CREATEMERGEDPDF", "CREATEMERGEDPDFOPTIONS", "USECUTPOSNOFRAMEINCUT", "USECUTPOSNOFRAMEINPRINT",
        "FRAMEDISTANCEX", "FRAMEDISTANCEY", "CARDLINETYPE", "OVERLAY", "LINEDIRHORIZ", "LINEDIRVERT", "BRIDGE",
        "DISTANCE", "BORDERLINETYPE", "USECUTCONTOUR", "OUTPUTFORMAT", "DISPALYQUALITY", "OPENREADERAFTERPRINT",
        "OPENREADERAFTERPRINTOPTIONS", "OPENREADERAFTERCHECK", "OPENREADERAFTERCHECKOPTIONS",
        "CREATEMERGEPDFOPTIONS", "OLFONTSIZE", "DRAWOPTIMIZINGLEVEL", "CUTOPTIMIZINGLEVEL", "TABSORTMODE",
        "OLCOLWIDTH0", "OLCOLWIDTH1", "OLCOLWIDTH2", "OLCOLWIDTH3", "OLCOLWIDTH4", "OLCOLWIDTH5", "OLCOLWIDTH6",
        "POSNODISTANCE", "POSNOFONTSIZE", "POSNOFRAMEMODE", "POSNOFRAMEWIDTH", "POSNOFRAMEHEIGHT",
        "POSNOFRAMELINEWIDTH", "POSNOFRAMEDISTANCE", "EMBEDFONTTOPDF", "EMBEDCOMPLETEFONT", "OUTPUTFILENAME",
        "OUTPUTDIR", "CREATESUBFOLDER", "USEPDFGRIDADJUST", "USEPDFOBJFRAMEINCARD", "UMRANDUNG"};
    EXPECT_EQ(IniFile(SetFile()).ReadSection("Folie"), order);
    // The main file is not touched by a set.
    EXPECT_FALSE(QFileInfo::exists(UserSettingsFile()));
}

// Every value of a set comes back as it was written: a set changed in every
// key loads into the options and is written again unchanged.
TEST_F(PdfOptionSets, EveryKeyOfASetRoundTrips)
{
    TProgramOption options;
    options.LoadSettings();
    // Saving the defaults first yields a section with the full list of keys, so the test needs no
    // list of its own.
    options.SavePDFOptionSet(QStringLiteral("Base"));
    {
        // The block ends the life of this object before the options open the same file to load the
        // changed set.
        IniFile sets(SetFile());
        sets.BeginUpdate();
        for (const auto &[key, value] : sets.ReadSectionValues(QStringLiteral("Base"))) {
            bool number = false;
            const int n = value.toInt(&number);
            // Each value has to differ from its default yet stay usable: 0 and 1 swap so that
            // flags remain flags, other numbers grow by 7, and texts gain an x. FIXEDNOINY thus
            // goes from 2 to 9, and a mark size from 600 to 607.
            const QString changed = !number ? value + QStringLiteral("x")
                                    : n == 0 ? QStringLiteral("1")
                                    : n == 1 ? QStringLiteral("0")
                                             : QString::number(n + 7);
            sets.WriteString(QStringLiteral("Changed"), key, changed);
        }
        sets.EndUpdate();
    }
    // The set loads although it was never entered in the list of names; its section alone is
    // enough.
    ASSERT_TRUE(options.LoadPDFOptionSet(QStringLiteral("Changed")));
    options.SavePDFOptionSet(QStringLiteral("Again"));
    const IniFile sets(SetFile());
    // A key that is not loaded would be written again with its old value and show up as a
    // difference here.
    EXPECT_EQ(sets.ReadSectionValues(QStringLiteral("Again")), sets.ReadSectionValues(QStringLiteral("Changed")));

    // The comparison above would still pass if loading and saving confused two fields in the same
    // way, so some fields are checked directly.
    EXPECT_EQ(options.FixedNoInY, 9);
    EXPECT_EQ(options.PrintPageMarkSizes[1], 607);
    EXPECT_EQ(options.PdfOptions.OUTPUTFORMAT, 1);
    EXPECT_EQ(options.PdfOptions.OUTPUTFILENAME, QStringLiteral("unbenannt.pdfx"));
    EXPECT_EQ(options.DirPdfOutput, options.DirJobs + QStringLiteral("x")); // a missing folder is the jobs folder
    EXPECT_TRUE(options.EngBor);
    EXPECT_FALSE(options.UseDegrid);
}

TEST_F(PdfOptionSets, ASparseSetZeroesTheOptionsItLacks)
{
    // UMRANDUNG is the key that a set uses for EngBor; the main file keeps that option as ENGBOR
    // under OBJDEF.
    WriteFile(SetFile(), "[GENERAL]\nNOOFSETS=1\n1=Sparse\n[Sparse]\nOUTPUTFILENAME=label.pdf\nUMRANDUNG=1\n");
    TProgramOption options;
    options.LoadSettings();
    // No key of a set carries this field, so it can become empty only if loading clears the whole
    // structure first.
    options.PdfOptions.UnusedText = QStringLiteral("left over");
    ASSERT_TRUE(options.LoadPDFOptionSet(QStringLiteral("sparse"))); // names match without regard to case

    TPDFOptions expected; // every field zero or empty
    expected.OUTPUTFILENAME = QStringLiteral("label.pdf");
    EXPECT_EQ(options.PdfOptions, expected);
    // An exception to the zeroes: without its key this number falls back to 2.
    EXPECT_EQ(options.FixedNoInY, 2);
    EXPECT_FALSE(options.CreatePrintData);
    EXPECT_FALSE(options.UseDegrid);
    EXPECT_EQ(options.PrintPageMarkSizes[1], 0);
    EXPECT_EQ(options.HeadlineBCType, 0);
    EXPECT_EQ(options.CardLineDistance, 0);
    // A set without a folder leaves the path empty; the jobs folder does not step in here.
    EXPECT_EQ(options.DirPdfOutput, QString());
    EXPECT_TRUE(options.EngBor);
}

TEST_F(PdfOptionSets, ASetTheFileLacksChangesNothing)
{
    // The file exists and holds a set, so the first failure is due to the name alone.
    WriteFile(SetFile(), "[Other]\nFIXEDNOINY=5\n");
    TProgramOption options;
    options.LoadSettings();
    // Copies just the value part of the options, which is what the casts below compare.
    const TProgramOptionValues before = options;
    EXPECT_FALSE(options.LoadPDFOptionSet(QStringLiteral("Missing")));
    EXPECT_TRUE(static_cast<const TProgramOptionValues &>(options) == before);

    // Second case: the set was there a moment ago, but now the file itself is gone.
    QFile::remove(SetFile());
    EXPECT_FALSE(options.LoadPDFOptionSet(QStringLiteral("Other")));
    EXPECT_TRUE(static_cast<const TProgramOptionValues &>(options) == before);
}

// The PDF dialog shows sets and "Standard" in a copy of the options; the
// options themselves change only when the dialog stores.
TEST_F(PdfOptionSets, SetsAndStandardReadIntoACopyAndCopyBack)
{
    // Main file, set and memory hold different numbers, 4, 7 and 11, so the value found in the
    // copy tells which source it came from.
    WriteSettings("[PRINTMARKS]\nFIXEDNOINY=4\n[OBJDEF]\nENGBOR=1\n[PDFOUTPUT]\nOUTPUTFILENAME=main.pdf\n");
    WriteFile(SetFile(), "[GENERAL]\nNOOFSETS=1\n1=Folie\n[Folie]\nFIXEDNOINY=7\nOUTPUTFILENAME=folie.pdf\n");
    TProgramOption options;
    options.LoadSettings();
    options.FixedNoInY = 11;
    options.EngBor = false;
    options.DirPdfOutput = QStringLiteral("/elsewhere");
    options.ShowPrinterSettings = true;
    const TProgramOptionValues before = options;

    TProgramOptionValues shown = options;
    // The function is static and fills the object passed to it, so the options in use keep their
    // 11.
    ASSERT_TRUE(TProgramOption::ReadPDFOptionSet(QStringLiteral("Folie"), shown));
    EXPECT_EQ(shown.FixedNoInY, 7);
    EXPECT_EQ(shown.PdfOptions.OUTPUTFILENAME, QStringLiteral("folie.pdf"));
    EXPECT_TRUE(static_cast<const TProgramOptionValues &>(options) == before);

    // Reads the main file over the copy that still shows the set: 7 becomes 4, and folie.pdf
    // becomes main.pdf.
    options.ReadStandardPdfSettings(shown);
    EXPECT_EQ(shown.FixedNoInY, 4);
    EXPECT_TRUE(shown.EngBor);
    EXPECT_EQ(shown.PdfOptions.OUTPUTFILENAME, QStringLiteral("main.pdf"));
    EXPECT_EQ(shown.PdfOptions.OutputDir, options.DirJobs);
    EXPECT_EQ(shown.DirPdfOutput, options.DirJobs); // the factory default of the PDF folder
    EXPECT_EQ(shown.PdfOptions.OLCOLWIDTH[5], 160);
    EXPECT_TRUE(static_cast<const TProgramOptionValues &>(options) == before);

    // Only what the PDF keys hold comes over.
    TProgramOptionValues target = options;
    // The copy began with this flag on. Turning it off in the target reveals whether copying
    // carries over more than the PDF settings.
    target.ShowPrinterSettings = false;
    TProgramOption::CopyPdfSettings(shown, target);
    EXPECT_EQ(target.FixedNoInY, 4);
    EXPECT_TRUE(target.EngBor);
    EXPECT_EQ(target.DirPdfOutput, options.DirJobs);
    EXPECT_EQ(target.PdfOptions, shown.PdfOptions);
    EXPECT_FALSE(target.ShowPrinterSettings);
}

TEST_F(PdfOptionSets, TheSetListGrowsAndErasingMovesTheLaterNamesDown)
{
    TProgramOption options;
    options.LoadSettings();
    EXPECT_TRUE(TProgramOption::PdfOptionSetNames().isEmpty()); // no file: no sets
    // Saving a set writes its section, and adding the name enters it in the numbered list; a set
    // needs both steps to be listed.
    for (const char *name : {"Folie", "Karton", "Alu"}) {
        options.SavePDFOptionSet(QString::fromLatin1(name));
        TProgramOption::AddPdfOptionSetName(QString::fromLatin1(name));
    }
    EXPECT_EQ(TProgramOption::PdfOptionSetNames(), QStringList({"Folie", "Karton", "Alu"}));

    // Entries count from 1, so 2 is Karton. Its section goes, Alu moves from entry 3 to entry 2,
    // and the count drops from 3 to 2.
    TProgramOption::ErasePdfOptionSet(2);
    EXPECT_EQ(TProgramOption::PdfOptionSetNames(), QStringList({"Folie", "Alu"}));
    const IniFile sets(SetFile());
    EXPECT_FALSE(sets.SectionExists(QStringLiteral("Karton")));
    EXPECT_TRUE(sets.SectionExists(QStringLiteral("Alu")));
    EXPECT_EQ(sets.ReadInteger("GENERAL", "NOOFSETS", 0), 2);
    EXPECT_EQ(sets.ReadString("GENERAL", "3", QString()), QStringLiteral("Alu")); // left behind, ignored

    // A number beyond the count must leave the list as it is, even though more entries may stand
    // in the file.
    TProgramOption::ErasePdfOptionSet(5); // no such entry
    EXPECT_EQ(TProgramOption::PdfOptionSetNames(), QStringList({"Folie", "Alu"}));
}

} // namespace
} // namespace lx::test
