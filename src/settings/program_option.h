#pragma once
// The program options: every setting of the main settings INI file in
// memory, plus a few values that live only while the program runs. One
// instance, ProgramOptions, created with the main window. Options are
// commented with their INI section and key.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/engrave_parameters.h"
#include "model/laser_parameter_set.h"
#include "settings/app_password.h"
#include "settings/auto_job_settings.h"
#include "settings/global_counter.h"
#include "settings/machine_config.h"
#include "settings/marker_gen2.h"
#include "settings/pdf_options.h"

namespace lx {

class IniFile;
class TProgramOption;

struct TSortColor {
    std::int32_t Color = 0; // SORTCOLOR SORTCOLOR<i>
    bool Use = false;       // SORTCOLOR USESORTCOLOR<i>

    bool operator==(const TSortColor &) const = default;
};

// Bits of the text frame flags (OBJDEF TW... keys).
enum TextFrameFlag : std::uint32_t {
    TwHorStretch = 0x0004,
    TwHorLimit = 0x0008,
    TwVerStretch = 0x0010,
    TwVerLimit = 0x0020,
    TwPropHorLimit = 0x0040,
    TwXCenter = 0x0100,
    TwXLeft = 0x0200,
    TwXRight = 0x0400,
    TwYCenter = 0x1000,
    TwYTop = 0x2000,
    TwYBottom = 0x4000,
};

// Bits of the font style set (OBJDEF BOLD, ITALIC, UNDERLINE).
enum FontStyleFlag : std::uint8_t {
    FontBold = 0x01,
    FontItalic = 0x02,
    FontUnderline = 0x04,
};

// The values of the options, apart from the open settings file, so that two
// option objects compare field for field.
struct TProgramOptionValues {
    TGlobalCounterArray GlobalCounters{};
    std::uint8_t CurrentCounter{};

    QString MachineManufactor;     // MACHINE MANUFACTOR
    QString MachineName;           // MACHINE MACHINE; a leading TAB as read from the file
    QString MachineText1, MachineText2; // read by the DML2 driver; nothing sets them
    std::uint8_t MachineProtocol{}; // MACHINE PROTOKOLL: protocol type 0..7
    std::uint8_t MachinePort{};     // MACHINE PORT: 0..3 COM1..COM4, 4..6 LPT1..LPT3
    std::int32_t MaxWorkingHeight{}, MaxWorkingWidth{};
    std::int32_t MachineSpeed1{}, MachineSpeed2{}; // MACHINE SPEED1, SPEED2

    TEngraveParameters EngraveParameters{}; // section DEFAULT
    TLaserParameterSet LaserParameters = TLaserParameterSet::Zeroed(); // set "Standard"

