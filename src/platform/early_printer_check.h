#pragma once
// The start checks that there is a printer and a default printer. Asked
// through Qt's printer list, that loads the toolkit's print-support plugin
// and the print system's library and waits for the print server, all on the
// window thread. EarlyPrinterCheck asks the print system's library directly
// on a thread of its own, started at the top of main, while the program
// connects to the display; the start takes its answer.
#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

namespace lx {

struct TPrinterList {
    QStringList Names; // every printer, the PDF printer included
    QString Default;   // the printer used when none is chosen
    bool operator==(const TPrinterList &) const = default;
};

// The system's printers as SystemPrinterService lists them: the print
// queues and their instances ("queue/instance") as Qt's printer list names
// them, its default, and the PDF printer rule. Touches nothing of Qt's GUI:
// any thread may ask, before the application exists too. Without the print
// system's library the system has no queues.
TPrinterList AskSystemPrinters();

class EarlyPrinterCheck {
public:
    // Starts the check; while this lives, StartPrinterList takes its answer.
    EarlyPrinterCheck();
    ~EarlyPrinterCheck();
    EarlyPrinterCheck(const EarlyPrinterCheck &) = delete;
    EarlyPrinterCheck &operator=(const EarlyPrinterCheck &) = delete;

    // The answer, once the check is done.
    const TPrinterList &Wait();

private:
    std::thread m_thread;
    TPrinterList m_answer;
};

// The printers a start checks: the early check's answer (waiting for it)
// when one is running and the system service is the current one, else the
// current printer service's. The early answer is taken once.
TPrinterList StartPrinterList();

} // namespace lx
