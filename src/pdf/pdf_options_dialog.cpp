/*
 * Builds and runs the dialog for the PDF output settings, eight tab pages over one working copy of
 * the program options. Data goes from ProgramOptions into m_work, from there into the controls,
 * and on storing back through a parsed Fields record into ProgramOptions and, for some values, the
 * current job. Choosing a parameter set loads it into m_work alone, so the program's options stay
 * as they are until OK, the default button or saving a set stores them. LoadFromOptions must run
 * before the dialog is shown, since the constructor leaves the value fields unfilled. Handlers of
 * combo changes are held off by m_filling while code, not the user, sets the controls.
 */
#include "pdf/pdf_options_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "pdf/cut_contour.h"
#include "platform/ini_file.h"
#include "platform/notifier.h"
#include "settings/dialog_controls_widget.h"
#include "settings/length_fields.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// Texts of the dialog, in the order of the pages.
enum Txt : int {
    // The ids run on without gaps from 98530, so inserting a name shifts the ids of those after
    // it. The eight TPage names must stay together and in tab order, because Translate counts up
    // from TPagePrint: 98533 for the first tab, 98540 for the last.
    TCaption = 98530, TSet, TSNumber, TPagePrint, TPageMarks, TPageHeadline, TPagePerforation, TPagePdf,
    TPageOptimize, TPageParameter, TPageDisplay, TSaveDefault, TFolder, TFileName, TSubFolder, TPrintData,
    TBorderLabel, TCutLinesFromPdf, TDegrid, TCutPosNo, TCutFile, TInnerFrame, TCardCut, TPerforatePdf,
    TPrintMarks, TMarkKind, TPlotter, TLaser, TDirection, TTop, TLeft, TSize, TAllowance, TArrangement,
    TCorners, TFixedDY, TNoInY, TDegridX, TDegridY, TCutColour, TOverprint, TOverprintWidth, THeadlineOut,
    THeadHeight, THeadTextDistance, THeadTextHeight, THeadTextWidth, THeadBCHeight, THeadBCWidth,
    THeadObjDistance, THeadBCType, TCardLine, TBorderLine, TSolid, TPerforated, TDirHoriz, TDirVert,
    TLeftToRight, TRightToLeft, TTopToBottom, TBottomToTop, TOverlay, TBridge, TBridgeDistance, TFormat,
    TUseCutContour, TEmbedFonts, TEmbedComplete, TDrawClone, TCutIgnore, TSetName, TSave, TEraseSet,
    TSetCaption, TSetExists, TSetSaved, TSetErased, TOpenPrint, TOpenCheck, TCheckFiles, TAllPages, TPage1,
    TMerge, TMergeDelete, TMergeOpen, TPdfDocuments, TBadSetName, TNotSaved, TStandard, TChooseFolder,
};
// Shown by ReadFields for an entry that cannot be read; WithName puts the field's caption into it.
constexpr int kNotANumberText = 97125;
constexpr int kSavedText = 45120, kSavedCaption = 45121;
constexpr int kNoFileNameText = 45122, kNoFileNameCaption = 45123;

// Internal name of the standard settings, the same in every language. The combo shows the
// translated TStandard text instead, so compare with this constant and not with what is on screen.
const QString kStandard = QStringLiteral("Standard");

// The items are created empty and get their words in Translate, which overwrites texts by index.
// The count given here must therefore match the number of texts listed there. Combos with fixed or
// changing contents pass no count and add their items themselves.
QComboBox *Combo(const char *name, int items = 0)
{
    auto *combo = Named(new QComboBox, name);
    for (int i = 0; i < items; ++i)
        combo->addItem(QString());
    return combo;
}

// Sets only the look of the field; parsing and the unit belong to ReadFields and WithUnit. That is
// why the plain count PrintMarkNoInYEdit can use it too.
QLineEdit *LengthEdit(const char *name)
{
    QLineEdit *edit = NamedEdit(name);
    edit->setMaximumWidth(90);
    return edit;
}

QRadioButton *Radio(const char *name) { return Named(new QRadioButton, name); }

QPushButton *Button(const char *name) { return Named(new QPushButton, name); }

// A box that belongs to the one above it, set in a little.
QLayout *Indented(QWidget *widget)
{
    // The layout is returned without a parent, so the caller has to add it to another layout,
    // which then owns it. The widget gets its parent the same way.
    auto *row = new QHBoxLayout;
    row->addSpacing(22);
    row->addWidget(widget);
    return row;
}

// Puts a name into a translated text whether or not the translation has a place for it: with "%1"
// the name replaces the mark, without it the name is added at the end. A translation lacking the
// mark so still tells the user which name is meant.
QString WithName(const QString &text, const QString &name)
{
    return text.contains(QLatin1String("%1")) ? text.arg(name) : text + name;
}

// A 1-based byte as a combo index; outside the items the first.
int ComboIndex(int oneBased, const QComboBox *combo)
{
    // With two items, 1 gives index 0 and 2 gives index 1, while 0 or 3 fall back to index 0.
    // Apply reverses this by storing the index plus 1.
    return oneBased >= 1 && oneBased <= combo->count() ? oneBased - 1 : 0;
}

// For values stored from 0. A value outside the items gives the first one, not the nearest: 5 in a
// combo of three gives 0, not 2. An empty combo also gives 0.
int ClampedIndex(int value, const QComboBox *combo) { return value >= 0 && value < combo->count() ? value : 0; }

// The CutContour spot colour as the screen shows it.
QColor CutContourScreenColour()
{
    // Each screen channel is what its ink and the black together let through, with inks as shares
    // from 0 to 1. An ink of 0.5 without black gives 255 * 0.5 = 127.5, cut to 127; full black
    // gives 0 for any ink.
    const auto channel = [](double ink, double black) { return int(255.0 * (1.0 - ink) * (1.0 - black)); };
    return QColor(channel(kCutCyan, kCutBlack), channel(kCutMagenta, kCutBlack), channel(kCutYellow, kCutBlack));
}

// Names an INI file cannot hold as a section, and the set list's own section.
bool UsableSetName(const QString &name)
{
    // A closing bracket would end the section header early and a line break would split it.
    // GENERAL is refused in any case of letters, so "General" fails too. An empty name passes
    // here; SavePDFOptionSetButtonClick turns it away beforehand.
    return !name.contains(QLatin1Char(']')) && !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r'))
           && name.compare(QLatin1String("GENERAL"), Qt::CaseInsensitive) != 0;
}

} // namespace

// The numbers typed into the dialog, parsed but not yet stored. ReadFields fills the whole record
// or returns nothing, so Apply does not meet a half-read dialog. Lengths are already converted
// from the shown unit; fixedNoInY is a plain count.
struct TPDFPrintPropDlg::Fields {
    std::int32_t markSize = 0, allowance = 0, fixedYDistance = 0, fixedNoInY = 0, degridX = 0, degridY = 0,
                 overprint = 0, overlay = 0, bridge = 0, distance = 0, headHeight = 0, headTextDistance = 0,
                 headTextHeight = 0, headTextWidth = 0, headBCHeight = 0, headBCWidth = 0, headObjDistance = 0;
};

