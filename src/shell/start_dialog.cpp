/*
 * Offers six ways to begin a piece of work as picture buttons and returns the one clicked as a
 * StartChoice code. The constructor builds the widgets and lets each button end the dialog with
 * its code; Execute runs the dialog, reduces any other result to Cancel and saves the check box.
 * Translate renews texts and pictures together, because the captions are painted into the
 * pictures. Pictures, captions and the button list in Translate share the numbers 0 to 5 and have
 * to stay in the same order.
 */
#include "shell/start_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ini_file.h"
#include "platform/notifier.h"
#include "settings/program_option.h"
#include "shell/edition.h"

namespace lx {

namespace {

// Edge of a button in pixels. Icons and pictures are 8 less, 142, which leaves room for the
// button's frame.
constexpr int kButtonSize = 150;

// The sign each picture carries above its caption.
void DrawSign(QPainter &p, int choice, const QRectF &box)
{
    const QColor plate(0x2f, 0x6f, 0xb3);
    const QColor paper(0xfa, 0xfa, 0xf5);
    // This pen draws the outlines. The cases that need another pen set it only after their outline
    // is drawn.
    p.setPen(QPen(plate.darker(130), 2));
    switch (choice) {
    case 0: // an empty plate
        p.setBrush(paper);
        p.drawRoundedRect(box, 6, 6);
        break;
    case 1: { // a plate laid out in rows
        p.setBrush(paper);
        p.drawRoundedRect(box, 6, 6);
        p.setPen(QPen(plate, 5, Qt::SolidLine, Qt::RoundCap));
        for (int row = 0; row < 3; ++row) {
            // The rows lie at the quarters of the height: for the box ChoicePicture passes (top
            // 14, height 70) at 31.5, 49 and 66.5. Each row ends 10 pixels further left than the
            // one above, like lines of text.
            const double y = box.top() + box.height() * (row + 1) / 4.0;
            p.drawLine(QPointF(box.left() + 12, y), QPointF(box.right() - 12 - row * 10, y));
        }
        break;
    }
    case 2: { // a table of texts
        p.setBrush(paper);
        p.drawRect(box);
        p.setPen(QPen(plate, 1));
        // Only the three inner lines are drawn, since the rectangle already supplies the top and
        // bottom edges.
        for (int i = 1; i < 4; ++i) {
            const double y = box.top() + box.height() * i / 4.0;
            p.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
        }
        const double column = box.left() + box.width() / 3;
        p.drawLine(QPointF(column, box.top()), QPointF(column, box.bottom()));
        break;
    }
    case 3:
    case 5: { // a folder with a sheet
        // The outline runs clockwise from the tab at the upper left. In a box 88 wide starting at
        // x = 27, the tab ends at 62.2 and slopes down to the folder's edge at 71.
        QPainterPath folder;
        folder.moveTo(box.left(), box.top() + 10);
        folder.lineTo(box.left() + box.width() * 0.4, box.top() + 10);
        folder.lineTo(box.left() + box.width() * 0.5, box.top() + 20);
        folder.lineTo(box.right(), box.top() + 20);
        folder.lineTo(box.right(), box.bottom());
        folder.lineTo(box.left(), box.bottom());
        folder.closeSubpath();
        p.setBrush(QColor(0xf2, 0xc1, 0x4e));
        p.drawPath(folder);
        p.setBrush(paper);
        const QRectF sheet(box.left() + 14, box.top() + 28, box.width() - 28, box.height() - 36);
        // Both choices share the folder; choice 5 gets a framed sheet, choice 3 a rounded one with
        // a single line.
        if (choice == 5) {
            p.drawRect(sheet);
            p.setPen(QPen(plate, 3));
            p.drawRect(sheet.adjusted(8, 8, -8, -8));
        } else {
            p.drawRoundedRect(sheet, 4, 4);
            p.setPen(QPen(plate, 4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(sheet.center() - QPointF(sheet.width() / 3, 0), sheet.center() + QPointF(sheet.width() / 3, 0));
        }
        break;
    }
    case 4: { // a sheet of plates
        p.setBrush(paper);
        p.drawRect(box);
        p.setBrush(plate.lighter(170));
        // Three columns need four gaps of 4 pixels, two rows need three. In a box of 88 by 70 each
        // plate is 24 by 29, and the last column ends 4 pixels before the right edge.
        const double w = (box.width() - 16) / 3.0;
        const double h = (box.height() - 12) / 2.0;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                p.drawRoundedRect(QRectF(box.left() + 4 + c * (w + 4), box.top() + 4 + r * (h + 4), w, h), 3, 3);
        break;
    }
    default: break;
    }
}

// The button is made without a parent; it gets the dialog as its parent, and so its owner, when
// the grid joins the dialog's layout.
QToolButton *ChoiceButton(const char *name)
{
    auto *button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setIconSize(QSize(kButtonSize - 8, kButtonSize - 8));
    button->setAutoRaise(true);
    return button;
}

} // namespace

QPixmap TNewDialog::ChoicePicture(int n, const QString &caption)
{
    QPixmap pixmap(kButtonSize - 8, kButtonSize - 8);
    pixmap.fill(Qt::white);
    // A number outside 0 to 5 gives a plain white picture without a caption.
    if (n < 0 || n >= 6)
        return pixmap;
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    DrawSign(p, n, QRectF(27, 14, pixmap.width() - 54, 70));
    QFont font = p.font();
    // Set in pixels, not points, so that the caption keeps its proportion to the fixed picture
    // size whatever the screen's resolution.
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x20, 0x20, 0x20));
    // The sign ends at y = 84, so the caption starting at 92 stays clear of it; long captions wrap
    // within the 134 pixels of width.
    p.drawText(QRectF(4, 92, pixmap.width() - 8, 44), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               caption);
    return pixmap;
}

QString TNewDialog::ChoiceCaption(int n) const
{
    switch (n) {
    case 0: return m_store.GetText(710);
    case 1: return m_store.GetText(678);
    case 2: return m_store.GetText(91526);
    case 3: return m_store.GetText(10060);
    case 4: return m_store.GetText(10061);
    case 5: return m_store.GetText(10062);
    default: return {};
    }
}

// The translation registration is the last member, so the widgets and the store that Translate
// uses exist before it can be called.
TNewDialog::TNewDialog(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , NewTBXButton(ChoiceButton("NewTBXButton"))
    , LayoutButton(ChoiceButton("LayoutButton"))
    , TextListButton(ChoiceButton("TextListButton"))
    , OpenButton(ChoiceButton("OpenButton"))
    , OpenTemplateButton(ChoiceButton("OpenTemplateButton"))
    , OpenLayoutButton(ChoiceButton("OpenLayoutButton"))
    , CloseButton(new QPushButton(QStringLiteral("&Abbrechen")))
    , ShowStart(new QCheckBox(QStringLiteral("Beim Start anzeigen")))
    , WelcomeLabel(new QLabel)
    , m_store(store)
    , m_translation(store, TranslationSlot::NewDialog, [this] { Translate(); })
{
    setObjectName(QStringLiteral("NewDialog"));
    // The German words set in this constructor last only until Translate, called at its end,
    // replaces them.
    setWindowTitle(QStringLiteral("Neues Schild erstellen ..."));
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    ShowStart->setObjectName(QStringLiteral("ShowStart"));
    WelcomeLabel->setObjectName(QStringLiteral("WelcomeLabel"));
    QFont welcome = WelcomeLabel->font();
    welcome.setBold(true);
    welcome.setPointSizeF(welcome.pointSizeF() * 1.3);
    WelcomeLabel->setFont(welcome);

    // The pictures have a white ground, so a white dialog lets them merge with it instead of
    // standing out as squares.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(WelcomeLabel);
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    const std::pair<QToolButton *, int> choices[] = {
        {NewTBXButton, StartChoice::EmptyPlate}, {LayoutButton, StartChoice::LayoutWizard},
        {TextListButton, StartChoice::TextList}, {OpenButton, StartChoice::OpenJob},
        {OpenTemplateButton, StartChoice::OpenTemplate}, {OpenLayoutButton, StartChoice::OpenLayout},
    };
    int position = 0;
    for (const auto &[button, choice] : choices) {
        // Three buttons to a row: position 3, the button for an existing job, lands in row 1,
        // column 0.
        grid->addWidget(button, position / 3, position % 3);
        // The init capture copies the code out of the structured binding, which a lambda could not
        // capture by name before C++20. The code given to done becomes the result of exec.
        connect(button, &QToolButton::clicked, this, [this, choice = choice] { done(choice); });
        ++position;
    }
    layout->addLayout(grid);
    layout->addWidget(CloseButton);
    layout->addWidget(ShowStart);
    connect(CloseButton, &QPushButton::clicked, this, [this] { done(StartChoice::Cancel); });
    Translate();
}

void TNewDialog::Translate()
{
    setWindowTitle(m_store.GetText(10001));
    CloseButton->setText(m_store.GetText(179));
    ShowStart->setText(m_store.GetText(10008));
    // Only edition 0 takes its welcome line from the language texts, so the others read the same
    // in every language.
    switch (EditionState) {
    case 0: WelcomeLabel->setText(m_store.GetText(10050)); break;
    case 2: WelcomeLabel->setText(QStringLiteral("LUDEX VELMORA PROFESSIONAL")); break;
    default: WelcomeLabel->setText(QStringLiteral("LUDEX") + ProgramVersionText); break;
    }
    // The pictures carry the words of the language in force.
    QToolButton *const buttons[] = {NewTBXButton, LayoutButton, TextListButton,
                                    OpenButton, OpenTemplateButton, OpenLayoutButton};
    for (int i = 0; i < 6; ++i) {
        const QString caption = ChoiceCaption(i);
        buttons[i]->setIcon(ChoicePicture(i, caption));
        buttons[i]->setToolTip(caption);
        // The caption is part of the picture, so assistive software needs it as text as well.
        buttons[i]->setAccessibleName(caption);
    }
}

// Without program options the box starts checked and nothing is saved.
int TNewDialog::Execute()
{
    ShowStart->setChecked(!ProgramOptions || ProgramOptions->NewDlg);
    int choice = exec();
    // Closing by the frame makes exec return 0, which becomes Cancel (2) here, while 103 passes
    // through unchanged.
    if (choice < StartChoice::EmptyPlate || choice > StartChoice::OpenLayout)
        choice = StartChoice::Cancel;
    if (ProgramOptions) {
        // The box is stored whatever the choice was, cancelling included. If saving fails, the
        // user is told and the choice still counts.
        ProgramOptions->NewDlg = ShowStart->isChecked();
        try {
            ProgramOptions->SaveShowNewDialog();
        } catch (const IniWriteError &e) {
            ShowError(QString::fromUtf8(e.what()));
        }
    }
    return choice;
}

} // namespace lx