    std::uint8_t MSystem{};    // PROGRAM MSYSTEM: 1 mm, 2 cm, 3 inch
    std::uint8_t Resolution{}; // PROGRAM RESOLUTION: 0..2
    bool NoFillMode{}, ToolSim{}, ShowTextFrames{}; // PROGRAM NOFILLMODE, TOOLSIM, SHOWTEXTFRAMES
    std::int32_t XOrigin{}, YOrigin{};            // PROGRAM XORIGIN, YORIGIN
    std::int32_t PlateHeight{}, PlateWidth{};     // OBJDEF PLATEHEIGHT, PLATEWIDTH
    std::int32_t DMLeft{}, DMRight{}, DMTop{}, DMBottom{}; // OBJDEF DMLEFT, DMRight, DMTop, DMBottom
    std::int32_t SStepX{}, SStepY{}, LStepX{}, LStepY{};   // PROGRAM SSTEPX, SSTEPY, LSTEPX, LSTEPY
    std::int32_t TBMultiplier{}, TBOffset{}, LRMargin{};   // LAYOUT TBMULTIPLIER, TBOFFSET, LRMARGIN
    std::array<TSortColor, 5> SortColors{}; // SORTCOLOR 1..5 at 0..4
    bool SortUseCutout{};                   // SORTCOLOR USECUTOUT
    bool SplitEngravingOutput{}, PauseEngravingOnCut{}; // PROGRAM SPLITENGRAVINGOUTPUT, PAUSEENGRAVINGONCUT
    std::uint8_t RefPoint{}; // OBJDEF REFPOINT
    std::uint8_t EType{};    // OBJDEF ETYPE: 0, 1 or 3
    std::int32_t IAng{}, RAng{}; // OBJDEF IANG, RANG
    bool EngBor{};               // OBJDEF ENGBOR
    std::int32_t TxtPerA{}, TxtPerH{}, TxtPerF{}, NumLines{}, NumCol{}, FLine{}, TLine{}; // LAYOUT ...
    std::uint32_t TextFrameFlags{}; // OBJDEF TW...: TextFrameFlag bits
    bool UseTT{};                   // OBJDEF USETT
    QString Font;                   // OBJDEF FONT
    std::int32_t FillLines{}, FontSize{}, LineDist{}; // OBJDEF FILLLINES, FONTSIZE, LINEDIST
    std::uint8_t FontStyle{};       // OBJDEF BOLD, ITALIC, UNDERLINE: FontStyleFlag bits
    bool Relativ{}, NewDlg{};       // PROGRAM RELATIV, NEWDLG
    // COLOR SURFACE, SUBSTRATE, BREACH, NOENGRAVE, PROGRAM, LINETYPEINCOLOR, LINETYPEOUTCOLOR
    std::int32_t ColorSurface{}, ColorSubstrate{}, ColorBreach{}, ColorNoEngrave{}, ColorProgram{},
        LineTypeInColor{}, LineTypeOutColor{};
    std::uint8_t LineType{};              // COLOR LINETYPE
    std::int32_t GridXSize{}, GridYSize{}; // PROGRAM GRIDXSIZE, GRIDYSIZE
    bool UseGrid{}, ShowGrid{};           // PROGRAM USEGRID, SHOWGRID
    std::uint8_t PlateType{};             // OBJDEF PLATETYPE: 0..3
    std::uint8_t LanguageIndex{};         // PROGRAM LANGUAGE, as the language index
    bool Kerning{};                       // OBJDEF KERNING

    // Section DIR.
    QString DirProgram, DirQuvian, DirJobs, DirLayouts, DirGraphics, DirText, DirSend, DirTemp, DirSymbol,
        DirTemplate, DirAutoJob, DirCommon, DirProjects, DirProjectsTemplate, DirGlobalCounter, DirPartsList,
        DirPdfOutput;
    QString DirTextListImport; // DIR TEXTLISTIMPORTDIR

