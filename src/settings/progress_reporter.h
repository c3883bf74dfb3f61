#pragma once
// How long operations (machine output, imports, hatching, ...) drive the
// shared progress window without depending on the window library: the
// program installs the window as the current reporter; without one (tools,
// tests) the quiet reporter shows nothing and never asks to cancel.
#include <QString>

namespace lx {

class ProgressReporter {
public:
    virtual ~ProgressReporter() = default;
    // Clears the cancel request, sets the action and progress texts and the
    // range 0..maximum, and shows the window (not modal).
    virtual void Begin(const QString &action, const QString &progress, int maximum) = 0;
    virtual void SetAction(const QString &action) = 0;
    virtual void SetProgressText(const QString &progress) = 0;
    virtual void SetPosition(int position) = 0;
    // Work that cannot be interrupted hides the cancel button meanwhile.
    virtual void SetCancelAllowed(bool allowed) = 0;
    // Lets the window handle pending events; true when the user cancelled.
    virtual bool PollCancel() = 0;
    // Closes the window.
    virtual void End() = 0;
};

class QuietProgressReporter : public ProgressReporter {
public:
    void Begin(const QString &, const QString &, int) override {}
    void SetAction(const QString &) override {}
    void SetProgressText(const QString &) override {}
    void SetPosition(int) override {}
    void SetCancelAllowed(bool) override {}
    bool PollCancel() override { return false; }
    void End() override {}
};

// The reporter in use; the quiet one until another is installed.
ProgressReporter &CurrentProgress();
// Installs reporter (nullptr: the quiet one) and returns the one it
// replaces; the caller keeps it alive while installed.
ProgressReporter *SetProgressReporter(ProgressReporter *reporter);

// Begin on construction, End on destruction, so an operation that throws
// still closes the window.
class ProgressScope {
public:
    ProgressScope(const QString &action, const QString &progress, int maximum,
                  ProgressReporter &reporter = CurrentProgress())
        : m_reporter(reporter)
    {
        m_reporter.Begin(action, progress, maximum);
    }
    ~ProgressScope() { m_reporter.End(); }
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;

    ProgressReporter &operator*() const { return m_reporter; }
    ProgressReporter *operator->() const { return &m_reporter; }

private:
    ProgressReporter &m_reporter;
};

} // namespace lx
