/*
 * Edits the circle settings of one text object. Execute calls Load to copy the object's values
 * into the fields and then runs the dialog; OK calls Store, which writes them back and lets the
 * dialog close only if every field can be read. Object has to be set beforehand, as without it
 * Load does nothing and OK doesn't close. Choosing a range fills in its preset angles, which can
 * still be edited before OK.
 */
#include "editor/text_to_circle_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

#include "model/bm_object.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "settings/length_fields.h"

namespace lx {

namespace {

// Range list items and the arc positions they stand for.
constexpr int kRangePosition[4] = {0, 2, 3, 1}; // Oben, Unten, Links, Rechts
// Whole degrees, indexed by list item like kRangePosition. Item 2 runs from 270 to 90, through
// zero, so its start is greater than its end; LayoutTextOnArc allows for that by adding a full
// turn.
constexpr int kRangeStart[4] = {0, 180, 270, 90};
constexpr int kRangeEnd[4] = {180, 360, 90, 270};

// The inverse of kRangePosition, so the two must be changed together. The remainder drops the
// direction held in the 4: position 7 becomes 3, which is item 2.
int RangeItem(int position)
{
    switch (position % 4) {
    case 2: return 1;
    case 3: return 2;
    case 1: return 3;
    default: return 0;
    }
}

// Writes tenths of a degree with one decimal in the default locale's format: 1805 becomes 180.5 or
// 180,5.
QString Degrees(std::int32_t tenths) { return QLocale().toString(tenths / 10.0, 'f', 1); }

} // namespace

TTextToCircleDlg::TTextToCircleDlg(QWidget *parent, TLanguagePropertyDialog &store)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("TextToCircleDlg"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaximumWidth(90);
        return e;
    };
    for (QLabel *&l : m_labels)
        l = new QLabel(this);
    for (QLabel *&l : m_units)
        l = new QLabel(this);
    ObjRadiusEdit = edit("ObjRadiusEdit");
    FontSizeIsEdit = edit("FontSizeIsEdit");
    CircleXPosEdit = edit("CircleXPosEdit");
    CircleYPosEdit = edit("CircleYPosEdit");
    StartWinkelEdit = edit("StartWinkelEdit");
    EndWinkelEdit = edit("EndWinkelEdit");
    StandardPosComboBox = new QComboBox(this);
    StandardPosComboBox->setObjectName(QStringLiteral("StandardPosComboBox"));
    TextDirComboBox = new QComboBox(this);
    TextDirComboBox->setObjectName(QStringLiteral("TextDirComboBox"));
    // The entries are added empty because setItemText in Translate can only change rows that
    // exist.
    for (int i = 0; i < 4; ++i)
        StandardPosComboBox->addItem(QString());
    for (int i = 0; i < 2; ++i)
        TextDirComboBox->addItem(QString());

    grid->addWidget(m_labels[0], 0, 0);
    grid->addWidget(ObjRadiusEdit, 0, 1);
    grid->addWidget(m_units[0], 0, 2);
    grid->addWidget(m_labels[1], 1, 0);
    grid->addWidget(FontSizeIsEdit, 1, 1);
    grid->addWidget(m_units[1], 1, 2);
    grid->addWidget(m_labels[2], 2, 0);
    grid->addWidget(m_labels[3], 3, 0, Qt::AlignRight);
    grid->addWidget(CircleXPosEdit, 3, 1);
    grid->addWidget(m_units[2], 3, 2);
    grid->addWidget(m_labels[4], 4, 0, Qt::AlignRight);
    grid->addWidget(CircleYPosEdit, 4, 1);
    grid->addWidget(m_units[3], 4, 2);
    grid->addWidget(m_labels[5], 5, 0);
    grid->addWidget(StandardPosComboBox, 5, 1, 1, 2);
    grid->addWidget(m_labels[6], 6, 0);
    grid->addWidget(StartWinkelEdit, 6, 1);
    grid->addWidget(new QLabel(QStringLiteral("°"), this), 6, 2);
    grid->addWidget(m_labels[7], 7, 0);
    grid->addWidget(EndWinkelEdit, 7, 1);
    grid->addWidget(new QLabel(QStringLiteral("°"), this), 7, 2);
    grid->addWidget(m_labels[8], 8, 0);
    grid->addWidget(TextDirComboBox, 8, 1, 1, 2);

