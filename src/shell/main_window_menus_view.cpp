// Building the main window from its component table: menus, toolbars,
// popup menus, the text-list tab with the print pages, the central area,
// the status bar and the tray icon; and the toolbars' visibility and
// positions.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIconEngine>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include "texts/text_list_grid_view.h"
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "i18n/language_text_store.h"
#include "platform/ini_file.h"
#include "shell/command_icons.h"
#include "shell/icon_picture_cache.h"
#include "shell/deferred_icon_engine.h"
#include "shell/main_window.h"
#include "shell/main_window_layout.h"
#include "shell/main_window_texts.h"
#include "editor/drawing_area_widget.h"
#include "editor/drawing_surface_widget.h"
#include "editor/ruler_widget.h"
#include "shell/shell_state.h"
#include "shell/toolbar_positions.h"

namespace lx {

namespace {

// Runs a command when a label or other plain widget is clicked or
// double-clicked.
class ClickCommand : public QObject {
public:
    // The filter hangs itself on its QObject parent. The callers here pass the watched widget as
    // that parent, so filter and widget end together and a widget captured in the command is still
    // there when it runs.
    ClickCommand(QEvent::Type trigger, std::function<void()> run, QObject *parent)
        : QObject(parent), m_trigger(trigger), m_run(std::move(run))
    {
    }

    // Compares the event type alone, neither the button nor the position. With MouseButtonRelease
    // as trigger, a release of the right button runs the command as well.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_trigger)
            m_run();
        // False lets the event go on to the widget, so an edit field still takes its focus and a
        // grid its click after the command has run.
        return false;
    }

private:
    QEvent::Type m_trigger;
    std::function<void()> m_run;
};

// Holds the place of a part made when first shown, and makes it then.
class ShowTrigger : public QWidget {
public:
    // The function is expected to put the real part in this widget's place. The text-list grid is
    // made this way, by looking its component up by name.
    explicit ShowTrigger(std::function<void()> make) : m_make(std::move(make)) {}

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // The function is taken out of the member before it runs. Making the part can hide or show
        // this widget again, and a second show event then finds nothing to run.
        if (const std::function<void()> make = std::exchange(m_make, nullptr))
            make();
    }

private:
    std::function<void()> m_make;
};

// A toolbar hidden at start: its buttons are made when it is first shown,
// as building and polishing buttons nobody sees slowed the start. Its
// actions and widgets exist from the start, so commands, rights and texts
// reach them as on any other toolbar.
class LazyToolBar : public QToolBar {
public:
    using QToolBar::QToolBar;

    // Steps run in the order they were handed in, which gives the buttons the order of the table.
    // A step handed in after the toolbar was first shown waits for the next setVisible(true).
    void Defer(std::function<void()> step) { m_steps.push_back(std::move(step)); }
    void setVisible(bool visible) override
    {
        // The list is emptied before the first step runs, so later showings add no button twice.
        // The steps come before the base call, so the toolbar appears with its buttons already in
        // it. Hiding leaves the steps waiting.
        if (visible)
            for (const std::function<void()> &step : std::exchange(m_steps, {}))
                step();
        QToolBar::setVisible(visible);
    }

private:
    std::vector<std::function<void()>> m_steps;
};

// A null pointer gives a null string, so callers can use isEmpty() for rows of the table without
// caption or hint.
QString Utf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// The icon of a toolbar button: a rounded tile with the first letters of
// its caption, in the colour of its toolbar. The program ships no pictures.
// The tile is kept in the picture cache under its letters, colour and the
// window font: a start then loads no font of its own for the tiles.
QIcon TileIcon(const QString &caption, const QColor &colour, const TIconPictureCache &pictures)
{
    // Takes the first character of up to two words and skips words that start with a sign. "&Save
    // as" gives "SA", and "Cut / paste" gives "CP" because the slash is passed over.
    QString letters;
    for (const QString &word : QString(caption).remove(u'&').split(u' ', Qt::SkipEmptyParts)) {
        if (letters.size() >= 2)
            break;
        if (word.at(0).isLetterOrNumber())
            letters += word.at(0).toUpper();
    }
    // Fewer than two initials: the first two characters of the caption without spaces are used
    // instead, the first in upper case. "&Open" gave just "O" above and now becomes "Op". An empty
    // caption leaves the letters empty and the tile blank.
    if (letters.size() < 2) {
        const QString plain = QString(caption).remove(u'&').remove(u' ');
        letters = plain.left(2);
        if (!letters.isEmpty())
            letters[0] = letters[0].toUpper();
    }
    // The font is part of the key below as well as of the drawing. After a change of the
    // application font the key differs, so a tile drawn in the old font is not taken for the new
    // one.
    const QFont windowFont = QGuiApplication::font();
    // The cache adds the size and the Qt version itself.
    const QByteArray source = "tile\n" + letters.toUtf8() + '\n' + colour.name(QColor::HexArgb).toLatin1() + '\n'
                              + windowFont.toString().toUtf8();
    const QImage tile = pictures.Picture(source, QSize(24, 24), [&] {
        // Drawn at 24 by 24 pixels. The rectangle starts at 1.5 and is 21 wide, so the outline of
        // one pixel covers 1 to 2 on the left and 22 to 23 on the right, on whole pixels and
        // inside the image.
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour.darker(150), 1));
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
        p.setPen(Qt::white);
        QFont font = windowFont;
        // Two letters need the smaller size to fit the tile; a single one, from a caption of one
        // character, can be larger.
        font.setPixelSize(letters.size() > 1 ? 10 : 13);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, letters);
        p.end();
        return image;
    });
    return QIcon(QPixmap::fromImage(tile));
}

// The theme's picture of a button from the icon table (its name kept in
// the action's "iconName"), else the drawn tile.
void SetButtonIcon(QAction *action, const TCommandIcons &icons,
                   const std::shared_ptr<const TIconPictureCache> &pictures, const QString &component,
                   const QString &command, const QString &caption, const QColor &colour);

// A picture from an SVG file, as Qt's SVG icons show it, but drawn once
// per size (or read from the user's cache) instead of parsing the file for
// every size and mode; the other modes are made from it by the style.
class SvgPictureEngine : public QIconEngine {
public:
    SvgPictureEngine(QString file, std::shared_ptr<const TIconPictureCache> pictures)
        : m_file(std::move(file)), m_pictures(std::move(pictures))
    {
    }

