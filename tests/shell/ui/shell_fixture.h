#pragma once
// A program folder with the language files, a settings folder and a data
// folder of their own for each test, a printer service with one printer,
// and the program's globals set back afterwards.
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QAbstractButton>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/drawing_surface_widget.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "platform/message_texts.h"
#include "platform/printer_service.h"
#include "settings/program_paths.h"
#include "shell/main_window.h"
#include "shell/program_start_view.h"
#include "shell/shell_hooks.h"
#include "shell/startup_services.h"
#include "shell/file_dialog_script.h"
#include "support/scripted_notifier.h"
#include "texts/text_list_grid.h"
#include "support/queued_events.h"

namespace lx::test {

class FakePrinters : public PrinterService {
public:
    QStringList names{QStringLiteral("Label printer")};
    QString defaultName = QStringLiteral("Label printer");
    QStringList PrinterNames() const override { return names; }
    QString DefaultPrinterName() const override { return defaultName; }
};

class ShellTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString programDir;
    QString configDir;
    FakePrinters printers;
    PrinterService *previousPrinters = nullptr;
    ScriptedNotifier notifier;
    // Every file dialog a test does not script is cancelled.
    ScriptedFileDialogs fileDialogs;
    std::vector<std::string> created;
    // The program's cache (the toolbar pictures) goes below root, not into
    // the user's own cache folder.
    QByteArray previousCacheHome;
    bool hadCacheHome = false;

    // Written into the user's settings file before the start.
    QByteArray settings = "[PROGRAM]\r\nNEWDLG=0\r\nLANGUAGE=1\r\nSSTEPX=100\r\nSSTEPY=150\r\n"
                          "LSTEPX=500\r\nLSTEPY=700\r\n";

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        const QDir dir(root.path());
        programDir = dir.filePath(QStringLiteral("program"));
        configDir = dir.filePath(QStringLiteral("config"));
        ASSERT_TRUE(QDir().mkpath(programDir));
        ASSERT_TRUE(QDir().mkpath(configDir));
        for (const char *file : {"ENGLISH.INI", "GERMAN.INI", "DUTCH.INI", "POLISH.INI", "FRENCH.INI", "ITALIAN.INI",
                                 "SWEDISH.INI", "DANISH.INI"})
            ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(LUDEX_PROGRAM_DIR)).filePath(QLatin1String(file)),
                                    QDir(programDir).filePath(QLatin1String(file))));
        Write(QDir(programDir).filePath(QStringLiteral("LudexSettings.ini")), "[DIR]\r\nINSTALL=%CONFIG%/Ludex.ini\r\n");
        SetProgramDirOverride(programDir);
        SetUserConfigDirOverride(configDir);
        SetUserDataDirOverride(dir.filePath(QStringLiteral("data")));
        hadCacheHome = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
        previousCacheHome = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toLocal8Bit());
        previousPrinters = SetPrinterService(&printers);
        LanguagePropertyDialog().PlainOptions().programFolder = programDir;
        ServiceCreatedObserver = [this](const char *name) { created.emplace_back(name); };
    }

    void TearDown() override
    {
        ServiceCreatedObserver = nullptr;
        ShellHooks = TShellHooks{};
        ResetAllServices();
        // The text lists outlive a program run; the next test starts without rows.
        ResetTextList(TextList(), TTextListDefaults{});
        ResetTextList(TLSaveList(), TTextListDefaults{});
        ResetMessageTexts();
        LanguagePropertyDialog().SetShowTextIds(false);
        LanguagePropertyDialog().PlainOptions().programFolder.clear();
        SetPrinterService(previousPrinters);
        SetProgramDirOverride(QString());
        SetUserConfigDirOverride(QString());
        SetUserDataDirOverride(QString());
        if (hadCacheHome)
            qputenv("XDG_CACHE_HOME", previousCacheHome);
        else
            qunsetenv("XDG_CACHE_HOME");
    }

    static void Write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
    }

    QString UserSettingsFile() const { return QDir(configDir).filePath(QStringLiteral("Ludex.ini")); }

    // The program's start with these parameters; the deferred start has run.
    std::unique_ptr<TForm1> Start(const QStringList &parameters = {})
    {
        Write(UserSettingsFile(), "[DIR]\r\nPROGRAM=%PROGRAM%\r\n" + settings);
        return Launch(parameters);
    }

    // The start with the settings files as they are (none on a first start).
    std::unique_ptr<TForm1> Launch(const QStringList &parameters = {})
    {
        std::unique_ptr<TForm1> form = StartProgram(QStringList{QStringLiteral("ludex")} + parameters);
        if (form) {
            form->setAttribute(Qt::WA_DeleteOnClose, false);
            // The deferred start opens files and asks fontconfig, which can
            // take seconds on a loaded machine with a cold font cache.
            for (int i = 0; i < 1000 && !form->DeferredStartDone(); ++i)
                QTest::qWait(10);
            EXPECT_TRUE(form->DeferredStartDone());
        }
        return form;
    }

    static QString Text(int number) { return LanguagePropertyDialog().GetText(number); }

    // The program folder as shipped: factory file, settings seed, fonts,
    // material list.
    void UseShippedProgramFolder() const
    {
        const QDir shipped(QStringLiteral(LUDEX_PROGRAM_DIR));
        const QDir program(programDir);
        QFile::remove(program.filePath(QStringLiteral("LudexSettings.ini")));
        ASSERT_TRUE(QFile::copy(shipped.filePath(QStringLiteral("LudexSettings.ini")),
                                program.filePath(QStringLiteral("LudexSettings.ini"))));
        ASSERT_TRUE(program.mkpath(QStringLiteral("Default/Settings")));
        const QDir seed(shipped.filePath(QStringLiteral("Default/Settings")));
        for (const QString &file : seed.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(seed.filePath(file), program.filePath(QStringLiteral("Default/Settings/") + file)));
        ASSERT_TRUE(QFile::link(shipped.filePath(QStringLiteral("fonts")), program.filePath(QStringLiteral("fonts"))));
        // The calculation's material list and its resource files.
        ASSERT_TRUE(program.mkpath(QLatin1String(ShippedResourcesFolder)));
        const QDir resources(shipped.filePath(QLatin1String(ShippedResourcesFolder)));
        ASSERT_FALSE(resources.entryList(QDir::Files).isEmpty()) << "the build writes the material list";
        for (const QString &file : resources.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(resources.filePath(file),
                                    program.filePath(QLatin1String(ShippedResourcesFolder) + QLatin1Char('/') + file)));
    }

    // The drawing surface as shown, after the second paint kerned texts ask for.
    static QImage SurfaceImage(TForm1 &form)
    {
        form.RepaintSurface();
        EXPECT_TRUE(RunQueuedEvents());
        return form.Zeichenflaeche()->grab().toImage();
    }
};