    auto *row = new QHBoxLayout;
    row->addStretch();
    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    row->addWidget(OKButton);
    row->addWidget(CancelButton);
    layout->addLayout(row);
    // OK isn't tied directly to accept, so a field that can't be read keeps the dialog open for
    // correction.
    connect(OKButton, &QPushButton::clicked, this, [this] {
        if (Store())
            accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the entries are added, since the first one moves the index from -1 to 0 and
    // would already run the handler.
    connect(StandardPosComboBox, &QComboBox::currentIndexChanged, this, [this] { StandardPosComboBoxChange(); });

    m_translation = std::make_unique<TranslationStepRegistration>(store, TranslationSlot::MainWindow,
                                                                  [this] { Translate(); });
    Translate();
}

TTextToCircleDlg::~TTextToCircleDlg() = default;

void TTextToCircleDlg::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    setWindowTitle(t(89540));
    // The order follows m_labels and so the grid rows, not the text numbers: 89548 stands sixth
    // because it labels the range box.
    const int labels[9] = {89541, 89542, 89543, 89544, 89545, 89548, 89546, 89547, 89549};
    for (int i = 0; i < 9; ++i)
        m_labels[i]->setText(t(labels[i]));
    const int ranges[4] = {89550, 89551, 89552, 89553};
    for (int i = 0; i < 4; ++i)
        StandardPosComboBox->setItemText(i, t(ranges[i]));
    TextDirComboBox->setItemText(0, t(89554));
    TextDirComboBox->setItemText(1, t(89555));
    OKButton->setText(t(178));
    CancelButton->setText(t(179));
    const QString unit = CurrentLengthUnit().name;
    for (QLabel *l : m_units)
        l->setText(unit);
}

void TTextToCircleDlg::Load()
{
    if (!Object)
        return;
    const TLengthUnit unit = CurrentLengthUnit();
    // While this is set StandardPosComboBoxChange returns at once, so selecting the stored range
    // doesn't write preset angles into the fields.
    m_loading = true;
    ObjRadiusEdit->setText(LengthText(Object->Radius, unit));
    FontSizeIsEdit->setText(LengthText(Object->Size, unit));
    CircleXPosEdit->setText(LengthText(Object->CenterX, unit));
    CircleYPosEdit->setText(LengthText(Object->CenterY, unit));
    // ArcMode holds both choices: 6 selects range item 1 and direction item 1.
    StandardPosComboBox->setCurrentIndex(RangeItem(Object->ArcMode));
    TextDirComboBox->setCurrentIndex(Object->ArcMode >= 4 ? 1 : 0);
    // The stored angles, not the range's presets.
    StartWinkelEdit->setText(Degrees(Object->ArcStart));
    EndWinkelEdit->setText(Degrees(Object->ArcEnd));
    for (QLabel *l : m_units)
        l->setText(unit.name);
    m_loading = false;
}

bool TTextToCircleDlg::Store()
{
    if (!Object)
        return false;
    const TLengthUnit unit = CurrentLengthUnit();
    const std::optional<std::int32_t> radius = LengthFromText(ObjRadiusEdit->text(), unit);
    const std::optional<std::int32_t> size = LengthFromText(FontSizeIsEdit->text(), unit);
    const std::optional<std::int32_t> x = LengthFromText(CircleXPosEdit->text(), unit);
    const std::optional<std::int32_t> y = LengthFromText(CircleYPosEdit->text(), unit);
    // The factor 10 matches the tenths of a degree in ArcStart and ArcEnd.
    const std::optional<std::int32_t> start = ScaledFromText(StartWinkelEdit->text(), 10);
    const std::optional<std::int32_t> end = ScaledFromText(EndWinkelEdit->text(), 10);
    // Every field is checked before anything is written.
    for (auto [value, field] : {std::pair{radius, ObjRadiusEdit}, std::pair{size, FontSizeIsEdit},
                                std::pair{x, CircleXPosEdit}, std::pair{y, CircleYPosEdit},
                                std::pair{start, StartWinkelEdit}, std::pair{end, EndWinkelEdit}}) {
        // Stops at the first unreadable field in the order listed, names its text in the message
        // and puts the focus there.
        if (!value) {
            ShowMessage({m_store.GetText(89556).arg(field->text()), MessageText(51), MessageIcon::Error,
                         MessageButton::Ok});
            field->setFocus();
            return false;
        }
    }
    // All six values are known to be present here, so the dereferences are valid and the object is
    // never left half updated.
    Object->Radius = *radius;
    Object->Size = *size;
    Object->CenterX = *x;
    Object->CenterY = *y;
    Object->ArcStart = *start;
    Object->ArcEnd = *end;
    // An index of -1, meaning no selection, becomes item 0 and keeps the table access in range.
    const int range = std::clamp(StandardPosComboBox->currentIndex(), 0, 3);
    // Item 1 with the second direction gives 2 + 4 = 6. LayoutTextOnArc reads 4 and above as
    // reversed.
    Object->ArcMode = std::uint8_t(kRangePosition[range] + (TextDirComboBox->currentIndex() == 1 ? 4 : 0));
    return true;
}

void TTextToCircleDlg::StandardPosComboBoxChange()
{
    if (m_loading)
        return;
    const int range = StandardPosComboBox->currentIndex();
    // Here an index outside the tables leaves the angles alone instead of being clamped as in
    // Store.
    if (range < 0 || range > 3)
        return;
    // Only the text fields change; the object keeps its angles until Store. Item 2 shows 270 and
    // 90 degrees.
    StartWinkelEdit->setText(Degrees(kRangeStart[range] * 10));
    EndWinkelEdit->setText(Degrees(kRangeEnd[range] * 10));
}

bool TTextToCircleDlg::Execute()
{
    // Loading on each call replaces entries left over from a cancelled showing with the object's
    // current values.
    Load();
    return exec() == QDialog::Accepted;
}

} // namespace lx