    std::int32_t MachineBaud{}; // MACHINE BAUD
    std::int32_t ToolWinX{}, ToolWinY{}, ObjPropWinX{}, ObjPropWinY{}; // PROGRAM TOOLWINX ... OBJPROPWINY
    bool ShowToolWin{}, ShowObjPropWin{}, ToolWinUp{}, ObjPropWinUp{};  // PROGRAM SHOWTOOLWIN ... OBJPROPWINUP
    bool MachineSendToFile{}, MachineUseNetwork{}; // MACHINE SENDTOFILE, USENETWORK
    std::int32_t CharDistance{}; // OBJDEF CHARDISTANCE
    std::uint8_t Condensing{};   // OBJDEF CONDENSING: 0..2
    double IdealWidth{};         // OBJDEF IDEALWIDTH as a factor (6-byte real)
    QString DivString, VarTextDiv; // PROGRAM DIVSTRING, VARTEXTDIV, without the quoting characters
    // OBJDEF UPCHARSIZE, UPCHARPOS, DOWNCHARSIZE, DOWNCHARPOS, UNDERLINEPOS as factors (6-byte reals)
    double UpCharSize{}, UpCharPos{}, DownCharSize{}, DownCharPos{}, UnderlinePos{};
    std::int32_t SXPos{}, SYPos{}; // PROGRAM SXPOS, SYPOS: vice position
    bool UseST{};                  // PROGRAM USEST: vice in use
    std::int32_t MarginEditType{}, MEqual{}, MWidthPercent{}, MHeightPercent{}; // OBJDEF MARGINEDITTYPE ...
    std::uint8_t GgisParity{}, GgisHandshake{}; // GGIS PARITY, HANDSHAKE
    bool MachineSortCutterWidth{};              // MACHINE SORTCUTTERWIDTH
    bool UseDynamicRollup{};                    // PROGRAM USEDYNAMICROLLUP
    std::int32_t DynamicRollupDelay{}, Charset{}; // PROGRAM DYNAMICROLLUPDELAY, CHARSET
    // PROGRAM USEPLATEMARGIN ... RIGHTTOLEFT
    bool UsePlateMargin{}, ShowMaterialLayoutSetup{}, AdjustMaterialSizeToPlateSize{}, ResetNoOfCopies{},
        ShowPrinterSettings{}, UseBackgroundPrint{}, UsePrintPageSize{}, UseCurrentDir{}, RightToLeft{};
    std::int32_t MachinePrice{}, CutterPrice{}, MaterialPrice{}; // Other ...
    bool ShowPrice{};                                            // Other ShowPrice
    std::int16_t MaterialType{}, MaterialColor{};                // COLOR MATERIALTYPE, MATERIALCOLOR
    std::vector<TMachineConfigBlock> MachineList;                // machines.ini, in file order
    std::int32_t MachineDefaultIndex{};                          // MACHINE DEFAULTINDEX, 1-based
    std::int32_t MachineXYSpeed{}, MachineZSpeed{}, MachineZTravel{}; // of the current machine
    // PROGRAM MACHINEBUFFEREDMULTIPLE, VERTCONDENSING, MANKERNING, SELFKERN
    bool MachineBufferedMultiple{}, VertCondensing{}, ManKerning{}, SelfKern{};
    bool MachineAutoFeeder{}, MachineToolChanger{}, MachineColorForToolChanger{}; // of the current machine
    std::int32_t HPGLFactor{};   // Other HPGLFactor
    bool FontPack{};             // PROGRAM FONTPACK
    bool OptimizeBMP{};          // Other OptimzeBMP
    std::int32_t HatchOptimize{}, HatchOverlap{}; // Other HatchOptimize, HatchOverlap
    std::int32_t ELOption{}, ELFactor{};          // LAYOUT ELOPTION, ELFACTOR
    std::int32_t SpoolerCom{}, SpoolerCopies{};   // MACHINE SpoolerCom, SpoolerCopies
    bool MachineKeepCopy{}, MachineNotify{};      // MACHINE KEEPCOPY, NOTIFY
    std::int32_t CABBorderXCorr{};                // PRINTER CABBorderXCorr
    // PRINTER SetPaperSize, UseCABBorderCorr, UseCABPrintSpec, UseCABDriverGen2, UsePrinterBorder, ConfirmFilePrintermode
    bool SetPaperSize{}, UseCABBorderCorr{}, UseCABPrintSpec{}, UseCABDriverGen2{}, UsePrinterBorder{},
        ConfirmFilePrinterMode{};
    // PRINTER LSOfficePrinters: the queues that keep their settings per user, ";"-separated.
    QStringList LSOfficePrinters;
    bool UseTextList{};     // LAYOUTMODE UseTextList
    QString DisplayUnicode; // LAYOUTMODE DISPLAYUNICODE
    std::int32_t BorderCol{}, FillCol{}; // COLORPROP BORDERCOL, FILLCOL
    bool UseFillCol{}, UseBorderCol{};   // COLORPROP USEFILLCOL, USEBORDERCOL

    // Output state of the main window.
    std::int32_t CopyCount{};
    std::int32_t FirstPrintValue{}, LastPrintValue{};
    bool ChangePrintOrder{};
    std::uint8_t PrintSortMode{};

