#pragma once
// The progress window of the print and PDF runs as those runs see it: a
// headline, an action line and a bar, shown without blocking. The program
// installs its window; without one (tools, tests) a quiet stand-in keeps
// the position and never asks to stop.
#include <QString>

namespace lx {

class TPrintProgress {
public:
    virtual ~TPrintProgress() = default;
    // Caption, headline, empty action line, bar 0..maximum at position;
    // shows the window and lets pending events through. A window already
    // shown keeps a Cancel pressed in it; CloseProgress forgets it.
    virtual void Start(int position, int maximum, const QString &headline, const QString &caption) = 0;
    virtual void SetPosition(int position) = 0;
    virtual int GetPosition() const = 0;
    virtual void SetAction(const QString &text) = 0;
    virtual void SetHeadline(const QString &text) = 0;
    virtual void ShowProgress() = 0;
    virtual void CloseProgress() = 0;
    // Lets pending events through; true once the user asked to stop.
    virtual bool CancelRequested() = 0;
};

class TQuietPrintProgress final : public TPrintProgress {
public:
    void Start(int position, int maximum, const QString &, const QString &) override
    {
        m_maximum = maximum;
        m_position = position;
    }
    void SetPosition(int position) override { m_position = position; }
    int GetPosition() const override { return m_position; }
    void SetAction(const QString &) override {}
    void SetHeadline(const QString &) override {}
    void ShowProgress() override {}
    void CloseProgress() override {}
    bool CancelRequested() override { return false; }

private:
    int m_maximum = 0;
    int m_position = 0;
};

// The window in use; the quiet one until another is installed.
TPrintProgress &ProgressDlg();
// Installs progress (nullptr: the quiet one) and returns the one it
// replaces; the caller keeps it alive while installed.
TPrintProgress *SetProgressDlg(TPrintProgress *progress);

} // namespace lx