    // Answers from m_made when this size and mode were asked for before. The on/off state is
    // ignored, so a checked button has the same picture as an unchecked one.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        const auto key = std::make_tuple(size.width(), size.height(), int(mode));
        if (const auto it = m_made.find(key); it != m_made.end())
            return it->second;
        QPixmap made;
        // Normal is the one mode that reads the file or the cache. The others call this method
        // again for Normal and let the style change the result, so asking for Disabled first fills
        // two entries.
        if (mode == QIcon::Normal) {
            const QImage image = m_pictures->Picture(m_file, size);
            if (!image.isNull())
                made = QPixmap::fromImage(image);
        } else {
            made = pixmap(size, QIcon::Normal, QIcon::Off);
            if (!made.isNull()) {
                QStyleOption option(0);
                option.palette = QGuiApplication::palette();
                const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, made, &option);
                // When the style returns nothing for the mode, the normal picture is kept, so the
                // button does not lose its icon.
                if (!generated.isNull())
                    made = generated;
            }
        }
        // A null result is stored too: a file that cannot be drawn is tried once per size and
        // mode, not at each repaint. SetButtonIcon relies on the null pixmap to choose the tile.
        m_made.emplace(key, made);
        return made;
    }
    // Reports the size of the picture really made, and an empty size when there is none, so Qt
    // does not reserve room for a picture that failed.
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap made = pixmap(size, mode, state);
        return made.isNull() ? QSize() : made.size();
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The rectangle is in logical units while the picture is wanted in device pixels. A 22 by
        // 22 button on a screen with ratio 2 asks for 44 by 44, which is then drawn into the 22 by
        // 22 rectangle and stays sharp.
        QSize size = rect.size();
        if (painter->device())
            size *= painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(size, mode, state));
    }
    QString key() const override { return QStringLiteral("SvgPictureEngine"); }
    // The copy shares the picture cache through the shared pointer but has its own map, starting
    // with the pixmaps made so far.
    QIconEngine *clone() const override { return new SvgPictureEngine(*this); }

private:
    QString m_file;
    std::shared_ptr<const TIconPictureCache> m_pictures;
    std::map<std::tuple<int, int, int>, QPixmap> m_made;
};

// Keyed by the toolbar's component name, so a toolbar renamed in the table must be renamed here
// too or it falls to the grey at the end. That grey also serves parents that are not toolbars,
// such as the menu holding the machine menu.
QColor ToolbarColour(const QString &toolbar)
{
    static const std::map<QString, QColor> colours = {
        {QStringLiteral("DefaultToolbar"), QColor(52, 101, 164)},
        {QStringLiteral("ExtendedToolbar"), QColor(78, 154, 6)},
        {QStringLiteral("PlateInfToolbar"), QColor(117, 80, 123)},
        {QStringLiteral("FileInfToolbar"), QColor(117, 80, 123)},
        {QStringLiteral("Toolbar973"), QColor(206, 92, 0)},
        {QStringLiteral("ToolBar976"), QColor(92, 53, 102)},
        {QStringLiteral("EditToolbar"), QColor(143, 89, 2)},
        {QStringLiteral("Toolbar974"), QColor(32, 74, 135)},
        {QStringLiteral("Toolbar971"), QColor(78, 154, 6)},
        {QStringLiteral("MirrorToolbar"), QColor(164, 0, 0)},
        {QStringLiteral("Toolbar972"), QColor(85, 87, 83)},
        {QStringLiteral("CompactToolBar"), QColor(206, 92, 0)},
        {QStringLiteral("LaserToolBar"), QColor(204, 0, 0)},
        {QStringLiteral("MatrixToolbar"), QColor(52, 101, 164)},
        {QStringLiteral("FontToolbar"), QColor(92, 53, 102)},
    };
    const auto it = colours.find(toolbar);
    return it != colours.end() ? it->second : QColor(85, 87, 83);
}

void SetButtonIcon(QAction *action, const TCommandIcons &icons,
                   const std::shared_ptr<const TIconPictureCache> &pictures, const QString &component,
                   const QString &command, const QString &caption, const QColor &colour)
{
    // The file is looked up now and its path copied into the function below, as are caption and
    // colour. The icon table is a local of BuildComponents and is gone when the icon is drawn
    // later.
    const QString file = icons.IconFile(component, command);
    // Set just when the table has a picture, so an action without the property is one that shows
    // its tile.
    if (!file.isEmpty())
        action->setProperty("iconName", icons.IconName(component, command));
    // A picture that does not draw falls back to the tile.
    action->setIcon(QIcon(new DeferredIconEngine([file, caption, colour, pictures] {
        // Tried at 22 by 22, the icon size BuildComponents gives its toolbars. The trial pixmap
        // stays in the engine's map, so it is not wasted when the button is painted at that size.
        if (!file.isEmpty()) {
            QIcon icon(new SvgPictureEngine(file, pictures));
            if (!icon.pixmap(QSize(22, 22)).isNull())
                return icon;
        }
        return TileIcon(caption, colour, *pictures);
    })));
}

// None and Panel also come out as the top area. BuildComponents keeps Panel toolbars away from
// this function, since they go into the text-list tab's layout instead of a dock.
Qt::ToolBarArea QtArea(ToolbarArea area)
{
    switch (area) {
    case ToolbarArea::Left: return Qt::LeftToolBarArea;
    case ToolbarArea::Right: return Qt::RightToolBarArea;
    case ToolbarArea::Bottom: return Qt::BottomToolBarArea;
    default: return Qt::TopToolBarArea;
    }
}

// The words written to the ini file for the four docks. DockArea is the way back, so a word
// changed in one must change in the other, and positions already stored would lose their dock.
QString DockName(Qt::ToolBarArea area)
{
    switch (area) {
    case Qt::LeftToolBarArea: return QStringLiteral("Left");
    case Qt::RightToolBarArea: return QStringLiteral("Right");
    case Qt::BottomToolBarArea: return QStringLiteral("Bottom");
    default: return QStringLiteral("Top");
    }
}

// An unknown or missing word means the top dock, so a damaged entry still puts the toolbar
// somewhere the user can see it.
Qt::ToolBarArea DockArea(const QString &name)
{
    if (name == QLatin1String("Left"))
        return Qt::LeftToolBarArea;
    if (name == QLatin1String("Right"))
        return Qt::RightToolBarArea;
    if (name == QLatin1String("Bottom"))
        return Qt::BottomToolBarArea;
    return Qt::TopToolBarArea;
}

