// Every window and dialog the main window's commands open, once in German
// and once in English, from the shipped settings seed: each is looked at
// for empty, cut-off or foreign captions and for controls outside it.
// With LUDEX_GALLERY_DIR set, each is also saved there as a PNG
// (scripts/window_gallery.sh runs this under Xvfb).
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <iostream>
#include <map>

#include "i18n/language_table.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/base_dialog.h"
#include "settings/configuration_dialog.h"
#include "shell/main_window_layout.h"
#include "shell_fixture.h"

namespace lx::test {
namespace {

// Reduces a caption to the form in which texts are compared. Table cells and captions on screen
// both go through here, so "&Breite:" in a window matches "Breite" in the table. A change here
// shifts both sides of each comparison together.
QString Plain(QString text)
{
    // Markup has to go before the ampersands: an entity such as "&amp;" is decoded by the document
    // here, while removing "&" first would leave "amp;" in the text.
    if (Qt::mightBeRichText(text)) {
        QTextDocument doc;
        doc.setHtml(text);
        text = doc.toPlainText();
    }
    text.remove(u'&');
    text = text.simplified();
    // Endings can be mixed, so one character goes at a time until none of the three is left: "Name
    // :" becomes "Name " and then "Name". A text made of dots alone ends up empty.
    while (text.endsWith(u':') || text.endsWith(u'.') || text.endsWith(u' '))
        text.chop(1);
    return text;
}

// From the text table: the captions of one language that the other
// language's text of the same number replaces, and that are no caption of
// the other language under another number.
struct ForeignTexts {
    QSet<QString> englishInGerman;
    QSet<QString> germanInEnglish;