// Creates the controls without texts, connects them, and then lets Translate and LoadSetLists
// supply words and set names. m_work starts with the defaults of its type until LoadFromOptions
// copies the program's options into it.
TPDFPrintPropDlg::TPDFPrintPropDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent), m_store(store), m_work(std::make_unique<TProgramOptionValues>())
{
    setObjectName(QStringLiteral("PDFPrintPropDlg"));
    // The two choosers are replaceable function members, and the click handlers test them for
    // being empty before the call. A cancelled Qt dialog returns an empty string, which becomes
    // nullopt here so that callers leave their folder alone.
    ChooseFolder = [this](const QString &folder) -> std::optional<QString> {
        const QString chosen = QFileDialog::getExistingDirectory(this, Text(TChooseFolder), folder);
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen;
    };
    ChooseSaveFile = [this](const QString &folder, const QString &filter) -> std::optional<QString> {
        QString qtFilter = filter;
        // The filter arrives as "text|pattern" but Qt wants the pattern in brackets: "Documents
        // |*.pdf" becomes "Documents (*.pdf)". A filter without a bar is handed on unchanged.
        const qsizetype bar = filter.indexOf(QLatin1Char('|'));
        if (bar >= 0)
            qtFilter = filter.left(bar).trimmed() + QStringLiteral(" (") + filter.mid(bar + 1).trimmed()
                       + QLatin1Char(')');
        const QString chosen = QFileDialog::getSaveFileName(this, QString(), folder, qtFilter);
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen;
    };

    auto *content = new QVBoxLayout(contentArea());
    content->setContentsMargins(0, 0, 0, 0);

    // Set choice and S-number above the pages.
    auto *top = new QHBoxLayout;
    m_setLabel = new QLabel;
    // Item 0 stands for the standard settings and the saved sets follow from index 1.
    // LoadSetLists, ShownSet and the change handler rely on this shift by one.
    PDFParameterSetsComboBox = Combo("PDFParameterSetsComboBox");
    PDFParameterSetsComboBox->setMinimumWidth(180);
    m_sNumberLabel = new QLabel;
    SNummerEdit = NamedEdit("SNummerEdit");
    // Matches the cut to 255 characters that Apply makes when it stores the number in the job.
    SNummerEdit->setMaxLength(255);
    top->addWidget(m_setLabel);
    top->addWidget(PDFParameterSetsComboBox, 1);
    top->addSpacing(16);
    top->addWidget(m_sNumberLabel);
    top->addWidget(SNummerEdit, 1);
    content->addLayout(top);

    OptionPageSheet = Named(new QTabWidget, "OptionPageSheet");
    // All eight pages in sight: the window grows to its tabs.
    OptionPageSheet->setUsesScrollButtons(false);
    content->addWidget(OptionPageSheet);

    // ---- Druckausgabe ----
    {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *grid = new QGridLayout;
        m_dirCaption = new QLabel;
        DirLabel = NamedLabel("DirLabel", QString());
        // The folder is shown as an HTML link, whose activation by mouse or keyboard opens the
        // folder choice. The path must be escaped before it goes in, which ShowFolder does.
        DirLabel->setTextFormat(Qt::RichText);
        DirLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        DirLabel->setMinimumWidth(300);
        SelectFileButton = Button("SelectFileButton");
        SelectFileButton->setText(QStringLiteral(">>"));
        SelectFileButton->setMaximumWidth(40);
        m_fileCaption = new QLabel;
        FileNameComboBox = Combo("FileNameComboBox");
        FileNameComboBox->setEditable(true);
        // A typed name stays in the edit line and does not join the list, so the list holds just
        // what FillDialog offered.
        FileNameComboBox->setInsertPolicy(QComboBox::NoInsert);
        CreateSubFolderCheckBox = NamedCheck("CreateSubFolderCheckBox", QString());
        grid->addWidget(m_dirCaption, 0, 0);
        grid->addWidget(DirLabel, 0, 1);
        grid->addWidget(SelectFileButton, 0, 2);
        grid->addWidget(m_fileCaption, 1, 0);
        grid->addWidget(FileNameComboBox, 1, 1);
        grid->addWidget(CreateSubFolderCheckBox, 1, 2);
        grid->setColumnStretch(1, 1);
        column->addLayout(grid);

        auto *groups = new QHBoxLayout;
        m_printGroup = NamedGroup("PrintDataGroup", QString());
        auto *print = new QVBoxLayout(m_printGroup);
        CreatePrintDataCheckBox = NamedCheck("CreatePrintDataCheckBox", QString());
        PrintUmrandungToPrintDataCheckBox = NamedCheck("PrintUmrandungToPrintDataCheckBox", QString());
        // Bound to UseCutContourInPrint, whatever its name suggests, and therefore placed in the
        // print group. The switch for the cut file is ExtractCutContourToCutDataCheckBox in the
        // other group; both carry the same text.
        PrintCutContourToCutDataCheckBox = NamedCheck("PrintCutContourToCutDataCheckBox", QString());
        UseDeGridFrameInPrintCheckBox = NamedCheck("UseDeGridFrameInPrintCheckBox", QString());
        UseCutPosNoFrameInPrintCheckBox = NamedCheck("UseCutPosNoFrameInPrintCheckBox", QString());
        print->addWidget(CreatePrintDataCheckBox);
        for (QCheckBox *box : {PrintUmrandungToPrintDataCheckBox, PrintCutContourToCutDataCheckBox,
                               UseDeGridFrameInPrintCheckBox, UseCutPosNoFrameInPrintCheckBox})
            print->addLayout(Indented(box));
        print->addStretch();
        m_cutGroup = NamedGroup("CutDataGroup", QString());
        auto *cut = new QVBoxLayout(m_cutGroup);
        CreateCutDataCheckbox = NamedCheck("CreateCutDataCheckbox", QString());
        PrintUmrandungToCutDataCheckBox = NamedCheck("PrintUmrandungToCutDataCheckBox", QString());
        ExtractCutContourToCutDataCheckBox = NamedCheck("ExtractCutContourToCutDataCheckBox", QString());
        UseDeGridFrameInCutCheckBox = NamedCheck("UseDeGridFrameInCutCheckBox", QString());
        UseDegridInnerFrameCheckBox = NamedCheck("UseDegridInnerFrameCheckBox", QString());
        // Feeds two places: the option PrintBorderSingleCardToCutData and, when OK stores, the
        // job's MultiMatrixBorder.
        CreateCardCutCheckBox = NamedCheck("CreateCardCutCheckBox", QString());
        UsePDFObjFrameInCardCheckBox = NamedCheck("UsePDFObjFrameInCardCheckBox", QString());
        UseCutPosNoFrameInCutCheckBox = NamedCheck("UseCutPosNoFrameInCutCheckBox", QString());
        cut->addWidget(CreateCutDataCheckbox);
        for (QCheckBox *box : {PrintUmrandungToCutDataCheckBox, ExtractCutContourToCutDataCheckBox,
                               UseDeGridFrameInCutCheckBox, UseDegridInnerFrameCheckBox, CreateCardCutCheckBox,
                               UsePDFObjFrameInCardCheckBox, UseCutPosNoFrameInCutCheckBox})
            cut->addLayout(Indented(box));
        groups->addWidget(m_printGroup);
        groups->addWidget(m_cutGroup);
        column->addLayout(groups);
        UsePrintMarkCheckBox = NamedCheck("UsePrintMarkCheckBox", QString());
        column->addWidget(UsePrintMarkCheckBox);
        column->addStretch();
        // The tab stays nameless until Translate names it by its index. A page added in another
        // place needs the TPage ids of Txt in the same order.
        OptionPageSheet->addTab(page, QString());
    }

    // ---- Passmarken ----
    {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *grid = new QGridLayout;
        m_shapeLabel = new QLabel;
        // The index plus 1 is the stored shape. Each shape has a size of its own, so a change here
        // makes the size field below show another value.
        PrintMarkShapeComboBox = Combo("PrintMarkShapeComboBox", 2);
        m_directionLabel = new QLabel;
        PrintPageMarksDirectionComboBox = Combo("PrintPageMarksDirectionComboBox", 2);
        m_sizeLabel = new QLabel;
        PrintMarkSizeEdit = LengthEdit("PrintMarkSizeEdit");
        m_allowanceLabel = new QLabel;
        BorderAllowanceEdit = LengthEdit("BorderAllowanceEdit");
        m_degridXLabel = new QLabel;
        DegridFrameXDistanceEdit = LengthEdit("DegridFrameXDistanceEdit");
        m_degridYLabel = new QLabel;
        DegridFrameYDistanceEdit = LengthEdit("DegridFrameYDistanceEdit");
        AddFieldRows(grid, {std::pair<QLabel *, QWidget *>{m_shapeLabel, PrintMarkShapeComboBox},
                                    {m_directionLabel, PrintPageMarksDirectionComboBox},
                                    {m_sizeLabel, PrintMarkSizeEdit},
                                    {m_allowanceLabel, BorderAllowanceEdit},
                                    {m_degridXLabel, DegridFrameXDistanceEdit},
                                    {m_degridYLabel, DegridFrameYDistanceEdit}});
        column->addLayout(grid);

        m_arrangementGroup = NamedGroup("ArrangementGroup", QString());
        auto *arrangement = new QGridLayout(m_arrangementGroup);
        // The three radio buttons become children of the same group box, so Qt lets just one of
        // them be checked. FillDialog depends on this when it checks the standard one first and
        // then perhaps another.
        PMStandardRB = Radio("PMStandardRB");
        PMFixedDYRB = Radio("PMFixedDYRB");
        PMFixedNoInYRB = Radio("PMFixedNoInYRB");
        PrintMarksFixedYDistanceEdit = LengthEdit("PrintMarksFixedYDistanceEdit");
        // Holds a whole number rather than a length. It is added directly, without WithUnit, so no
        // unit label appears beside it.
        PrintMarkNoInYEdit = LengthEdit("PrintMarkNoInYEdit");
        arrangement->addWidget(PMStandardRB, 0, 0);
        arrangement->addWidget(PMFixedDYRB, 1, 0);
        arrangement->addLayout(WithUnit(PrintMarksFixedYDistanceEdit), 1, 1);
        arrangement->addWidget(PMFixedNoInYRB, 2, 0);
        arrangement->addWidget(PrintMarkNoInYEdit, 2, 1, Qt::AlignLeft);
        arrangement->setColumnStretch(2, 1);
        column->addWidget(m_arrangementGroup);

        auto *colour = new QGridLayout;
        m_colourLabel = new QLabel;
        BorderCutColorPanel = Named(new QFrame, "BorderCutColorPanel");
        BorderCutColorPanel->setFrameShape(QFrame::Box);
        BorderCutColorPanel->setFixedSize(60, 20);
        // Without this the frame would not paint its own background, and the colour FillDialog
        // puts into the palette would not be seen.
        BorderCutColorPanel->setAutoFillBackground(true);
        UseOverPrintingFilledCutContourCheckBox = NamedCheck("UseOverPrintingFilledCutContourCheckBox", QString());
        m_overprintLabel = new QLabel;
        OverPrintingSizeFilledCutContourEdit = LengthEdit("OverPrintingSizeFilledCutContourEdit");
        colour->addWidget(m_colourLabel, 0, 0);
        colour->addWidget(BorderCutColorPanel, 0, 1, Qt::AlignLeft);
        colour->addWidget(UseOverPrintingFilledCutContourCheckBox, 1, 0, 1, 2);
        colour->addWidget(m_overprintLabel, 2, 0);
        colour->addLayout(WithUnit(OverPrintingSizeFilledCutContourEdit), 2, 1);
        colour->setColumnStretch(2, 1);
        column->addLayout(colour);
        column->addStretch();
        OptionPageSheet->addTab(page, QString());
    }

    // ---- Kopfzeile ----
    {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        PrintMarksHeaderTextCheckBox = NamedCheck("PrintMarksHeaderTextCheckBox", QString());
        column->addWidget(PrintMarksHeaderTextCheckBox);
        auto *grid = new QGridLayout;
        m_headHeightLabel = new QLabel;
        m_headTextDistanceLabel = new QLabel;
        m_headTextHeightLabel = new QLabel;
        m_headTextWidthLabel = new QLabel;
        m_headBCHeightLabel = new QLabel;
        m_headBCWidthLabel = new QLabel;
        m_headObjDistanceLabel = new QLabel;
        m_headBCTypeLabel = new QLabel;
        PrintMarksHeadLineHeightEdit = LengthEdit("PrintMarksHeadLineHeightEdit");
        PrintMarksHeadLineTextDistanceYEdit = LengthEdit("PrintMarksHeadLineTextDistanceYEdit");
        PrintMarksHeadlineTextHeightEdit = LengthEdit("PrintMarksHeadlineTextHeightEdit");
        PrintMarksHeadlineTextWidthEdit = LengthEdit("PrintMarksHeadlineTextWidthEdit");
        PrintMarksHeadlineBCHeightEdit = LengthEdit("PrintMarksHeadlineBCHeightEdit");
        PrintMarksHeadlineBCWidthEdit = LengthEdit("PrintMarksHeadlineBCWidthEdit");
        PrintMarksHeadlineObjDistanceXEdit = LengthEdit("PrintMarksHeadlineObjDistanceXEdit");
        PrintMarksHeadlineBCTypeComboBox = Combo("PrintMarksHeadlineBCTypeComboBox");
        // The order of the items is the stored code: the index plus 1 goes into HeadlineBCType, so
        // Code 39 is 1 and Postnet is 4. Reordering them would change the meaning of options
        // already saved.
        PrintMarksHeadlineBCTypeComboBox->addItems({QStringLiteral("Code 39"), QStringLiteral("QR Code"),
                                                    QStringLiteral("Datamatrix"), QStringLiteral("Postnet")});
        AddFieldRows(grid, {std::pair<QLabel *, QWidget *>{m_headHeightLabel, PrintMarksHeadLineHeightEdit},
              {m_headTextDistanceLabel, PrintMarksHeadLineTextDistanceYEdit},
              {m_headTextHeightLabel, PrintMarksHeadlineTextHeightEdit},
              {m_headTextWidthLabel, PrintMarksHeadlineTextWidthEdit},
              {m_headBCTypeLabel, PrintMarksHeadlineBCTypeComboBox},
              {m_headBCHeightLabel, PrintMarksHeadlineBCHeightEdit},
              {m_headBCWidthLabel, PrintMarksHeadlineBCWidthEdit},
              {m_headObjDistanceLabel, PrintMarksHeadlineObjDistanceXEdit}});
        column->addLayout(grid);
        column->addStretch();
        OptionPageSheet->addTab(page, QString());
    }

    // ---- Perforation ----
    {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *grid = new QGridLayout;
        m_cardLineLabel = new QLabel;
        m_borderLineLabel = new QLabel;
        m_dirHorizLabel = new QLabel;
        m_dirVertLabel = new QLabel;
        m_overlayLabel = new QLabel;
        m_bridgeLabel = new QLabel;
        m_distanceLabel = new QLabel;
        // Unlike the mark shape, the four combos of this page are stored from 0, the index as it
        // is. The order of the texts in Translate therefore fixes what a stored 0 or 1 means.
        CardLineTypeComboBox = Combo("CardLineTypeComboBox", 2);
        BorderLineTypeComboBox = Combo("BorderLineTypeComboBox", 2);
        DotLine_LineDirHorizComboBox = Combo("DotLine_LineDirHorizComboBox", 2);
        DotLine_LineDirVertComboBox = Combo("DotLine_LineDirVertComboBox", 2);
        OverlaySizeEdit = LengthEdit("OverlaySizeEdit");
        BridgeSizeEdit = LengthEdit("BridgeSizeEdit");
        DistanceSizeEdit = LengthEdit("DistanceSizeEdit");
        AddFieldRows(grid, {std::pair<QLabel *, QWidget *>{m_cardLineLabel, CardLineTypeComboBox},
                                    {m_borderLineLabel, BorderLineTypeComboBox},
                                    {m_dirHorizLabel, DotLine_LineDirHorizComboBox},
                                    {m_dirVertLabel, DotLine_LineDirVertComboBox},
                                    {m_overlayLabel, OverlaySizeEdit},
                                    {m_bridgeLabel, BridgeSizeEdit},
                                    {m_distanceLabel, DistanceSizeEdit}});
        column->addLayout(grid);
        column->addStretch();
        OptionPageSheet->addTab(page, QString());
    }

    // ---- PDF-Optionen ----
    {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *row = new QHBoxLayout;
        m_formatLabel = new QLabel;
        // The index itself is stored as OUTPUTFORMAT, so a new format belongs at the end to keep
        // stored values valid.
        OutputFormatComboBox = Combo("OutputFormatComboBox");
        // Named for what the writer makes of each.
        OutputFormatComboBox->addItems(
            {QStringLiteral("PDF 1.4"), QStringLiteral("PDF 1.5"), QStringLiteral("PDF/A-1b")});
        row->addWidget(m_formatLabel);
        row->addWidget(OutputFormatComboBox);
        row->addStretch();
        column->addLayout(row);
        UseCutContourCheckBox = NamedCheck("UseCutContourCheckBox", QString());
        EmbedFontToPDFCheckBox = NamedCheck("EmbedFontToPDFCheckBox", QString());
        EmbedCompleteFontCheckBox = NamedCheck("EmbedCompleteFontCheckBox", QString());
        column->addWidget(UseCutContourCheckBox);
        column->addWidget(EmbedFontToPDFCheckBox);
        column->addWidget(EmbedCompleteFontCheckBox);
        column->addStretch();
        OptionPageSheet->addTab(page, QString());
    }

    // ---- Optimierung ----
    {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        // The two switches of this page stand for levels in the options: a level other than 0
        // shows as checked. Apply stores them when OK is pressed and leaves the levels alone when
        // settings are saved.
        DrawOptimizingCheckBox = NamedCheck("DrawOptimizingCheckBox", QString());
        CutOptimizingCheckBox = NamedCheck("CutOptimizingCheckBox", QString());
        column->addWidget(DrawOptimizingCheckBox);
        column->addWidget(CutOptimizingCheckBox);
        column->addStretch();
        OptionPageSheet->addTab(page, QString());
    }

    // ---- Parameter ----
    {
        auto *page = new QWidget;
        auto *grid = new QGridLayout(page);
        m_setNameLabel = new QLabel;
        OptionsSetNameEdit = NamedEdit("OptionsSetNameEdit");
        // Lists the saved sets without a row for the standard settings, so row 0 here is index 1
        // in the set combo above the pages.
        PDFParameterListBox = Named(new QListWidget, "PDFParameterListBox");
        SavePDFOptionSetButton = Button("SavePDFOptionSetButton");
        ErasePDFSetButton = Button("ErasePDFSetButton");
        grid->addWidget(m_setNameLabel, 0, 0);
        grid->addWidget(OptionsSetNameEdit, 0, 1);
        grid->addWidget(SavePDFOptionSetButton, 0, 2);
        grid->addWidget(PDFParameterListBox, 1, 1);
        grid->addWidget(ErasePDFSetButton, 1, 2, Qt::AlignTop);
        grid->setColumnStretch(1, 1);
        OptionPageSheet->addTab(page, QString());
    }

    // ---- Anzeige ----
    {
        auto *page = new QWidget;
        auto *grid = new QGridLayout(page);
        OpenReaderAfterPrintCheckBox = NamedCheck("OpenReaderAfterPrintCheckBox", QString());
        OpenReaderAfterPrintOptionsComboBox = Combo("OpenReaderAfterPrintOptionsComboBox", 2);
        OpenReaderAfterCheckCheckBox = NamedCheck("OpenReaderAfterCheckCheckBox", QString());
        UseCheckFileCreationCheckBox = NamedCheck("UseCheckFileCreationCheckBox", QString());
        CheckfileCreationOptionsComboBox = Combo("CheckfileCreationOptionsComboBox", 2);
        CreateMergedPDFOutPutCheckBox = NamedCheck("CreateMergedPDFOutPutCheckBox", QString());
        MergeDeleteSingleFilesCheckBox = NamedCheck("MergeDeleteSingleFilesCheckBox", QString());
        MergeOpenCheckBox = NamedCheck("MergeOpenCheckBox", QString());
        grid->addWidget(OpenReaderAfterPrintCheckBox, 0, 0);
        grid->addWidget(OpenReaderAfterPrintOptionsComboBox, 0, 1, Qt::AlignLeft);
        grid->addWidget(UseCheckFileCreationCheckBox, 1, 0);
        grid->addWidget(CheckfileCreationOptionsComboBox, 1, 1, Qt::AlignLeft);
        grid->addWidget(OpenReaderAfterCheckCheckBox, 2, 0);
        grid->addWidget(CreateMergedPDFOutPutCheckBox, 3, 0);
        grid->addLayout(Indented(MergeDeleteSingleFilesCheckBox), 4, 0);
        grid->addLayout(Indented(MergeOpenCheckBox), 5, 0);
        grid->setRowStretch(6, 1);
        grid->setColumnStretch(2, 1);
        OptionPageSheet->addTab(page, QString());
    }

    SaveAsDefaultButton = Button("SaveAsDefaultButton");
    // The button goes to the far left of the row and the stretch after it pushes the buttons that
    // were there before to the right.
    buttonRow()->insertWidget(0, SaveAsDefaultButton);
    buttonRow()->insertStretch(1);

    connect(DirLabel, &QLabel::linkActivated, this, [this] { DirLabelClick(); });
    connect(SelectFileButton, &QPushButton::clicked, this, [this] { SelectFileButtonClick(); });
    // currentIndexChanged also fires when code changes the index, so this handler and the one for
    // the set combo test m_filling first. Without that, filling the dialog would write back into
    // m_work or load a set again.
    connect(PrintMarkShapeComboBox, &QComboBox::currentIndexChanged, this, [this] { PrintMarkShapeComboBoxChange(); });
    connect(PrintPageMarksDirectionComboBox, &QComboBox::currentIndexChanged, this,
            [this] { PrintMarkShapeComboBoxChange(); });
    // clicked fires for the user's click and not for setChecked. Loading options that have cut
    // data switched on thus leaves the dependent boxes as they were stored; with toggled they
    // would be overwritten.
    connect(CreateCutDataCheckbox, &QCheckBox::clicked, this, [this] { CreateCutDataCheckboxClick(); });
    // The lambda keeps its own copy of the pointer, because the loop variable is gone by the time
    // the box is clicked. The boxes are children of the dialog and live as long as the connection.
    for (QCheckBox *box : {CreateCardCutCheckBox, UseDeGridFrameInPrintCheckBox, UseDeGridFrameInCutCheckBox})
        connect(box, &QCheckBox::clicked, this, [this, box] { MarkSwitchingCheckBoxClick(box); });
    connect(SaveAsDefaultButton, &QPushButton::clicked, this, [this] { SaveAsDefaultButtonClick(); });
    connect(PDFParameterSetsComboBox, &QComboBox::currentIndexChanged, this,
            [this] { PDFParameterSetsComboBoxChange(); });
    connect(SavePDFOptionSetButton, &QPushButton::clicked, this, [this] { SavePDFOptionSetButtonClick(); });
    connect(ErasePDFSetButton, &QPushButton::clicked, this, [this] { ErasePDFSetButtonClick(); });
    connect(PDFParameterListBox, &QListWidget::itemClicked, this, [this] { PDFParameterListBoxClick(); });

    // Needs the tabs and the empty combo items in place, so it comes after the pages are built.
    // The set combo is still empty here; LoadSetLists adds its translated first entry right after.
    Translate();
    LoadSetLists(kStandard);
}

