/*
 * Shows a modal picker for one symbol and places the choice in the current job. The constructor
 * fills the symbol list once; Execute refreshes the other fields through FormShow, runs the dialog
 * and returns m_created, which CreateButtonClick sets after adding the objects. The list's own
 * font carries the chosen family from one showing to the next: the combo box writes it there, and
 * FormShow reads it back to preselect the entry.
 */
#include "editor/symbol_wizard_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/symbol_wizard.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "render/truetype_font_list.h"
#include "settings/length_fields.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"

namespace lx {

QString DefaultSymbolFont()
{
    // The pictogram fonts of other systems first, then those Linux brings.
    static const char *const candidates[] = {"Wingdings", "Webdings", "D050000L", "Dingbats",
                                             "OpenSymbol", "Standard Symbols PS", "Symbol"};
    const QStringList families = TrueTypeFontList();
    // The candidates form the outer loop, so their order decides and not that of the installed
    // families: with OpenSymbol and Webdings both present, Webdings wins. The name is returned as
    // the family list spells it.
    for (const char *name : candidates)
        for (const QString &family : families)
            if (family.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return family;
    return QApplication::font().family();
}

TSymbolWizWin::TSymbolWizWin(QWidget *parent, TLanguagePropertyDialog &store)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("SymbolWizWin"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    SymbolFontComboBox = new QComboBox(this);
    SymbolFontComboBox->setObjectName(QStringLiteral("SymbolFontComboBox"));
    SymbolFontComboBox->setMinimumWidth(260);
    top->addWidget(Label1);
    top->addWidget(SymbolFontComboBox, 1);
    layout->addLayout(top);

    SymbolListBox = new QListWidget(this);
    SymbolListBox->setObjectName(QStringLiteral("SymbolListBox"));
    SymbolListBox->setViewMode(QListView::IconMode);
    SymbolListBox->setFlow(QListView::LeftToRight);
    SymbolListBox->setWrapping(true);
    SymbolListBox->setResizeMode(QListView::Adjust);
    SymbolListBox->setMovement(QListView::Static);
    SymbolListBox->setUniformItemSizes(true);
    // Six columns of cells.
    SymbolListBox->setGridSize(QSize(56, 48));
    // Six cells take 336 pixels; the 24 spare pixels are less than one cell, so a seventh column
    // can't fit.
    SymbolListBox->setFixedWidth(6 * 56 + 2 * SymbolListBox->frameWidth() + 24);
    SymbolListBox->setMinimumHeight(300);
    // Row 0 holds code 33 and each row the next code. ChosenCode computes the code from the row
    // alone, so items must not be sorted, skipped or inserted.
    for (int code = FirstSymbolCode; code <= LastSymbolCode; ++code) {
        auto *item = new QListWidgetItem(SymbolCharacter(code), SymbolListBox);
        item->setTextAlignment(Qt::AlignCenter);
        item->setToolTip(QString::number(code));
    }
    layout->addWidget(SymbolListBox, 1, Qt::AlignHCenter);

    auto *bottom = new QHBoxLayout;
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    HeightEdit = new QLineEdit(QStringLiteral("10"), this);
    HeightEdit->setObjectName(QStringLiteral("HeightEdit"));
    HeightEdit->setMaximumWidth(90);
    MassLabel = new QLabel(QStringLiteral("mm"), this);
    MassLabel->setObjectName(QStringLiteral("MassLabel"));
    CreateButton = new QPushButton(this);
    CreateButton->setObjectName(QStringLiteral("CreateButton"));
    CreateButton->setDefault(true);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    bottom->addWidget(Label2);
    bottom->addWidget(HeightEdit);
    bottom->addWidget(MassLabel);
    bottom->addStretch(1);
    bottom->addWidget(CreateButton);
    bottom->addWidget(CancelButton);
    layout->addLayout(bottom);

    QFont listFont = SymbolListBox->font();
    listFont.setFamily(DefaultSymbolFont());
    listFont.setPointSize(18);
    SymbolListBox->setFont(listFont);

    connect(SymbolFontComboBox, &QComboBox::currentTextChanged, this, [this] { SymbolFontComboBoxChange(); });
    connect(CreateButton, &QPushButton::clicked, this, [this] { CreateButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The callback captures this, so the registration is a member and ends with the dialog.
    m_translation = std::make_unique<TranslationStepRegistration>(store, TranslationSlot::SymbolWizWin,
                                                                  [this] { Translate(); });
    Translate();
}

TSymbolWizWin::~TSymbolWizWin() = default;

void TSymbolWizWin::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    setWindowTitle(t(11501));
    Label1->setText(t(11502));
    Label2->setText(t(11503));
    CreateButton->setText(t(11504));
    CancelButton->setText(t(179));
}

void TSymbolWizWin::FormShow()
{
    const TLengthUnit unit = CurrentLengthUnit();
    // The size is in model units. Dividing by the unit's factor gives the number shown, and
    // CreateButtonClick multiplies by the factor again. Without program options 600 units are
    // used.
    const std::int32_t size = ProgramOptions ? ProgramOptions->FontSize : 600;
    HeightEdit->setText(FormatFloat(unit.format, size / unit.factor));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString chosen = SymbolListBox->font().family();
    {
        // Clearing and refilling would otherwise fire currentTextChanged, and
        // SymbolFontComboBoxChange would put passing families, even an empty one, on the list.
        const QSignalBlocker block(SymbolFontComboBox);
        SymbolFontComboBox->clear();
        SymbolFontComboBox->addItems(TrueTypeFontList());
    }
    SymbolFontComboBox->setCurrentText(chosen);
    MassLabel->setText(unit.name);
    QApplication::restoreOverrideCursor();
}

bool TSymbolWizWin::Execute()
{
    // The same dialog can be run again, so a symbol created earlier must not make a cancelled
    // showing return true.
    m_created = false;
    FormShow();
    exec();
    return m_created;
}

void TSymbolWizWin::SymbolFontComboBoxChange()
{
    QFont font = SymbolListBox->font();
    font.setFamily(SymbolFontComboBox->currentText());
    SymbolListBox->setFont(font);
}

int TSymbolWizWin::ChosenCode() const
{
    // Qt reports row -1 when there is no current item. Otherwise row 0 gives 33 and row 222 gives
    // 255.
    const int row = SymbolListBox->currentRow();
    return row < 0 ? 32 : row + FirstSymbolCode;
}

bool TSymbolWizWin::CreateButtonClick()
{
    if (!CurrentJob || !DefaultObject)
        return false;
    const std::optional<double> value = ReadFloatText(HeightEdit->text());
    const double factor = CurrentLengthUnit().factor;
    // Trunc, as the height always was; a value beyond the model's range is no height either.
    const double height = value ? std::trunc(*value * factor) : 0;
    // The limit of 2.0e9 lies below the 32-bit maximum of 2147483647, so the cast to std::int32_t
    // further down can't overflow. Infinite results and NaN are caught by isfinite.
    if (!value || !std::isfinite(height) || std::abs(height) > 2.0e9) {
        HeightEdit->setFocus();
        HeightEdit->selectAll();
        ShowMessage({m_store.GetText(11505).arg(HeightEdit->text()), MessageText(51), MessageIcon::Error,
                     MessageButton::Ok});
        return false;
    }
    // Unmarking waits until the height has been accepted, so a rejected entry leaves the selection
    // as it was. It comes before the creation because the new objects arrive already marked.
    if (ObjectSelection)
        ObjectSelection->UnmarkAll();
    TSymbolRequest request;
    request.Code = ChosenCode();
    request.FontName = SymbolFontComboBox->currentText();
    request.Height = std::int32_t(height);
    CreateSymbolObjects(*CurrentJob, *DefaultObject, request);
    // Set before accept, since Execute returns this value as soon as exec ends.
    m_created = true;
    accept();
    return true;
}

} // namespace lx