    // Works in two passes. The first collects every text of both languages, the second sorts the
    // pairs. The sets must be complete before the sorting, because a word may turn up as a caption
    // of the other language only in a later row.
    ForeignTexts()
    {
        QFile file(QStringLiteral(LUDEX_SOURCE_DIR "/data/language_texts.tsv"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QSet<QString> german, english;
        std::vector<std::pair<QString, QString>> pairs;
        for (const QByteArray &raw : file.readAll().split('\n')) {
            const QStringList cells = QString::fromUtf8(raw).split(u'\t');
            // The cells used are number, German and English, so shorter rows are skipped, among
            // them the empty one that split() gives after a final line break. Rows starting with
            // "#" are skipped too.
            if (cells.size() < 3 || cells[0].startsWith(u'#'))
                continue;
            pairs.emplace_back(Plain(cells[1]), Plain(cells[2]));
            german << pairs.back().first;
            english << pairs.back().second;
        }
        // Words both languages use, though the table happens to translate them.
        german << QStringLiteral("Info");
        // With the word in both sets, neither test below can count it as foreign.
        english << QStringLiteral("Info");
        for (const auto &[de, en] : pairs) {
            if (de == en)
                continue;
            // For a pair "Abbrechen" and "Cancel", "Cancel" is foreign in a German window as long
            // as no German cell reads "Cancel" too. Empty and one-letter texts are left out, being
            // too short to tell a language.
            if (en.size() > 1 && !german.contains(en))
                englishInGerman << en;
            if (de.size() > 1 && !english.contains(de))
                germanInEnglish << de;
        }
    }
};

struct Finding {
    QString window;
    QString control;
    QString kind;
    QString text;
    // The line is also what the tests use to drop duplicates, so two findings count as one only if
    // window, control, kind and text all agree.
    QString Line() const { return window + u' ' + control + u' ' + kind + QStringLiteral(": \"") + text + u'"'; }
};

// Controls left blank on purpose, by object name (or window/object name), and why.
const std::map<QString, const char *> kDeliberateBlanks = {
    {QStringLiteral("SendProgressWin/Label2"), "the progress text; hatching and welding show none"},
    {QStringLiteral("StatusPanel0"), "status bar field, filled while the program works"},
    {QStringLiteral("StatusPanel1"), "status bar field, filled while the program works"},
    {QStringLiteral("StatusText"), "status bar message, empty when there is none"},
    {QStringLiteral("MemLabel"), "status bar field, filled while the program works"},
    {QStringLiteral("MaterialComment2Label"), "the material's second comment line, empty when it has none"},
    {QStringLiteral("MaterialCommentLabel"), "the material's comment, empty when it has none"},
    {QStringLiteral("MaterialNameLabel"), "the chosen material, empty before one is chosen"},
    {QStringLiteral("MaterialColourLabel"), "the job material's colour, empty without a known material"},
    {QStringLiteral("MaterialSizeLabel"), "the job material's size, empty without a known material"},
    {QStringLiteral("LayoutCodeLabel"), "the chosen layout's code, empty before one is chosen"},
    {QStringLiteral("LayoutCode2Label"), "the chosen layout's code, empty before one is chosen"},
    {QStringLiteral("LightBarrierLabel"), "the chosen layout's light barrier, empty before one is chosen"},
    {QStringLiteral("SymbolFileLabel"), "the Auto-Job's symbol file, empty before one is named"},
    {QStringLiteral("ScanDataLabel"), "the last scanned data, empty before a scan"},
    {QStringLiteral("ScanJobLabel"), "the last scanned job, empty before a scan"},
    {QStringLiteral("PreviewImage"), "a picture, empty before there is one"},
    {QStringLiteral("PDFImage"), "a picture, empty before there is one"},
    {QStringLiteral("CommentLabel"), "the chosen script's comment, empty before one is chosen"},
    {QStringLiteral("PreviewStrLabel"), "the example of the variable, empty before it has parts"},
    {QStringLiteral("Head1ColorPreviewPanel"), "a colour swatch"},
    {QStringLiteral("Head2ColorPreviewPanel"), "a colour swatch"},
    {QStringLiteral("UseSortColor1CheckBox"), "a switch beside its group's label and colour"},
    {QStringLiteral("UseSortColor2CheckBox"), "a switch beside its group's label and colour"},
    {QStringLiteral("UseSortColor3CheckBox"), "a switch beside its group's label and colour"},
    {QStringLiteral("UseSortColor4CheckBox"), "a switch beside its group's label and colour"},
    {QStringLiteral("UseSortColor5CheckBox"), "a switch beside its group's label and colour"},
    {QStringLiteral("TopLeft"), "a point of the 3 x 3 anchor picker"},
    {QStringLiteral("TopCenter"), "a point of the 3 x 3 anchor picker"},
    {QStringLiteral("TopRight"), "a point of the 3 x 3 anchor picker"},
    {QStringLiteral("MiddleLeft"), "a point of the 3 x 3 anchor picker"},
    {QStringLiteral("MiddleCenter"), "a point of the 3 x 3 anchor picker"},
    {QStringLiteral("MiddleRight"), "a point of the 3 x 3 anchor picker"},
    {QStringLiteral("BottomLeft"), "a point of the 3 x 3 anchor picker"},
    {QStringLiteral("BottomCenter"), "a point of the 3 x 3 anchor picker"},
    {QStringLiteral("BottomRight"), "a point of the 3 x 3 anchor picker"},
};

// Climbs from the control's parent towards the window and looks for a widget that is the viewport
// of a scroll area. The viewport itself does not count as inside, since the climb starts above the
// control asked about.
bool InsideScrollArea(QWidget *w, QWidget *window)
{
    for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(p->parentWidget()))
            if (area->viewport() == p)
                return true;
    return false;
}

// Gives class and object name, for example "QLabel GoodLabel", or the class alone for a control
// without a name.
QString NameOf(QWidget *w)
{
    const QString name = w->objectName();
    return QString::fromLatin1(w->metaObject()->className()) + (name.isEmpty() ? QString() : u' ' + name);
}

// Checks the title first and then every descendant that shows at the moment. The kind of control
// decides which text is read and how its room is measured; the position check at the end applies
// to all of them. Pages of a tab widget that are not in front are missed, so callers switch pages
// and call again.
std::vector<Finding> Inspect(QWidget *window, const QString &windowName, bool german, const ForeignTexts &foreign)
{
    static const QRegularExpression umlaut(QStringLiteral("[äöüÄÖÜß]"));
    std::vector<Finding> out;
    // In English an umlaut alone is enough to give a German text away, even if the table lacks it.
    // German captions have no such mark and depend on the table alone.
    const auto foreignText = [&](const QString &text) {
        const QString plain = Plain(text);
        return german ? foreign.englishInGerman.contains(plain)
                      : foreign.germanInEnglish.contains(plain) || plain.contains(umlaut);
    };
    // A blank text ends the check here, either as a finding or as permitted. A text that is not
    // blank is tested for its language even where a blank would have been allowed.
    const auto caption = [&](QWidget *w, const QString &text, bool blankAllowed) {
        const QString control = NameOf(w);
        if (text.trimmed().isEmpty()) {
            // A key without a slash excuses the name in every window, one with a slash only in the
            // window named. That window is the top-level one around the control, even if Inspect
            // was given just a panel of it.
            if (!blankAllowed && !kDeliberateBlanks.count(w->objectName())
                && !kDeliberateBlanks.count(w->window()->objectName() + u'/' + w->objectName()))
                out.push_back({windowName, control, QStringLiteral("empty caption"), text});
            return;
        }
        if (foreignText(text))
            out.push_back({windowName, control, QStringLiteral("other language"), text});
    };
    // A window without a title passes, because empty texts are never put into the foreign sets.
    if (foreignText(window->windowTitle()))
        out.push_back({windowName, QStringLiteral("title"), QStringLiteral("other language"), window->windowTitle()});
    // The frame is in the window's own coordinates and starts at 0,0, which is why the controls
    // are mapped to the window before the comparison below.
    const QRect frame = window->rect();
    // Qt's own dialogs bring their own texts.
    const bool qtsOwn = QByteArray(window->metaObject()->className()).startsWith("Q");
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Child windows are left out because their position is not relative to this one.
        // Visibility is asked relative to the window, so a control on a hidden page is skipped.
        if (!w->isVisibleTo(window) || w->isWindow() || w->width() <= 0 || w->height() <= 0)
            continue;
        // Only unnamed controls are passed over, and only in a window whose class name starts with
        // "Q". A named control in a plain QDialog is still checked, which the probe window of the
        // test below relies on.
        if (qtsOwn && w->objectName().isEmpty())
            continue;
        // Set where the size hint is a fair measure of the room the text needs; the comparison
        // follows once after all the branches.
        bool cutCheck = false;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            // A label with a pixmap, a movie or a frame may have no text, since it still shows
            // something.
            const bool picture = !label->pixmap().isNull() || label->movie() || label->frameShape() != QFrame::NoFrame;
            caption(w, label->text(), picture);
            // A wrapping label can be narrower than its hint and continue on the next line, so its
            // width proves nothing.
            cutCheck = !label->wordWrap() && !label->text().isEmpty();
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            const auto *tool = qobject_cast<QToolButton *>(w);
            // Blank text is accepted on buttons that show an icon or an arrow, and on those that
            // sit directly in a tab bar or an item view, such as the scroll buttons of a tab bar.
            const bool iconOnly = !button->icon().isNull() || (tool && tool->arrowType() != Qt::NoArrow)
                                  || qobject_cast<QTabBar *>(w->parentWidget())
                                  || qobject_cast<QAbstractItemView *>(w->parentWidget());
            caption(w, button->text(), iconOnly);
            if (!button->text().isEmpty() && (qobject_cast<QPushButton *>(w) || tool)) {
                // Push buttons ask for a width of their own beyond the text; the text is what must fit.
                if (!(tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())) {
                    // The ampersand marks the shortcut key and takes no room, so it is not
                    // measured. The 6 pixels are added to the bare text: one of 80 px needs 86,
                    // and a button 85 px wide is reported as "cut off (85 of 86 px)".
                    const int needed = button->fontMetrics().horizontalAdvance(QString(button->text()).remove(u'&')) + 6;
                    if (needed > w->width())
                        out.push_back({windowName, NameOf(w),
                                       QStringLiteral("cut off (%1 of %2 px)").arg(w->width()).arg(needed),
                                       button->text()});
                }
            } else {
                // Check boxes and radio buttons come here. Their size hint includes the box or
                // circle beside the text, which the bare text width would leave out.
                cutCheck = !button->text().isEmpty();
            }
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            // A group without a title is a frame; only a titled one is read.
            if (!group->title().isEmpty())
                caption(w, group->title(), false);
        } else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            // All tab texts are read, not just the one in front, and each is reported under the
            // name of the tab widget.
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i))
                    caption(w, tabs->tabText(i), false);
        }
        // Only labels and buttons set cutCheck, so when the first cast fails the second one cannot
        // be null.
        if (cutCheck && w->sizeHint().width() > w->width())
            out.push_back({windowName, NameOf(w),
                           QStringLiteral("cut off (%1 of %2 px)").arg(w->width()).arg(w->sizeHint().width()),
                           qobject_cast<QLabel *>(w) ? qobject_cast<QLabel *>(w)->text()
                                                     : qobject_cast<QAbstractButton *>(w)->text()});
        // Content of a scroll area may lie beyond the window's edge, because the user can scroll
        // to it.
        if (!InsideScrollArea(w, window)) {
            const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
            if (!frame.contains(at))
                out.push_back({windowName, NameOf(w), QStringLiteral("outside the window"),
                               QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                   .arg(at.x())
                                   .arg(at.y())
                                   .arg(at.width())
                                   .arg(at.height())
                                   .arg(frame.width())
                                   .arg(frame.height())});
        }
    }
    return out;
}

