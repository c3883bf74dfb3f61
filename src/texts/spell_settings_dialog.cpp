/*
 * Lets the user edit the spell-check settings: the constructor fills the widgets from
 * LoadSpellSettings, Settings() reads them back into a TSpellSettings, and accept() saves that.
 * Nothing is written before OK, so Cancel leaves the stored settings as they were. Captions come
 * from m_store, which the dialog holds by reference, so the store must outlive it.
 */
#include "texts/spell_settings_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/notifier.h"

namespace lx {

TSpellSettingsDialog::TSpellSettingsDialog(QWidget *parent, TLanguagePropertyDialog &store)
    : QDialog(parent), DictionaryLabel(new QLabel(this)), WordsLabel(new QLabel(this)),
      DictionaryComboBox(new QComboBox(this)), WordsMemo(new QPlainTextEdit(this)), OKButton(new QPushButton(this)),
      CancelButton(new QPushButton(this)), m_store(store)
{
    setObjectName(QStringLiteral("SpellSettingsDialog"));
    DictionaryComboBox->setObjectName(QStringLiteral("DictionaryComboBox"));
    WordsMemo->setObjectName(QStringLiteral("WordsMemo"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DictionaryLabel);
    layout->addWidget(DictionaryComboBox);
    layout->addWidget(WordsLabel);
    layout->addWidget(WordsMemo, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TSpellSettingsDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    Translate();

    const TSpellSettings s = LoadSpellSettings();
    // The first entry carries an empty string as its data, the value that TSpellSettings uses for
    // "by the program's language". The other entries carry their own name.
    DictionaryComboBox->addItem(m_store.GetText(88766), QString());
    for (const QString &name : AvailableSpellDictionaries(SpellDictionaryFolder()))
        DictionaryComboBox->addItem(name, name);
    // An empty setting finds entry 0 by its data; a stored name that the folder does not hold
    // gives -1 and also selects entry 0.
    const int index = DictionaryComboBox->findData(s.Dictionary);
    DictionaryComboBox->setCurrentIndex(index < 0 ? 0 : index);
    WordsMemo->setPlainText(s.PersonalWords.join(u'\n'));
    resize(360, 320);
}

void TSpellSettingsDialog::Translate()
{
    setWindowTitle(m_store.GetText(276));
    DictionaryLabel->setText(m_store.GetText(88765));
    WordsLabel->setText(m_store.GetText(88767));
    OKButton->setText(m_store.GetText(178));
    CancelButton->setText(m_store.GetText(179));
}

TSpellSettings TSpellSettingsDialog::Settings() const
{
    TSpellSettings s;
    s.Dictionary = DictionaryComboBox->currentData().toString();
    // Lines are trimmed before the duplicate test, so "Haus" and " Haus " become one word; blank
    // lines vanish and the first occurrence sets the order.
    for (const QString &line : WordsMemo->toPlainText().split(u'\n'))
        if (const QString w = line.trimmed(); !w.isEmpty() && !s.PersonalWords.contains(w))
            s.PersonalWords << w;
    return s;
}

void TSpellSettingsDialog::accept()
{
    QString error;
    // On failure the window stays open with its input, so the user can retry or cancel.
    if (!SaveSpellSettings(Settings(), &error)) {
        ShowMessage({m_store.GetText(88768).arg(SpellSettingsFile(), error), m_store.GetText(276), MessageIcon::Error,
                     MessageButton::Ok});
        return;
    }
    QDialog::accept();
}

} // namespace lx
