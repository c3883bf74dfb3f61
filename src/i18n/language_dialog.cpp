/*
 * Builds the modal dialog for picking a language and hands it to the text store as its chooser.
 * The constructor sets ten radio buttons beside flags painted at run time, then gives the store a
 * callback to ChooseLanguage; the destructor takes it back. Only the eight buttons from
 * LanguageButtons stand for an index, and their order there, not on the screen, ties a button to
 * its language. Translate runs as a registered step of the store.
 */
#include "i18n/language_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lx {

namespace {

enum class Flag { Britain, Germany, Netherlands, Poland, France, Italy, Sweden, Denmark, Spain, Usa };

// Small flags drawn in code; the program ships no pictures for them.
QPixmap FlagPixmap(Flag flag)
{
    constexpr int w = 30;
    constexpr int h = 20;
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setPen(Qt::NoPen);
    // Both edges of a band come from the same integer division, so each band ends where the next
    // begins and rounding leaves no gap: three bands over 20 rows start at 0, 6 and 13 and are 6,
    // 7 and 7 high.
    auto bands = [&](std::initializer_list<QColor> colors, bool vertical) {
        const int n = int(colors.size());
        int i = 0;
        for (const QColor &c : colors) {
            if (vertical)
                p.fillRect(QRect(i * w / n, 0, (i + 1) * w / n - i * w / n, h), c);
            else
                p.fillRect(QRect(0, i * h / n, w, (i + 1) * h / n - i * h / n), c);
            ++i;
        }
    };
    auto nordicCross = [&](QColor field, QColor cross) {
        p.fillRect(pixmap.rect(), field);
        p.fillRect(QRect(9, 0, 4, h), cross);
        p.fillRect(QRect(0, 8, w, 4), cross);
    };
    switch (flag) {
    case Flag::Britain:
        // Painted from back to front: white diagonals, thinner red ones, then the white cross and
        // a red one two pixels narrower, which leaves a white edge of one pixel on each side.
        p.fillRect(pixmap.rect(), QColor(1, 33, 105));
        p.setPen(QPen(Qt::white, 4));
        p.drawLine(0, 0, w, h);
        p.drawLine(0, h, w, 0);
        p.setPen(QPen(QColor(200, 16, 46), 1.5));
        p.drawLine(0, 0, w, h);
        p.drawLine(0, h, w, 0);
        p.setPen(Qt::NoPen);
        p.fillRect(QRect(12, 0, 6, h), Qt::white);
        p.fillRect(QRect(0, 7, w, 6), Qt::white);
        p.fillRect(QRect(13, 0, 4, h), QColor(200, 16, 46));
        p.fillRect(QRect(0, 8, w, 4), QColor(200, 16, 46));
        break;
    case Flag::Germany:
        bands({Qt::black, QColor(221, 0, 0), QColor(255, 206, 0)}, false);
        break;
    case Flag::Netherlands:
        bands({QColor(174, 28, 40), Qt::white, QColor(33, 70, 139)}, false);
        break;
    case Flag::Poland:
        bands({Qt::white, QColor(220, 20, 60)}, false);
        break;
    case Flag::France:
        bands({QColor(0, 85, 164), Qt::white, QColor(239, 65, 53)}, true);
        break;
    case Flag::Italy:
        bands({QColor(0, 146, 70), Qt::white, QColor(206, 43, 55)}, true);
        break;
    case Flag::Sweden:
        nordicCross(QColor(0, 106, 167), QColor(254, 204, 0));
        break;
    case Flag::Denmark:
        nordicCross(QColor(200, 16, 46), Qt::white);
        break;
    case Flag::Spain:
        p.fillRect(pixmap.rect(), QColor(170, 21, 27));
        p.fillRect(QRect(0, 5, w, 10), QColor(241, 191, 0));
        break;
    case Flag::Usa:
        for (int i = 0; i < 13; i += 2)
            p.fillRect(QRect(0, i * h / 13, w, (i + 1) * h / 13 - i * h / 13), QColor(178, 34, 52));
        p.fillRect(QRect(0, 0, 13, 11), QColor(60, 59, 110));
        break;
    }
    p.setPen(Qt::gray);
    p.setBrush(Qt::NoBrush);
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

QRadioButton *MakeButton(const char *name, const QString &caption, bool enabled)
{
    auto *button = new QRadioButton(caption);
    button->setObjectName(QLatin1String(name));
    button->setEnabled(enabled);
    return button;
}

} // namespace

LanguageDialog::LanguageDialog(TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent)
    , PageControl1(new QTabWidget)
    , TabSheet1(new QWidget)
    , BritainButton(MakeButton("BritainButton", QStringLiteral("&English"), true))
    , GermanyButton(MakeButton("GermanyButton", QStringLiteral("&Deutsch"), true))
    , NetherlandButton(MakeButton("NetherlandButton", QStringLiteral("&Nederlands"), true))
    , PolishButton(MakeButton("PolishButton", QStringLiteral("Polski"), false))
    , FranceButton(MakeButton("FranceButton", QStringLiteral("&Français"), false))
    , ItalianButton(MakeButton("ItalianButton", QStringLiteral("&Italiano"), true))
    , SwedishButton(MakeButton("SwedishButton", QStringLiteral("Svenska"), true))
    , DanishButton(MakeButton("DanishButton", QStringLiteral("Dansk"), true))
    , SpainButton(MakeButton("SpainButton", QStringLiteral("Espa\u00F1ol"), false))
    , RadioButton2(MakeButton("RadioButton2", QStringLiteral("English (USA)"), false))
    , m_store(store)
    , m_translation(store, TranslationSlot::LanguageDialog, [this] { Translate(); })
{
    setObjectName(QStringLiteral("LanguagePropertyDialog"));
    setWindowTitle(QStringLiteral("Sprache"));
    OKButton->setText(QStringLiteral("&OK"));
    CancelButton->setText(QStringLiteral("&Abbrechen"));

    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Einstellungen"));

    struct Row { QRadioButton *button; Flag flag; };
    const Row rows[] = {
        {BritainButton, Flag::Britain},   {RadioButton2, Flag::Usa},
        {GermanyButton, Flag::Germany},   {NetherlandButton, Flag::Netherlands},
        {PolishButton, Flag::Poland},     {FranceButton, Flag::France},
        {ItalianButton, Flag::Italy},     {SpainButton, Flag::Spain},
        {SwedishButton, Flag::Sweden},    {DanishButton, Flag::Denmark},
    };
    auto *grid = new QGridLayout(TabSheet1);
    int imageNumber = 1;
    for (const Row &row : rows) {
        // Fills the grid downwards, five rows to a block, with flag and button side by side. Italy
        // is the seventh entry: at = 6 gives row 1, the flag in column 2 and the button in column
        // 3.
        const int at = imageNumber - 1;
        auto *image = new QLabel;
        image->setObjectName(QStringLiteral("Image%1").arg(imageNumber++));
        image->setPixmap(FlagPixmap(row.flag));
        grid->addWidget(image, at % 5, (at / 5) * 2);
        // The layout makes TabSheet1 the parent of each button, and radio buttons with one parent
        // exclude one another, so checking one clears the rest.
        grid->addWidget(row.button, at % 5, (at / 5) * 2 + 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto *content = new QVBoxLayout(contentArea());
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(PageControl1);
    // The window keeps to its size hint: the user cannot resize it, and it adapts when Translate
    // puts in longer or shorter texts.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    m_store.SetLanguageChooser([this](int index) { return ChooseLanguage(index); });
}

LanguageDialog::~LanguageDialog()
{
    // The callback holds this, so it must be gone before the dialog is; the store therefore has to
    // outlive the dialog.
    m_store.SetLanguageChooser({});
}

std::array<QRadioButton *, LanguageCount> LanguageDialog::LanguageButtons() const
{
    // Same order as Languages: position 4 is FRENCH.INI there and FranceButton here. Moving an
    // entry in one place alone would select the wrong language.
    return {BritainButton, GermanyButton,  NetherlandButton, PolishButton,
            FranceButton,  ItalianButton,  SwedishButton,    DanishButton};
}

// setChecked also works on a disabled button, so a current index of 3 marks Polish though no click
// could. The button is set anew on each call because a cancelled run leaves the user's last click
// in place.
std::optional<int> LanguageDialog::ChooseLanguage(int currentIndex)
{
    const auto buttons = LanguageButtons();
    if (currentIndex >= 0 && currentIndex < LanguageCount)
        buttons[currentIndex]->setChecked(true);
    setWindowTitle(m_store.Caption());
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // With an index outside 0 to 7 and no button checked, OK returns the index that was passed in.
    int chosen = currentIndex;
    for (int i = 0; i < LanguageCount; ++i)
        if (buttons[i]->isChecked())
            chosen = i;
    return chosen;
}

// The language names on the buttons are left alone, so each stays in its own language.
void LanguageDialog::Translate()
{
    setWindowTitle(m_store.Caption());
    PageControl1->setTabText(PageControl1->indexOf(TabSheet1), m_store.GetText(24500));
    OKButton->setText(m_store.GetText(178));
    CancelButton->setText(m_store.GetText(179));
}

} // namespace lx