// The checks themselves, on a small window with one fault of each kind
// beside controls that are right.
TEST(WindowChecks, SeeEachKindOfFaultAndPassTheRest)
{
    // The sets come from the real text table, so the captions below must be texts that the table
    // holds in the language they stand for.
    const ForeignTexts foreign;
    QDialog window;
    window.setObjectName(QStringLiteral("Probe"));
    auto *layout = new QVBoxLayout(&window);
    const auto add = [&](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        layout->addWidget(w);
        return w;
    };
    add(new QLabel(QStringLiteral("Breite:")), "GoodLabel");
    add(new QLabel, "EmptyLabel");
    add(new QLabel, "StatusText"); // a deliberate blank
    add(new QLabel(QStringLiteral("Cancel")), "EnglishLabel");
    add(new QPushButton(QStringLiteral("Abbrechen")), "GoodButton");
    auto *narrow = new QCheckBox(QStringLiteral("Materialhintergrund ausgeben"));
    narrow->setObjectName(QStringLiteral("NarrowCheck"));
    // The fixed width keeps the layout from widening the check box, so its text cannot fit.
    narrow->setFixedWidth(40);
    layout->addWidget(narrow);
    // It gets the window as its parent but is not added to the layout, which would otherwise move
    // it back inside.
    auto *outside = new QLabel(QStringLiteral("Höhe:"), &window);
    outside->setObjectName(QStringLiteral("OutsideLabel"));
    window.resize(300, 300);
    window.show();
    QCoreApplication::processEvents();
    // Placed after the window is up and its events are done. From x = 280 with a width of 60 it
    // reaches to 340, past the 300 px the window was given.
    outside->setGeometry(280, 10, 60, 20);

    QStringList seen;
    // Only the first two words of the kind are kept: "cut off (40 of 230 px)" becomes "cut off",
    // so the result does not depend on the fonts of the machine. For the same reason "outside the
    // window" appears below as "outside the".
    for (const Finding &f : Inspect(&window, QStringLiteral("Probe"), true, foreign))
        seen << f.control + u' ' + f.kind.section(u' ', 0, 1);
    seen.sort();
    EXPECT_EQ(seen.join(u'|').toStdString(),
              "QCheckBox NarrowCheck cut off|QLabel EmptyLabel empty caption|QLabel EnglishLabel other "
              "language|QLabel OutsideLabel outside the");

    // In English the same German caption is the foreign one.
    seen.clear();
    // "Höhe:" is found by its umlaut in any case, the other three by the table. "Cancel" must no
    // longer appear.
    for (const Finding &f : Inspect(&window, QStringLiteral("Probe"), false, foreign))
        if (f.kind == QLatin1String("other language"))
            seen << f.control;
    seen.sort();
    EXPECT_EQ(seen.join(u'|').toStdString(),
              "QCheckBox NarrowCheck|QLabel GoodLabel|QLabel OutsideLabel|QPushButton GoodButton");
}

