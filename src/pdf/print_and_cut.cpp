/*
 * Composes a print PDF, and where asked a cut PDF, from the pages placed on a sheet, then makes
 * check copies, a merged file and opens the results. PreparePage turns a placed page into a
 * single-page file in a cache folder; ProducePrintAndCutFiles captures such files, draws them on a
 * base page and lays the job drawing on top. Both sheets are fully composed before either is
 * saved. The later steps share the file lists in TPDFTools and work on sheets already written, so
 * ProducedFiles has to be filled before them. Error texts travel up through the error pointer.
 */
#include "pdf/print_and_cut.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <map>
#include <memory>

#include "i18n/language_text_store.h"
#include "i18n/user_file_message.h"
#include "pdf/cut_contour.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_messages.h"
#include "output/output_state.h"
#include "pdf/pdf_output.h"
#include "pdf/pdf_tools.h"
#include "platform/atomic_file.h"
#include "platform/user_file_read.h"
#include "render/paint_flags.h"
#include "settings/program_option.h"

namespace lx {

// PrintCutPass isn't set here, as it belongs to the running output and not to the settings;
// ProducePrintAndCutForOutput adds it.
TPrintAndCutOptions PrintAndCutOptionsFrom(const TProgramOptionValues &v)
{
    TPrintAndCutOptions o;
    o.CreatePrintData = v.CreatePrintData;
    o.CreateCutData = v.CreateCutData;
    o.UsePrintMarks = v.UsePrintMarks;
    o.UseCutContourInPrint = v.UseCutContourInPrint;
    o.ExtractCutContourToCutData = v.ExtractCutContourToCutData;
    o.UseOverprintFilledCutContour = v.UseOverprintFilledCutContour;
    // Holds a size and not a switch, whatever the setting's name says: PreparePage reads it as
    // hundredths of a millimetre.
    o.OverprintSizeFilledCutContour = v.UseOverprintSizeFilledCutContour;
    o.DrawOptimizingLevel = v.PdfOptions.DRAWOPTIMIZINGLEVEL;
    o.CutOptimizingLevel = v.PdfOptions.CUTOPTIMIZINGLEVEL;
    o.OpenReaderAfterPrint = v.PdfOptions.OPENREADERAFTERPRINT;
    o.OpenReaderAfterPrintOptions = v.PdfOptions.OPENREADERAFTERPRINTOPTIONS;
    o.OpenReaderAfterCheck = v.PdfOptions.OPENREADERAFTERCHECK;
    o.OpenReaderAfterCheckOptions = v.PdfOptions.OPENREADERAFTERCHECKOPTIONS;
    o.CreateMergePDFOptions = v.PdfOptions.CREATEMERGEPDFOPTIONS;
    o.UsageCalcActive = PaintFlags.UsageCalcActive;
    return o;
}

QString PdfOutputWorkFolder(const TPDFTools &tools)
{
    return QDir(tools.TempFolder()).filePath(QStringLiteral("LudexPdfOutput"));
}

// Kept apart from the work folder because CleanOutputFolders removes this one whole, but only
// certain files from the other.
QString PreparedPageCacheFolder(const TPDFTools &tools)
{
    return QDir(tools.TempFolder()).filePath(QStringLiteral("LudexPdfPages"));
}

QString BasePrintSheetFile(const TPDFTools &tools)
{
    return QDir(PdfOutputWorkFolder(tools)).filePath(QStringLiteral("page.pdf"));
}

QString BaseCutSheetFile(const TPDFTools &tools)
{
    return QDir(PdfOutputWorkFolder(tools)).filePath(QStringLiteral("cut_page.pdf"));
}

QString JobDrawingFile(const TPDFTools &tools)
{
    return QDir(PdfOutputWorkFolder(tools)).filePath(QStringLiteral("pdftext.pdf"));
}

QString CutCopyFolder(const TPDFTools &tools)
{
    return QDir(PdfOutputWorkFolder(tools)).filePath(QStringLiteral("cut_dir"));
}

// Rotations 2 to 4 go into the name, so the turned forms of one page don't overwrite each other.
// Page 3 of a.pdf with rotation 2 becomes R2-3-a.pdf for print and R2cut_3-a.pdf for cut; page 1
// unturned stays a.pdf.
QString PreparedPageName(const QString &fileName, int pageNo, int rotation, bool cut)
{
    const QString name = QFileInfo(fileName).fileName();
    const QString page = pageNo < 2 ? QString() : QString::number(pageNo) + QLatin1Char('-');
    if (rotation < 2 || rotation > 4)
        return (cut ? QStringLiteral("cut_") : QString()) + page + name;
    return QStringLiteral("R%1%2").arg(rotation).arg(cut ? QStringLiteral("cut_") : QStringLiteral("-"))
           + page + name;
}

// Puts CUT before the first blank, or before the suffix if there is none: "Job 001.pdf" becomes
// "Job CUT 001.pdf" and "sheet.pdf" becomes "sheet CUT.pdf". MakeCheckCopies and MergePrintFiles
// pass over names containing CUT.
QString CutCopyName(const QString &outputFile)
{
    const QString name = QFileInfo(outputFile).fileName();
    const qsizetype blank = name.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        return name.left(blank) + QStringLiteral(" CUT") + name.mid(blank);
    const QFileInfo info(name);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.completeBaseName() + QStringLiteral(" CUT") + suffix;
}

namespace {

constexpr double k = kPointsPerMm;

// Placed print PDFs can be large; a file beyond this is no page to place.
constexpr qint64 kMaxPlacedPdfBytes = qint64(4) << 30;

// The English fallback is used when the language store has no text under this number.
QString Text(int number, const char *fallback)
{
    const QString t = LanguagePropertyDialog().GetText(number);
    return t.isEmpty() ? QString::fromLatin1(fallback) : t;
}

// "Sheet "x.pdf": message".
QString SheetMessage(const QString &outputFile, const QString &message)
{
    QString text = Text(98501, "Sheet \"%1\": %2");
    text.replace(QLatin1String("%1"), QDir::toNativeSeparators(outputFile));
    text.replace(QLatin1String("%2"), message);
    return text;
}

QString MissingPlacedFile(const QString &file)
{
    QString text = Text(98502, "The PDF file \"%1\" placed on the sheet is missing.");
    text.replace(QLatin1String("%1"), QDir::toNativeSeparators(file));
    return text;
}

// Returns false so that callers can store the message and leave in one statement; the error
// pointer may be null.
bool Fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// The cache entry of a source file: its full path, size and time, and the
// options that change a prepared page. Same-named files never share it.
QString CacheKey(const QFileInfo &source, const TPrintAndCutOptions &o)
{
    // Size and time are part of the key, so an edited source file gets a new folder instead of its
    // old prepared pages.
    QByteArray key = QFile::encodeName(source.absoluteFilePath());
    key += '\n' + QByteArray::number(source.size()) + '\n'
           + QByteArray::number(source.lastModified().toMSecsSinceEpoch()) + '\n';
    // Page number and rotation are left out because PreparedPageName puts them in the file name.
    // An option that starts to change the prepared page has to be added here, or stale files would
    // be reused.
    key += QByteArray::number(o.CreatePrintData) + QByteArray::number(o.UseCutContourInPrint)
           + QByteArray::number(o.ExtractCutContourToCutData && o.CreateCutData)
           + QByteArray::number(o.UseOverprintFilledCutContour) + ':'
           + QByteArray::number(o.OverprintSizeFilledCutContour);
    // 24 hex digits are 96 bits of the hash, which keeps the folder name short.
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

// The placed page of its file, alone in a document of its own.
std::unique_ptr<PdfDocument> OpenPlacedPage(const TOutPageData &page, QString *error)
{
    // The placed file is the user's: the PDF library opens it only when it
    // is a plain file (a FIFO would stop the output for good). One that is
    // missing gets the library's own message.
    QString reason;
    // Only these two problems end the call here; for others PdfDocument::Open is still tried and
    // words its own message. The limit is 4 GiB.
    if (const UserFileProblem problem = CheckUserFile(page.FileName, kMaxPlacedPdfBytes, &reason);
        problem == UserFileProblem::NotRegular || problem == UserFileProblem::TooLarge) {
        Fail(error, UserFileRefusalText(page.FileName, problem, reason, kMaxPlacedPdfBytes));
        return nullptr;
    }
    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(page.FileName, error);
    if (!doc)
        return nullptr;
    // Page numbers below 2 all mean the first page, as in PreparedPageName.
    const int pageNo = page.PageNo < 2 ? 1 : page.PageNo;
    // A one-page file is used as it is. Page 3 of such a file isn't quietly replaced by page 1 but
    // goes on to ExtractPage.
    if (doc->PageCount() < 2 && pageNo == 1)
        return doc;
    std::unique_ptr<PdfDocument> one = doc->ExtractPage(pageNo);
    if (!one)
        Fail(error, doc->LastError());
    return one;
}

// The files made from one placed page. cutFile is filled in even when no cut page is wanted, so a
// path there doesn't mean that the file exists.
struct Prepared {
    QString printFile;
    QString cutFile;
    bool cutFound = false;
};

// Single page, turned, cut paths handled as the options say; reused while
// its files exist.
bool PreparePage(const TPDFTools &tools, const TPrintAndCutOptions &o, const TOutPageData &page,
                 Prepared *out, QString *error)
{
    const QFileInfo source(page.FileName);
    if (!source.isFile())
        return Fail(error, MissingPlacedFile(page.FileName));
    const QString folder = QDir(PreparedPageCacheFolder(tools)).filePath(CacheKey(source, o));
    if (!QDir().mkpath(folder))
        return Fail(error, PdfMessage(PdfText::CannotWrite, folder));
    // Anything outside 1 to 4 counts as 1, unturned; this also keeps the index into the angles
    // below in range.
    const int rotation = page.Rotation < 1 || page.Rotation > 4 ? 1 : page.Rotation;
    out->printFile = QDir(folder).filePath(PreparedPageName(page.FileName, page.PageNo, rotation, false));
    out->cutFile = QDir(folder).filePath(PreparedPageName(page.FileName, page.PageNo, rotation, true));
    const bool wantCut = o.CreateCutData && o.ExtractCutContourToCutData;
    // Print and cut file are checked separately, so only the missing one is made again.
    const bool needPrint = !QFileInfo::exists(out->printFile);
    const bool needCut = wantCut && !QFileInfo::exists(out->cutFile);
    if (!needPrint && !needCut) {
        // Whether cut lines were found can't be told from the cut page's existence, so the marker
        // file beside it carries the answer over to later runs.
        out->cutFound = QFileInfo::exists(CutMarkerFile(out->cutFile));
        return true;
    }
    std::unique_ptr<PdfDocument> doc = OpenPlacedPage(page, error);
    if (!doc)
        return false;
    // Comes before the page is turned and its cut paths are removed. The cut file therefore holds
    // the unturned page, and ProducePrintAndCutFiles turns it while drawing.
    if (needCut) {
        if (!WriteCutPage(*doc, out->cutFile, &out->cutFound, error))
            return false;
    } else {
        out->cutFound = wantCut && QFileInfo::exists(CutMarkerFile(out->cutFile));
    }
    if (!needPrint)
        return true;
    // Indexed by the rotation: 2 is 90 degrees, 3 is 180 and 4 is 270. Entry 0 only fills the gap.
    static const int angles[] = {0, 0, 90, 180, 270};
    bool ok = (rotation == 1 || doc->RotatePage(1, angles[rotation])) && doc->NormalizePage(1);
    if (!ok)
        return Fail(error, doc->LastError());
    // If the contour is to be printed, its paths stay and only the separations are renamed.
    // Otherwise the paths are taken out when the page is printed or its contour goes to the cut
    // sheet; with neither, the page content is left alone.
    if (o.CreatePrintData && o.UseCutContourInPrint) {
        if (!RenamePantoneSeparations(*doc, error))
            return false;
    } else if (o.CreatePrintData || wantCut) {
        CutRemovalOptions removal;
        removal.overprintFilled = o.UseOverprintFilledCutContour;
        // From hundredths of a millimetre to points: 50 is 0.5 mm, and 50 * 72 / 2540 gives about
        // 1.42 points.
        removal.overprintWidth = o.OverprintSizeFilledCutContour * 72.0 / 2540.0;
        if (!RemoveCutPaths(*doc, 1, removal, error))
            return false;
    }
    doc->CompressContent();
    // Later runs take the existence of this file as proof that the page is ready, so it is saved
    // only after all changes to the page.
    if (!doc->Save(out->printFile, false))
        return Fail(error, doc->LastError());
    return true;
}

// Reads the placed file itself and not the prepared print page, from which the cut paths may
// already be gone.
bool Measure(const TOutPageData &page, double *length, bool *found, QString *error)
{
    if (!QFileInfo(page.FileName).isFile())
        return Fail(error, MissingPlacedFile(page.FileName));
    std::unique_ptr<PdfDocument> doc = OpenPlacedPage(page, error);
    if (!doc)
        return false;
    return MeasureCutPaths(*doc, length, found, error);
}

} // namespace

namespace {

// The base page, or a blank page of the drawing's size.
std::unique_ptr<PdfDocument> OpenBase(const QString &base, const QString &drawing, QString *why)
{
    // With a base file the drawing isn't opened here; without one it must exist, since its media
    // box sets the size.
    if (!base.isEmpty())
        return PdfDocument::Open(base, why);
    std::unique_ptr<PdfDocument> like = PdfDocument::Open(drawing, why);
    PdfRect media;
    if (!like || !like->PageBox(1, PdfBox::Media, &media))
        return nullptr;
    // AddPage takes only a width and a height. Setting the media box as well carries over an
    // origin other than 0,0, so that the drawing, placed at the box's corner, lines up.
    std::unique_ptr<PdfDocument> blank = PdfDocument::New(drawing);
    if (!blank || !blank->AddPage(media.Width(), media.Height())
        || !blank->SetPageBox(1, PdfBox::Media, media)) {
        if (why)
            *why = PdfMessage(PdfText::PageFailed, drawing, 1);
        return nullptr;
    }
    return blank;
}

} // namespace

// Fills in the fixed files of the work folder. The cut sheet is saved onto the base cut page it
// was opened from, so the next sheet needs that base written afresh or it would be drawn over the
// previous cut lines.
bool ProducePrintAndCutFiles(TPDFTools &tools, const TPrintAndCutOptions &o,
                             const QString &jobDrawingFile, const QString &outputFile,
                             bool processPages, TPrintAndCutResult *result, QString *error)
{
    TPrintAndCutSheet sheet;
    sheet.JobDrawing = jobDrawingFile;
    sheet.Output = outputFile;
    sheet.BasePrint = BasePrintSheetFile(tools);
    sheet.BaseCut = BaseCutSheetFile(tools);
    sheet.CutSheet = sheet.BaseCut;
    sheet.CutCopyFolder = CutCopyFolder(tools);
    return ProducePrintAndCutFiles(tools, o, sheet, processPages, result, error);
}

// Entry for a page that is already saved: it serves as the job drawing and the finished sheet goes
// to the target.
bool ProducePrintAndCutForOutput(const TPrintAndCutRequest &request, QString *error)
{
    // Without tools there is no list of placed pages to compose, so the saved page is passed on as
    // it is.
    if (!request.Tools)
        return CopySavedPageUnchanged(request, error);
    TPrintAndCutOptions options =
        ProgramOptions ? PrintAndCutOptionsFrom(*ProgramOptions) : TPrintAndCutOptions();
    options.PrintCutPass = OutputState().PrintCutPass;
    // Base files and cut copy folder stay empty. OpenBase then makes blank pages of the saved
    // page's size, and no cut copy is written.
    TPrintAndCutSheet sheet;
    sheet.JobDrawing = request.SavedPage;
    sheet.Output = request.Target;
    sheet.CutSheet = request.CutContourFile;
    return ProducePrintAndCutFiles(*request.Tools, options, sheet, true, nullptr, error);
}

// Works in three stages: prepare the placed pages, compose both sheets in memory, write the files.
// It also writes lengths, scales and file names back into tools.OutPages. With processPages false
// no placed page is drawn, only the base and the job drawing.
bool ProducePrintAndCutFiles(TPDFTools &tools, const TPrintAndCutOptions &o,
                             const TPrintAndCutSheet &files, bool processPages,
                             TPrintAndCutResult *result, QString *error)
{
    TPrintAndCutResult r;
    QString why;
    const QString &outputFile = files.Output;
    const QString &jobDrawingFile = files.JobDrawing;
    auto fail = [&](const QString &message) { return Fail(error, SheetMessage(outputFile, message)); };
    const bool extractCut = o.CreateCutData && o.ExtractCutContourToCutData;

    // Entry i belongs to tools.OutPages[i]; the drawing loops below rely on that, so neither list
    // may change order in between.
    std::vector<Prepared> prepared;
    std::map<QString, std::pair<double, bool>> measured; // page of a file -> length, found
    if (processPages) {
        for (const std::unique_ptr<TOutPageData> &page : tools.OutPages) {
            if (o.UsageCalcActive) {
                // Measuring opens the file, so a page placed ten times on the sheet is measured
                // once.
                const QString key = page->FileName + QLatin1Char('\n') + QString::number(page->PageNo);
                auto known = measured.find(key);
                if (known == measured.end()) {
                    double length = 0;
                    bool found = false;
                    if (!Measure(*page, &length, &found, &why))
                        return fail(why);
                    known = measured.emplace(key, std::make_pair(length, found)).first;
                }
                const double length = known->second.first;
                const bool found = known->second.second;
                // A length counts only where the contour really ends up: in the cut length when it
                // is extracted, in the print length when it stays in the print. Both can hold at
                // once.
                page->CutLength = found && extractCut ? length : 0;
                page->PrintCutLength =
                    found && o.CreatePrintData && o.UseCutContourInPrint ? length : 0;
            }
            Prepared p;
            if (!PreparePage(tools, o, *page, &p, &why))
                return fail(why);
            page->PrintPageFile = p.printFile;
            // Level 0 puts every page on the cut sheet, other levels only pages in which cut lines
            // were found.
            page->InCutList = extractCut && (o.CutOptimizingLevel == 0 || p.cutFound);
            prepared.push_back(p);
        }
    }

    // The print sheet.
    std::unique_ptr<PdfDocument> sheet = OpenBase(files.BasePrint, jobDrawingFile, &why);
    if (!sheet)
        return fail(why);
    PdfRect media;
    if (!sheet->PageBox(1, PdfBox::Media, &media))
        return fail(sheet->LastError());
    std::map<QString, int> forms; // prepared print file -> capture (level 1)
    for (size_t i = 0; i < prepared.size(); ++i) {
        TOutPageData &page = *tools.OutPages[i];
        int capture = 0;
        // At level 1 placements of the same prepared file share one capture; at other levels each
        // placement is captured anew, although the map is still filled.
        auto it = forms.find(prepared[i].printFile);
        if (o.DrawOptimizingLevel == 1 && it != forms.end()) {
            capture = it->second;
        } else {
            std::unique_ptr<PdfDocument> one = PdfDocument::Open(prepared[i].printFile, &why);
            if (!one)
                return fail(why);
            capture = sheet->CapturePageOf(*one, 1);
            if (capture <= 0)
                return fail(sheet->LastError());
            forms[prepared[i].printFile] = capture;
        }
        double cw = 0, ch = 0;
        sheet->CaptureSize(capture, &cw, &ch);
        page.CaptureName = sheet->CaptureName(capture);
        // The scale is placed size over captured size, both in points. A width of 85 mm is about
        // 240.9 points, so a capture 120.45 points wide gets a scale of 2. An empty capture gets 1
        // to avoid dividing by zero.
        page.ScaleX = cw > 0 ? page.Width * k / cw : 1.0;
        page.ScaleY = ch > 0 ? page.Height * k / ch : 1.0;
        page.FileListIndex = capture;
        // Left and Bottom are millimetres from the lower left corner of the media box, whose
        // origin need not be 0,0.
        if (!sheet->DrawCapturedPage(capture, 1, media.left + page.Left * k,
                                     media.bottom + page.Bottom * k, page.Width * k, page.Height * k))
            return fail(sheet->LastError());
    }
    // Drawn last so that it lies over the placed pages, and stretched to the full media box.
    if (!jobDrawingFile.isEmpty()) {
        std::unique_ptr<PdfDocument> drawing = PdfDocument::Open(jobDrawingFile, &why);
        if (!drawing)
            return fail(why);
        const int capture = sheet->CapturePageOf(*drawing, 1);
        if (capture <= 0
            || !sheet->DrawCapturedPage(capture, 1, media.left, media.bottom, media.Width(),
                                        media.Height()))
            return fail(sheet->LastError());
    }
    sheet->CompressContent();

    // The cut sheet: each page's cut lines turned as its print page.
    std::unique_ptr<PdfDocument> cutSheet;
    if (extractCut) {
        cutSheet = OpenBase(files.BaseCut, jobDrawingFile, &why);
        if (!cutSheet)
            return fail(why);
        PdfRect cutMedia;
        if (!cutSheet->PageBox(1, PdfBox::Media, &cutMedia))
            return fail(cutSheet->LastError());
        std::map<QString, int> cutForms;
        for (size_t i = 0; i < prepared.size(); ++i) {
            const TOutPageData &page = *tools.OutPages[i];
            if (!page.InCutList)
                continue;
            int capture = 0;
            auto it = cutForms.find(prepared[i].cutFile);
            // Unlike on the print sheet, captures are shared here whatever the
            // DrawOptimizingLevel.
            if (it != cutForms.end()) {
                capture = it->second;
            } else {
                std::unique_ptr<PdfDocument> one = PdfDocument::Open(prepared[i].cutFile, &why);
                if (!one)
                    return fail(why);
                capture = cutSheet->CapturePageOf(*one, 1);
                if (capture <= 0)
                    return fail(cutSheet->LastError());
                cutForms[prepared[i].cutFile] = capture;
            }
            const double L = cutMedia.left + page.Left * k, B = cutMedia.bottom + page.Bottom * k;
            const double W = page.Width * k, H = page.Height * k;
            bool ok = false;
            // The print files are already turned but the cut files aren't, so the turn happens
            // here. For 2 and 4 width and height change places: a box 90 wide and 50 high is drawn
            // from a capture 50 wide and 90 high. The starting corner moves along, for 2 to the
            // upper left, so that the turned page lands in the same box. Other values draw
            // unturned, as in PreparePage.
            switch (page.Rotation) {
            case 2: ok = cutSheet->DrawCapturedPage(capture, 1, L, B + H, H, W, 270); break;
            case 3: ok = cutSheet->DrawCapturedPage(capture, 1, L + W, B + H, W, H, 180); break;
            case 4: ok = cutSheet->DrawCapturedPage(capture, 1, L + W, B, H, W, 90); break;
            default: ok = cutSheet->DrawCapturedPage(capture, 1, L, B, W, H); break;
            }
            if (!ok)
                return fail(cutSheet->LastError());
        }
        if (!cutSheet->RegisterLayers())
            return fail(cutSheet->LastError());
        cutSheet->CompressContent();
    }

    // Everything is composed; now the files.
    if (cutSheet) {
        if (!cutSheet->Save(files.CutSheet, false))
            return fail(cutSheet->LastError());
        r.CutSheetMade = true;
    }
    // With print marks in pass 1 the copy is made even if no cut sheet was composed in this call.
    // The file named by CutSheet must then already be there, otherwise the sheet fails with the
    // missing file message.
    if (!files.CutCopyFolder.isEmpty() && ((o.UsePrintMarks && o.PrintCutPass == 1) || r.CutSheetMade)) {
        QFile in(files.CutSheet);
        if (!in.open(QIODevice::ReadOnly))
            return fail(MissingPlacedFile(files.CutSheet));
        const QByteArray bytes = in.readAll();
        const QString copy = QDir(files.CutCopyFolder).filePath(CutCopyName(outputFile));
        if (!QDir().mkpath(files.CutCopyFolder) || !WriteFileAtomically(copy, bytes, &why))
            return fail(PdfMessage(PdfText::CannotWrite, copy));
        r.CutCopy = copy;
    }
    // Saved after the cut files, so a failure with those leaves no new print sheet behind.
    if (!sheet->Save(outputFile))
        return fail(sheet->LastError());
    // Added up only once everything is saved, so a failed sheet doesn't count towards the totals
    // or reach the hook.
    if (o.UsageCalcActive)
        for (const std::unique_ptr<TOutPageData> &page : tools.OutPages) {
            r.PrintFileContourLength += page->PrintCutLength;
            r.CutFileContourLength += page->CutLength;
            if (PrintAndCutHooks().AddContourLengths)
                PrintAndCutHooks().AddContourLengths(page->PrintCutLength, page->CutLength);
        }
    // Written on success only; after a failure the caller's result is unchanged.
    if (result)
        *result = r;
    return true;
}

// One table for the whole program, made on first use. It is returned by reference so that a hook
// can be set through it; an empty one is skipped.
TPrintAndCutHooks &PrintAndCutHooks()
{
    static TPrintAndCutHooks hooks;
    return hooks;
}

// Goes on after a file that can't be removed and reports the failure at the end.
bool CleanOutputFolders(const TPDFTools &tools, QString *error)
{
    bool ok = true;
    const QDir work(PdfOutputWorkFolder(tools));
    // Only files of these two kinds directly in the two folders are removed. The removal stands
    // left of the &&, so it still runs when ok is already false.
    for (const QDir &dir : {work, QDir(CutCopyFolder(tools))})
        for (const QString &name : dir.entryList({"*.pdf", "*.ecc"}, QDir::Files))
            ok = QFile::remove(dir.filePath(name)) && ok;
    QDir cache(PreparedPageCacheFolder(tools));
    if (cache.exists())
        ok = cache.removeRecursively() && ok;
    if (!ok && error)
        *error = PdfMessage(PdfText::CannotWrite, work.path());
    return ok;
}

// Writes a copy of each print sheet into a CHECK folder beside it and lays the matching CUT and
// CARD files over that copy, so the produced file itself stays unchanged.
bool MakeCheckCopies(TPDFTools &tools, QString *error)
{
    tools.CheckFiles.clear();
    QSet<QString> cleaned; // folders rid of what killed runs left of their copies
    for (const QString &file : tools.ProducedFiles) {
        const QFileInfo info(file);
        const QString name = info.fileName();
        if (name.contains(QLatin1String("CUT")) || !info.isFile())
            continue;
        const QDir folder = info.dir();
        const QString checkFolder = folder.filePath(QStringLiteral("CHECK"));
        const QString copy = QDir(checkFolder).filePath(QStringLiteral("CHECK ") + name);
        QFile in(file);
        QString why;
        if (!in.open(QIODevice::ReadOnly))
            return Fail(error, PdfMessage(PdfText::CannotRead, file));
        // Done once per folder, before the first copy of this run is written there.
        if (!cleaned.contains(checkFolder)) {
            RemoveStaleTemporariesIn(checkFolder, [](const QString &name) { return name.startsWith(QLatin1String("CHECK ")); });
            cleaned.insert(checkFolder);
        }
        if (!QDir().mkpath(checkFolder) || !WriteFileAtomically(copy, in.readAll(), &why))
            return Fail(error, PdfMessage(PdfText::CannotWrite, copy));
        const qsizetype blank = name.indexOf(QLatin1Char(' '));
        const qsizetype dash = name.indexOf(QLatin1Char('-'));
        // The partner's name is the part before the first blank, the kind, and the rest from the
        // first dash: "1234 FRONT-001.pdf" looks for "1234 CUT -001.pdf" and "1234 CARD -001.pdf".
        // A partner that doesn't exist is skipped.
        if (blank > 0 && dash >= 0)
            for (const char *kind : {" CUT ", " CARD "}) {
                const QString over = folder.filePath(name.left(blank) + QLatin1String(kind) + name.mid(dash));
                if (QFileInfo::exists(over) && !tools.OverlayPDFPages(copy, over, 0, 0, &why))
                    return Fail(error, why);
            }
        tools.CheckFiles << copy;
    }
    return true;
}

// Joins the print sheets in list order. It may delete them and shorten ProducedFiles, so
// MakeCheckCopies has to run earlier if it is to see them all.
bool MergePrintFiles(TPDFTools &tools, const TPrintAndCutOptions &o, QString *error)
{
    if (tools.ProducedFiles.isEmpty())
        return true;
    const QFileInfo first(tools.ProducedFiles.front());
    const QString name = first.fileName();
    const qsizetype blank = name.indexOf(QLatin1Char(' '));
    // The text before the first blank names the result: "1234 FRONT-001.pdf" gives "1234
    // (merged).pdf".
    const QString base = blank >= 0 ? name.left(blank) : first.completeBaseName();
    if (!QDir().mkpath(first.absolutePath()))
        return Fail(error, PdfMessage(PdfText::CannotWrite, first.absolutePath()));
    const QString merged = first.dir().filePath(base + QStringLiteral(" (merged).pdf"));
    QStringList files;
    for (const QString &file : tools.ProducedFiles) {
        const QFileInfo info(file);
        // Leaves out cut files, files that are gone, and the merged file itself should it be in
        // the list, which would otherwise be both input and output.
        if (!info.fileName().contains(QLatin1String("CUT")) && info.isFile()
            && info.absoluteFilePath() != QFileInfo(merged).absoluteFilePath())
            files << file;
    }
    if (files.isEmpty())
        return true;
    RemoveStaleTemporaries(merged); // of a killed merge
    if (!PdfDocument::MergeFiles(files, merged, error))
        return false;
    tools.MergedFileName = merged;
    // Bit 1 asks for the single sheets to be deleted, which is reached only after a successful
    // merge. Inside this block merged is the set of source files and no longer the target path.
    if (o.CreateMergePDFOptions & 1) {
        // One pass over the list: a long run has many thousand files.
        const QSet<QString> merged(files.begin(), files.end());
        // What wasn't merged, such as the cut files, stays in the list of produced files.
        TFileNameList kept;
        for (const QString &file : tools.ProducedFiles)
            if (!merged.contains(file))
                kept << file;
        for (const QString &file : files)
            QFile::remove(file);
        tools.ProducedFiles = std::move(kept);
    }
    return true;
}

// Returns how many files were opened. A caller can pass its own opener; an empty one means the
// desktop's default program.
int OpenProducedFiles(const TPDFTools &tools, const TPrintAndCutOptions &o, const TFileOpener &open)
{
    const TFileOpener opener = open ? open : [](const QString &file) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    };
    int opened = 0;
    auto openAll = [&](const TFileNameList &files, int option) {
        for (const QString &file : files) {
            // Option 1 opens only files with 001 in the name, normally the first sheet, instead of
            // one window per sheet.
            if (option == 1 && !QFileInfo(file).fileName().contains(QLatin1String("001")))
                continue;
            if (QFileInfo(file).isFile() && opener(file))
                ++opened;
        }
    };
    if (o.OpenReaderAfterPrint)
        openAll(tools.ProducedFiles, o.OpenReaderAfterPrintOptions);
    if (o.OpenReaderAfterCheck)
        openAll(tools.CheckFiles, o.OpenReaderAfterCheckOptions);
    // Bit 2 is independent of bit 1, so a value of 3 both deletes the single sheets and opens the
    // merged file.
    if ((o.CreateMergePDFOptions & 2) && !tools.MergedFileName.isEmpty()
        && QFileInfo(tools.MergedFileName).isFile() && opener(tools.MergedFileName))
        ++opened;
    return opened;
}

} // namespace lx
