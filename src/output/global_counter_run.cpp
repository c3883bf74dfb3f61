/*
 * Holds the global counters for the length of one output. The constructor opens a
 * GlobalCounterOutput and publishes it in FieldContext; Prepare collects the counters named in the
 * job and the text list and takes them through whatever output is published there. Finish commits
 * or aborts, and the destructor aborts and puts the earlier pointer back. CheckReadable is the
 * trial beforehand and takes no counter.
 */
#include "output/global_counter_run.h"

#include <algorithm>
#include <vector>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "platform/ini_file.h"
#include "platform/notifier.h"
#include "settings/global_counters.h"
#include "settings/program_option.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"
#include "texts/variable_fields.h"

namespace lx {

TGlobalCounterRun::TGlobalCounterRun()
{
    if (!ProgramOptions)
        return;
    GlobalCounterOutput *outer = FieldContext().CounterOutput;
    // Joining leaves m_output empty, which makes Finish and the destructor do nothing for the
    // inner run. An outer output that is no longer open is not joined, only put back at the end.
    if (outer && outer->IsOpen())
        return;
    m_output = std::make_unique<GlobalCounterOutput>(ProgramOptions->GlobalCounters);
    m_output->SetWaitCallback(CounterWaitBox(LanguagePropertyDialog()));
    m_output->Begin();
    m_previous = outer;
    // Published last: if Begin throws, the destructor does not run and could not take the pointer
    // back.
    FieldContext().CounterOutput = m_output.get();
}

TGlobalCounterRun::~TGlobalCounterRun()
{
    if (!m_output)
        return;
    m_output->Abort();
    // m_output is freed right after this body, so the context must stop pointing at it here.
    FieldContext().CounterOutput = m_previous;
}

namespace {

// The global counters the job's texts and the text list name, each once.
std::vector<int> CountersNamed(const TBMJob &job)
{
    std::vector<int> named;
    const auto note = [&](const QString &text) {
        for (int index : GlobalCountersNamedIn(text, *ProgramOptions))
            if (std::find(named.begin(), named.end(), index) == named.end())
                named.push_back(index);
    };
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        // Ends the loop instead of skipping one object, so it relies on generated objects standing
        // behind the job's own.
        if (o.Generated)
            break;
        for (const QString &line : o.Lines)
            note(line);
    }
    const TTextListGrid &list = TextList();
    for (int r = 1; r < list.RowCount(); ++r)
        for (int c = 1; c < list.ColCount(); ++c)
            note(list.Cell(c, r));
    return named;
}

} // namespace

void TGlobalCounterRun::Prepare(const TBMJob &job, std::int64_t withCopies, std::int64_t labels)
{
    GlobalCounterOutput *output = FieldContext().CounterOutput;
    if (!ProgramOptions || !output)
        return;
    const std::vector<int> named = CountersNamed(job);
    // The numbers the labels take, reserved with the in-use mark, so that
    // the print costs few durable writes and a kill loses no more.
    output->ExpectNumbers(std::max<std::int64_t>(1, withCopies), std::max<std::int64_t>(1, labels));
    const bool ahead = GlobalCountersStartAhead(FieldContext());
    for (int index : named) {
        const CounterLockResult r = output->Use(index, ahead);
        // The first refusal throws; counters taken before it stay with the output until the run
        // that owns it ends.
        if (r != CounterLockResult::Acquired)
            throw FieldCounterError(output->errorString().toStdString(), r == CounterLockResult::Cancelled);
    }
}

void TGlobalCounterRun::CheckReadable(const TBMJob &job)
{
    if (!ProgramOptions)
        return;
    GlobalCounterOutput *output = FieldContext().CounterOutput;
    for (int index : CountersNamed(job)) {
        if (output && output->IsUsed(index))
            continue;
        // A copy: the counter itself is read again under the lock.
        TGlobalCounterValues counter = ProgramOptions->GlobalCounters[std::size_t(index)];
        try {
            ReadGlobalCounterFile(counter, false);
        } catch (const CounterFileError &e) {
            // No lock is waited for here, so the error is never marked as cancelled by the user.
            throw FieldCounterError(e.what(), false);
        }
    }
}

void TGlobalCounterRun::Finish(bool done)
{
    if (!m_output)
        return;
    if (!done) {
        m_output->Abort();
        return;
    }
    try {
        m_output->Commit();
    } catch (const IniWriteError &e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

} // namespace lx