struct GalleryLanguage {
    // Names the folder for the pictures and appears in the printed summary.
    const char *name;
    QByteArray settings; // added to the shipped seed
    bool german;
};

const GalleryLanguage kGerman{"de", "[PROGRAM]\r\nLANGUAGE=2\r\n", true};
// Without settings of its own, this language makes FreshStart write no settings file before the
// launch.
const GalleryLanguage kEnglish{"en", {}, false};

// Holds what one test gathers. LookAt and Look append to findings, and the test judges them only
// at its end, so one run reports all faults instead of stopping at the first.
class WindowGallery : public ShippedStartTest, public ::testing::WithParamInterface<GalleryLanguage> {
protected:
    const ForeignTexts foreign;
    std::vector<Finding> findings;
    QStringList opened;
    QString shots;
    int shot = 0;

    void SetUp() override
    {
        ShippedStartTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so the failure has to be
        // asked for here before going on.
        ASSERT_FALSE(HasFatalFailure());
        const QString dir = qEnvironmentVariable("LUDEX_GALLERY_DIR");
        // If the variable is not set, shots stays empty, and Look takes that as the sign to save
        // no pictures.
        if (!dir.isEmpty()) {
            shots = QDir(dir).filePath(QLatin1String(GetParam().name));
            ASSERT_TRUE(QDir().mkpath(shots));
        }
    }