// The print panel's pages in the width the panel has: a page wider than
// that (the device page, a long printer name) scrolls sideways instead of
// pushing the splitter, whose edge only the user's drag moves. As high as
// the pages, with room for the scroll bar only while it shows.
class SidewaysScroller : public QScrollArea {
public:
    // The content is usually a tab widget whose pages are still to come: BuildComponents wraps it
    // when it meets the page control and adds the pages from later rows. For any other content the
    // height simply follows the content.
    explicit SidewaysScroller(QWidget *content)
    {
        setObjectName(QStringLiteral("PrintOutputScroller"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Ignored makes the layout pay no attention to the width in sizeHint(), which grows with
        // the widest page. Without it a long printer name would push the splitter.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setWidget(content);
        if (auto *tabs = qobject_cast<QTabWidget *>(content))
            connect(tabs, &QTabWidget::currentChanged, this, [this] { FollowCurrentPage(); });
    }

    QSize sizeHint() const override { return {widget()->sizeHint().width(), NeededHeight()}; }
    // The tallest page asked as the least height grew the main window past
    // the screen's edge: below its height the pages scroll instead.
    QSize minimumSizeHint() const override { return {0, std::min(NeededHeight(), LeastHeight())}; }

protected:
    void showEvent(QShowEvent *event) override
    {
        // Pages added after the first do not change the current page, so no signal has adjusted
        // them yet. This brings their size policies in line before the area is first laid out on
        // screen.
        FollowCurrentPage();
        QScrollArea::showEvent(event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        const bool scrolled = m_scrolled;
        // Decides whether the sideways scroll bar is needed by comparing the least width of the
        // pages with the new width. NeededHeight() adds the bar's height from this flag.
        m_scrolled = widget()->minimumSizeHint().width() > event->size().width();
        QScrollArea::resizeEvent(event);
        // The layout is asked again just when the bar comes or goes. Asking at each resize would
        // start another layout pass, which can resize this widget again.
        if (scrolled != m_scrolled)
            updateGeometry();
    }

private:
    // As high as the page shown, not the tallest: the Print page keeps its
    // button in view where the device page would scroll.
    void FollowCurrentPage()
    {
        auto *tabs = qobject_cast<QTabWidget *>(widget());
        if (!tabs)
            return;
        // A page with the vertical policy Ignored counts with height 0 in the tab widget's size
        // hint. With pages of 200, 500 and 300 and the first one current, the hint comes from the
        // 200 instead of the 500. The policy has to be set back to Preferred for the page that
        // becomes current.
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget *page = tabs->widget(i);
            QSizePolicy policy = page->sizePolicy();
            policy.setVerticalPolicy(i == tabs->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
            page->setSizePolicy(policy);
        }
        // The tab widget must drop its remembered hint first, then this area announces its own,
        // which is computed from it.
        tabs->updateGeometry();
        updateGeometry();
    }
    int NeededHeight() const
    {
        const int bar = m_scrolled ? horizontalScrollBar()->sizeHint().height() : 0;
        // The larger of wish and minimum, because the minimum of some content can exceed its hint.
        // The bar is added on top so that it does not cover the last line of the page.
        return std::max(widget()->sizeHint().height(), widget()->minimumSizeHint().height()) + bar;
    }
    // The tabs and a few lines of the page.
    int LeastHeight() const
    {
        const auto *tabs = qobject_cast<const QTabWidget *>(widget());
        const int bar = tabs ? tabs->tabBar()->sizeHint().height() : 0;
        // With a tab bar of 30, text lines of 16 and a scroll bar of 14 this gives 30 + 64 + 14 =
        // 108. The scroll bar is counted whether it shows or not, so the minimum does not jump
        // when it appears.
        return bar + 4 * fontMetrics().height() + horizontalScrollBar()->sizeHint().height();
    }

    bool m_scrolled = false;
};

// Places widgets on a page: a label starts a row, its field follows it;
// buttons of one kind share a row. A choice of options wraps after three:
// in one row the last ones (the output modes' "PDF") stood past the
// panel's width, reached only by scrolling sideways.
class PageFiller {
public:
    // The layout is given the page as parent, so it becomes the page's own layout, and the widgets
    // added to it become children of the page.
    explicit PageFiller(QWidget *page) : m_layout(new QVBoxLayout(page)) {}

    void Add(QWidget *widget, ComponentKind kind)
    {
        // Edit and combo box are fields: they join the row that is open, whatever stands in it.
        // Label, Edit, Edit makes one row, and a CheckBox after them opens the next because its
        // kind differs from the last one.
        const bool field = kind == ComponentKind::Edit || kind == ComponentKind::ComboBox;
        // Five radio buttons in a run give a row of three and a row of two. The count covers all
        // widgets of the row, which works because the first radio button after another kind opens
        // a row of its own.
        const bool wrap = kind == ComponentKind::RadioButton && m_inRow >= kOptionsInRow;
        if (!m_row || (!field && kind != m_lastKind) || kind == ComponentKind::Label || wrap) {
            // The stretch closes the row that is left, pushing its widgets to the left edge. The
            // last row has no successor to do this, so Finish() does it.
            if (m_row)
                m_row->addStretch();
            m_row = new QHBoxLayout;
            m_layout->addLayout(m_row);
            m_inRow = 0;
        }
        m_row->addWidget(widget);
        ++m_inRow;
        m_lastKind = kind;
    }

    // To be called once, after the last Add(). The stretch at the end of the page collects the
    // spare height below the rows instead of spreading them apart.
    void Finish()
    {
        if (m_row)
            m_row->addStretch();
        m_layout->addStretch();
    }

    QVBoxLayout *Layout() const { return m_layout; }

private:
    QVBoxLayout *m_layout;
    QHBoxLayout *m_row = nullptr;
    // The start value is never compared to a real predecessor: without an open row the first
    // widget begins one in any case.
    ComponentKind m_lastKind = ComponentKind::Label;
    int m_inRow = 0;
    static constexpr int kOptionsInRow = 3;
};

} // namespace

// Gives the object its name and enters it in the component table. Whatever is to be found by name
// later goes through here, also the drawing area, the status bar parts and the tray menu's items.
void TForm1::Register(const QString &name, QObject *object)
{
    object->setObjectName(name);
    m_components.insert(name, object);
}

void TForm1::ConnectCommand(QAction *action, const QString &command)
{
    connect(action, &QAction::triggered, this, [this, action, command] {
        // Text and hint are read when the action is triggered, not when it is connected, so a
        // change of language is followed. Qt's iconText() is by default the text without "&" and
        // "...": an action "&Open..." differs from it and hands over its text, while a plain
        // "Open" is equal and hands over its tooltip.
        const QString hint = action->toolTip();
        RunCommand(command, action->text().isEmpty() || action->text() == action->iconText() ? hint : action->text());
    });
}

void TForm1::BuildComponents()
{
    // These maps hold the parents met so far and live just for this call. A row finds its parent
    // by name in them, which is why the table must list parents before children: a child that
    // comes too early is created and registered but placed nowhere.
    QHash<QString, QMenu *> menus;
    QHash<QString, QToolBar *> toolbars;
    QHash<QString, QTabWidget *> pageControls;
    std::map<QString, std::unique_ptr<PageFiller>> pages;
    QWidget *textListPanel = nullptr;
    QHBoxLayout *panelHeader = nullptr;
    QHBoxLayout *panelToolbars = nullptr;
    QVBoxLayout *panelLayout = nullptr;
    // An exclusive group for the checkable buttons of Toolbar973: pressing one releases the one
    // that was down.
    auto *tools = new QActionGroup(this);
    tools->setExclusive(true);
    TCommandIcons icons;
    icons.Load(ProgramIconFolder());
    // Shared, because the icon functions and picture engines keep the cache after this function
    // has returned.
    const auto pictures = std::make_shared<const TIconPictureCache>(DefaultIconPictureFolder());

    menuBar()->setObjectName(QStringLiteral("MenuToolBar"));

    for (const TComponentSpec &c : MainWindowComponents()) {
        const QString name = QString::fromLatin1(c.name);
        const QString parent = c.parent ? QString::fromLatin1(c.parent) : QString();
        const QString caption = Utf8(c.caption);
        // Some hints are menu captions; a tooltip shows no mnemonic.
        const QString hint = WithoutMnemonics(Utf8(c.hint));
        const QString command = c.command ? QString::fromLatin1(c.command) : QString();
        // Each lookup gives null when the parent is of another kind. The cases below test these
        // pointers to choose between menu, toolbar and page.
        QMenu *parentMenu = menus.value(parent);
        QToolBar *parentToolbar = toolbars.value(parent);
        PageFiller *page = pages.count(parent) ? pages[parent].get() : nullptr;

        // Now, or when a toolbar hidden at start is first shown.
        auto *lazyToolbar = dynamic_cast<LazyToolBar *>(parentToolbar);
        // Keeps one path for both kinds of toolbar. A step may run long after this loop, so it
        // must capture pointers and names by value; a reference to a loop variable would be dead
        // by then.
        const auto onToolbar = [lazyToolbar](std::function<void()> step) {
            if (lazyToolbar)
                lazyToolbar->Defer(std::move(step));
            else
                step();
        };

        // A widget goes into its toolbar, its page or the text-list panel.
        const auto place = [&](QWidget *widget) {
            // The toolbar is tested first, then the page, then the header row of the text-list
            // panel. The header row exists once the Panel row of the table has been handled.
            if (parentToolbar) {
                // Owned by its toolbar until it is placed there.
                if (lazyToolbar)
                    widget->setParent(parentToolbar);
                onToolbar([parentToolbar, widget] { parentToolbar->addWidget(widget); });
            }
            else if (page)
                page->Add(widget, c.kind);
            else if (parent == QLatin1String("TextListTabPanel") && panelHeader)
                panelHeader->addWidget(widget);
        };

        switch (c.kind) {
        case ComponentKind::Toolbar: {
            // The menu bar is Qt's own, not a QToolBar. Leaving the case here keeps it out of
            // m_toolbars, so its position is neither saved nor loaded.
            if (name == QLatin1String("MenuToolBar")) {
                Register(name, menuBar());
                menuBar()->setWindowTitle(caption);
                break;
            }
            // A toolbar inside the text-list tab is built at once even when it is hidden. For
            // docked ones the flag decides: Hidden and Break together are 0x05, which makes the
            // toolbar lazy here and starts a new row below.
            const bool lazy = (c.flags & ComponentFlag::Hidden) && c.area != ToolbarArea::Panel;
            QToolBar *toolbar = lazy ? new LazyToolBar(caption, this) : new QToolBar(caption, this);
            Register(name, toolbar);
            toolbars.insert(name, toolbar);
            m_toolbars.insert(name, toolbar);
            toolbar->setIconSize(QSize(22, 22));
            if (c.area == ToolbarArea::Panel) {
                if (panelToolbars)
                    panelToolbars->addWidget(toolbar);
            } else {
                // The break has to be added before the toolbar, as Qt appends both to the end of
                // the dock.
                if (c.flags & ComponentFlag::Break)
                    addToolBarBreak(QtArea(c.area));
                addToolBar(QtArea(c.area), toolbar);
            }
            // Goes through setVisible(false), so the deferred steps of a lazy toolbar stay
            // waiting.
            if (c.flags & ComponentFlag::Hidden)
                toolbar->hide();
            break;
        }
        case ComponentKind::Menu: {
            auto *menu = new QMenu(caption, this);
            menu->setObjectName(name);
            menus.insert(name, menu);
            QAction *action = menu->menuAction();
            // What is registered is the menu's action, not the menu. Showing, enabling and
            // translating by name therefore work as for an ordinary item, while child rows reach
            // the QMenu through the local map.
            Register(name, action);
            if (!hint.isEmpty())
                action->setToolTip(hint);
            if (parent == QLatin1String("MenuToolBar")) {
                menuBar()->addMenu(menu);
            } else if (parentMenu) {
                // The machine menu shows a picture (the table's, else a
                // tile) and gives it to its entries.
                if (name == QLatin1String("TBSubmenuItem3"))
                    SetButtonIcon(action, icons, pictures, name, QString(), caption, ToolbarColour(parent));
                parentMenu->addMenu(menu);
            } else if (parentToolbar) {
                // A button with a menu: a click runs its command, the arrow
                // opens the menu.
                SetButtonIcon(action, icons, pictures, name, command, caption, ToolbarColour(parent));
                onToolbar([parentToolbar, action] {
                    parentToolbar->addAction(action);
                    // The button exists only once the action is on the toolbar, so its popup mode
                    // has to be set in the same step.
                    if (auto *button = qobject_cast<QToolButton *>(parentToolbar->widgetForAction(action)))
                        button->setPopupMode(QToolButton::MenuButtonPopup);
                });
                // Just the toolbar button gets its command connected. In a menu or the menu bar
                // this action does no more than open its submenu.
                if (!command.isEmpty())
                    ConnectCommand(action, command);
            }
            if (c.flags & ComponentFlag::Hidden)
                action->setVisible(false);
            break;
        }
        case ComponentKind::Item:
        case ComponentKind::CheckItem:
        case ComponentKind::LabelItem: {
            auto *action = new QAction(caption, this);
            Register(name, action);
            if (!hint.isEmpty())
                action->setToolTip(hint);
            if (c.kind == ComponentKind::CheckItem)
                action->setCheckable(true);
            if (c.kind == ComponentKind::LabelItem) {
                QFont font = action->font();
                font.setBold(true);
                action->setFont(font);
                // A caption line is disabled so that it cannot be chosen.
                action->setEnabled(false);
            }
            if (parentToolbar) {
                // The hint is preferred for the tile's letters, since it may say more than the
                // caption. The same text has no effect when the icon table has a picture that
                // draws.
                SetButtonIcon(action, icons, pictures, name, command, hint.isEmpty() ? caption : hint, ToolbarColour(parent));
                onToolbar([parentToolbar, action] { parentToolbar->addAction(action); });
            } else if (parentMenu) {
                parentMenu->addAction(action);
            }
            // The group has an effect on checkable actions, so the rows of this toolbar that are
            // to exclude each other must be of the kind CheckItem.
            if (parent == QLatin1String("Toolbar973"))
                tools->addAction(action);
            if (!command.isEmpty())
                ConnectCommand(action, command);
            if (c.flags & ComponentFlag::Hidden)
                action->setVisible(false);
            if (c.flags & ComponentFlag::Disabled)
                action->setEnabled(false);
            break;
        }
        case ComponentKind::SharedItem:
            // The same QAction is put on a second place, so its tick, its enabled state and its
            // texts agree in both. The row that creates it must come earlier in the table;
            // otherwise nothing is found and the toolbar goes without it.
            if (parentToolbar)
                if (QAction *action = Action(name)) {
                    // An action that has an icon already keeps it. One from a menu gets its icon
                    // here, in the colour of the toolbar that shows it.
                    if (action->icon().isNull()) {
                        const TComponentSpec *item = FindMainWindowComponent(c.name);
                        const QString itemCommand =
                            item && item->command ? QString::fromLatin1(item->command) : QString();
                        SetButtonIcon(action, icons, pictures, name, itemCommand, action->text(), ToolbarColour(parent));
                    }
                    onToolbar([parentToolbar, action] { parentToolbar->addAction(action); });
                }
            break;
        case ComponentKind::Separator: {
            // Separators carry their name as object name but are not registered.
            if (parentMenu)
                parentMenu->addSeparator()->setObjectName(name);
            else if (parentToolbar)
                onToolbar([parentToolbar, name] { parentToolbar->addSeparator()->setObjectName(name); });
            break;
        }
        case ComponentKind::PopupMenu: {
            auto *menu = new QMenu(this);
            Register(name, menu);
            // Entered in both maps: the local one lets the following rows add their items,
            // m_popups serves lookups after the window is built.
            menus.insert(name, menu);
            m_popups.insert(name, menu);
            break;
        }
        case ComponentKind::PageControl: {
            auto *tabs = new QTabWidget(this);
            Register(name, tabs);
            pageControls.insert(name, tabs);
            // The print pages go into the panel inside a scroller. The main page control is just
            // remembered here and placed by BuildCentralArea, so that has to run after this
            // function.
            if (parent == QLatin1String("TextListTabPanel") && panelLayout)
                panelLayout->addWidget(name == QLatin1String("PrintOutputControl") ? new SidewaysScroller(tabs)
                                                                                     : static_cast<QWidget *>(tabs));
            else if (name == QLatin1String("ListPageControl"))
                m_listPages = tabs;
            break;
        }
        case ComponentKind::Page: {
            auto *widget = new QWidget;
            Register(name, widget);
            if (QTabWidget *tabs = pageControls.value(parent)) {
                const int index = tabs->addTab(widget, caption);
                // A hidden page keeps its index and its widgets. Only its tab is switched off, so
                // its components can still be found and filled.
                if (c.flags & ComponentFlag::Hidden)
                    tabs->setTabVisible(index, false);
            }
            // The two list sheets get a bare layout because they hold one large part each, not
            // rows of fields. The Panel case adds to its parent's layout without testing it, so
            // each page must have one by then, and a PageFiller makes one as well.
            if (name != QLatin1String("TextListTabSheet") && name != QLatin1String("ObjectListTabSheet"))
                pages[name] = std::make_unique<PageFiller>(widget);
            else
                new QVBoxLayout(widget);
            break;
        }
        case ComponentKind::Panel: {
            textListPanel = new QWidget;
            Register(name, textListPanel);
            if (auto *parentWidget = qobject_cast<QWidget *>(Component(parent)))
                parentWidget->layout()->addWidget(textListPanel);
            // From top to bottom: the header row with labels and buttons, the row of panel
            // toolbars, then the page controls and the grid in the order of the table.
            panelLayout = new QVBoxLayout(textListPanel);
            panelHeader = new QHBoxLayout;
            panelToolbars = new QHBoxLayout;
            panelLayout->addLayout(panelHeader);
            panelLayout->addLayout(panelToolbars);
            break;
        }
        case ComponentKind::Label: {
            auto *label = new QLabel(caption);
            Register(name, label);
            if (parentToolbar)
                label->setContentsMargins(4, 0, 4, 0);
            if (!hint.isEmpty())
                label->setToolTip(hint);
            if (!command.isEmpty()) {
                // These two commands run at a single click, the others on labels need a double
                // click. A new command for a label gets the double click unless it is named here.
                const QEvent::Type trigger = (command == QLatin1String("FileNameClick")
                                              || command == QLatin1String("MaterialClick"))
                                                 ? QEvent::MouseButtonRelease
                                                 : QEvent::MouseButtonDblClick;
                // The label's text is read at the click, so the command gets what the label shows
                // then and not its built-in caption.
                label->installEventFilter(
                    new ClickCommand(trigger, [this, command, label] { RunCommand(command, label->text()); }, label));
                label->setCursor(Qt::PointingHandCursor);
            }
            place(label);
            break;
        }
        case ComponentKind::Edit: {
            auto *edit = new QLineEdit(caption);
            Register(name, edit);
            // The print panel's number fields take the keys from the surface.
            if (parent == QLatin1String("PrintTabSheet"))
                edit->installEventFilter(new ClickCommand(QEvent::FocusIn, [] { DrawingSurfaceActive = false; }, edit));
            if (!hint.isEmpty())
                edit->setToolTip(hint);
            // Widths in pixels. Most toolbar fields hold short values; the search field takes
            // words and is given more room.
            if (parentToolbar)
                edit->setMaximumWidth(name == QLatin1String("SearchForEdit") ? 180 : 70);
            else
                edit->setMaximumWidth(90);
            place(edit);
            break;
        }
        case ComponentKind::ComboBox: {
            auto *combo = new QComboBox;
            Register(name, combo);
            // The entries are fixed here because the table has no place for them. Their order sets
            // the index: "Punkt" is 0, "Kreis" 1 and "Durchbruch" 2.
            if (name == QLatin1String("DrillTypeComboBox"))
                combo->addItems({QStringLiteral("Punkt"), QStringLiteral("Kreis"), QStringLiteral("Durchbruch")});
            else if (name == QLatin1String("ErrorListVariablePrintComboBox"))
                combo->addItem(QStringLiteral("keine Fehler"));
            else if (name == QLatin1String("SortPrintOutputComboBox"))
                combo->addItems({QStringLiteral("1,2,3  1,2,3  1,2,3"), QStringLiteral("1,1,1  2,2,2  3,3,3")});
            place(combo);
            break;
        }
        case ComponentKind::Button:
        case ComponentKind::RadioButton:
        case ComponentKind::CheckBox:
        case ComponentKind::ToolButton: {
            QAbstractButton *button = nullptr;
            if (c.kind == ComponentKind::Button)
                button = new QPushButton(caption);
            else if (c.kind == ComponentKind::RadioButton)
                button = new QRadioButton(caption);
            else if (c.kind == ComponentKind::CheckBox)
                button = new QCheckBox(caption);
            else {
                auto *tool = new QToolButton;
                tool->setText(caption);
                tool->setAutoRaise(true);
                button = tool;
            }
            Register(name, button);
            if (!hint.isEmpty())
                button->setToolTip(hint);
            if (!command.isEmpty())
                connect(button, &QAbstractButton::clicked, this, [this, command, button] {
                    // A button without text, such as one showing just a picture, names itself by
                    // its tooltip.
                    RunCommand(command, button->text().isEmpty() ? button->toolTip() : button->text());
                });
            if (c.flags & ComponentFlag::Hidden)
                button->setVisible(false);
            if (c.flags & ComponentFlag::Disabled)
                button->setEnabled(false);
            place(button);
            break;
        }
        case ComponentKind::Grid: {
            // The grid is hidden at start and costly to make: a place
            // holds its row until it is first shown or looked up.
            auto *place = panelLayout ? new ShowTrigger([this, name] { Component(name); }) : nullptr;
            // The stretch 1 gives the grid's place the spare height of the panel. The real grid
            // takes this value over when it is put in.
            if (place)
                panelLayout->addWidget(place, 1);
            // The placeholder is held by a QPointer, which turns null if it is deleted before the
            // grid is wanted. The function copes with that by adding the grid at the end of the
            // panel.
            AddLazyComponent(name, [this, place = QPointer<QWidget>(place), panelLayout] {
                auto *grid = new TTextListView;
                // A click into the text list gives the arrow keys back to it.
                grid->viewport()->installEventFilter(
                    new ClickCommand(QEvent::MouseButtonPress, [] { DrawingSurfaceActive = false; }, grid));
                if (place && panelLayout) {
                    // Position and stretch are read before the item is taken out, since afterwards
                    // the index belongs to the next item. With at = -1 the grid is appended with
                    // stretch 1.
                    const int at = panelLayout->indexOf(place);
                    const int stretch = at >= 0 ? panelLayout->stretch(at) : 1;
                    // takeAt() hands over the layout item, and deleting it leaves the placeholder
                    // widget alive for the lines below.
                    if (at >= 0)
                        delete panelLayout->takeAt(at);
                    panelLayout->insertWidget(at, grid, stretch);
                    // Read before hide(), which would make it false. It tells whether the grid was
                    // wanted on screen or just looked up by name.
                    const bool shown = place->isVisible();
                    place->hide();
                    // Deleted later and not at once, as this can run from within the placeholder's
                    // own showEvent(), which still has to return.
                    place->deleteLater();
                    if (shown)
                        grid->show();
                } else if (panelLayout) {
                    panelLayout->addWidget(grid, 1);
                }
                return grid;
            });
            break;
        }
        case ComponentKind::FileDialog: {
            // Stands for the dialog as a named object carrying its title, so the title can be
            // reached by component name before any dialog is opened.
            auto *dialog = new QObject(this);
            Register(name, dialog);
            dialog->setProperty("title", caption);
            break;
        }
        }
    }
    // After the loop, because rows for a page may come at any point behind it and a stretch added
    // earlier would end up between them.
    for (auto &[name, filler] : pages)
        filler->Finish();
    if (panelHeader)
        panelHeader->addStretch();
    if (panelToolbars)
        panelToolbars->addStretch();

    // The toolbar menu of the tool menu offers the toolbar popup's items.
    QMenu *toolbarPopup = m_popups.value(QStringLiteral("TBPopupMenu1"));
    if (QMenu *toolbarMenu = menus.value(QStringLiteral("ToolbarMenuItem")); toolbarMenu && toolbarPopup) {
        // Both menus show the same action objects, so a tick set for one is right in the other.
        // The handler is connected to both, as either can be opened first.
        toolbarMenu->addActions(toolbarPopup->actions());
        connect(toolbarMenu, &QMenu::aboutToShow, this, &TForm1::TBPopupMenu1Popup);
    }
    if (toolbarPopup)
        connect(toolbarPopup, &QMenu::aboutToShow, this, &TForm1::TBPopupMenu1Popup);
    if (QMenu *edit = menus.value(QStringLiteral("EditMenuItem")))
        connect(edit, &QMenu::aboutToShow, this, &TForm1::EditMenuItemClick);

    // MarkTBXItem has to be in the table, since its action is used directly. It is the tool that
    // is down when the program starts.
    Action(QStringLiteral("MarkTBXItem"))->setChecked(true);
    if (QAction *lock = Action(QStringLiteral("PasswordControlTBItem")))
        lock->setCheckable(true);
}

// Runs after BuildComponents, which sets m_listPages; without it the window gets the drawing area
// alone. The rulers, scroll bars and surface belong to the area widget and are registered here so
// they too can be reached by name.
void TForm1::BuildCentralArea()
{
    m_area = new TDrawingAreaWidget;
    Register(QStringLiteral("WorkSize"), m_area);
    Register(QStringLiteral("XRulerPanel"), m_area->XRulerPanel());
    Register(QStringLiteral("YRulerPanel"), m_area->YRulerPanel());
    Register(QStringLiteral("XRulerPaintBox"), m_area->XRuler());
    Register(QStringLiteral("YRulerPaintBox"), m_area->YRuler());
    Register(QStringLiteral("HorizontalScrollBar"), m_area->HorizontalScrollBar());
    Register(QStringLiteral("VerticalScrollBar"), m_area->VerticalScrollBar());
    m_surface = m_area->Surface();
    Register(QStringLiteral("Zeichenflaeche"), m_surface);
    // Needs m_surface, so it follows the assignment above.
    ConnectDrawingSurface();
    QWidget *surfaceArea = m_area;

    // The text-list panel stands beside the drawing surface.
    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("MainSplitter"));
    splitter->addWidget(surfaceArea);
    if (m_listPages) {
        splitter->addWidget(m_listPages);
        // Of additional width the drawing side gets three parts and the list two: 500 pixels more
        // are shared as 300 and 200, as far as the widgets' limits allow.
        splitter->setStretchFactor(0, 3);
        splitter->setStretchFactor(1, 2);
        // Hidden until asked for, which also keeps the grid's placeholder from being shown and the
        // grid from being made.
        m_listPages->hide();
    }
    setCentralWidget(splitter);
}

// Widgets added with addWidget() stand on the left and can be covered by a temporary message of
// the status bar. The permanent ones stand on the right and stay in view: the Auto-Job notice, the
// RAM button and the memory label.
void TForm1::BuildStatusBar()
{
    m_statusText = new QLabel;
    m_statusText->setObjectName(QStringLiteral("StatusText"));
    auto *memoryButton = new QToolButton;
    memoryButton->setText(QStringLiteral("RAM"));
    memoryButton->setAutoRaise(true);
    Register(QStringLiteral("SpeedButton5"), memoryButton);
    m_memLabel = new QLabel;
    Register(QStringLiteral("MemLabel"), m_memLabel);
    connect(memoryButton, &QToolButton::clicked, this, [this] { RunCommand(QStringLiteral("MemoryLoad")); });
    // Panels 0 and 1: the tool's frame and the mouse position.
    for (int i = 0; i < 2; ++i) {
        m_statusPanels[i] = new QLabel;
        m_statusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_statusPanels[i]->setMinimumWidth(i == 0 ? 180 : 220);
        statusBar()->addWidget(m_statusPanels[i]);
    }
    // Stretch 1 gives the status text the width left over by the two panels, which keep their
    // minimum widths.
    statusBar()->addWidget(m_statusText, 1);
    // A dialog left open holds Auto-Job scripts back: said where the user is.
    m_autoJobWait = new QLabel;
    m_autoJobWait->setObjectName(QStringLiteral("AutoJobWaitLabel"));
    m_autoJobWait->setStyleSheet(QStringLiteral("color: #b35c00; font-weight: bold;"));
    m_autoJobWait->hide();
    statusBar()->addPermanentWidget(m_autoJobWait);
    statusBar()->addPermanentWidget(memoryButton);
    statusBar()->addPermanentWidget(m_memLabel);
}

void TForm1::BuildTrayIcon()
{
    QStyle *const look = style();
    AJCoolTrayIcon = new QSystemTrayIcon(
        windowIcon().isNull()
            ? QIcon(new DeferredIconEngine([look] { return look->standardIcon(QStyle::SP_ComputerIcon); }))
            : windowIcon(),
        this);
    AJCoolTrayIcon->setObjectName(QStringLiteral("AJCoolTrayIcon"));
    AJCoolTrayIcon->setToolTip(QStringLiteral("Ludex"));
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("AJTrayIconPopupMenu"));
    // Creates an item, registers it and connects it. The helper captures the local menu by
    // reference, so it may be used in this function only; the connections themselves hold no such
    // reference.
    const auto item = [&](const char *name, const QString &caption, void (TForm1::*handler)()) {
        QAction *action = menu->addAction(caption);
        Register(QLatin1String(name), action);
        connect(action, &QAction::triggered, this, handler);
    };
    // The captions are read from the language texts once, here, so the texts must be loaded before
    // the tray icon is built.
    TLanguagePropertyDialog &store = LanguagePropertyDialog();
    item("AJTrayIconOpenLudexMenuItem", store.GetText(91551), &TForm1::AJTrayIconOpenLudexMenuItemClick);
    item("AJTrayIconSuspendMenuItem", store.GetText(91552), &TForm1::AJTrayIconSuspendMenuItemClick);
    item("AJTrayIconResumeMenuItem", store.GetText(91553), &TForm1::AJTrayIconResumeMenuItemClick);
    AJCoolTrayIcon->setContextMenu(menu);
    // A click on the icon brings the window back as the menu's first item
    // does; the right button opens the menu.
    connect(AJCoolTrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as the middle button or the request for the context menu, do nothing
        // here.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            AJTrayIconOpenLudexMenuItemClick();
    });
}

