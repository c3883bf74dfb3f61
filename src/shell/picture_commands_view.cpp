/*
 * Connects the main window's picture commands: four filters, the stamp dialog and the vectorizer.
 * The filters and the stamp repaint the surface once the picture has changed. Vectorizing runs an
 * external program in a local event loop, takes the plot file it leaves in a temporary folder as
 * its only result, and feeds that file to the import filter. While the import runs, a wrapper
 * around the current progress reporter supplies the texts, and a guard puts window, cursor and
 * flags back on each way out.
 */
#include "shell/picture_commands_view.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>

#include "editor/picture_filters.h"
#include "editor/stamp_dialog.h"
#include "files/material_database.h"
#include "i18n/language_text_store.h"
#include "import/import_filter.h"
#include "platform/notifier.h"
#include "render/paint_flags.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "settings/progress_reporter.h"
#include "shell/main_window.h"

namespace lx {

namespace {

QString Text(int n) { return LanguagePropertyDialog().GetText(n); }

// Passes the caller's texts where the import leaves its own out.
class CallerTextsProgress final : public ProgressReporter {
public:
    // Keeps only a reference, so the wrapped reporter must outlive this object.
    explicit CallerTextsProgress(ProgressReporter &inner) : m_inner(inner) {}
    // Read anew at each call, so a text changed during the import shows from the next call on that
    // leaves its own empty.
    QString Action, Line;
    void Begin(const QString &action, const QString &progress, int maximum) override
    {
        m_inner.Begin(action.isEmpty() ? Action : action, progress.isEmpty() ? Line : progress, maximum);
    }
    void SetAction(const QString &action) override { m_inner.SetAction(action.isEmpty() ? Action : action); }
    void SetProgressText(const QString &progress) override
    {
        m_inner.SetProgressText(progress.isEmpty() ? Line : progress);
    }
    void SetPosition(int position) override { m_inner.SetPosition(position); }
    void SetCancelAllowed(bool allowed) override { m_inner.SetCancelAllowed(allowed); }
    bool PollCancel() override { return m_inner.PollCancel(); }
    void End() override { m_inner.End(); }

private:
    ProgressReporter &m_inner;
};

// Whatever way the command ends: the main window enabled, the normal
// cursor, no output running, the import's own texts back.
class VectorizeGuard {
public:
    explicit VectorizeGuard(TForm1 &form) : m_form(form) {}
    ~VectorizeGuard()
    {
        m_form.setEnabled(true);
        // Override cursors stack in Qt, so one is taken off only if Busy has put one on; the early
        // return for a missing program comes before that.
        if (m_cursor)
            QApplication::restoreOverrideCursor();
        PaintFlags.OutputRunning = false;
        ImportFilter().ImportShowProgressTexts = true;
    }
    // Goes from waiting for the vectorizer to importing: the window is usable again, but output
    // counts as running and the wait cursor shows until the guard ends.
    void Busy()
    {
        m_form.setEnabled(true);
        PaintFlags.OutputRunning = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursor = true;
    }

private:
    TForm1 &m_form;
    bool m_cursor = false;
};

void Vectorize(TForm1 &form)
{
    const QString programDir = ProgramOptions ? MaterialProgramDir(*ProgramOptions) : ProgramDir();
    const QString program = QDir(programDir).filePath(QStringLiteral("vector/ludex-vectorize"));
    const QString temp = ProgramOptions && !ProgramOptions->DirTemp.isEmpty()
                             ? ProgramOptions->DirTemp
                             : QDir(UserDataDir()).filePath(QStringLiteral("TEMP"));
    const QString folder = QDir(temp).filePath(QStringLiteral("vector"));
    const QString plot = QDir(folder).filePath(QStringLiteral("BRAKMEL.PLT"));
    // An old plot must not be taken for the new one.
    QDir().mkpath(folder);
    // The file's existence is the only test for a result further down, so a leftover would be
    // imported even if the user closed the vectorizer without one.
    QFile::remove(plot);

    VectorizeGuard guard(form);
    if (!QFileInfo(program).isExecutable()) {
        ShowError(Text(45066).arg(QDir::toNativeSeparators(program)), Text(268));
        return;
    }
    QProcess process;
    // Its messages go to ours; unread pipes would stall it once full.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    // A failed start can be reported inside start(), before the loop runs. A quit() at that moment
    // has no effect, so ended is tested before exec(), which would otherwise wait for good.
    bool ended = false, failed = false;
    QObject::connect(&process, &QProcess::finished, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        // Other errors, such as a crash, are still followed by finished, which ends the wait; a
        // failed start is not.
        if (error != QProcess::FailedToStart)
            return;
        failed = ended = true;
        loop.quit();
    });
    // Keeps the user from starting another command while the local loop goes on handling events.
    form.setEnabled(false);
    process.start(program, {QStringLiteral("--language"),
                            QString::number(LanguagePropertyDialog().Options().LanguageIndex()),
                            QStringLiteral("--program-folder"), programDir, QStringLiteral("--out-dir"), folder});
    // The window keeps painting while the vectorizer runs.
    if (!ended)
        loop.exec();
    guard.Busy();
    if (failed) {
        ShowError(Text(45066).arg(QDir::toNativeSeparators(program) + QStringLiteral(" (") + process.errorString()
                                  + u')'),
                  Text(268));
        return;
    }
    // Closed without a result: the user chose to import nothing.
    if (!QFileInfo(plot).isFile())
        return;

    TImportFilter &filter = ImportFilter();
    CallerTextsProgress progress(CurrentProgress());
    // The wrapper is a local object, so the previous reporter has to be put back before this
    // function returns.
    ProgressReporter *previous = SetProgressReporter(&progress);
    filter.ImportShowProgressTexts = false;
    progress.Action = Text(268);
    progress.Line = Text(269);
    if (filter.Open(plot) == TImportFilter::OpenResult::Ready) {
        progress.Line = Text(270);
        // Lives only in this block, so the step is over before the previous reporter returns.
        ProgressScope step(Text(268), Text(270), 0);
        filter.Accept();
    }
    SetProgressReporter(previous);
    form.RepaintSurface();
}

} // namespace

void InstallPictureCommands(TForm1 &form)
{
    const struct {
        const char *command;
        PictureFilter filter;
    } filters[] = {
        {"LaserGrayScale", PictureFilter::Grey},
        {"LaserInvert", PictureFilter::Invert},
        {"LaserMirrorHorizontally", PictureFilter::MirrorTopBottom},
        {"LaserMirrorVertically", PictureFilter::MirrorLeftRight},
    };
    // The filter is captured by value because the table is gone when the command is run later.
    for (const auto &f : filters)
        form.SetCommandHandler(QLatin1String(f.command), [&form, filter = f.filter] {
            if (ApplyPictureFilter(filter))
                form.RepaintSurface();
        });
    form.SetCommandHandler(QStringLiteral("LaserStamp"), [&form] {
        TCreateStamp dialog(LanguagePropertyDialog(), &form);
        dialog.OnPictureChanged = [&form] { form.RepaintSurface(); };
        dialog.exec();
    });
    form.SetCommandHandler(QStringLiteral("Vectorize"), [&form] { Vectorize(form); });
}

} // namespace lx
