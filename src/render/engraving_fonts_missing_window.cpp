/*
 * Tells the user which fonts of a loaded job were replaced, in one list for TrueType and one for
 * engraving fonts. Callers add the pairs while they find them and then call ShowIfNeeded, which
 * stays silent when both lists are empty. Entries remain after the dialog closes until Clear is
 * called. The built-in German texts stand until Translate puts those of the language store in
 * their place.
 */
#include "render/engraving_fonts_missing_window.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace lx {

namespace {
// Texts 20000 to 20003 and 178 of the language files; the translation of
// the window replaces them by component name.
const char *const CaptionText = "Schriften nicht vorhanden ";
// The "ä" takes two bytes in UTF-8, which is why the constructor decodes these texts with
// fromUtf8; reading them as Latin-1 would show two wrong characters.
const char *const ExplanationText =
    "Das geladene Schild enthält Schriften, die nicht auf Ihrem Computer installiert sind. Sie können den "
    "folgenden Tabellen entnehmen, mit welchen Schriften diese ersetzt wurden :";
const char *const TrueTypeText = "TrueType - Schriften";
const char *const EngravingText = "Engrave - Schriften";
const char *const OkText = "&OK";
const char *const Separator = " => ";
} // namespace

// The widgets are children of the dialog, which deletes them with itself. The button row has no
// parent until addLayout hands it to the main layout.
TFontsMissingWin::TFontsMissingWin(QWidget *parent)
    : QDialog(parent), Label1(new QLabel(this)), TTFontLabel(new QLabel(this)), TTFontListBox(new QListWidget(this)),
      EFFontLabel(new QLabel(this)), EFFontListBox(new QListWidget(this)), OKButton(new QPushButton(this))
{
    setObjectName(QStringLiteral("FontsMissingWin"));
    setWindowTitle(QString::fromUtf8(CaptionText));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setText(QString::fromUtf8(ExplanationText));
    Label1->setWordWrap(true);
    TTFontLabel->setText(QString::fromUtf8(TrueTypeText));
    TTFontListBox->setObjectName(QStringLiteral("TTFontListBox"));
    EFFontLabel->setText(QString::fromUtf8(EngravingText));
    EFFontListBox->setObjectName(QStringLiteral("EFFontListBox"));
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setText(QString::fromUtf8(OkText));
    OKButton->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(TTFontLabel);
    layout->addWidget(TTFontListBox);
    layout->addWidget(EFFontLabel);
    layout->addWidget(EFFontListBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    layout->addLayout(buttons);
    resize(480, 360);

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Delegating first makes sure the labels and the button exist before Translate touches them.
TFontsMissingWin::TFontsMissingWin(TLanguagePropertyDialog &store, QWidget *parent)
    : TFontsMissingWin(parent)
{
    // The callback keeps a plain pointer to the window and a reference to the store, so both must
    // be alive whenever it runs.
    m_translation = std::make_unique<TranslationStepRegistration>(
        store, TranslationSlot::FontsMissingWin, [this, &store] { Translate(store); });
    Translate(store);
}

void TFontsMissingWin::Translate(const TLanguagePropertyDialog &store)
{
    setWindowTitle(store.GetText(20000));
    Label1->setText(store.GetText(20001));
    TTFontLabel->setText(store.GetText(20002));
    EFFontLabel->setText(store.GetText(20003));
    OKButton->setText(store.GetText(178));
}

// Compares the whole entry, case included. Adding "A => B" twice leaves one line, while "a => B"
// or "A => C" gets a line of its own.
void TFontsMissingWin::AddOnce(QListWidget *list, const QString &jobFont, const QString &replacement)
{
    const QString entry = jobFont + QLatin1String(Separator) + replacement;
    if (list->findItems(entry, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
        list->addItem(entry);
}

void TFontsMissingWin::AddTrueTypeReplacement(const QString &jobFont, const QString &replacement)
{
    AddOnce(TTFontListBox, jobFont, replacement);
}

void TFontsMissingWin::AddEngravingReplacement(const QString &jobFont, const QString &replacement)
{
    AddOnce(EFFontListBox, jobFont, replacement);
}

void TFontsMissingWin::Clear()
{
    TTFontListBox->clear();
    EFFontListBox->clear();
}

bool TFontsMissingWin::HasEntries() const { return TTFontListBox->count() > 0 || EFFontListBox->count() > 0; }

void TFontsMissingWin::ShowIfNeeded()
{
    if (!HasEntries())
        return;
    // Puts an arrow on top of any override cursor already set, such as a wait cursor, while exec
    // blocks. The restore afterwards takes off just this one, so the two calls must stay paired.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    exec();
    QGuiApplication::restoreOverrideCursor();
}

} // namespace lx