    // The settings file has to be in place before Launch, which is why tests start the program
    // through here. It gets the whole seed with the language section after it, so the other
    // shipped settings are kept.
    std::unique_ptr<TForm1> FreshStart()
    {
        if (!GetParam().settings.isEmpty()) {
            QFile seed(QDir(programDir).filePath(QStringLiteral("Default/Settings/Ludex.ini")));
            EXPECT_TRUE(seed.open(QIODevice::ReadOnly));
            Write(UserSettingsFile(), seed.readAll() + "\r\n" + GetParam().settings);
        }
        return Launch();
    }

    // The windows' names looked at; with onlyNew, a window already looked at is passed over.
    QSet<QString> seen;
    bool onlyNew = false;

    // Looks at the page in front first and then at each other page that a user could reach. The
    // window is remembered by its own name and not by how it was opened, so onlyNew recognises it
    // under another command as well.
    void LookAt(QWidget *window, const QString &how)
    {
        const QString windowName = window->objectName().isEmpty()
                                       ? QString::fromLatin1(window->metaObject()->className())
                                       : window->objectName();
        if (onlyNew && seen.contains(windowName))
            return;
        seen << windowName;
        const QString name = how + u'/' + windowName;
        opened << name;
        Look(window, name);
        // The other pages of its tabs, each once.
        for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
            if (!tabs->isVisibleTo(window))
                continue;
            const int current = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i)
                if (i != current && tabs->isTabVisible(i) && tabs->isTabEnabled(i)) {
                    tabs->setCurrentIndex(i);
                    Look(window, name + QStringLiteral("#") + tabs->objectName() + QString::number(i));
                }
            // Puts the page back, so that the next tab widget is looked at in the state in which
            // the window opened, and the main window goes on unchanged.
            tabs->setCurrentIndex(current);
        }
    }

    void Look(QWidget *window, const QString &name)
    {
        for (Finding &f : Inspect(window, name, GetParam().german, foreign))
            findings.push_back(std::move(f));
        if (!shots.isEmpty()) {
            // The running number keeps the pictures in the order of looking and their names apart.
            // "Start/X" as the first one becomes "001_Start_X.png", because the slash is replaced
            // on the next line.
            QString file = QStringLiteral("%1_%2.png").arg(++shot, 3, 10, QLatin1Char('0')).arg(name);
            file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
            window->grab().save(QDir(shots).filePath(file));
        }
    }
};

// Looks at each modal window as it comes up and closes it.
class ModalLooker {
public:
    // A command that opens a modal dialog does not return until the dialog is closed. The timer
    // still fires inside the dialog's own event loop, where it looks at the window and then closes
    // it, and so lets the command return.
    explicit ModalLooker(std::function<void(QWidget *)> look)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, look] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            // A window still open at the next timeout is only told to close again, not looked at
            // twice. m_last serves for comparison and is never dereferenced.
            if (modal != m_last) {
                // As the user sees it: after the layouts settled.
                QCoreApplication::processEvents();
                // Handling events may have closed the window or put another one on top. The
                // pointer is compared first, and isVisible() is called only if it is still the
                // active one.
                if (QApplication::activeModalWidget() != modal || !modal->isVisible())
                    return;
                look(modal);
            }
            m_last = modal;
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        // An interval of zero fires as soon as the event loop has nothing else waiting, so no
        // dialog waits for a fixed delay.
        m_timer.start(0);
    }
    QString how;

private:
    QTimer m_timer;
    QWidget *m_last = nullptr;
};

// The panels beside the drawing surface: what a command shows or hides there.
QSet<QWidget *> ShownPanels(TForm1 &form)
{
    QSet<QWidget *> shown;
    QList<QWidget *> parts = form.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // The search above stops at direct children and would see the central widget only as a whole,
    // so the parts inside it are added here.
    if (QWidget *central = form.centralWidget())
        parts << central->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : parts)
        if (w->isVisible())
            shown << w;
    return shown;
}