// Defaulted here, where the includes make the type held by m_work complete, as the unique_ptr
// needs for deleting it.
TPDFPrintPropDlg::~TPDFPrintPropDlg() = default;

QString TPDFPrintPropDlg::Text(int id) const { return m_store.GetText(id); }

// Puts captions in column 0 and fields in column 1, in the order given, and lets the empty column
// 2 take the spare width so that the fields stay next to their captions.
void TPDFPrintPropDlg::AddFieldRows(QGridLayout *grid, std::initializer_list<std::pair<QLabel *, QWidget *>> rows)
{
    int row = 0;
    for (auto [label, field] : rows) {
        grid->addWidget(label, row, 0);
        grid->addLayout(WithUnit(field), row++, 1);
    }
    grid->setColumnStretch(2, 1);
}

QLayout *TPDFPrintPropDlg::WithUnit(QWidget *field)
{
    auto *row = new QHBoxLayout;
    row->addWidget(field);
    // Combos pass through the same path without getting a unit. The labels start empty and are
    // remembered in m_unitLabels, because the unit may differ from one opening to the next;
    // FillDialog writes its name into them.
    if (qobject_cast<QLineEdit *>(field)) {
        auto *unit = new QLabel;
        m_unitLabels.push_back(unit);
        row->addWidget(unit);
    }
    row->addStretch();
    return row;
}

