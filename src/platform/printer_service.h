#pragma once
// The printers the program can print on: the print queues of the system
// (CUPS, through Qt's printer list) and always one printer of our own that
// writes PDF files, so that a machine without print queues still has a
// printer and a default printer. The program asks the current service;
// tests install one of their own.
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QPrinter;

namespace lx {

// The name of the PDF printer as the printer lists show it.
inline constexpr const char *PdfPrinterName = "Ludex PDF";

// A printer's paper and printable area in device units, with the
// resolution those units are counted in.
struct TPrinterPageInfo {
    int DpiX = 0;
    int DpiY = 0;
    double PageWidth = 0;       // the whole sheet
    double PageHeight = 0;
    double PrintableWidth = 0;  // the area the printer can print on
    double PrintableHeight = 0;
    double OffsetLeft = 0;      // where that area starts on the sheet
    double OffsetTop = 0;
    bool operator==(const TPrinterPageInfo &) const = default;
};

class PrinterService {
public:
    virtual ~PrinterService() = default;
    // Every printer, the PDF printer included; empty: none at all.
    virtual QStringList PrinterNames() const = 0;
    // The printer used when none is chosen; empty: there is none.
    virtual QString DefaultPrinterName() const = 0;
    // The named printer's page in its default page layout; none for a
    // name that is no printer. The base reads it through QPrinter.
    virtual std::optional<TPrinterPageInfo> PageInfo(const QString &name) const;
    // The printer's make and model as the print system reports it; empty
    // for the PDF printer and for names the print system does not know
    // (as for every name when its library is missing).
    virtual QString MakeAndModel(const QString &name) const;
    // The options the print system keeps for the named queue and this user
    // (its defaults and the user's own), as name and value; none for the
    // PDF printer and unknown names.
    virtual QList<std::pair<QString, QString>> QueueOptions(const QString &name) const;
    // The queue's default resolution as the print system reports it
    // (printer-resolution-default), dots per inch across and down; none
    // when it reports none (a raw queue) and for the PDF printer.
    virtual std::optional<std::pair<int, int>> Resolution(const QString &name) const;
};

// The system's queues followed by the PDF printer. The default is the
// system's default queue, or the PDF printer when the system has none.
class SystemPrinterService final : public PrinterService {
public:
    QStringList PrinterNames() const override;
    QString DefaultPrinterName() const override;
};

// The service in use: the system one until another is installed.
PrinterService &CurrentPrinterService();
// Installs service (nullptr: the system one) and returns the one it
// replaces. The caller keeps ownership while it is installed.
PrinterService *SetPrinterService(PrinterService *service);

bool IsPdfPrinter(const QString &name);

// The PDF printer rule of the system service: the system's names with the
// PDF printer last, once; the system's default, or the PDF printer when the
// system has none.
QStringList WithPdfPrinter(QStringList systemNames);
QString DefaultOrPdfPrinter(const QString &systemDefault);

// Points printer at the named printer: a system queue by its name, or the
// PDF printer writing pdfFile. False when the name is no printer of the
// current service. The PDF printer's file is written through a
// PdfPrinterDocument, never under its name.
bool SelectPrinter(QPrinter &printer, const QString &name, const QString &pdfFile = {});

// A free name of "<base>.pdf", "<base> 2.pdf", "<base> 3.pdf", ... in
// folder: nothing is under it (no file, no folder, no link, even one that
// leads nowhere) and taken does not name it. "<base>.pdf" when free, else a
// number whose predecessor is taken: the first free one where no earlier
// file was deleted. Found by looking at a few names, never by listing the
// folder, so that a folder of many earlier prints costs what an empty one
// does.
QString FreePdfFileName(const QString &folder, const QString &base,
                        const std::function<bool(const QString &path)> &taken = {});
// The hidden folder inside a PDF folder in which the PDF printer writes its
// files before they take their names: the user's own (".ludex-pdf-work-"
// and the user's id), so that users sharing the folder never share it.
QString PdfPrinterWorkFolder(const QString &folder);
QString PdfPrinterWorkFolder(const QString &folder, uid_t user);
// Tests only: called with the work folder's name between the look at what
// stands under it and its opening, where another user may put anything there.
void SetPdfWorkFolderLookHook(std::function<void(const QString &work)> hook);

class AtomicFileWriter;

// One document of a printer that writes a PDF file. Qt's PDF engine writes
// the file page by page from the painter's start, so a run killed or failed
// half way would leave a cut-off file under the name. Started before the
// painter, this points the printer at a hidden temporary file in the work
// folder of the file's folder (PdfPrinterWorkFolder; ".<name>.ludex-XXXXXX",
// locked like a save's; the temporaries killed runs left there, of any
// name, are removed first, and nothing else is); Commit, once the painter
// ended well, puts the whole file in place. The printer writes that file
// through a name that leads to the open file itself (/proc/self/fd/N), and
// its end is read from it, so that a link put in the work folder's place
// meanwhile (on a shared folder) leads no PDF elsewhere; where the system
// has no such name, the print is refused at its start.
// It never replaces a file: where another program (an Auto-Job run, a
// second workstation) has put a file under the name meanwhile, the file
// takes the name nextName gives (without one, the next free of "<name>
// 2.pdf", "<name> 3.pdf", ...), and the printer then names that file.
// Without Commit the temporary file goes and an older file of the name stays
// as it was. The work folder goes with the document when it is empty; one
// the print could not use stays as it was found. Where anything else than
// this user's own folder stands under its name (another user's folder, a
// link, a file, a pipe), nothing is written or removed through it: the
// print works in a fresh private folder beside it (the work folder's name
// and "-XXXXXX"), removed with the document. A printer that writes no file
// is left alone.
class PdfPrinterDocument {
public:
    explicit PdfPrinterDocument(QPrinter &printer, std::function<QString()> nextName = {});
    ~PdfPrinterDocument();
    PdfPrinterDocument(const PdfPrinterDocument &) = delete;
    PdfPrinterDocument &operator=(const PdfPrinterDocument &) = delete;

    // False when the temporary file cannot be made; reason names the folder
    // and the system's reason. Nothing is written then.
    bool Start(QString *reason = nullptr);
    enum class Result { Done, Incomplete, Failed };
    // After the painter ended: Incomplete when the file the printer wrote
    // does not end as a PDF file ends, Failed (reason given) when it could
    // not be synced and renamed. Either way the target stays as it was.
    Result Commit(QString *reason = nullptr);
    // The file this document is to become, after Commit the file it became
    // (empty: the printer writes none).
    const QString &Target() const { return m_target; }
    // After a failed Start: what stands under the work folder's name is no
    // folder (a link, a file, a pipe); it was left as it was.
    bool WorkFolderRefused() const { return m_workRefused; }
    const QString &WorkFolder() const { return m_work; }

private:
    void LeaveWorkFolder();

    QPrinter &m_printer;
    std::function<QString()> m_nextName;
    QString m_target;
    QString m_work;
    bool m_workRefused = false;
    std::unique_ptr<AtomicFileWriter> m_file;
};

} // namespace lx