// Goes through the commands twice, first as the program starts and then with a marked object, and
// after that through the nodes of the configuration. Modal windows are handled by the looker while
// the command runs, other windows by the loop after it.
TEST_P(WindowGallery, EveryWindowShowsWholeCaptionsOfItsLanguage)
{
    auto form = FreshStart();
    ASSERT_TRUE(form);
    form->resize(1600, 1000);
    form->show();
    QCoreApplication::processEvents();

    // The looker reads this by reference, so it must be set before each command for a modal window
    // to be listed under what opened it.
    QString how;
    ModalLooker looker([&](QWidget *modal) { LookAt(modal, how); });
    LookAt(form.get(), QStringLiteral("Start"));

    QStringList commands;
    // Several components may carry the same command; each command is run once, in the order of its
    // first appearance.
    for (const TComponentSpec &c : MainWindowComponents())
        if (c.command && !commands.contains(QLatin1String(c.command)))
            commands << QLatin1String(c.command);
    const auto runAll = [&](const QString &prefix, const std::function<void()> &before) {
    for (const QString &command : commands) {
        // Exit would end the main window that the rest of the run needs.
        if (command == QLatin1String("Exit") || command.startsWith(QLatin1String(ToggleToolbarCommand)))
            continue;
        before();
        how = prefix + command;
        // Taken before the command and compared afterwards: the main window is looked at again
        // only if a panel has appeared or gone. In the marked pass LookAt turns it away, since it
        // has been seen since the start.
        const QSet<QWidget *> docks = ShownPanels(*form);
        form->RunCommand(command);
        QCoreApplication::processEvents();
        // The text-number switch stays off for the windows after it.
        if (LanguagePropertyDialog().ShowTextIds()) {
            LanguagePropertyDialog().SetShowTextIds(false);
            LanguagePropertyDialog().ApplyLanguage();
        }
        // These windows stay open after the command returns. They are closed once looked at, so
        // that they do not turn up again under the next command.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != form.get() && w->isVisible() && !w->isModal()) {
                LookAt(w, command);
                w->close();
            }
        if (ShownPanels(*form) != docks)
            LookAt(form.get(), command);
        // Inside the lambda a failed ASSERT ends only this pass over the commands, not the test.
        ASSERT_TRUE(form->isVisible()) << command.toStdString();
    }
    };
    runAll(QString(), [] {});
    // Again with a marked object: the windows that work on objects open only then.
    onlyNew = true;
    runAll(QStringLiteral("Marked"), [] {
        if (!CurrentJob)
            return;
        // Runs before every command, and an object that is still marked is enough. A new one is
        // added only if an earlier command deleted the object or removed its mark.
        for (int i = 1; i < CurrentJob->Count(); ++i)
            if (CurrentJob->Items(i).Marked)
                return;
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::Rectangle;
        o->XL = o->UXL = 1000;
        o->YL = o->UYL = 1000;
        o->XR = o->UXR = 3000;
        o->YR = o->UYR = 2000;
        // Width and height must agree with the corners set above: 3000 - 1000 = 2000 and 2000 -
        // 1000 = 1000.
        o->Width = 2000;
        o->Height = 1000;
        o->Marked = 1;
        o->UndoChange = 0;
        CurrentJob->AddObject(std::move(o));
    });
    // Windows reached through the configuration are looked at again even if a command has already
    // opened them.
    onlyNew = false;
    // The configuration's nodes open the windows of the settings.
    TPrgConfigDialog &configuration = form->ConfigurationDlg();
    // The number of nodes is not asked for; the first index without a node ends the loop.
    for (int node = 0; configuration.NodeAt(node); ++node) {
        how = QStringLiteral("ConfigurationNode%1").arg(node);
        configuration.OpenNode(node);
        QCoreApplication::processEvents();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != form.get() && w->isVisible() && !w->isModal()) {
                LookAt(w, how);
                w->close();
            }
    }

    std::cout << opened.size() << " windows looked at in " << GetParam().name << ":\n  "
              << opened.join(QStringLiteral("\n  ")).toStdString() << std::endl;
    // Counts the calls of LookAt that were not passed over, so a window opened by two commands
    // counts twice and further tab pages do not count. It guards against a run that passes because
    // hardly anything opened.
    EXPECT_GT(opened.size(), 60);
    QStringList lines;
    for (const Finding &f : findings)
        lines << f.Line();
    lines.removeDuplicates();
    EXPECT_TRUE(lines.isEmpty()) << lines.size() << " faults:\n" << lines.join(u'\n').toStdString();
}