// ---------------------------------------------------------------------------
// Toolbars

QMenu *TForm1::createPopupMenu()
{
    // QMainWindow deletes the menu it gets; this one is a copy of the
    // toolbar popup's items.
    QMenu *popup = PopupMenu(QStringLiteral("TBPopupMenu1"));
    if (!popup)
        return nullptr;
    // Opening the copy does not raise aboutToShow of the original popup, so the ticks are brought
    // up to date by hand.
    TBPopupMenu1Popup();
    auto *copy = new QMenu(this);
    // The actions are shared and belong to the window, so they outlive the copy when Qt deletes
    // it.
    copy->addActions(popup->actions());
    return copy;
}

// Sets each tick from the toolbar's present state instead of keeping a record, so toolbars hidden
// in other ways are shown correctly too.
void TForm1::TBPopupMenu1Popup()
{
    for (const TComponentSpec &c : MainWindowComponents()) {
        if (!c.parent || QLatin1String(c.parent) != QLatin1String("TBPopupMenu1") || !c.command)
            continue;
        const QString command = QString::fromLatin1(c.command);
        if (!command.startsWith(QLatin1String(ToggleToolbarCommand)))
            continue;
        // The rest of the command after the prefix is the toolbar's name:
        // "ToggleToolbar:FontToolbar" loses its first 14 characters and leaves "FontToolbar".
        const QToolBar *toolbar = Toolbar(command.mid(int(qstrlen(ToggleToolbarCommand))));
        // isHidden() is the toolbar's own setting. isVisible() would be false for all of them
        // while the window itself is not shown. A name without a toolbar leaves the item without a
        // tick.
        if (QAction *item = Action(QString::fromLatin1(c.name)))
            item->setChecked(toolbar && !toolbar->isHidden());
    }
}