// Called from the constructor and again from LoadFromOptions, so a changed language shows at the
// next opening. It changes words alone: combo indexes, check marks and typed entries stay as they
// are.
void TPDFPrintPropDlg::Translate()
{
    setWindowTitle(Text(TCaption));
    m_setLabel->setText(Text(TSet));
    m_sNumberLabel->setText(Text(TSNumber));
    for (int page = 0; page < OptionPageSheet->count(); ++page)
        OptionPageSheet->setTabText(page, Text(TPagePrint + page));
    SaveAsDefaultButton->setText(Text(TSaveDefault));
    OKButton->setText(Text(178));
    CancelButton->setText(Text(179));

    m_dirCaption->setText(Text(TFolder));
    m_fileCaption->setText(Text(TFileName));
    CreateSubFolderCheckBox->setText(Text(TSubFolder));
    CreatePrintDataCheckBox->setText(Text(TPrintData));
    PrintUmrandungToPrintDataCheckBox->setText(Text(TBorderLabel));
    PrintCutContourToCutDataCheckBox->setText(Text(TCutLinesFromPdf));
    UseDeGridFrameInPrintCheckBox->setText(Text(TDegrid));
    UseCutPosNoFrameInPrintCheckBox->setText(Text(TCutPosNo));
    CreateCutDataCheckbox->setText(Text(TCutFile));
    PrintUmrandungToCutDataCheckBox->setText(Text(TBorderLabel));
    ExtractCutContourToCutDataCheckBox->setText(Text(TCutLinesFromPdf));
    UseDeGridFrameInCutCheckBox->setText(Text(TDegrid));
    UseDegridInnerFrameCheckBox->setText(Text(TInnerFrame));
    CreateCardCutCheckBox->setText(Text(TCardCut));
    UsePDFObjFrameInCardCheckBox->setText(Text(TPerforatePdf));
    UseCutPosNoFrameInCutCheckBox->setText(Text(TCutPosNo));
    UsePrintMarkCheckBox->setText(Text(TPrintMarks));

    // Overwrites the items in place instead of clearing and adding, which keeps the current choice
    // and raises no index change. The combo must already have as many items as there are texts; Qt
    // ignores a text for an index that does not exist.
    const auto items = [this](QComboBox *combo, std::initializer_list<int> texts) {
        int i = 0;
        for (int text : texts)
            combo->setItemText(i++, Text(text));
    };
    m_shapeLabel->setText(Text(TMarkKind));
    items(PrintMarkShapeComboBox, {TPlotter, TLaser});
    m_directionLabel->setText(Text(TDirection));
    items(PrintPageMarksDirectionComboBox, {TTop, TLeft});
    m_sizeLabel->setText(Text(TSize));
    m_allowanceLabel->setText(Text(TAllowance));
    m_degridXLabel->setText(Text(TDegridX));
    m_degridYLabel->setText(Text(TDegridY));
    m_arrangementGroup->setTitle(Text(TArrangement));
    PMStandardRB->setText(Text(TCorners));
    PMFixedDYRB->setText(Text(TFixedDY));
    PMFixedNoInYRB->setText(Text(TNoInY));
    m_colourLabel->setText(Text(TCutColour));
    UseOverPrintingFilledCutContourCheckBox->setText(Text(TOverprint));
    m_overprintLabel->setText(Text(TOverprintWidth));

    PrintMarksHeaderTextCheckBox->setText(Text(THeadlineOut));
    m_headHeightLabel->setText(Text(THeadHeight));
    m_headTextDistanceLabel->setText(Text(THeadTextDistance));
    m_headTextHeightLabel->setText(Text(THeadTextHeight));
    m_headTextWidthLabel->setText(Text(THeadTextWidth));
    m_headBCHeightLabel->setText(Text(THeadBCHeight));
    m_headBCWidthLabel->setText(Text(THeadBCWidth));
    m_headObjDistanceLabel->setText(Text(THeadObjDistance));
    m_headBCTypeLabel->setText(Text(THeadBCType));

    m_cardLineLabel->setText(Text(TCardLine));
    m_borderLineLabel->setText(Text(TBorderLine));
    items(CardLineTypeComboBox, {TSolid, TPerforated});
    items(BorderLineTypeComboBox, {TSolid, TPerforated});
    m_dirHorizLabel->setText(Text(TDirHoriz));
    m_dirVertLabel->setText(Text(TDirVert));
    items(DotLine_LineDirHorizComboBox, {TLeftToRight, TRightToLeft});
    items(DotLine_LineDirVertComboBox, {TTopToBottom, TBottomToTop});
    m_overlayLabel->setText(Text(TOverlay));
    m_bridgeLabel->setText(Text(TBridge));
    m_distanceLabel->setText(Text(TBridgeDistance));

    m_formatLabel->setText(Text(TFormat));
    UseCutContourCheckBox->setText(Text(TUseCutContour));
    EmbedFontToPDFCheckBox->setText(Text(TEmbedFonts));
    EmbedCompleteFontCheckBox->setText(Text(TEmbedComplete));
    DrawOptimizingCheckBox->setText(Text(TDrawClone));
    CutOptimizingCheckBox->setText(Text(TCutIgnore));

    m_setNameLabel->setText(Text(TSetName));
    SavePDFOptionSetButton->setText(Text(TSave));
    ErasePDFSetButton->setText(Text(TEraseSet));

    OpenReaderAfterPrintCheckBox->setText(Text(TOpenPrint));
    OpenReaderAfterCheckCheckBox->setText(Text(TOpenCheck));
    UseCheckFileCreationCheckBox->setText(Text(TCheckFiles));
    items(OpenReaderAfterPrintOptionsComboBox, {TAllPages, TPage1});
    items(CheckfileCreationOptionsComboBox, {TAllPages, TPage1});
    CreateMergedPDFOutPutCheckBox->setText(Text(TMerge));
    MergeDeleteSingleFilesCheckBox->setText(Text(TMergeDelete));
    MergeOpenCheckBox->setText(Text(TMergeOpen));
    // On the constructor's call the combo has no items yet. Later calls rename the standard entry
    // only and leave the users' set names below it alone.
    if (PDFParameterSetsComboBox->count() > 0)
        PDFParameterSetsComboBox->setItemText(0, Text(TStandard));
}

