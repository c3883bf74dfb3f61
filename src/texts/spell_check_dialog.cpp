/*
 * Asks the user about one misspelt word at a time. Ask fills the widgets, runs the dialog modally
 * and turns the way it was closed into a TSpellDecision. The buttons and a double click on a
 * suggestion record their choice in m_action before they accept; rejecting leaves the choice at
 * Cancel. The same dialog object can be asked again, since Ask sets the word, the suggestions and
 * the action anew.
 */
#include "texts/spell_check_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace lx {

TSpellCheckDialog::TSpellCheckDialog(QWidget *parent, TLanguagePropertyDialog &store)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("SpellCheckDialog"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    WordLabel = new QLabel(this);
    WordEdit = new QLineEdit(this);
    WordEdit->setObjectName(QStringLiteral("WordEdit"));
    WordEdit->setReadOnly(true);
    ReplaceLabel = new QLabel(this);
    ReplaceEdit = new QLineEdit(this);
    ReplaceEdit->setObjectName(QStringLiteral("ReplaceEdit"));
    WordLabel->setBuddy(WordEdit);
    ReplaceLabel->setBuddy(ReplaceEdit);
    grid->addWidget(WordLabel, 0, 0);
    grid->addWidget(WordEdit, 0, 1);
    grid->addWidget(ReplaceLabel, 1, 0);
    grid->addWidget(ReplaceEdit, 1, 1);
    layout->addLayout(grid);
    SuggestionList = new QListWidget(this);
    SuggestionList->setObjectName(QStringLiteral("SuggestionList"));
    layout->addWidget(SuggestionList, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    ReplaceButton = new QPushButton(this);
    ReplaceButton->setObjectName(QStringLiteral("ReplaceButton"));
    // Enter therefore replaces the word with the text in ReplaceEdit.
    ReplaceButton->setDefault(true);
    IgnoreButton = new QPushButton(this);
    IgnoreButton->setObjectName(QStringLiteral("IgnoreButton"));
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    row->addWidget(ReplaceButton);
    row->addWidget(IgnoreButton);
    row->addWidget(CancelButton);
    layout->addLayout(row);

    // The edit follows the list, so Replace has a single source: the chosen suggestion or what the
    // user typed over it.
    connect(SuggestionList, &QListWidget::currentTextChanged, ReplaceEdit, &QLineEdit::setText);
    connect(SuggestionList, &QListWidget::itemDoubleClicked, this, [this] {
        m_action = TSpellDecision::Action::Replace;
        accept();
    });
    connect(ReplaceButton, &QPushButton::clicked, this, [this] {
        m_action = TSpellDecision::Action::Replace;
        accept();
    });
    connect(IgnoreButton, &QPushButton::clicked, this, [this] {
        m_action = TSpellDecision::Action::Skip;
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    Translate();
}

void TSpellCheckDialog::Translate()
{
    setWindowTitle(m_store.GetText(276));
    WordLabel->setText(m_store.GetText(95001));
    ReplaceLabel->setText(m_store.GetText(95002));
    ReplaceButton->setText(m_store.GetText(95003));
    IgnoreButton->setText(m_store.GetText(95004));
    CancelButton->setText(m_store.GetText(179));
}

// Returns Cancel with an empty replacement unless the dialog was accepted.
TSpellDecision TSpellCheckDialog::Ask(const TSpellQuestion &question)
{
    WordEdit->setText(question.Word);
    // The list is changed before ReplaceEdit is filled, because a change of its current item
    // writes into that edit.
    SuggestionList->clear();
    SuggestionList->addItems(question.Suggestions);
    // Without suggestions the word itself is offered for correction by hand.
    ReplaceEdit->setText(question.Suggestions.isEmpty() ? question.Word : question.Suggestions.first());
    if (!question.Suggestions.isEmpty())
        SuggestionList->setCurrentRow(0);
    ReplaceEdit->setFocus();
    m_action = TSpellDecision::Action::Cancel;
    if (exec() != QDialog::Accepted)
        return {TSpellDecision::Action::Cancel, {}};
    // The text is returned for Skip too; CheckText uses it only for Replace.
    return {m_action, ReplaceEdit->text()};
}

} // namespace lx