void TForm1::ToggleToolbar(const QString &name)
{
    // The first showing of a toolbar hidden at start makes its buttons here, through LazyToolBar's
    // setVisible(). An unknown name changes no toolbar.
    if (QToolBar *toolbar = Toolbar(name))
        toolbar->setVisible(toolbar->isHidden());
    TBPopupMenu1Popup();
}

void TForm1::SaveToolbarPositions(IniFile &ini) const
{
    // Rows and places from where the shown toolbars sit now: a row is a
    // distinct distance from the window's edge. A hidden toolbar keeps its
    // dock and goes behind the last row.
    struct Placed {
        QString name;
        Qt::ToolBarArea area;
        bool visible;
        int across; // distance from the edge
        int along;  // place within the row
    };
    std::vector<Placed> placed;
    for (auto it = m_toolbars.begin(); it != m_toolbars.end(); ++it) {
        QToolBar *toolbar = it.value();
        // Toolbars inside the text-list tab have another parent and no dock, so they have no
        // position to store.
        if (!toolbar || toolbar->parentWidget() != this)
            continue;
        const Qt::ToolBarArea area = toolBarArea(toolbar);
        const QRect g = toolbar->geometry();
        const bool horizontal = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
        // Measured from the edge the dock belongs to, so row 0 is the outermost row in all four
        // docks. In a window 800 high a bottom toolbar whose lower edge is at 779 gets 21.
        int across = horizontal ? g.top() : g.left();
        if (area == Qt::BottomToolBarArea)
            across = height() - g.bottom();
        else if (area == Qt::RightToolBarArea)
            across = width() - g.right();
        placed.push_back({it.key(), area, !toolbar->isHidden(), across, horizontal ? g.left() : g.top()});
    }
    for (const Placed &p : placed) {
        // Three shown toolbars on top at distances 25, 25 and 55 give the rows {25, 55}: the first
        // two are in row 0, the third in row 1. A hidden toolbar of that dock gets row 2, the
        // number of rows.
        std::vector<int> rows;
        for (const Placed &q : placed)
            if (q.area == p.area && q.visible)
                rows.push_back(q.across);
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        TToolbarPosition position;
        position.visible = p.visible;
        position.dock = DockName(p.area);
        position.row = p.visible ? int(std::find(rows.begin(), rows.end(), p.across) - rows.begin()) : int(rows.size());
        position.index = 0;
        // The index is the number of shown toolbars of the same row that stand before this one. At
        // 0 and 300 along the row they get 0 and 1.
        if (p.visible)
            for (const Placed &q : placed)
                if (q.visible && q.area == p.area && q.across == p.across && q.along < p.along)
                    ++position.index;
        WriteToolbarPosition(ini, p.name, position);
    }
}