// ---------------------------------------------------------------------------

bool TPDFPrintPropDlg::Execute() { return exec() == QDialog::Accepted; }

// Prepares the dialog for an opening and throws away what an earlier, cancelled one left in
// m_work. The order matters: the texts come first because they decide the minimum width, and the
// options are copied before FillDialog reads them.
void TPDFPrintPropDlg::LoadFromOptions()
{
    Translate();
    // Longer words in another language may need more than 650, in which case the larger minimum
    // wins. The height the user last gave the window is kept.
    resize(std::max(650, minimumSizeHint().width()), height());
    SNummerEdit->clear();
    // A copy, so that choosing a set or a mark kind can change the values freely without touching
    // the program's options. Without program options the former contents of m_work stay.
    if (ProgramOptions)
        *m_work = *ProgramOptions;
    // Selects the set last stored or saved from this dialog. If it has been erased since,
    // LoadSetLists falls back to the standard entry.
    LoadSetLists(m_appliedSet);
    FillDialog();
}

// Shows m_work in the controls, together with the few values that live in the current job. It also
// runs when another set is chosen, and then resets the file name choice, the folder and the
// visible tab along with the rest.
void TPDFPrintPropDlg::FillDialog()
{
    const TProgramOptionValues &o = *m_work;
    const TBMJob *job = CurrentJob.get();
    // Stays set until the last control is filled. Setting the mark shape would otherwise call its
    // handler in the middle of the filling.
    m_filling = true;

    // 1. The file names on offer; the empty one is chosen.
    FileNameComboBox->clear();
    // The empty entry means that no name has been chosen. OKButtonClick warns about it if a name
    // is required, and Apply reads it as keeping the last name.
    FileNameComboBox->addItem(QString());
    if (!o.PdfOptions.OUTPUTFILENAME.isEmpty())
        FileNameComboBox->addItem(o.PdfOptions.OUTPUTFILENAME);
    // The job offers its set name and its part list name, trimmed first so that a name of blanks
    // alone adds no entry. Without a job the list has the empty entry and perhaps the last file
    // name.
    if (job) {
        for (const QString &name : {job->PDFSetName.trimmed(), job->PartListName.trimmed()})
            if (!name.isEmpty())
                FileNameComboBox->addItem(name);
    }
    FileNameComboBox->setCurrentIndex(0);

    // 2.
    m_folder = o.DirPdfOutput;
    OptionPageSheet->setCurrentIndex(0);
    ShowFolder();
    QPalette palette = BorderCutColorPanel->palette();
    palette.setColor(QPalette::Window, CutContourScreenColour());
    BorderCutColorPanel->setPalette(palette);

    CreateSubFolderCheckBox->setChecked(o.PdfOptions.CREATESUBFOLDER);
    CreatePrintDataCheckBox->setChecked(o.CreatePrintData);
    // 3. The plate's border switch follows the option only when OK stores it.
    PrintUmrandungToPrintDataCheckBox->setChecked(o.EngBor);
    PrintCutContourToCutDataCheckBox->setChecked(o.UseCutContourInPrint);
    UseDeGridFrameInPrintCheckBox->setChecked(o.UseDegridInPrint);
    UseCutPosNoFrameInPrintCheckBox->setChecked(o.UseCutPosNoFrameInPrint);
    CreateCutDataCheckbox->setChecked(o.CreateCutData);
    PrintUmrandungToCutDataCheckBox->setChecked(o.PrintUmrandungToCutData);
    ExtractCutContourToCutDataCheckBox->setChecked(o.ExtractCutContourToCutData);
    UseDeGridFrameInCutCheckBox->setChecked(o.UseDegridInCut);
    UseDegridInnerFrameCheckBox->setChecked(o.UseDegridInnerFrame);
    CreateCardCutCheckBox->setChecked(o.PrintBorderSingleCardToCutData);
    UsePDFObjFrameInCardCheckBox->setChecked(o.UsePdfObjFrameInCard);
    UseCutPosNoFrameInCutCheckBox->setChecked(o.UseCutPosNoFrameInCut);
    UsePrintMarkCheckBox->setChecked(o.UsePrintMarks);

    // Two ways of counting meet here. Shape, direction and barcode type are stored from 1 and go
    // through ComboIndex; the line types, line directions and output format are stored from 0 and
    // go through ClampedIndex. Apply has to use the matching form for each.
    PrintMarkShapeComboBox->setCurrentIndex(ComboIndex(o.PrintPageMarksShape, PrintMarkShapeComboBox));
    PrintPageMarksDirectionComboBox->setCurrentIndex(
        ComboIndex(o.PrintPageMarksDirection, PrintPageMarksDirectionComboBox));
    PrintMarksHeadlineBCTypeComboBox->setCurrentIndex(ComboIndex(o.HeadlineBCType, PrintMarksHeadlineBCTypeComboBox));
    CardLineTypeComboBox->setCurrentIndex(ClampedIndex(o.CardLineType, CardLineTypeComboBox));
    BorderLineTypeComboBox->setCurrentIndex(ClampedIndex(o.BorderLineType, BorderLineTypeComboBox));
    DotLine_LineDirHorizComboBox->setCurrentIndex(ClampedIndex(o.CardLineDirHoriz, DotLine_LineDirHorizComboBox));
    DotLine_LineDirVertComboBox->setCurrentIndex(ClampedIndex(o.CardLineDirVert, DotLine_LineDirVertComboBox));
    OutputFormatComboBox->setCurrentIndex(ClampedIndex(o.PdfOptions.OUTPUTFORMAT, OutputFormatComboBox));
    UseCutContourCheckBox->setChecked(o.PdfOptions.USECUTCONTOUR);
    EmbedFontToPDFCheckBox->setChecked(o.PdfOptions.EMBEDFONTTOPDF);
    EmbedCompleteFontCheckBox->setChecked(o.PdfOptions.EMBEDCOMPLETEFONT);
    OpenReaderAfterPrintCheckBox->setChecked(o.PdfOptions.OPENREADERAFTERPRINT);
    OpenReaderAfterPrintOptionsComboBox->setCurrentIndex(
        ClampedIndex(o.PdfOptions.OPENREADERAFTERPRINTOPTIONS, OpenReaderAfterPrintOptionsComboBox));
    OpenReaderAfterCheckCheckBox->setChecked(o.PdfOptions.OPENREADERAFTERCHECK);
    UseCheckFileCreationCheckBox->setChecked(o.UseCheckFileCreation);
    CreateMergedPDFOutPutCheckBox->setChecked(o.CreateMergedPdf);
    UseOverPrintingFilledCutContourCheckBox->setChecked(o.UseOverprintFilledCutContour);
    // Comes from the job and not from the options, so the box is unchecked when no job is open.
    PrintMarksHeaderTextCheckBox->setChecked(job && job->PrintMarksHeaderText != 0);

    // 4. Lengths in the job's unit.
    const TLengthUnit unit = CurrentLengthUnit();
    // Uses the unit read once above, so the length fields filled through it agree with the unit
    // names beside them. ReadFields asks for the unit again when it converts the texts back.
    const auto length = [&unit](QLineEdit *edit, std::int32_t value) { edit->setText(LengthText(value, unit)); };
    for (QLabel *label : m_unitLabels)
        label->setText(unit.name);
    ShowMarkSize();
    // The allowance belongs to the job as well; without one the field shows a length of 0, and
    // Apply then drops whatever is typed there.
    length(BorderAllowanceEdit, job ? job->BorderAllowance : 0);
    length(PrintMarksFixedYDistanceEdit, o.FixedYDistance);
    // A count, so it is written as a plain number without conversion to the unit.
    PrintMarkNoInYEdit->setText(QString::number(o.FixedNoInY));
    length(DegridFrameXDistanceEdit, o.DegridFrameDistanceX);
    length(DegridFrameYDistanceEdit, o.DegridFrameDistanceY);
    length(OverPrintingSizeFilledCutContourEdit, o.UseOverprintSizeFilledCutContour);
    length(PrintMarksHeadLineHeightEdit, o.HeadlineHeight);
    length(PrintMarksHeadLineTextDistanceYEdit, o.HeadlineTextDistanceY);
    length(PrintMarksHeadlineTextHeightEdit, o.HeadlineTextHeight);
    length(PrintMarksHeadlineTextWidthEdit, o.HeadlineTextWidth);
    length(PrintMarksHeadlineBCHeightEdit, o.HeadlineBCHeight);
    length(PrintMarksHeadlineBCWidthEdit, o.HeadlineBCWidth);
    length(PrintMarksHeadlineObjDistanceXEdit, o.HeadlineObjDistanceX);
    length(OverlaySizeEdit, o.CardLineOverlay);
    length(BridgeSizeEdit, o.CardLineBridge);
    length(DistanceSizeEdit, o.CardLineDistance);

    // 5.
    PMStandardRB->setChecked(true);
    // FixedY wins if both options should be set. With neither, the standard button checked just
    // before stays.
    if (o.FixedY)
        PMFixedDYRB->setChecked(true);
    else if (o.UseFixedNoInY)
        PMFixedNoInYRB->setChecked(true);

    // 6.
    CheckfileCreationOptionsComboBox->setCurrentIndex(
        ClampedIndex(o.CheckFileCreationOptions, CheckfileCreationOptionsComboBox));
    // Two switches share one number: bit 1 deletes the single files, bit 2 opens the merged one. A
    // stored 3 checks both boxes, a 2 the second alone.
    MergeDeleteSingleFilesCheckBox->setChecked(o.PdfOptions.CREATEMERGEPDFOPTIONS & 1);
    MergeOpenCheckBox->setChecked(o.PdfOptions.CREATEMERGEPDFOPTIONS & 2);
    DrawOptimizingCheckBox->setChecked(o.PdfOptions.DRAWOPTIMIZINGLEVEL != 0);
    CutOptimizingCheckBox->setChecked(o.PdfOptions.CUTOPTIMIZINGLEVEL != 0);
    m_filling = false;
}

