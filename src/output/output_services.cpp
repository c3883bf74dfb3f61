/*
 * Holds the process-wide output paths and services and supplies a fallback wherever a hook is
 * empty. Callers fetch the shared objects by reference, so an installed hook applies from the next
 * call on. Both are created on first use and nothing here locks them.
 */
#include "output/output_services.h"

#include <QCoreApplication>

#include "model/number_text.h"

namespace lx {

TOutputPaths &OutputPaths()
{
    static TOutputPaths paths;
    return paths;
}

OutputResult RunOutputPath(const OutputPath &path)
{
    return path ? path() : OutputResult::Cancelled;
}

QDate TOutputServices::CurrentDate() const
{
    return Today ? Today() : QDate::currentDate();
}

std::optional<QString> TOutputServices::SaveFileName(const TSaveFileRequest &request) const
{
    if (!ChooseSaveFile)
        return std::nullopt;
    return ChooseSaveFile(request);
}

bool TOutputServices::Trash(const QString &path, QString *inTrash) const
{
    if (MoveToTrash) {
        // The hook reports no place in the trash, so a value left from an earlier call is cleared
        // first.
        if (inTrash)
            inTrash->clear();
        return MoveToTrash(path);
    }
    // Unqualified, the name would find the hook member instead of the program's function.
    return lx::MoveToTrash(path, inTrash);
}

bool TOutputServices::PutBack(const QString &inTrash, const QString &path) const
{
    return lx::PutBackFromTrash(inTrash, path);
}

void TOutputServices::Pump() const
{
    if (PumpMessages)
        PumpMessages();
    else if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

TPrintPanel &TOutputServices::PanelRef() const
{
    // Shared by all callers without a panel; its values outlast ResetOutputServices.
    static TMemoryPrintPanel memoryPanel;
    return Panel ? *Panel : memoryPanel;
}

TRawPrinterSink &TOutputServices::Sink() const
{
    static TNoRawPrinterSink none;
    return RawSink ? *RawSink : none;
}

TOutputServices &OutputServices()
{
    static TOutputServices services;
    return services;
}

void ResetOutputServices()
{
    // Assigns in place, so references already held stay valid; the panel and sink are only let go,
    // not deleted.
    OutputServices() = TOutputServices();
    OutputPaths() = TOutputPaths();
}

void ShowAllRowsOfANewList(TPrintPanel &panel, bool newJob)
{
    panel.SetStartValueText(QStringLiteral("1"));
    panel.SetLastValueText(QStringLiteral("1"));
    if (newJob)
        panel.SetStartLabelText(QStringLiteral("1"));
    // Last: the refresh it brings shows the totals of the values above.
    panel.SetRange(PrintRange::All);
}

} // namespace lx
