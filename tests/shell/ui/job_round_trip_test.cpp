// A job saved, opened again and saved once more gives the same bytes: what
// a save writes comes back with the load, and nothing a save writes depends
// on the selection or on what was painted last.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <functional>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/surface_tools.h"
#include "editor/tool_selection.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "plate_tool_steps.h"
#include "shell_fixture.h"
#include "texts/text_entry_dialog.h"
#include "texts/text_list_grid.h"

namespace lx::test {
namespace {

// The 70 x 70 preview behind the magic and the version tag.
constexpr qsizetype PreviewStart = 260;
constexpr qsizetype PreviewEnd = 260 + 70 * 70 * 4;

class JobRoundTrip : public LaunchedShellTest {
protected:

    static QByteArray Bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Where two saves differ, for the failure message.
    static std::string Differences(const QByteArray &a, const QByteArray &b)
    {
        QStringList out;
        if (a.size() != b.size())
            out << QStringLiteral("sizes %1 and %2").arg(a.size()).arg(b.size());
        int n = 0;
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i] && n++ < 20)
                out << QStringLiteral("@%1: %2 -> %3").arg(i).arg(quint8(a[i])).arg(quint8(b[i]));
        if (n > 20)
            out << QStringLiteral("%1 bytes in all").arg(n);
        return out.join(u' ').toStdString();
    }

    void SaveAs(const QString &path)
    {
        fileDialogs.choose(path);
        form->Action(QStringLiteral("SaveAsJob"))->trigger();
        ASSERT_EQ(CurrentJob->FileName, path);
    }

    void Open(const QString &path)
    {
        fileDialogs.choose(path);
        form->Action(QStringLiteral("OpenJob"))->trigger();
        ASSERT_EQ(CurrentJob->FileName, path);
    }

    static TBMObject *Header(std::int32_t group)
    {
        for (int i = 1; i < CurrentJob->Count(); ++i)
            if (CurrentJob->Items(i).Kind == ObjectKind::DataHeader && CurrentJob->Items(i).Group == group)
                return &CurrentJob->Items(i);
        return nullptr;
    }
};

TEST_F(JobRoundTrip, SaveOpenSaveGivesTheSameBytes)
{
    const struct {
        const char *name;
        std::function<void(TForm1 &)> make;
    } jobs[] = {
        {"texts in the engraving font and in TrueType",
         [](TForm1 &form) {
             TextToolOnPlate(form, QRect(QPoint(500, 500), QPoint(9000, 2000)), QStringLiteral("Zoë Weiß"));
             TextToolOnPlate(form, QRect(QPoint(500, 2500), QPoint(9000, 4000)), QStringLiteral("Ærø"),
                             [](TTexteingabe &d) { d.TTFontButton->click(); });
         }},
        {"a barcode",
         [](TForm1 &form) {
             TextToolOnPlate(form, QRect(QPoint(1000, 500), QPoint(9000, 4500)), QStringLiteral("LUDEX44"),
                             [](TTexteingabe &d) {
                                 d.BCButton->click();
                                 d.Entry().TemplateObject().Symbology = 11;
                             });
         }},
        {"two texts grouped",
         [](TForm1 &form) {
             const std::int32_t a = TextToolOnPlate(form, QRect(QPoint(500, 500), QPoint(5000, 2000)),
                                                    QStringLiteral("Eins"));
             const std::int32_t b = TextToolOnPlate(form, QRect(QPoint(500, 2500), QPoint(5000, 4000)),
                                                    QStringLiteral("Zwei"));
             ObjectSelection->UnmarkAll();
             ObjectSelection->MarkGroup(a);
             ObjectSelection->MarkGroup(b);
             form.RunCommand(QStringLiteral("Group"));
         }},
        {"a variable text and a text list",
         [](TForm1 &form) {
             VariableTextToolOnPlate(form, QRect(QPoint(500, 500), QPoint(8000, 2500)), QStringLiteral("Name"));
             TTextListGrid &g = TextList();
             g.SetSize(2, 3);
             g.SetCell(1, 0, QStringLiteral("Name"));
             g.SetCell(1, 1, QStringLiteral("Łódź"));
             g.SetCell(1, 2, QStringLiteral("Zoë"));
             TLSaveList() = g;
             ObjectSelection->UnmarkAll();
         }},
    };
    int k = 0;
    for (const auto &job : jobs) {
        SCOPED_TRACE(job.name);
        // The objects of the job before go; the plate and the settings stay.
        ObjectSelection->UnmarkAll();
        while (CurrentJob->Count() > 1)
            CurrentJob->DeleteObject(CurrentJob->Count() - 1);
        job.make(*form);
        ASSERT_FALSE(HasFatalFailure());
        // The selection is the user's of the moment, not part of the job.
        ObjectSelection->UnmarkAll();
        const QString path = QDir(root.path()).filePath(QStringLiteral("job%1.qxf").arg(++k));
        ASSERT_NO_FATAL_FAILURE(SaveAs(path));
        const QByteArray first = Bytes(path);
        ASSERT_FALSE(first.isEmpty());
        ASSERT_NO_FATAL_FAILURE(Open(path));
        ASSERT_NO_FATAL_FAILURE(SaveAs(path));
        const QByteArray second = Bytes(path);
        EXPECT_TRUE(first == second) << Differences(first, second);
        // The preview of the same job with an object selected and painted
        // with its handles: the stored picture shows the plate, not the
        // selection.
        ASSERT_GT(CurrentJob->Count(), 1);
        ObjectSelection->UnmarkAll();
        ObjectSelection->MarkObject(CurrentJob->Items(CurrentJob->Count() - 1));
        form->RepaintSurface();
        QCoreApplication::processEvents();
        ASSERT_NO_FATAL_FAILURE(SaveAs(path));
        const QByteArray selected = Bytes(path);
        ASSERT_GT(selected.size(), PreviewEnd);
        EXPECT_TRUE(first.mid(PreviewStart, PreviewEnd - PreviewStart) ==
                    selected.mid(PreviewStart, PreviewEnd - PreviewStart))
            << Differences(first.mid(PreviewStart, PreviewEnd - PreviewStart),
                           selected.mid(PreviewStart, PreviewEnd - PreviewStart));
        // Nothing to report; a job with a text list of its own asks whether
        // to take it.
        for (const MessageBoxRequest &box : notifier.boxes())
            EXPECT_EQ(box.text, Text(32000));
        notifier.clear();
    }
}

} // namespace
} // namespace lx::test