void TPDFPrintPropDlg::ShowFolder()
{
    // A folder may contain characters such as & or <, which the rich text label would take for
    // markup. When no folder is set, three dots stand in for it, since a link without text could
    // not be clicked.
    const QString shown = m_folder.toHtmlEscaped();
    DirLabel->setText(QStringLiteral("<a href=\"folder\">%1</a>").arg(shown.isEmpty() ? QStringLiteral("...") : shown));
    DirLabel->setToolTip(m_folder);
}

void TPDFPrintPropDlg::ShowMarkSize()
{
    // The sizes are kept per mark shape in five places, counted from 0, while the shape counts
    // from 1: shape 2 reads PrintPageMarkSizes[1]. A shape outside 1 to 5 shows a size of 0
    // instead of reading past the array.
    const int shape = m_work->PrintPageMarksShape;
    const std::int32_t size = shape >= 1 && shape <= 5 ? m_work->PrintPageMarkSizes[std::size_t(shape - 1)] : 0;
    PrintMarkSizeEdit->setText(LengthText(size, CurrentLengthUnit()));
}

// ---------------------------------------------------------------------------

std::optional<TPDFPrintPropDlg::Fields> TPDFPrintPropDlg::ReadFields()
{
    // Reads the entries without changing options or job. The first one that cannot be read ends
    // the work with a message, and the caller gets nothing to store.
    Fields f;
    const TLengthUnit unit = CurrentLengthUnit();
    struct Length {
        QLineEdit *edit;
        QString caption;
        // Points into the record f, so the loop below can parse and assign every length in the
        // same way.
        std::int32_t *target;
    };
    // Finds the tab that contains a widget at whatever depth, as a field may sit inside a group
    // box. The first tab is the answer for a widget on none of them.
    const auto pageOf = [this](QWidget *w) {
        for (int i = 0; i < OptionPageSheet->count(); ++i)
            if (OptionPageSheet->widget(i)->isAncestorOf(w))
                return i;
        return 0;
    };
    // The page is turned first so that the user sees the field while reading the message. The
    // focus is set after the message has closed, and with the text selected the next key replaces
    // the bad entry. The returned nullopt becomes the empty result of ReadFields.
    const auto refuse = [&](QLineEdit *edit, const QString &caption) {
        OptionPageSheet->setCurrentIndex(pageOf(edit));
        ShowError(WithName(Text(kNotANumberText), FieldNameOfCaption(caption)));
        edit->setFocus();
        edit->selectAll();
        return std::nullopt;
    };
    // Order decides which bad entry is reported first. The captions are taken from the labels on
    // screen, so the message names the field in the current language; the fixed distance has no
    // label and uses the text of its radio button. A new length field needs a row here as well as
    // in FillDialog and Apply.
    const Length lengths[] = {
        {PrintMarkSizeEdit, m_sizeLabel->text(), &f.markSize},
        {BorderAllowanceEdit, m_allowanceLabel->text(), &f.allowance},
        {DegridFrameXDistanceEdit, m_degridXLabel->text(), &f.degridX},
        {DegridFrameYDistanceEdit, m_degridYLabel->text(), &f.degridY},
        {PrintMarksFixedYDistanceEdit, PMFixedDYRB->text(), &f.fixedYDistance},
        {OverPrintingSizeFilledCutContourEdit, m_overprintLabel->text(), &f.overprint},
        {PrintMarksHeadLineHeightEdit, m_headHeightLabel->text(), &f.headHeight},
        {PrintMarksHeadLineTextDistanceYEdit, m_headTextDistanceLabel->text(), &f.headTextDistance},
        {PrintMarksHeadlineTextHeightEdit, m_headTextHeightLabel->text(), &f.headTextHeight},
        {PrintMarksHeadlineTextWidthEdit, m_headTextWidthLabel->text(), &f.headTextWidth},
        {PrintMarksHeadlineBCHeightEdit, m_headBCHeightLabel->text(), &f.headBCHeight},
        {PrintMarksHeadlineBCWidthEdit, m_headBCWidthLabel->text(), &f.headBCWidth},
        {PrintMarksHeadlineObjDistanceXEdit, m_headObjDistanceLabel->text(), &f.headObjDistance},
        {OverlaySizeEdit, m_overlayLabel->text(), &f.overlay},
        {BridgeSizeEdit, m_bridgeLabel->text(), &f.bridge},
        {DistanceSizeEdit, m_distanceLabel->text(), &f.distance},
    };
    for (const Length &l : lengths) {
        const std::optional<std::int32_t> value = LengthFromText(l.edit->text(), unit);
        if (!value)
            return refuse(l.edit, l.caption);
        *l.target = *value;
    }
    // Read apart from the table since it is a whole number and must not be converted by the unit.
    const std::optional<std::int32_t> count = WholeFromText(PrintMarkNoInYEdit->text());
    if (!count)
        return refuse(PrintMarkNoInYEdit, PMFixedNoInYRB->text());
    f.fixedNoInY = *count;
    return f;
}

