/*
 * Edits the depth settings of a job's selected objects in a modal dialog. Execute keeps a pointer
 * to the job while the dialog runs and has Load fill the fields; the OK button calls Store, which
 * checks the input before the job is changed and keeps the dialog open if it is refused. Values
 * travel both ways in a DepthFields whose members may be unset: an unset depth shows as an empty
 * field, and an empty field is passed on as unset.
 */
#include "machines/depth_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>

#include "model/bm_job.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "settings/length_fields.h"

namespace lx {

TDepthWindow::TDepthWindow(QWidget *parent, TLanguagePropertyDialog &store)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("DepthWindow"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaximumWidth(90);
        return e;
    };
    // Bound by reference, so the new labels end up in the member array; Translate gives them their
    // texts.
    for (QLabel *&l : m_labels)
        l = new QLabel(this);
    for (QLabel *&l : m_units)
        l = new QLabel(this);
    Totaledit = edit("Totaledit");
    PassEdit = edit("PassEdit");
    LastEdit = edit("LastEdit");
    DoCleaningCheckBox = new QCheckBox(this);
    DoCleaningCheckBox->setObjectName(QStringLiteral("DoCleaningCheckBox"));
    QLineEdit *edits[3] = {Totaledit, PassEdit, LastEdit};
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(m_labels[row], row, 0);
        grid->addWidget(edits[row], row, 1);
        grid->addWidget(m_units[row], row, 2);
    }
    // Shares the third row with LastEdit, to the right of its unit.
    grid->addWidget(DoCleaningCheckBox, 2, 3);

    m_pauses = new QGroupBox(this);
    auto *pauses = new QVBoxLayout(m_pauses);
    NoneP = new QRadioButton(m_pauses);
    NoneP->setObjectName(QStringLiteral("NoneP"));
    EveryP = new QRadioButton(m_pauses);
    EveryP->setObjectName(QStringLiteral("EveryP"));
    LastP = new QRadioButton(m_pauses);
    LastP->setObjectName(QStringLiteral("LastP"));
    for (QRadioButton *b : {NoneP, EveryP, LastP})
        pauses->addWidget(b);
    layout->addWidget(m_pauses);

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
    // Accepts when Store succeeds, otherwise the dialog stays open for correction. m_job is null
    // outside Execute, and a click then does nothing.
    connect(OKButton, &QPushButton::clicked, this, [this] {
        if (m_job && Store(*m_job))
            accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Made after the widgets, because Translate writes to them. The callback captures this, so the
    // window owns the registration and destroys it along with itself.
    m_translation =
        std::make_unique<TranslationStepRegistration>(store, TranslationSlot::DepthWindow, [this] { Translate(); });
    Translate();
}

TDepthWindow::~TDepthWindow() = default;

// Sets captions and unit names but leaves the edits alone, so calling it again does not disturb
// what the user has typed.
void TDepthWindow::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    setWindowTitle(t(97750));
    m_labels[0]->setText(t(97751));
    m_labels[1]->setText(t(97752));
    m_labels[2]->setText(t(97753));
    DoCleaningCheckBox->setText(t(97754));
    m_pauses->setTitle(t(97755));
    NoneP->setText(t(97756));
    EveryP->setText(t(97757));
    LastP->setText(t(97758));
    OKButton->setText(t(178));
    CancelButton->setText(t(179));
    const QString unit = CurrentLengthUnit().name;
    for (QLabel *l : m_units)
        l->setText(unit);
}

void TDepthWindow::Load(const TBMJob &job)
{
    // Fetched once, so the numbers and the unit names beside them agree.
    const TLengthUnit unit = CurrentLengthUnit();
    const DepthFields f = DepthFieldsOfSelection(job);
    const auto show = [&unit](QLineEdit *e, const std::optional<std::int32_t> &v) {
        e->setText(v ? LengthText(*v, unit) : QString());
    };
    show(Totaledit, f.Total);
    show(PassEdit, f.PassDepth);
    show(LastEdit, f.CleaningDepth);
    DoCleaningCheckBox->setChecked(f.Cleaning.value_or(false));
    // No button checked when the objects differ.
    for (QRadioButton *b : {NoneP, EveryP, LastP})
        b->setAutoExclusive(false);
    // A checked button that is exclusive ignores setChecked(false), so the choice of an earlier
    // Load would remain. An unset PromptMode equals none of the three values and clears them all.
    NoneP->setChecked(f.PromptMode == std::uint8_t(0));
    EveryP->setChecked(f.PromptMode == std::uint8_t(1));
    LastP->setChecked(f.PromptMode == std::uint8_t(2));
    // Exclusive again, so that a click by the user releases the other buttons.
    for (QRadioButton *b : {NoneP, EveryP, LastP})
        b->setAutoExclusive(true);
    for (QLabel *l : m_units)
        l->setText(unit.name);
}

// Collects the input in a local DepthFields first, so a refused field leaves the job as it was.
bool TDepthWindow::Store(TBMJob &job)
{
    const TLengthUnit unit = CurrentLengthUnit();
    DepthFields f;
    for (auto [edit, field] : {std::pair{Totaledit, &f.Total}, std::pair{PassEdit, &f.PassDepth},
                               std::pair{LastEdit, &f.CleaningDepth}}) {
        // A blank field stays unset, which is different from a depth of 0.
        if (edit->text().trimmed().isEmpty())
            continue;
        const std::optional<std::int32_t> v = LengthFromText(edit->text(), unit);
        // Text that is no length and negative lengths are refused alike, and the focus goes to the
        // field concerned.
        if (!v || *v < 0) {
            ShowMessage({m_store.GetText(1), MessageText(51), MessageIcon::Error, MessageButton::Ok});
            edit->setFocus();
            return false;
        }
        *field = *v;
    }
    // The loop above lets 0 through for all three depths; a pass depth has to be greater than 0
    // and has its own message.
    if (f.PassDepth && *f.PassDepth <= 0) {
        ShowMessage({m_store.GetText(97759), MessageText(51), MessageIcon::Error, MessageButton::Ok});
        PassEdit->setFocus();
        return false;
    }
    f.Cleaning = DoCleaningCheckBox->isChecked();
    // With no button checked PromptMode stays unset.
    if (NoneP->isChecked())
        f.PromptMode = 0;
    else if (EveryP->isChecked())
        f.PromptMode = 1;
    else if (LastP->isChecked())
        f.PromptMode = 2;
    // Runs after the checks and before the job changes: refused input does not trigger it, and it
    // still finds the old values in the job.
    if (BeforeChange)
        BeforeChange();
    // A false result keeps the dialog open, as the OK button accepts on true.
    return ApplyDepthFields(job, f);
}

bool TDepthWindow::Execute(TBMJob &job)
{
    // Set before exec, since the OK button stores through this pointer, and cleared afterwards so
    // that it does not outlast the caller's job.
    m_job = &job;
    Load(job);
    const bool ok = exec() == QDialog::Accepted;
    m_job = nullptr;
    return ok;
}

} // namespace lx