    std::int32_t WMFResolution{}; // IMPORT WMFRESOLUTION
    // IMPORT IMPORTWMFASBMP, USEGRAPGICERRORBITMAP, LASERCONTROL USEPROTOCOLFILE,
    // IMPORT SCALEVARGRAFIKIMPORT, SCALEVARGRAFIKMAX
    bool ImportWMFAsBMP{}, UseGraphicErrorBitmap{}, UseProtocolFile{}, ScaleVarGrafikImport{},
        ScaleVarGrafikMax{};
    std::int32_t LaserStepRes{};        // LASERCONTROL LASERSTEPRES
    bool UseAdvancedMachineCommands{};  // MACHINE UseAdvancedMachineCommands
    bool UseAutoZ{};                    // PROGRAM USEAUTOZ
    // Engraving machine switches, written with every parameter set.
    bool UseViceCorr{}, UseRotaryUnit{}, UseInsideRingMode{};
    std::int32_t RotaryRadius{};
    // BORDERLINEWIDTH BorderThickLineWidth, BorderMiddleLineWidth, BorderThineLineWidth
    std::int32_t BorderThickLineWidth{}, BorderMiddleLineWidth{}, BorderThinLineWidth{};
    std::int32_t EngBorColor{}, EngBorTolSize{}, BorderRadius{}; // OBJDEF ENGBORCOLOR, ENGBORTOLSIZE, BORDERRADIUS
    bool MultiMBor{};                  // OBJDEF MULTIMBOR
    std::int32_t MultiMBorColor{};     // OBJDEF MULTIMBORCOLOR
    std::int16_t CurveResolution{};    // OBJDEF CURVERESOLUTION
    std::int16_t VarPageSizeCorr{};    // PROGRAM VARPAGESIZECORR
    std::uint8_t ConvertTextOption{}, ConvertTextPosition{}; // CONVERTTEXT OPTION, POSITION
    bool RemoveQuote{};                                       // TEXTIMPORT REMOVEQUOTE
    std::int32_t GCodeTableHeight{}, GCodeTableWidth{};       // GCODE GCODETABLEHEIGHT, GCODETABLEWIDTH
    std::uint8_t GCodeToolChangeMode{}, GCodeCoor{};          // GCODE GCODETOOLCHANGEMODE, GCODECOOR
    // GCODE USEZFORPOWER, GCODECOOLING, GCODESPRAYCOOLING, GCODESWARFREMOVAL, GCODEMOVEXYFIRST
    bool GCodeUseZForPower{}, GCodeCooling{}, GCodeSprayCooling{}, GCodeSwarfRemoval{}, GCodeMoveXYFirst{};
    std::uint8_t BarcodeVersion{}; // BARCODEMODUL VERSION
    // BARCODEMODUL CLEARSPACESFROMBARCODE, STRETCHALWAYS, VIEWBARCODECHECKSUM, USEERRORBITMAP,
    // CREATEBCONREALDATA, FBCESCSÝMBOLS
    bool ClearSpacesFromBarcode{}, StretchAlways{}, ViewBarcodeChecksum{}, BarcodeUseErrorBitmap{},
        CreateBCOnRealData{}, FBCEscSymbols{};
    std::uint8_t GS1DataMatrixBracket{}; // BARCODEMODUL GS1_DATAMATRIXBRACKET
    std::int32_t WorkspaceColor{}, ToolbarColor{}, MenueColor{}; // COLOR WORKSPACECOLOR, TOOLBARCOLOR, MENUECOLOR
    bool ModuleLineAtStart{}, ModuleCenterLine{}, ModuleLineAtEnd{}; // MODULEPRINTING LINEATSTART, ...
    std::int32_t ModuleLineThickness{}, ModuleLineHeight{};         // MODULEPRINTING LINETHICKNESS, LINEHEIGHT

    // AUTOJOB CREATEPROTOCOLFILE, DELETEJOBFILE, CREATEJOBFILE, AUTOSTART, USETABCOMMENT, MINIZMIZE, MINIZMIZEASICON
    bool AutoJobCreateProtocolFile{}, AutoJobDeleteJobFile{}, AutoJobCreateJobFile{}, AutoJobAutoStart{},
        AutoJobUseTabComment{}, AutoJobMinimize{}, AutoJobMinimizeAsIcon{};
    // AUTOJOB STARTDELAY, INTERVAL, RESTART, JOBMODE; read by the polling thread without a lock
    std::int32_t AutoJobStartDelay{}, AutoJobInterval{}, AutoJobRestart{}, AutoJobJobMode{};
    bool AutoJobHaltOnError{};       // AUTOJOB HALTONERROR
    QString AutoJobManualFile;       // AUTOJOB MANUALFILE
    TAutoJobSerialPort AutoJobSerialPort; // AUTOJOB PORT, BAUD, DATABITS, STOPBITS, PARITY, HANDSHAKE
    std::uint8_t AutoJobAutoSource{}; // AUTOJOB AUTOSOURCE
    bool AutoJobRunning{};            // set and cleared by the Auto-Job window

