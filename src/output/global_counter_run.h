#pragma once
// The global counters of one output that prints labels through a printer
// or into PDF: every counter used is locked from its read to the end of the
// run, each number is reserved in its file before it goes out, and the
// values are written back at the end. An output that was not done keeps
// the numbers issued once a page of it went out (to a queue, into a placed
// file: the print runs tell, GlobalCounterOutput::NoteSent), or where the
// output cannot tell; when nothing went out the values as read come back.
//
// A run started inside another (the print loops call the dispatcher, the
// dispatcher calls the printer-script output) joins it: the outer run
// commits or aborts for both.
#include <cstdint>
#include <memory>

namespace lx {

class GlobalCounterOutput;
class TBMJob;

class TGlobalCounterRun {
public:
    TGlobalCounterRun();
    ~TGlobalCounterRun(); // a run not finished is aborted
    TGlobalCounterRun(const TGlobalCounterRun &) = delete;
    TGlobalCounterRun &operator=(const TGlobalCounterRun &) = delete;

    // Locks and reads every counter the job's texts and the text list name,
    // before the device starts: a counter file that cannot be read stops the
    // output before a printer queue is given a page. withCopies: the labels
    // the print makes (copies included), labels: the numbers they take where
    // copies share one; each counter's file reserves its numbers at once.
    // Call it once the print is known to run (every refusal and question
    // before): the lock and the reservation hold other
    // workstations off. Joins the run under way (FieldContext's output);
    // without one it does nothing. Throws FieldCounterError (texts/
    // variable_fields.h) naming the file, or Cancelled when the user gave up
    // waiting for another workstation.
    static void Prepare(const TBMJob &job, std::int64_t withCopies, std::int64_t labels);
    // The same counters read from their files without a lock or a write:
    // a file that refuses the output refuses it before a question is asked,
    // and nothing is held while the question is up. Throws FieldCounterError.
    static void CheckReadable(const TBMJob &job);
    // Commit when done, else abort (numbers issued stay used unless nothing
    // went out); a failed write is shown.
    void Finish(bool done);

private:
    std::unique_ptr<GlobalCounterOutput> m_output;
    GlobalCounterOutput *m_previous = nullptr;
};

} // namespace lx
