/*
 * Connects five menu commands of the main window with the Auto-Job dialogs. Each command does
 * nothing unless the global AutoJobProcess and ProgramOptions exist. The dialogs work on these two
 * shared objects and reach back through hooks for file names, opening a job and refreshing. After
 * a dialog closes, AfterRun makes the main window show the current job again; the order-label
 * commands leave that to the end of the run.
 */
#include "shell/auto_job_windows_view.h"

#include <QComboBox>
#include <QFileInfo>
#include <QTabWidget>
#include <QTimer>

#include "autojob/aj_tool_dialog.h"
#include "autojob/auto_job_manual_dialog.h"
#include "autojob/auto_job_process.h"
#include "autojob/job_editor_dialog.h"
#include "i18n/language_text_store.h"
#include "platform/notifier.h"
#include "settings/program_option.h"
#include "shell/file_commands.h"
#include "shell/file_dialog_service.h"
#include "shell/later_services.h"
#include "shell/main_window.h"

namespace lx {

QString AskAutoJobFile(bool save, const QString &folder, const QString &filter)
{
    TFileDialogRequest request;
    request.Kind = save ? FileDialogKind::Save : FileDialogKind::Open;
    request.Name = save ? QStringLiteral("AutoJobSaveDialog") : QStringLiteral("AutoJobOpenDialog");
    request.Filter = filter;
    request.InitialFolder = folder;
    request.OverwritePrompt = save;
    const TFileDialogAnswer answer = FileDialogs().Run(request);
    return answer.Accepted ? answer.FileName : QString();
}

// The form is the parent and deletes this object, so m_form stays valid for as long as the
// handlers use it.
TAutoJobWindows::TAutoJobWindows(TForm1 &form) : QObject(&form), m_form(form)
{
    setObjectName(QStringLiteral("AutoJobWindows"));
    form.SetCommandHandler(QStringLiteral("AutoJobEditor"), [this] { JobEditor(); });
    form.SetCommandHandler(QStringLiteral("AutoJobManual"), [this] { Manual(false); });
    form.SetCommandHandler(QStringLiteral("AutoJobMerge"), [this] { ListTool(); });
    form.SetCommandHandler(QStringLiteral("LoadOrderLabel"), [this] { OrderLabel(false); });
    form.SetCommandHandler(QStringLiteral("PrintOrderLabel"), [this] { OrderLabel(true); });
}

void TAutoJobWindows::ListTool()
{
    if (!AutoJobProcess || !ProgramOptions)
        return;
    // Built on first use. The QPointer turns null if the dialog is ever deleted, and the next call
    // then builds a new one.
    if (!m_listTool) {
        TAJToolHooks hooks;
        hooks.AskSaveName = [](const QString &folder, const QString &filter) {
            return AskAutoJobFile(true, folder, filter);
        };
        hooks.AskOpenName = [](const QString &folder, const QString &filter) {
            return AskAutoJobFile(false, folder, filter);
        };
        // Refreshes the main window while the tool is still open; the AfterRun below covers its
        // closing.
        hooks.Changed = [this] { AfterRun(); };
        m_listTool = new TAJToolDlg(*AutoJobProcess, *ProgramOptions, std::move(hooks), LanguagePropertyDialog(), &m_form);
    }
    m_listTool->Execute();
    AfterRun();
}

// Scan, check the name, check the file, then run: each step returns early on failure, so a job is
// started only for an existing script in the Auto-Job folder.
void TAutoJobWindows::OrderLabel(bool print)
{
    if (!AutoJobProcess || !ProgramOptions || !AutoJobProcess->Services.Scan)
        return;
    bool stopped = false;
    const QString value = AutoJobProcess->Services.Scan(QString(), stopped);
    // A stopped scan and an empty one both end the command without a message.
    if (stopped || value.isEmpty())
        return;
    // The scanned value names a script of the watched folder, nothing else.
    if (!IsPlainScriptName(value)) {
        ShowError(LanguagePropertyDialog().GetText(99718).replace(QStringLiteral("%1"), value));
        return;
    }
    // A scanned value of 4711 gives the job file 4711.lpj, looked up directly in DirAutoJob. The
    // name check above must come first, since the value becomes part of a path.
    AutoJobProcess->JobFile = value + QStringLiteral(".lpj");
    const QString path = ProgramOptions->DirAutoJob + u'/' + AutoJobProcess->JobFile;
    if (!QFileInfo::exists(path)) {
        ShowError(LanguagePropertyDialog().GetText(99719).replace(QStringLiteral("%1"), AutoJobProcess->JobFile));
        return;
    }
    // The run's end shows the job (RunEnded).
    if (print)
        AutoJobProcess->ProcessJobFile(path, true);
    else
        AutoJobProcess->LoadJobFile(path, true);
}

void TAutoJobWindows::Manual(bool scanner)
{
    if (!AutoJobProcess || !ProgramOptions)
        return;
    if (!m_manual) {
        TAutoJobManualHooks hooks;
        hooks.AskOpenName = [](const QString &folder, const QString &filter) {
            return AskAutoJobFile(false, folder, filter);
        };
        hooks.OpenJob = [this](const QString &path) { m_form.OpenCommandLineFile(path); };
        hooks.Changed = [this] { AfterRun(); };
        // Closing the manual window brings the main window back maximized.
        hooks.Closed = [this] { m_form.showMaximized(); };
        m_manual = new TAutoJobManualDlg(*AutoJobProcess, *ProgramOptions, std::move(hooks), LanguagePropertyDialog(),
                                         &m_form);
    }
    TAutoJobManualDlg &d = *m_manual;
    // The window is kept between openings, so its controls are filled anew each time, before the
    // page and script are chosen.
    d.FillControls();
    d.ManualPageControl->setCurrentIndex(scanner ? TAutoJobManualDlg::ScannerPage : TAutoJobManualDlg::TextPage);
    if (scanner) {
        // The standard script stays the job of every scan.
        d.JobDataCombo->setCurrentIndex(TAutoJobManualDlg::Manual);
        // With a delay of 0 this runs once exec below has shown the window and started its event
        // loop. Passing the dialog as context drops the call if the dialog is gone by then.
        QTimer::singleShot(0, &d, [&d] { d.ResetScanInput(); });
    }
    d.exec();
    AfterRun();
}

// Unlike the other two windows this one is built anew for each call and destroyed on return. It
// has no Changed hook, so the main window is refreshed only after it closes.
void TAutoJobWindows::JobEditor()
{
    if (!AutoJobProcess || !ProgramOptions)
        return;
    TJobEditorHooks hooks;
    hooks.AskSaveName = [](const QString &folder, const QString &filter) { return AskAutoJobFile(true, folder, filter); };
    hooks.AskOpenName = [](const QString &folder, const QString &filter) { return AskAutoJobFile(false, folder, filter); };
    TJobEditorDlg dialog(*AutoJobProcess, *ProgramOptions, std::move(hooks), LanguagePropertyDialog(), &m_form);
    dialog.Execute();
    AfterRun();
}

void TAutoJobWindows::AfterRun()
{
    // The windows change the job and the text list behind the main window,
    // also without a run (the scanned job printed from its CSV file).
    if (FileCommands)
        FileCommands->ShowCurrentJob();
}

} // namespace lx