void TForm1::LoadToolbarPositions(const IniFile &ini)
{
    struct Stored {
        QToolBar *toolbar;
        TToolbarPosition position;
    };
    std::vector<Stored> stored;
    for (auto it = m_toolbars.begin(); it != m_toolbars.end(); ++it) {
        QToolBar *toolbar = it.value();
        if (!toolbar || toolbar->parentWidget() != this)
            continue;
        // A toolbar without a stored position is left out and stays where BuildComponents put it.
        if (const std::optional<TToolbarPosition> p = ReadToolbarPosition(ini, it.key()))
            stored.push_back({toolbar, *p});
    }
    // With nothing stored, as at a first start, the built-in arrangement is kept untouched.
    if (stored.empty())
        return;
    // The loop below starts a row whenever dock or row changes, so toolbars of one row must be
    // neighbours here. The order among the docks does not matter, as each dock is filled on its
    // own.
    std::sort(stored.begin(), stored.end(), [](const Stored &a, const Stored &b) {
        if (a.position.dock != b.position.dock)
            return a.position.dock < b.position.dock;
        if (a.position.row != b.position.row)
            return a.position.row < b.position.row;
        return a.position.index < b.position.index;
    });
    // Stored toolbars are placed afresh, row by row, after the others.
    for (const Stored &s : stored)
        if (toolBarBreak(s.toolbar))
            removeToolBarBreak(s.toolbar);
    QString dock;
    int row = -1;
    for (const Stored &s : stored) {
        const Qt::ToolBarArea area = DockArea(s.position.dock);
        // Rows 0, 0, 1 of one dock give break, toolbar, toolbar, break, toolbar. Just the change
        // of the number counts, so stored rows 0 and 3 make two rows without a gap.
        if (s.position.dock != dock) {
            dock = s.position.dock;
            row = s.position.row;
            addToolBarBreak(area);
        } else if (s.position.row != row) {
            row = s.position.row;
            addToolBarBreak(area);
        }
        // For a toolbar already in the window Qt moves it to the end of the area, so the sorted
        // order becomes the order on screen.
        addToolBar(area, s.toolbar);
        // Showing a toolbar that starts hidden makes its buttons now; one stored as hidden goes on
        // waiting. This must come after BuildComponents has handed in all the steps.
        s.toolbar->setVisible(s.position.visible);
    }
}

} // namespace lx