// The print panel's pages in each output mode its device buttons offer: the
// mode names the print page and the device.
TEST_P(WindowGallery, ThePrintPanelShowsEachOutputModeInItsLanguage)
{
    auto form = FreshStart();
    ASSERT_TRUE(form);
    form->resize(1600, 1000);
    form->show();
    QCoreApplication::processEvents();
    auto *panel = qobject_cast<QTabWidget *>(form->Component(QStringLiteral("PrintOutputControl")));
    ASSERT_TRUE(panel);
    // The panel may be hidden at the start. The command is expected to bring it up, and the
    // assertion after it stops the test if it does not.
    if (!panel->isVisible())
        form->RunCommand(QStringLiteral("TextContents"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(panel->isVisible());
    QStringList modes;
    for (const char *name : {"LabelprinterButton", "EngraverButton", "LaserButton", "PrintValentinButton",
                             "MarkerButton", "LudexPDFRadioButton"}) {
        auto *button = qobject_cast<QAbstractButton *>(form->Component(QLatin1String(name)));
        ASSERT_TRUE(button) << name;
        // isHidden() is true only for a button that was itself hidden. One that is out of sight
        // because its page is not in front still counts as offered.
        if (button->isHidden() || !button->isEnabled())
            continue;
        button->click();
        QCoreApplication::processEvents();
        modes << QLatin1String(name);
        // The pages are asked for anew after each click, because the mode decides which of them
        // are shown.
        for (int i = 0; i < panel->count(); ++i)
            if (panel->isTabVisible(i) && panel->isTabEnabled(i)) {
                panel->setCurrentIndex(i);
                QCoreApplication::processEvents();
                // Look gets the panel and not the main window, so positions are checked against
                // the panel's edges and the picture shows the panel alone.
                Look(panel, QStringLiteral("Mode%1#%2").arg(QLatin1String(name)).arg(i));
            }
    }
    std::cout << "modes looked at in " << GetParam().name << ": " << modes.join(u' ').toStdString() << std::endl;
    // Of the six buttons one may be hidden or disabled; with fewer modes the test would prove too
    // little.
    EXPECT_GE(modes.size(), 5);
    QStringList lines;
    for (const Finding &f : findings)
        lines << f.Line();
    lines.removeDuplicates();
    EXPECT_TRUE(lines.isEmpty()) << lines.size() << " faults:\n" << lines.join(u'\n').toStdString();
}

// The texts of one language of the text table (English where it has none).
QSet<QString> TextsOfLanguage(int language)
{
    // Columns of the table: number, German, English, Dutch, Polish, French,
    // Italian, Swedish, Danish; language indices: English, German, Dutch, ...
    static const int column[LanguageCount] = {2, 1, 3, 4, 5, 6, 7, 8};
    QSet<QString> texts;
    QFile file(QStringLiteral(LUDEX_SOURCE_DIR "/data/language_texts.tsv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QStringList cells = QString::fromUtf8(raw).split(u'\t');
        if (cells.size() < 3 || cells[0].startsWith(u'#'))
            continue;
        // value() gives an empty text where a row has no such column, and the English cell then
        // takes its place. That cell exists, because shorter rows were skipped above. Index 0
        // reads column 2 and index 1 column 1, as English and German are swapped in the table.
        const QString own = cells.value(column[language]);
        texts << Plain(own.trimmed().isEmpty() ? cells[2] : own);
    }
    return texts;
}

// Column captions shown whole (a text of the language, not cut short, and
// as wide as the header needs) and a window as wide as its title.
std::vector<Finding> InspectCaptionWidths(QWidget *window, const QString &windowName, const QSet<QString> &texts)
{
    std::vector<Finding> out;
    if (window->width() < WindowTitleWidth(window->windowTitle()))
        out.push_back({windowName, QStringLiteral("title"),
                       QStringLiteral("cut off (%1 of %2 px)").arg(window->width()).arg(WindowTitleWidth(window->windowTitle())),
                       window->windowTitle()});
    for (QHeaderView *header : window->findChildren<QHeaderView *>()) {
        // Row headers, headers out of sight and headers without a model have no column captions to
        // check.
        if (!header->isVisibleTo(window) || header->orientation() != Qt::Horizontal || !header->model())
            continue;
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QString caption = header->model()->headerData(c, Qt::Horizontal).toString();
            if (caption.trimmed().isEmpty())
                continue;
            // The header is reported under the view it belongs to, together with the column's
            // index in the model, which stays the same if columns are moved.
            const QString control = NameOf(header->parentWidget()) + QStringLiteral(" column %1").arg(c);
            // A caption shortened in the code fits its column and would pass the width check. It
            // is found here because the shortened form is no text of the table.
            if (!texts.contains(Plain(caption)))
                out.push_back({windowName, control, QStringLiteral("cut text"), caption});
            if (header->sectionSize(c) < header->sectionSizeHint(c))
                out.push_back({windowName, control,
                               QStringLiteral("cut off (%1 of %2 px)").arg(header->sectionSize(c)).arg(header->sectionSizeHint(c)),
                               caption});
        }
    }
    return out;
}

// The text windows in each of the eight languages: the text table editor,
// the column caption window of the text list and its separator lines.
class TextWindowsGallery : public ShippedStartTest, public ::testing::WithParamInterface<int> {};

// Opens three windows by command and checks only titles and column headers, each window on all its
// reachable tab pages. Unlike the gallery above, it sees nothing but modal windows, since the
// looker is the only one to call look.
TEST_P(TextWindowsGallery, CaptionsAndTitlesFit)
{
    const int language = GetParam();
    QFile seed(QDir(programDir).filePath(QStringLiteral("Default/Settings/Ludex.ini")));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    // The settings hold a language code, which differs from the index used here, so it is
    // converted before it is written.
    Write(UserSettingsFile(), seed.readAll() + "\r\n[PROGRAM]\r\nLANGUAGE="
                                  + QByteArray::number(LanguageCodeFromIndex(language)) + "\r\n");
    auto form = Launch();
    ASSERT_TRUE(form);
    // Makes sure the program took the language over; otherwise the widths of another language
    // would be measured and compared with the wrong texts.
    ASSERT_EQ(LanguagePropertyDialog().Options().LanguageIndex(), language);
    form->resize(1600, 1000);
    form->show();
    QCoreApplication::processEvents();

    QString shots = qEnvironmentVariable("LUDEX_GALLERY_DIR");
    if (!shots.isEmpty()) {
        // The folder is named after the language's file, up to the first dot and in lower case.
        shots = QDir(shots).filePath(QString::fromLatin1(Languages[std::size_t(language)].fileName).section(u'.', 0, 0).toLower());
        ASSERT_TRUE(QDir().mkpath(shots));
    }
    const QSet<QString> texts = TextsOfLanguage(language);
    std::vector<Finding> findings;
    QStringList opened;
    QString how;
    const auto look = [&](QWidget *window, const QString &name) {
        opened << name;
        for (Finding &f : InspectCaptionWidths(window, name, texts))
            findings.push_back(std::move(f));
        // The "#" before a page number is replaced in a copy of the name, so the list of opened
        // windows keeps it.
        if (!shots.isEmpty())
            window->grab().save(QDir(shots).filePath(QString(name).replace(u'#', u'_') + QStringLiteral(".png")));
    };
    ModalLooker looker([&](QWidget *modal) {
        look(modal, how);
        for (QTabWidget *tabs : modal->findChildren<QTabWidget *>()) {
            if (!tabs->isVisibleTo(modal))
                continue;
            const int current = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i)
                if (i != current && tabs->isTabVisible(i) && tabs->isTabEnabled(i)) {
                    tabs->setCurrentIndex(i);
                    // Lets the layout of the new page settle before its columns are measured.
                    QCoreApplication::processEvents();
                    look(modal, how + QStringLiteral("#%1").arg(i));
                }
            tabs->setCurrentIndex(current);
        }
    });
    for (const char *command : {"TextEditor", "ColumnNames", "SheetProperties"}) {
        how = QLatin1String(command);
        form->RunCommand(how);
        QCoreApplication::processEvents();
    }
    // Three windows alone give three looks, so their tab pages must supply the rest.
    EXPECT_GE(opened.size(), 6) << opened.join(u' ').toStdString();
    QStringList lines;
    for (const Finding &f : findings)
        lines << f.Line();
    lines.removeDuplicates();
    EXPECT_TRUE(lines.isEmpty()) << lines.size() << " faults:\n" << lines.join(u'\n').toStdString();
}

// Range leaves out its end, so the indices run from 0 to LanguageCount - 1, which are also the
// valid places in the column table of TextsOfLanguage.
INSTANTIATE_TEST_SUITE_P(EightLanguages, TextWindowsGallery, ::testing::Range(0, LanguageCount),
                         [](const auto &info) {
                             // The name of a case may hold only letters, digits and underscores,
                             // so the file name is cut at its first dot.
                             return QString::fromLatin1(Languages[std::size_t(info.param)].fileName)
                                 .section(u'.', 0, 0)
                                 .toStdString();
                         });

// Both tests of the gallery run once in each language, which makes four cases.
INSTANTIATE_TEST_SUITE_P(BothLanguages, WindowGallery, ::testing::Values(kGerman, kEnglish),
                         [](const auto &info) { return std::string(info.param.german ? "German" : "English"); });

} // namespace
} // namespace lx::test
