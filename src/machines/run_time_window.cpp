/*
 * Estimates how long a job will run and, if prices are shown, what it costs. Execute binds the
 * job, lets Load fill the fields from the options and runs the dialog modally; the calculate
 * button then passes that job to Calculate. Calculate checks the fields it needs, calls
 * EstimateJobRunTime and writes the result labels. Whether prices count is decided in Load and
 * kept in m_showPrice, so Load has to run before a calculation that should follow the options.
 */
#include "machines/run_time_window.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

#include "machines/tool_run_time.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "settings/length_fields.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"

namespace lx {

TRunTimeWin::TRunTimeWin(QWidget *parent, TLanguagePropertyDialog &store) : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("RunTimeWin"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaximumWidth(100);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    const auto label = [this](const char *name = nullptr) {
        auto *l = new QLabel(this);
        if (name)
            l->setObjectName(QLatin1String(name));
        return l;
    };
    m_idle = label();
    Edit4 = edit("Edit4");
    m_idleUnit = label();
    m_runTime = label();
    Label4 = label("Label4");
    m_changes = label();
    Label7 = label("Label7");
    m_machine = label();
    Edit1 = edit("Edit1");
    m_machineUnit = label();
    m_tool = label();
    Edit2 = edit("Edit2");
    m_toolUnit = label();
    m_material = label();
    Edit3 = edit("Edit3");
    m_total = label();
    Label12 = label("Label12");
    // r counts grid rows. The post-increment sits in the last addWidget of each row, so a widget
    // added to a row must go before that call.
    int r = 0;
    grid->addWidget(m_idle, r, 0);
    grid->addWidget(Edit4, r, 1);
    grid->addWidget(m_idleUnit, r++, 2);
    grid->addWidget(m_runTime, r, 0);
    grid->addWidget(Label4, r++, 1);
    grid->addWidget(m_changes, r, 0);
    grid->addWidget(Label7, r++, 1);
    grid->addWidget(m_machine, r, 0);
    grid->addWidget(Edit1, r, 1);
    grid->addWidget(m_machineUnit, r++, 2);
    grid->addWidget(m_tool, r, 0);
    grid->addWidget(Edit2, r, 1);
    grid->addWidget(m_toolUnit, r++, 2);
    grid->addWidget(m_material, r, 0);
    grid->addWidget(Edit3, r++, 1);
    grid->addWidget(m_total, r, 0);
    grid->addWidget(Label12, r++, 1);

    layout->addStretch();
    auto *row = new QHBoxLayout;
    row->addStretch();
    CalculateButton = new QPushButton(this);
    CalculateButton->setObjectName(QStringLiteral("CalculateButton"));
    CalculateButton->setDefault(true);
    CloseButton = new QPushButton(this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    row->addWidget(CalculateButton);
    row->addWidget(CloseButton);
    layout->addLayout(row);
    // m_job is set only while Execute runs; a click with no job bound does nothing.
    connect(CalculateButton, &QPushButton::clicked, this, [this] {
        if (m_job)
            Calculate(*m_job);
    });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);

    m_translation =
        std::make_unique<TranslationStepRegistration>(store, TranslationSlot::RunTimeWin, [this] { Translate(); });
    // Preset for the idle speed. Load leaves this field alone, so a value typed earlier stays for
    // the next Execute on the same window.
    Edit4->setText(QStringLiteral("25"));
    Translate();
}

TRunTimeWin::~TRunTimeWin() = default;

void TRunTimeWin::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    setWindowTitle(t(97885));
    m_idle->setText(t(97886));
    m_idleUnit->setText(t(97887));
    m_runTime->setText(t(97888));
    m_changes->setText(t(97889));
    m_machine->setText(t(97890));
    m_machineUnit->setText(t(97891));
    m_tool->setText(t(97892));
    m_toolUnit->setText(t(97893));
    m_material->setText(t(97894));
    m_total->setText(t(97895));
    CalculateButton->setText(t(97896));
    CloseButton->setText(t(97897));
}

void TRunTimeWin::Load(const TProgramOption &o)
{
    const QString format = LengthFormat.isEmpty() ? QStringLiteral("0.00") : LengthFormat;
    // The options hold prices in hundredths: 1250 stands for 12.5. Dividing by 100.0 keeps the
    // fraction.
    Edit1->setText(FormatFloat(format, o.MachinePrice / 100.0));
    Edit2->setText(FormatFloat(format, o.CutterPrice / 100.0));
    Edit3->setText(FormatFloat(format, o.MaterialPrice / 100.0));
    // The price rows go with their captions and the total, so with ShowPrice off just idle speed,
    // run time and tool changes remain.
    for (QWidget *w : std::initializer_list<QWidget *>{m_machine, Edit1, m_machineUnit, m_tool, Edit2, m_toolUnit,
                                                       m_material, Edit3, m_total, Label12})
        w->setVisible(o.ShowPrice);
    m_showPrice = o.ShowPrice;
    // Placeholders replace the results of an earlier job until Calculate succeeds.
    Label4->setText(QStringLiteral("xx:xx:xx"));
    Label7->setText(QStringLiteral("x"));
    Label12->setText(QStringLiteral("xx"));
    m_hours = 0;
    adjustSize();
}

bool TRunTimeWin::Calculate(TBMJob &job)
{
    // The field's caption without its colon and sign names it in the message.
    const auto refuse = [this](const QLabel *caption) {
        QString name = caption->text();
        name.remove(QLatin1Char('&'));
        name = name.remove(QLatin1Char(':')).remove(QLatin1Char('+')).remove(QLatin1Char('=')).trimmed();
        ShowMessage({m_store.GetText(97898).arg(name), MessageText(51), MessageIcon::Error, MessageButton::Ok});
        return false;
    };
    // The checks all come before the first label is written, which is why a refused field leaves
    // the earlier results standing.
    const std::optional<std::int32_t> idle = WholeFromText(Edit4->text());
    if (!idle)
        return refuse(m_idle);
    // Zero or less is a number but no usable speed, so it gets its own text instead of the one
    // naming the field.
    if (*idle <= 0) {
        ShowMessage({m_store.GetText(97899), MessageText(51), MessageIcon::Error, MessageButton::Ok});
        return false;
    }
    std::optional<double> machine, tool, material;
    // With prices hidden the three values stay empty and their fields are not parsed, so a bad
    // entry in a hidden field cannot block the run time.
    if (m_showPrice) {
        machine = ReadFloatText(Edit1->text());
        if (!machine)
            return refuse(m_machine);
        tool = ReadFloatText(Edit2->text());
        if (!tool)
            return refuse(m_tool);
        material = ReadFloatText(Edit3->text());
        if (!material)
            return refuse(m_material);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const JobRunTime r = EstimateJobRunTime(job, *idle);
    QApplication::restoreOverrideCursor();
    Label7->setText(QString::number(r.ToolChanges));
    Label4->setText(FormatRunTime(r.Seconds()));
    m_hours = r.Hours();
    // A set machine price implies that tool and material were read too, as a failure has returned
    // above. Example: 60 per hour for 0.5 hours, 3 changes at 2 and material at 10 give 30 + 6 +
    // 10 = 46.00.
    if (machine)
        Label12->setText(FormatFloat(QStringLiteral("0.00"), *machine * m_hours + r.ToolChanges * *tool + *material));
    return true;
}

void TRunTimeWin::Execute(TBMJob &job, const TProgramOption &options)
{
    m_job = &job;
    Load(options);
    exec();
    // The job belongs to the caller, so the pointer is not kept beyond this call.
    m_job = nullptr;
}

} // namespace lx