    // PROGRAM RESETPRINTCOUNTERONDELETE, RESETPRINTCOUNTERONPRINT, RESETPRINTCOUNTERONDATECHANGE
    bool ResetPrintCounterOnDelete{}, ResetPrintCounterOnPrint{}, ResetPrintCounterOnDateChange{};
    QString ResetPrintCounterLastDate; // PROGRAM RESETPRINTCOUNTERLASTDATE
    bool SaveJobOnPrinting{}, CompleteBackup{}, SaveBackup{}; // PROGRAM SAVEJOBONPRINTING, COMPLETEBACKUP, SAVEBACKUP
    bool RV2SendLBVal{};              // RV2 SENDLBVAL
    std::int32_t LightBarrierValue{}; // of the current layout for the RV2 printer; -1 none
    QString LaserModelName;           // LASER MODELNAME: the laser's name where the device is shown
    std::uint8_t RulerOrigin{}, GridPointSize{}; // PROGRAM RULERORIGN, GRIDPOINTSIZE
    bool SaveAs186{}, SaveAs260{};               // PROGRAM SAVEAS186, SAVEAS260
    bool UseRV2PrinterSettings{};                // PRINTER UseRV2PrinterSettings

    bool DimensioningActive{};
    // DIMENSIONING GRAPHOBJ, TEXTFRAMEOBJ, TEXTOBJ, PLATERADIUS, MAXIMIZEPRINT, USEBACKGROUND,
    // USELABELVAL, USEMATERIALVAL, USEDRAWINGFRAME, USEDRAWINGMEMOFIELD
    bool DimGraphObj{}, DimTextFrameObj{}, DimTextObj{}, DimPlateRadius{}, DimMaximizePrint{},
        DimUseBackground{}, DimUseLabelVal{}, DimUseMaterialVal{}, DimUseDrawingFrame{},
        DimUseDrawingMemoField{};
    // DIMENSIONING LINEPOS, OBJLINEPOS, TEXTSIZE, TEXTSIZE2, TEXTSIZE3, ARROWSIZE, BOTTOMBORDER
    std::int32_t DimLinePos{}, DimObjLinePos{}, DimTextSize{}, DimTextSize2{}, DimTextSize3{},
        DimArrowSize{}, DimBottomBorder{};
    double DimTHFactor{}, DimTWFactor{}; // DIMENSIONING THFACTOR, TWFACTOR (6-byte reals)
    // DIMENSIONING PAPERSIZE, PAPERORIENTATION, SCALESIZE, MODE
    std::uint8_t DimPaperSize{}, DimPaperOrientation{}, DimScaleSize{}, DimMode{};
    QString DimFrameFileName; // DIMENSIONING FRAMEFILENAME

    TMarkerGen2 MarkerGen2;

    bool BmpEngraveAsRaster{}, BarcodeEngraveAsVector{};       // RASTERENGRAVE BMPENGRAVEASRASTER, ...
    std::uint8_t BarcodeEngraveMode{}, EngraveRasterResMode{}; // RASTERENGRAVE BARCODEENGRAVEMODE, ...
    std::int32_t EngraveRasterResolution{};                    // RASTERENGRAVE ENGRAVERASTERRESOLUTION
    std::int16_t TLDDefaultColWidth{};   // TEXTLIST TLDDEFAULTCOLWIDTH
    QString TLDDefaultCellWidth;         // TEXTLIST TLDDEFAULTCELLWIDTH
    std::int16_t TLCharMapCellSize{};    // TEXTLIST TLCHARMAPCELLSIZE
    bool UseRelativeMove{};              // PROGRAM USERELATIVEMOVE
    QString LayoutFileNameCol;           // TEXTLIST LAYOUTFILENAMECOL
    bool SortVariableTLPrint{}, UseVariableTLPrint{}; // TEXTLIST SORTVARIABLETLPRINT, USEVARIABLETLPRINT
    QString PrintVarDir;                 // TEXTLIST PRINTVARDIR
    bool UseControlPrint{}, ControlPrintToFile{}; // CONTROLPRINT USECONTROLPRINT, CONTROLPRINTTOFILE
    QString ControlPrinterName;          // CONTROLPRINT CONTROLPRINTERNAME
    double TrumpfScale{};                // EXPORT TRUMPFSCALE (6-byte real)