// Moves the parsed numbers and the state of the controls into ProgramOptions, which must exist;
// StoreToOptions has tested that. Output, used by OK, also writes to the job's plate, header and
// number. Settings, used for the defaults and for saving a set, touches just the border allowance
// in the job.
void TPDFPrintPropDlg::Apply(const Fields &f, StorePurpose purpose)
{
    TProgramOption &o = *ProgramOptions;
    TBMJob *job = CurrentJob.get();
    const bool output = purpose == StorePurpose::Output;

    // The folder becomes the lasting default only when settings are saved. OK puts it into the PDF
    // record below for the coming output, and the next opening starts again from the default
    // folder.
    if (!output)
        o.DirPdfOutput = m_folder;
    // Worked on as a copy and written back whole further down, so members that have no control in
    // this dialog keep their values.
    TPDFOptions record = o.PdfOptions;
    record.USECUTCONTOUR = UseCutContourCheckBox->isChecked();
    record.OUTPUTFORMAT = std::uint8_t(OutputFormatComboBox->currentIndex());
    // Without a typed name the last one stays (the empty entry is the one offered).
    const QString fileName = FileNameComboBox->currentText();
    // The ending is added where it is missing: "plan" is stored as "plan.pdf", while "plan.pdf"
    // stays as typed.
    if (!fileName.isEmpty())
        record.OUTPUTFILENAME = fileName.contains(QLatin1String(".pdf")) ? fileName : fileName + QStringLiteral(".pdf");
    QString folder = m_folder;
    // Cuts one closing separator of either kind, so "out/" is recorded as "out". m_folder itself
    // keeps it, as it is what the dialog shows.
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    record.OutputDir = folder;
    record.CREATESUBFOLDER = CreateSubFolderCheckBox->isChecked();
    record.OPENREADERAFTERPRINT = OpenReaderAfterPrintCheckBox->isChecked();
    record.OPENREADERAFTERPRINTOPTIONS = OpenReaderAfterPrintOptionsComboBox->currentIndex();
    record.OPENREADERAFTERCHECK = OpenReaderAfterCheckCheckBox->isChecked();
    record.OPENREADERAFTERCHECKOPTIONS = CheckfileCreationOptionsComboBox->currentIndex();
    record.EMBEDFONTTOPDF = EmbedFontToPDFCheckBox->isChecked();
    record.EMBEDCOMPLETEFONT = EmbedCompleteFontCheckBox->isChecked();
    // The counterpart of the bit tests in FillDialog: deleting adds 1 and opening adds 2, so both
    // together give 3.
    record.CREATEMERGEPDFOPTIONS =
        (MergeDeleteSingleFilesCheckBox->isChecked() ? 1 : 0) + (MergeOpenCheckBox->isChecked() ? 2 : 0);
    // When settings are saved, the record keeps the levels it was copied with, and the two boxes
    // of the optimizing page have no effect.
    if (output) {
        record.DRAWOPTIMIZINGLEVEL = DrawOptimizingCheckBox->isChecked() ? 1 : 0;
        record.CUTOPTIMIZINGLEVEL = CutOptimizingCheckBox->isChecked() ? 1 : 0;
    }
    o.PdfOptions = record;

    o.CreatePrintData = CreatePrintDataCheckBox->isChecked();
    o.CreateCutData = CreateCutDataCheckbox->isChecked();
    o.UseDegridInnerFrame = UseDegridInnerFrameCheckBox->isChecked();
    o.UseCheckFileCreation = UseCheckFileCreationCheckBox->isChecked();
    o.CheckFileCreationOptions = CheckfileCreationOptionsComboBox->currentIndex();
    o.CreateMergedPdf = CreateMergedPDFOutPutCheckBox->isChecked();
    o.UseCutPosNoFrameInCut = UseCutPosNoFrameInCutCheckBox->isChecked();
    o.UseCutPosNoFrameInPrint = UseCutPosNoFrameInPrintCheckBox->isChecked();
    o.EngBor = PrintUmrandungToPrintDataCheckBox->isChecked();
    // The plate and the printer layout belong to the job, so saving defaults or a set leaves them
    // alone. EngBor must already hold the new state, because the plate's switch is taken from it.
    if (output && job) {
        job->Plate().EngraveBorder = o.EngBor ? 1 : 0;
        job->PrinterLayout.MultiMatrixBorder = CreateCardCutCheckBox->isChecked() ? 1 : 0;
    }
    o.PrintUmrandungToCutData = PrintUmrandungToCutDataCheckBox->isChecked();
    o.PrintBorderSingleCardToCutData = CreateCardCutCheckBox->isChecked();
    o.ExtractCutContourToCutData = ExtractCutContourToCutDataCheckBox->isChecked();
    o.UseCutContourInPrint = PrintCutContourToCutDataCheckBox->isChecked();
    // Turns the index back into the code counted from 1 that ComboIndex expects; the first item is
    // stored as 1.
    o.PrintPageMarksShape = std::uint8_t(PrintMarkShapeComboBox->currentIndex() + 1);
    o.PrintPageMarksDirection = std::uint8_t(PrintPageMarksDirectionComboBox->currentIndex() + 1);
    o.UsePrintMarks = UsePrintMarkCheckBox->isChecked();
    // The size is passed without a shape although each shape has its own, so the shape has to be
    // set in the options before this call.
    o.SetPrintMarkSize(f.markSize);
    // The one job value written for both purposes. StoreAndWrite therefore has to save and restore
    // it beside the options.
    if (job)
        job->BorderAllowance = f.allowance;
    // The buttons exclude each other, so at most one of these two becomes true. Both false means
    // the standard arrangement, which has no option of its own.
    o.FixedY = PMFixedDYRB->isChecked();
    o.UseFixedNoInY = PMFixedNoInYRB->isChecked();
    o.FixedYDistance = f.fixedYDistance;
    o.FixedNoInY = f.fixedNoInY;
    if (output && job)
        job->PrintMarksHeaderText = PrintMarksHeaderTextCheckBox->isChecked() ? 1 : 0;
    o.UseDegridInPrint = UseDeGridFrameInPrintCheckBox->isChecked();
    o.UseDegridInCut = UseDeGridFrameInCutCheckBox->isChecked();
    o.DegridFrameDistanceX = f.degridX;
    o.DegridFrameDistanceY = f.degridY;
    o.BorderLineType = std::uint8_t(BorderLineTypeComboBox->currentIndex());
    o.CardLineType = std::uint8_t(CardLineTypeComboBox->currentIndex());
    o.CardLineOverlay = f.overlay;
    o.CardLineBridge = f.bridge;
    o.CardLineDistance = f.distance;
    o.CardLineDirHoriz = std::uint8_t(DotLine_LineDirHorizComboBox->currentIndex());
    o.CardLineDirVert = std::uint8_t(DotLine_LineDirVertComboBox->currentIndex());
    o.HeadlineHeight = f.headHeight;
    o.HeadlineTextDistanceY = f.headTextDistance;
    o.HeadlineTextHeight = f.headTextHeight;
    o.HeadlineTextWidth = f.headTextWidth;
    o.HeadlineBCHeight = f.headBCHeight;
    o.HeadlineBCWidth = f.headBCWidth;
    o.HeadlineObjDistanceX = f.headObjDistance;
    o.HeadlineBCType = std::uint8_t(PrintMarksHeadlineBCTypeComboBox->currentIndex() + 1);
    o.UsePdfObjFrameInCard = UsePDFObjFrameInCardCheckBox->isChecked();
    o.UseOverprintFilledCutContour = UseOverPrintingFilledCutContourCheckBox->isChecked();
    o.UseOverprintSizeFilledCutContour = f.overprint;
    if (output && job)
        job->SNumber = SNummerEdit->text().left(255);
}

// Takes over the dialog completely or not at all: without program options or with an unreadable
// entry it returns false before anything is changed.
bool TPDFPrintPropDlg::StoreToOptions(StorePurpose purpose)
{
    if (!ProgramOptions)
        return false;
    const std::optional<Fields> fields = ReadFields();
    if (!fields)
        return false;
    // What the dialog shows (a chosen set, the mark kind) first, then its fields.
    TProgramOption::CopyPdfSettings(*m_work, *ProgramOptions);
    // Has to follow the copy from m_work, which would otherwise overwrite the typed values with
    // those loaded earlier.
    Apply(*fields, purpose);
    // Brings m_work up to date, so that a dialog staying open after saving goes on from the stored
    // values.
    TProgramOption::CopyPdfSettings(*ProgramOptions, *m_work);
    return true;
}

