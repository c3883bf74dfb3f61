#pragma once
// Test double of the file dialogs: installs itself for its lifetime,
// records every request and answers from a queue of scripted choices; with
// the queue empty a dialog is cancelled.
#include <deque>
#include <vector>

#include "shell/file_dialog_service.h"

namespace lx::test {

class ScriptedFileDialogs : public TFileDialogService {
public:
    ScriptedFileDialogs() : m_previous(SetFileDialogService(this)) {}
    ~ScriptedFileDialogs() override { SetFileDialogService(m_previous); }
    ScriptedFileDialogs(const ScriptedFileDialogs &) = delete;
    ScriptedFileDialogs &operator=(const ScriptedFileDialogs &) = delete;

    // The next dialog is confirmed with the file; filterIndex 0 keeps the
    // request's filter.
    void choose(const QString &fileName, int filterIndex = 0, bool backupChecked = false)
    {
        TFileDialogAnswer a;
        a.Accepted = true;
        a.FileName = fileName;
        a.FilterIndex = filterIndex;
        a.BackupChecked = backupChecked;
        m_answers.push_back(a);
    }
    void cancel() { m_answers.push_back(TFileDialogAnswer{}); }

    TFileDialogAnswer Run(const TFileDialogRequest &request) override
    {
        m_requests.push_back(request);
        TFileDialogAnswer a;
        if (!m_answers.empty()) {
            a = m_answers.front();
            m_answers.pop_front();
        }
        if (a.FilterIndex == 0)
            a.FilterIndex = request.FilterIndex;
        return a;
    }

    const std::vector<TFileDialogRequest> &requests() const { return m_requests; }
    std::size_t count() const { return m_requests.size(); }
    const TFileDialogRequest &last() const { return m_requests.back(); }

private:
    TFileDialogService *m_previous;
    std::deque<TFileDialogAnswer> m_answers;
    std::vector<TFileDialogRequest> m_requests;
};

} // namespace lx::test