// A first start from the program folder as shipped, its start dialog
// cancelled: the empty job a new user sees.
class ShippedStartTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        UseShippedProgramFolder();
        ASSERT_FALSE(HasFatalFailure());
        ShellHooks.RunStartDialog = [] { return 2; };
    }
};

// The shipped start with its main window open, and the widgets of it a test
// clicks and reads by name.
class LaunchedShellTest : public ShippedStartTest {
protected:
    std::unique_ptr<TForm1> form;

    void SetUp() override
    {
        ShippedStartTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        form = Launch();
        ASSERT_TRUE(form);
    }

    void TearDown() override
    {
        form.reset();
        ShippedStartTest::TearDown();
    }

    QLineEdit *Edit(const char *name) const { return qobject_cast<QLineEdit *>(form->Component(QLatin1String(name))); }
    QAbstractButton *Button(const char *name) const
    {
        return qobject_cast<QAbstractButton *>(form->Component(QLatin1String(name)));
    }
    void Click(const char *name) const
    {
        QAbstractButton *button = Button(name);
        ASSERT_TRUE(button) << name;
        button->click();
    }
    // Types into the edit and presses Enter.
    void Type(const char *name, const QString &text) const
    {
        QLineEdit *edit = Edit(name);
        ASSERT_TRUE(edit) << name;
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QString Label(const char *name) const
    {
        auto *label = qobject_cast<QLabel *>(form->Component(QLatin1String(name)));
        return label ? label->text() : QStringLiteral("<none>");
    }
};

// Labels of width x height (0.01 mm) on a sheet of sheetWidth x sheetLength,
// without borders or gaps, not turned.
inline void UseLabelSheet(TBMJob &job, std::int32_t width, std::int32_t height, std::int32_t sheetWidth,
                          std::int32_t sheetLength)
{
    job.Plate().Width = job.Plate().XR = width;
    job.Plate().Height = job.Plate().YR = height;
    TPrinterLayout &l = job.PrinterLayout;
    l.MaterialWidth = sheetWidth;
    l.MaterialLength = sheetLength;
    l.BorderLeft = l.BorderTop = l.BorderRight = l.BorderBottom = 0;
    l.RowDistance = l.ColDistance = 0;
    l.Orientation = 0;
}

// Every dialog or modal window shown while it lives, by class name; each is
// closed again as soon as the event loop turns, so that a command that
// would wait on one returns. A test that says no window opened looks once
// the command has passed the point where the window would have opened (it
// returned, with its message) and the events it left behind have run.
class ShownDialogs : public QObject {
public:
    ShownDialogs() { qApp->installEventFilter(this); }
    ~ShownDialogs() override { qApp->removeEventFilter(this); }
    QStringList names;

    // The events the command queued, run; then the dialogs seen, blank
    // between, empty when none.
    std::string AfterQueuedEvents()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return names.join(u' ').toStdString();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (!window->isWindow() || (!qobject_cast<QDialog *>(window) && !window->isModal()))
            return false;
        names << QString::fromLatin1(window->metaObject()->className());
        QTimer::singleShot(0, window, [window] {
            if (auto *dialog = qobject_cast<QDialog *>(window))
                dialog->reject();
            else
                window->close();
        });
        return false;
    }
};

// Runs step on the modal window of that class once it is open. The check
// polls without blocking, so the windows before it can close meanwhile.
template <class W>
void OnModal(std::function<void(W *)> step)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, step] {
        W *modal = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!modal && ++*tries < 1000)
            return;
        timer->stop();
        timer->deleteLater();
        ASSERT_NE(modal, nullptr) << "the window did not open";
        step(modal);
    });
    timer->start();
}

// Runs step on the popup menu once it is open, polling as OnModal does.
inline void OnPopupMenu(std::function<void(QMenu *)> step)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, step] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu && ++*tries < 1000)
            return;
        timer->stop();
        timer->deleteLater();
        ASSERT_NE(menu, nullptr) << "the popup did not open";
        step(menu);
    });
    timer->start();
}

} // namespace lx::test