    // PRINTMARKS CREATEPRINTDATA, CREATECUTDATA, USEPRINTMARKS, FIXEDY, USEFIXEDNOINY,
    // PRINTBORDERSINGLECARDTOCUTDATA, PRINTUMRANDUNGTOCUTDATA, USECUTCONTOURINPRINT,
    // USEOVERPRINTFILLEDCUTCONTOUR, EXTRACTCUTCONTOURTOCUTTODATA
    bool CreatePrintData{}, CreateCutData{}, UsePrintMarks{}, FixedY{}, UseFixedNoInY{},
        PrintBorderSingleCardToCutData{}, PrintUmrandungToCutData{}, UseCutContourInPrint{},
        UseOverprintFilledCutContour{}, ExtractCutContourToCutData{};
    // PRINTMARKS PRINTPAGEMARKSSHAPE, MODE, PRINTPAGEMARKSDIRECTION, HEADLINEBCTYPE
    std::uint8_t PrintPageMarksShape{}, PrintMarksMode{}, PrintPageMarksDirection{}, HeadlineBCType{};
    std::array<std::int32_t, 5> PrintPageMarkSizes{}; // PRINTMARKS PRINTPAGEMARKSIZE1..5 at 0..4
    // PRINTMARKS HEADLINEHEIGHT, HEADLINETEXTDISTANCEY, HEADLINETEXTHEIGHT, HEADLINETEXTWIDTH,
    // HEADLINEBCHEIGHT, HEADLINEBCWIDTH, FIXEDYDISTANCE, FIXEDNOINY, HEADLINEOBJDISTANCEX,
    // USEOVERPRINTSIZEFILLEDCUTCONTOUR
    std::int32_t HeadlineHeight{}, HeadlineTextDistanceY{}, HeadlineTextHeight{}, HeadlineTextWidth{},
        HeadlineBCHeight{}, HeadlineBCWidth{}, FixedYDistance{}, FixedNoInY{}, HeadlineObjDistanceX{},
        UseOverprintSizeFilledCutContour{};
    // DEGRIDFRAME USEDEGRID, USEDEGRIDINPRINT, USEDEGRIDINCUT, USEDEGRIDINNERFRAME
    bool UseDegrid{}, UseDegridInPrint{}, UseDegridInCut{}, UseDegridInnerFrame{};
    // PDFOUTPUT USEPDFOBJFRAMEINCARD, PDFPOSNO USECUTPOSNOFRAMEINCUT, USECUTPOSNOFRAMEINPRINT
    bool UsePdfObjFrameInCard{}, UseCutPosNoFrameInCut{}, UseCutPosNoFrameInPrint{};
    std::int32_t DegridFrameDistanceX{}, DegridFrameDistanceY{}; // DEGRIDFRAME FRAMEDISTANCEX, Y
    bool UseCheckFileCreation{}, CreateMergedPdf{}; // DEGRIDFRAME USECHECKFILECREATION, OUTPUTFILEPDF CREATEMERGEDPDF
    std::int32_t CheckFileCreationOptions{};        // DEGRIDFRAME CHECKFILECREATIONOPTIONS
    // CARDLINE LINETYPE, BORDERLINE LINETYPE, CARDLINE LINEDIRHORIZ, LINEDIRVERT
    std::uint8_t CardLineType{}, BorderLineType{}, CardLineDirHoriz{}, CardLineDirVert{};
    std::int32_t CardLineOverlay{}, CardLineBridge{}, CardLineDistance{}; // CARDLINE OVERLAY, BRIDGE, DISTANCE
    std::int32_t ObjektSettingsMaxX{}; // PROGRAM OBJEKTSETTINGSMAXX
    std::int32_t KlartextDistance{};   // BARCODEMODUL KLARTEXTDISTANCE
    std::int32_t TextRenderType{};     // PROGRAM TEXTRENDERTYPE
    TPDFOptions PdfOptions;
    std::uint8_t LabelOrderInMatrix{}; // PROGRAM LABELORDERINMATRIX
    TAppPassword AppPassword;