// Stores the dialog and then runs the given write to the INI file, undoing the first step if the
// second fails. Callers get true only after both have worked; an unreadable entry or a failed
// write has by then been reported to the user.
bool TPDFPrintPropDlg::StoreAndWrite(const std::function<void()> &write)
{
    if (!ProgramOptions)
        return false;
    TProgramOptionValues before;
    TProgramOption::CopyPdfSettings(*ProgramOptions, before);
    // Taken before storing, for the way back. The 0 used without a job is not written anywhere,
    // since the restore tests for a job too.
    const std::int32_t allowance = CurrentJob ? CurrentJob->BorderAllowance : 0;
    if (!StoreToOptions(StorePurpose::Settings))
        return false;
    try {
        write();
    } catch (const IniWriteError &e) {
        // Puts options and allowance back, so the running program does not use values the INI file
        // lacks. The controls and m_work are left as they are, and the user can try again without
        // typing everything anew.
        TProgramOption::CopyPdfSettings(before, *ProgramOptions);
        if (CurrentJob)
            CurrentJob->BorderAllowance = allowance;
        ShowError(WithName(Text(TNotSaved), QString::fromUtf8(e.what())));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

bool TPDFPrintPropDlg::OKButtonClick()
{
    // The flag is good for one call: it is read and cleared in one step. An Enter skips the
    // question about the file name, and a later click on OK asks it again.
    const bool skipTest = std::exchange(m_skipFileNameTest, false);
    if (!skipTest && FileNameRequired && FileNameComboBox->currentText().isEmpty()) {
        ShowMessage({Text(kNoFileNameText), Text(kNoFileNameCaption), MessageIcon::Warning, MessageButton::Ok});
        OptionPageSheet->setCurrentIndex(0);
        FileNameComboBox->setFocus();
        return false;
    }
    if (!StoreToOptions(StorePurpose::Output))
        return false;
    // Remembered for the next LoadFromOptions, which selects this set again. It is assigned after
    // storing has worked, so a refused OK does not change it.
    m_appliedSet = ShownSet();
    return true;
}

QString TPDFPrintPropDlg::ShownSet() const
{
    // Returns the internal name for index 0 and also for no choice at all, not the translated text
    // of the entry. The result can so be handed to LoadSetLists whatever the language.
    const int index = PDFParameterSetsComboBox->currentIndex();
    return index > 0 ? PDFParameterSetsComboBox->currentText() : kStandard;
}

void TPDFPrintPropDlg::keyPressEvent(QKeyEvent *event)
{
    // Enter closes with OK from anywhere; the file name is not asked for.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // OKButtonClick picks the flag up. It is cleared once more after accept, so that it cannot
        // outlast this key press and silence a later question.
        m_skipFileNameTest = true;
        accept();
        m_skipFileNameTest = false;
        // The key must not reach the base class as well, which could act on Enter a second time.
        return;
    }
    BaseDialog::keyPressEvent(event);
}

void TPDFPrintPropDlg::DirLabelClick()
{
    if (!ChooseFolder)
        return;
    // A chosen folder changes m_folder and the label only; options and record get it when the
    // dialog is stored.
    const std::optional<QString> chosen = ChooseFolder(m_folder);
    if (!chosen || chosen->isEmpty())
        return;
    m_folder = *chosen;
    ShowFolder();
}

void TPDFPrintPropDlg::SelectFileButtonClick()
{
    if (!ChooseSaveFile)
        return;
    // The filter is built in the form with a bar that the default ChooseSaveFile takes apart.
    const std::optional<QString> chosen = ChooseSaveFile(m_folder, Text(TPdfDocuments) + QStringLiteral(" |*.pdf"));
    if (!chosen || chosen->isEmpty())
        return;
    // Splits the choice into the two values the dialog keeps: "/out/plan.pdf" gives the name
    // "plan.pdf" and the folder "/out/". The closing slash is added here because absolutePath
    // leaves it off, and Apply removes it again for the record.
    const QFileInfo info(*chosen);
    FileNameComboBox->setEditText(info.fileName());
    m_folder = info.absolutePath() + QLatin1Char('/');
    ShowFolder();
}

void TPDFPrintPropDlg::PrintMarkShapeComboBoxChange()
{
    if (m_filling)
        return;
    // The shape goes into m_work at once since ShowMarkSize looks up the size by it. The handler
    // serves the direction combo too, but the direction is not needed before storing and Apply
    // reads it from the control.
    m_work->PrintPageMarksShape = std::uint8_t(PrintMarkShapeComboBox->currentIndex() + 1);
    ShowMarkSize();
}

void TPDFPrintPropDlg::CreateCutDataCheckboxClick()
{
    // The three boxes follow the main one both ways, while the print marks are switched on with it
    // but not off again. setChecked raises no clicked signal, so the marks have to be set here and
    // do not follow from MarkSwitchingCheckBoxClick.
    const bool on = CreateCutDataCheckbox->isChecked();
    for (QCheckBox *box : {PrintUmrandungToCutDataCheckBox, ExtractCutContourToCutDataCheckBox,
                           UseDeGridFrameInCutCheckBox})
        box->setChecked(on);
    if (on)
        UsePrintMarkCheckBox->setChecked(true);
}

void TPDFPrintPropDlg::MarkSwitchingCheckBoxClick(QCheckBox *box)
{
    // Works in one direction: checking the box brings the print marks with it, unchecking leaves
    // them as they are.
    if (box && box->isChecked())
        UsePrintMarkCheckBox->setChecked(true);
}

void TPDFPrintPropDlg::SaveAsDefaultButtonClick()
{
    // StoreAndWrite has already told the user about a bad entry or a failed write, so nothing more
    // is shown on the way out.
    if (!StoreAndWrite([] { ProgramOptions->SavePrintMarkSettings(); }))
        return;
    m_appliedSet = ShownSet();
    ShowInfo(Text(kSavedText), Text(kSavedCaption));
}

// ---------------------------------------------------------------------------

void TPDFPrintPropDlg::LoadSetLists(const QString &name)
{
    // Rebuilds the combo and the list box from the same names, which keeps combo index and list
    // row exactly one apart.
    const QStringList sets = TProgramOption::PdfOptionSetNames();
    // The former value is restored at the end rather than set to false, so a call made during
    // another filling does not lift that one's guard.
    const bool filling = std::exchange(m_filling, true);
    PDFParameterSetsComboBox->clear();
    PDFParameterSetsComboBox->addItem(Text(TStandard));
    PDFParameterSetsComboBox->addItems(sets);
    PDFParameterListBox->clear();
    PDFParameterListBox->addItems(sets);
    int index = 0;
    // With the sets A and B, the name B is found at 1 and selected at index 2, behind the standard
    // entry. A name that is not in the list leaves the standard entry selected.
    if (name != kStandard) {
        const qsizetype at = sets.indexOf(name);
        if (at >= 0)
            index = int(at) + 1;
    }
    PDFParameterSetsComboBox->setCurrentIndex(index);
    m_filling = filling;
}

// Asks for the stored names anew instead of searching the combo, whose first entry is a translated
// text and not a set.
bool TPDFPrintPropDlg::SetExists(const QString &name) { return TProgramOption::PdfOptionSetNames().contains(name); }

void TPDFPrintPropDlg::PDFParameterSetsComboBoxChange()
{
    // Clearing and refilling the combo also changes its index; during that time no set may be
    // loaded.
    if (m_filling || !ProgramOptions)
        return;
    const int index = PDFParameterSetsComboBox->currentIndex();
    if (index < 0)
        return;
    // Both ways read into m_work, and the program's options do not change until the dialog is
    // stored. If the set cannot be read, the controls stay as they were because FillDialog is not
    // reached.
    if (index == 0)
        ProgramOptions->ReadStandardPdfSettings(*m_work);
    else if (!TProgramOption::ReadPDFOptionSet(PDFParameterSetsComboBox->currentText(), *m_work))
        return;
    FillDialog();
}

void TPDFPrintPropDlg::PDFParameterListBoxClick()
{
    // Takes the clicked name into the edit line, ready for saving the current values under it; the
    // set itself is not loaded.
    if (QListWidgetItem *item = PDFParameterListBox->currentItem())
        OptionsSetNameEdit->setText(item->text());
}

void TPDFPrintPropDlg::SavePDFOptionSetButtonClick()
{
    const QString name = OptionsSetNameEdit->text();
    // An empty name ends the click without a message; unusable names get one below.
    if (name.isEmpty() || !ProgramOptions)
        return;
    if (!UsableSetName(name)) {
        ShowError(WithName(Text(TBadSetName), name), Text(TSetCaption));
        return;
    }
    // Determined before the write, as saving adds the name to the list. It decides both whether to
    // ask about overwriting and whether a list entry is needed.
    const bool exists = SetExists(name);
    if (exists && !AskYesNo(WithName(Text(TSetExists), name), Text(TSetCaption)))
        return;
    // The set's section first: a failed list entry leaves no name without a set.
    if (!StoreAndWrite([&] {
            // Both writes run inside StoreAndWrite, so a failure in either restores the options.
            // An overwritten set is already in the list and is not entered twice.
            ProgramOptions->SavePDFOptionSet(name);
            if (!exists)
                TProgramOption::AddPdfOptionSetName(name);
        }))
        return;
    ShowInfo(WithName(Text(TSetSaved), name), Text(TSetCaption));
    // Shows the new name in both lists and selects it without loading it, since the controls
    // already hold the values just saved.
    LoadSetLists(name);
    m_appliedSet = name;
}

void TPDFPrintPropDlg::ErasePDFSetButtonClick()
{
    // The last remaining set cannot be erased; with one entry or none the button does nothing.
    if (PDFParameterListBox->count() <= 1)
        return;
    const int row = PDFParameterListBox->currentRow();
    if (row < 0)
        return;
    const QString name = PDFParameterListBox->item(row)->text();
    try {
        // Sets are numbered from 1 here and rows from 0, so the first row erases set 1. The number
        // fits because the list box was filled from the same stored names in the same order.
        TProgramOption::ErasePdfOptionSet(row + 1);
    } catch (const IniWriteError &e) {
        ShowError(WithName(Text(TNotSaved), QString::fromUtf8(e.what())));
        return;
    }
    ShowInfo(WithName(Text(TSetErased), name), Text(TSetCaption));
    // Reached only after the erasing was written; on a failure the lists stay as they are, the
    // name still in them.
    LoadSetLists(kStandard);
}

// One dialog serves the whole program and is built at the first call, which needs a running
// QApplication. The chosen set and the window size last from one opening to the next. It is never
// deleted, so no widget is destroyed after the application object has gone.
TPDFPrintPropDlg &PDFPrintPropDlg()
{
    static TPDFPrintPropDlg *dialog = new TPDFPrintPropDlg;
    return *dialog;
}

} // namespace lx