    // Section "Drill Wizard".
    bool DrillUseToolSize{}, DrillAutoLayout{};
    std::uint8_t DrillType{}, DrillLayout{};
    std::int32_t DrillMeas{}, DrillCutter{}, DrillShape{}, DrillSlotWidth{}, DrillSlotHeight{}, DrillDistanceX{},
        DrillDistanceY{}, DrillDistance{}, DrillCircleRadius{}, DrillNoOfCircleDrills{}, DrillNoOfManualDrills{};

    TAutoJobPrinterTable AutoJobPrinterTab; // AUTOJOB KEY<i>, VAL<i>
    TMachineToolArray MachineTools{};       // tool table of the current machine

    bool operator==(const TProgramOptionValues &) const = default;
};

// What the main window adds to a load or a save; each is optional.
struct TProgramOptionWindowHooks {
    // Before a save: the live positions and visibility of the option windows.
    std::function<void(TProgramOption &)> takeWindowState;
    // During a save: the toolbar positions, sections "TOOLBARS" + toolbar name.
    std::function<void(IniFile &)> saveToolbarPositions;
    // After a load: e.g. the import dialog starts in DIR GRAPHICS.
    std::function<void(const TProgramOption &)> settingsLoaded;
    // The engraving-parameter window's set label (its UseDefaultLabel).
    std::function<void(const QString &)> setParameterSetLabel;
};

class TProgramOption : public TProgramOptionValues {
public:
    // Finds the main settings file through the factory file beside the
    // program, prepares the user's settings folder on first start and opens
    // the file. Sets SettingsFileName and SettingsDir. Does not load.
    TProgramOption();
    ~TProgramOption();
    TProgramOption(const TProgramOption &) = delete;
    TProgramOption &operator=(const TProgramOption &) = delete;

    // The open main settings file; other settings code reads and writes through it.
    IniFile &Settings() const { return *SettingsIni; }
    // Puts another file in place of the open one (the factory reset loads
    // from the factory file and saves into the main file again).
    void ReopenSettingsIni(const QString &path);

    // Reads every option; missing keys give their defaults. Also reads the
    // marker settings (zavedevi.ini), the global counter list and the laser
    // set "Standard"; not the machine list (LoadMachineList, at start-up).
    // Reading never fails; when the toolbar reset marker cannot be written
    // back, the load still completes and then throws that IniWriteError.
    void LoadSettings();
    // Writes every option as one replacement of the file: a refused write
    // throws IniWriteError ("Unable to write to <path>") and leaves the file
    // as it was. Only then the marker settings and the machine list are
    // written into their own files.
    void SaveSettings();

    void LoadDrillWizardSettings();
    void SaveDrillWizardSettings();
    // Writes PROGRAM NEWDLG at once.
    void SaveShowNewDialog();
    // Writes the five keys of RASTERENGRAVE at once, as one update.
    void SaveRasterEngraveSettings();
    // Writes the factory dock position of the tool bar at once (section TOOLBAR973).
    void ResetToolbarDock();

    // Engraving parameter set <section>; a missing section gives the defaults.
    void ReadParameterSet(const QString &section, TEngraveParameters &params, std::int32_t &xOffset,
                          std::int32_t &yOffset) const;
    // Also writes the engraving-machine switches of the options.
    void WriteParameterSet(const QString &section, const TEngraveParameters &params, std::int32_t xOffset,
                           std::int32_t yOffset);

    // Compared with what the file holds now.
    bool IsDefaultParameterSet() const;
    // After a job's parameters came into the options: when they (or the
    // origin) differ from set DEFAULT, the parameter window's set label
    // says "custom" (text 53); otherwise it stays as it is.
    void UpdateParameterSetLabel();
    bool DisplaySettingsUnchanged() const;
    bool GridSettingsUnchanged() const;

    // The PDF output and print-mark keys (PDFOUTPUT, PRINTMARKS, DEGRIDFRAME,
    // OUTPUTFILEPDF, PDFPOSNO, CARDLINE, BORDERLINE and DIR PDFOUTPUTDIR) as
    // one update of the file; the end of every SaveSettings.
    void SavePrintMarkSettings();
    // Named PDF option sets: one section each of PDFOptions.ini in
    // SettingsDir. The set list (section GENERAL) belongs to the PDF dialog.
    void SavePDFOptionSet(const QString &name);
    // Keys the set lacks read as 0 (FIXEDNOINY as 2); the PDF record is
    // replaced whole. A set the file does not hold changes nothing and gives
    // false.
    bool LoadPDFOptionSet(const QString &name);
    // The same as LoadPDFOptionSet, into values instead of these options.
    static bool ReadPDFOptionSet(const QString &name, TProgramOptionValues &values);
    // What the PDF dialog's "Standard" stands for: the PDF and print-mark
    // options as the main settings file holds them (the output folder and
    // part-list columns as a start of the program sets them), into values.
    void ReadStandardPdfSettings(TProgramOptionValues &values) const;
    // Copies every option that the main file's PDF keys or a set hold.
    static void CopyPdfSettings(const TProgramOptionValues &from, TProgramOptionValues &to);

    // The set list of PDFOptions.ini ([GENERAL] NOOFSETS and keys 1..N).
    static QStringList PdfOptionSetNames();
    // Appends name to the list (NOOFSETS + 1); throws IniWriteError.
    static void AddPdfOptionSetName(const QString &name);
    // Erases set number index (1-based) and moves the later names down one
    // key; NOOFSETS - 1, the last key stays and is ignored. Throws IniWriteError.
    static void ErasePdfOptionSet(int index);

    // The machines of machines.ini in SettingsDir, appended to MachineList.
    void LoadMachineList();
    // MachineList into machines.ini; throws IniWriteError.
    void SaveMachineList();
    // Makes machine n (1-based) current; a number outside the list takes
    // the first machine. Returns the number made current, 0 for an empty list.
    int SelectMachine(int n);

    // The laser parameter set "Standard" of laserpara.ini in DIR PROGRAM into
    // set; set stays as it is when there is no such set.
    void LoadStandardLaserParameterSet(TLaserParameterSet &set) const;

    // Size of the print mark of the current shape (PRINTMARKS PRINTPAGEMARKSSHAPE, 1..5);
    // 0 and no change for a shape outside that range.
    std::int32_t GetPrintMarkSize() const;
    void SetPrintMarkSize(std::int32_t value);

    TProgramOptionWindowHooks WindowHooks;

private:
    void LoadFolders();
    void SaveFolders();
    void LoadProgramSection();
    void SaveProgramSection();
    void LoadObjectDefaults();
    void SaveObjectDefaults();
    void LoadLayoutSection();
    void SaveLayoutSection();
    void LoadMachineSection();
    void SaveMachineSection();
    void LoadSpoolerKeys();
    void SaveSpoolerKeys();
    void LoadGgisSection();
    void SaveGgisSection();
    void LoadPrinterSection();
    void SavePrinterSection();
    void LoadLaserControlSection();
    void SaveLaserControlSection();
    void LoadGCodeSection();
    void SaveGCodeSection();
    void LoadAutoJobSection();
    void SaveAutoJobSection();
    void LoadDimensioningSection();
    void SaveDimensioningSection();
    void LoadRasterEngraveSection();
    void SaveRasterEngraveSection();
    void LoadOutputDeviceKeys(); // CONTROLPRINT, RV2, EXPORT
    void SaveOutputDeviceKeys();
    void LoadPdfRecordKeys();  // the PDFOUTPUT keys of the PDF record
    void LoadPrintMarkKeys();  // the other PDF and print-mark keys
    void ReadPdfMainKeys(TProgramOptionValues &values, bool record) const;

    std::unique_ptr<IniFile> SettingsIni;
};

// The instance, made and released by the main window.
extern TProgramOption *ProgramOptions;
// Full path of the main settings file, and its folder with a trailing "/".
extern QString SettingsFileName;
extern QString SettingsDir;

} // namespace lx
