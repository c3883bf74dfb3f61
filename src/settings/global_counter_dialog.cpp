/*
 * Builds the two-tab counter window in code and moves data between its widgets, the counters in
 * m_options and the counter files. Showing the window fills the list and then reads the selected
 * counter's file, which sets both the value labels and the fields of the change page. Applying
 * goes the other way: the fields are gathered into a TCounterChange, handed to ApplyCounterChange,
 * and the list and page are loaded again after success. m_unread links the two directions: the
 * read sets it, and both change paths look at it before they touch a counter.
 */
#include "settings/global_counter_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/notifier.h"
#include "settings/global_counter_changes.h"
#include "settings/program_option.h"

namespace lx {

namespace {

QLabel *NamedLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QLineEdit *NamedEdit(QWidget *parent, const char *name, const QString &text = {})
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QPushButton *NamedButton(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog, Enter in a line edit clicks an auto-default button. Switched off, Enter in a
    // password or value field cannot start a change by itself.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Creates the widgets first, then the connections, and calls Translate last, because Translate
// sets text on widgets from both pages. Options and store are kept as references and must outlive
// the window. The list is still empty here, so construction reads no counter file.
TGlobalCounterPropDlg::TGlobalCounterPropDlg(TProgramOption &options, QWidget *parent, TLanguagePropertyDialog &store)
    : QDialog(parent)
    , m_options(options)
    , m_store(store)
{
    setObjectName(QStringLiteral("GlobalCounterPropDlg"));
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);

    // Page "Aktuelle Werte".
    auto *current = new QWidget;
    auto *g1 = new QGridLayout(current);
    CountKindLabel = NamedLabel(current, "CountKindLabel");
    GlobalCounterListBox = new QListWidget(current);
    GlobalCounterListBox->setObjectName(QStringLiteral("GlobalCounterListBox"));
    CounterLabel = NamedLabel(current, "CounterLabel");
    CounterLabel->setWordWrap(true); // may say why the file did not read
    NoOfDigitsLabel = NamedLabel(current, "NoOfDigitsLabel");
    FormatedCounterLabel = NamedLabel(current, "FormatedCounterLabel");
    RefreshButton = NamedButton(current, "RefreshButton");
    g1->addWidget(CountKindLabel, 0, 0);
    g1->addWidget(GlobalCounterListBox, 1, 0, 4, 1);
    g1->addWidget(CounterLabel, 1, 1);
    g1->addWidget(NoOfDigitsLabel, 2, 1);
    g1->addWidget(FormatedCounterLabel, 3, 1);
    g1->addWidget(RefreshButton, 5, 0, 1, 2);
    g1->setColumnStretch(1, 1);
    PageControl->addTab(current, QString());

    // Page "Ändern".
    auto *change = new QWidget;
    auto *g2 = new QGridLayout(change);
    NewCounterValLabel = NamedLabel(change, "NewCounterValLabel");
    NewCounterEdit = NamedEdit(change, "NewCounterEdit", QStringLiteral("0"));
    NoDigitLabel = NamedLabel(change, "NoDigitLabel");
    NewDigitsEdit = NamedEdit(change, "NewDigitsEdit", QStringLiteral("0"));
    CountCopyCheckBox = new QCheckBox(change);
    CountCopyCheckBox->setObjectName(QStringLiteral("CountCopyCheckBox"));
    CounterNameLabel = NamedLabel(change, "CounterNameLabel");
    CounterNameEdit = NamedEdit(change, "CounterNameEdit");
    CounterDirLabel = NamedLabel(change, "CounterDirLabel");
    // This label is where a chosen folder waits until it is applied: ChangeProperties reads the
    // folder back from its text, so nothing else may be written into it.
    CounterDirLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ChangeCounterDirButton = NamedButton(change, "ChangeCounterDirButton");
    ChangeCounterDirButton->setText(QStringLiteral(">>>"));
    g2->addWidget(NewCounterValLabel, 0, 0);
    g2->addWidget(NewCounterEdit, 0, 1);
    g2->addWidget(NoDigitLabel, 1, 0);
    g2->addWidget(NewDigitsEdit, 1, 1);
    g2->addWidget(CountCopyCheckBox, 2, 0, 1, 2);
    g2->addWidget(CounterNameLabel, 3, 0);
    g2->addWidget(CounterNameEdit, 3, 1, 1, 2);
    g2->addWidget(CounterDirLabel, 4, 0, 1, 2);
    g2->addWidget(ChangeCounterDirButton, 4, 2);
    // PasswordEdit serves both buttons: it permits a change of the counter's properties as well as
    // a new password. NewPasswordEdit is read by ChangePasswordButtonClick alone.
    auto *passwords = new QGroupBox(change);
    auto *gp = new QGridLayout(passwords);
    PasswortGroupLabel = NamedLabel(passwords, "PasswortGroupLabel");
    PasswordLabel = NamedLabel(passwords, "PasswordLabel");
    PasswordEdit = NamedEdit(passwords, "PasswordEdit");
    PasswordEdit->setEchoMode(QLineEdit::Password);
    NewPasswordLabel = NamedLabel(passwords, "NewPasswordLabel");
    NewPasswordEdit = NamedEdit(passwords, "NewPasswordEdit");
    NewPasswordEdit->setEchoMode(QLineEdit::Password);
    ChangePasswordButton = NamedButton(passwords, "ChangePasswordButton");
    gp->addWidget(PasswortGroupLabel, 0, 0, 1, 2);
    gp->addWidget(PasswordLabel, 1, 0);
    gp->addWidget(PasswordEdit, 1, 1);
    gp->addWidget(NewPasswordLabel, 2, 0);
    gp->addWidget(NewPasswordEdit, 2, 1);
    gp->addWidget(ChangePasswordButton, 3, 1);
    g2->addWidget(passwords, 5, 0, 1, 3);
    ChangeCounterButton = NamedButton(change, "ChangeCounterButton");
    g2->addWidget(ChangeCounterButton, 6, 0, 1, 3);
    g2->setColumnStretch(1, 1);
    PageControl->addTab(change, QString());

    OkButton = NamedButton(this, "OkButton");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    layout->addLayout(buttons);

    // getExistingDirectory returns an empty string when the user cancels, which
    // ChangeCounterDirButtonClick takes as "none chosen".
    ChooseFolder = [this](const QString &caption) { return QFileDialog::getExistingDirectory(this, caption); };
    // A list without a selection reports row -1. ShowGlobalCounter would turn that into 0 and
    // store counter 0 as the current one, so it is ignored here.
    connect(GlobalCounterListBox, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            ShowGlobalCounter();
    });
    connect(ChangeCounterButton, &QPushButton::clicked, this, [this] { ChangeProperties(); });
    connect(ChangePasswordButton, &QPushButton::clicked, this, [this] { ChangePasswordButtonClick(); });
    connect(RefreshButton, &QPushButton::clicked, this, [this] { RefreshButtonClick(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(ChangeCounterDirButton, &QPushButton::clicked, this, [this] { ChangeCounterDirButtonClick(); });

    // The callback captures this, so the registration is held in a member and ends with the
    // window. The direct call below gives the widgets their first texts.
    m_translation = std::make_unique<TranslationStepRegistration>(store, TranslationSlot::GlobalCounterPropDlg,
                                                                  [this] { Translate(); });
    Translate();
    resize(560, 420);
}

TGlobalCounterPropDlg::~TGlobalCounterPropDlg() = default;

// Sets the fixed texts, then shows the selected counter again, because the value labels join a
// translated caption with a number. That second step reads the file anew and reloads the change
// page from it.
void TGlobalCounterPropDlg::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    setWindowTitle(t(39200));
    PageControl->setTabText(0, t(39201));
    PageControl->setTabText(1, t(39202));
    CountKindLabel->setText(t(39210));
    RefreshButton->setText(t(39214));
    NewCounterValLabel->setText(t(39220));
    NoDigitLabel->setText(t(39221));
    CountCopyCheckBox->setText(t(39222));
    CounterNameLabel->setText(t(39223));
    PasswortGroupLabel->setText(t(39224));
    NewPasswordLabel->setText(t(39225));
    PasswordLabel->setText(t(39226));
    ChangePasswordButton->setText(t(39227));
    ChangeCounterButton->setText(t(39228));
    OkButton->setText(t(178));
    // No row is selected until FillList has run, so the call from the constructor stops here.
    if (GlobalCounterListBox->currentRow() >= 0)
        ShowGlobalCounter();
}

// Each show event goes through FormShow, so a window that was hidden and is shown again starts
// with empty password fields and a fresh read.
void TGlobalCounterPropDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Rebuilds the names from m_options and selects the current counter without showing it; callers
// follow with ShowGlobalCounter.
void TGlobalCounterPropDlg::FillList()
{
    // Clearing and selecting would otherwise emit currentRowChanged and run ShowGlobalCounter from
    // inside the rebuild: the file would be read twice, and an unreadable one reported twice.
    const QSignalBlocker block(GlobalCounterListBox);
    GlobalCounterListBox->clear();
    for (const TGlobalCounterValues &c : m_options.GlobalCounters)
        GlobalCounterListBox->addItem(c.Name);
    // Limits a remembered index to the last row: with eleven counters, a stored 200 selects row
    // 10.
    GlobalCounterListBox->setCurrentRow(std::min<int>(m_options.CurrentCounter, GlobalCounterCount - 1));
}

// The list must be filled before the counter is shown, since ShowGlobalCounter takes its index
// from the selected row.
void TGlobalCounterPropDlg::FormShow()
{
    PasswordEdit->clear();
    NewPasswordEdit->clear();
    FillList();
    ShowGlobalCounter();
}

// Reads straight into the counter held by m_options, not into a copy. If the read throws, that
// counter keeps its earlier values, because the reader assigns its result only at the end. A
// missing file is no error: it gives value 1, one digit and no password.
void TGlobalCounterPropDlg::ShowGlobalCounter()
{
    // No selection (-1) becomes counter 0, so the index is valid for the array; it is also
    // remembered for the next FillList.
    const int index = std::max(0, GlobalCounterListBox->currentRow());
    m_options.CurrentCounter = std::uint8_t(index);
    TGlobalCounterValues &counter = m_options.GlobalCounters[std::size_t(index)];
    const auto t = [this](int n) { return m_store.GetText(n); };
    // Emptied before each read, so that one counter's failure does not block changes to the next
    // one selected.
    m_unread.clear();
    try {
        // With false the running value is set equal to the stored one, without starting ahead.
        ReadGlobalCounterFile(counter, false);
    } catch (const CounterFileError &e) {
        // The exception texts are built with toStdString, which gives UTF-8, hence the matching
        // conversion back.
        m_unread = QString::fromUtf8(e.what());
    }
    if (!m_unread.isEmpty()) {
        // What the program holds of this counter was never read from its
        // file: shown or applied, it would pass for the counter.
        CounterLabel->setText(t(39211) + u' ' + t(39235).arg(m_unread));
        NoOfDigitsLabel->setText(t(39213));
        FormatedCounterLabel->setText(t(39212));
        // The empty value field is what ChangeProperties tests later: while m_unread is set, a
        // value has to be typed before anything can be written.
        NewCounterEdit->clear();
        NewDigitsEdit->clear();
        CountCopyCheckBox->setChecked(false);
        ShowMessage({t(39239).arg(CounterFileOf(index), m_unread), t(39204), MessageIcon::Error, MessageButton::Ok});
    } else {
        CounterLabel->setText(t(39211) + u' ' + QString::number(counter.StoredValue));
        NoOfDigitsLabel->setText(t(39213) + u' ' + QString::number(counter.NoOfDigits));
        // Padding only adds zeros: value 7 with 4 digits shows as 0007, while 12345 with 4 digits
        // stays 12345.
        FormatedCounterLabel->setText(t(39212) + u' '
                                      + FormattedCounterValue(counter.StoredValue, counter.NoOfDigits));
        // OK applies the change page as it stands: it starts from the stored
        // state, so a look at a counter never resets it.
        NewCounterEdit->setText(QString::number(counter.StoredValue));
        NewDigitsEdit->setText(QString::number(counter.NoOfDigits));
        CountCopyCheckBox->setChecked(counter.CountCopies);
    }
    // Name and folder come from the settings, not from the counter file, so they are shown even
    // when that file did not read.
    CounterNameEdit->setText(counter.Name);
    CounterDirLabel->setText(counter.Folder);
    // Counter 0 keeps its name and folder.
    const bool editable = index != 0;
    CounterNameEdit->setEnabled(editable);
    CounterDirLabel->setEnabled(editable);
    ChangeCounterDirButton->setEnabled(editable);
}

// Gathers the change page and applies it, returning true only after Done. A refused field, wrong
// password, cancelled wait or failed write leaves the typed fields in place for another try;
// NotRead reloads them.
bool TGlobalCounterPropDlg::ChangeProperties()
{
    const int index = std::max(0, GlobalCounterListBox->currentRow());
    TCounterChange change;
    change.Password = PasswordEdit->text();
    change.ValueText = NewCounterEdit->text();
    change.DigitsText = NewDigitsEdit->text();
    change.CountCopies = CountCopyCheckBox->isChecked();
    change.Name = CounterNameEdit->text();
    change.Folder = CounterDirLabel->text();
    const auto t = [this](int n) { return m_store.GetText(n); };
    // Returns false so that callers can report and leave in one statement. A null field means that
    // no single entry is to blame, as with a failed write.
    const auto error = [&](const QString &text, QWidget *field) {
        if (field) {
            // The change page has to be in front before its field can take the focus; OK and
            // Refresh can start a change while the first tab is showing.
            PageControl->setCurrentIndex(1);
            field->setFocus();
        }
        ShowMessage({text, t(39204), MessageIcon::Error, MessageButton::Ok});
        return false;
    };
    // Shows a refused field's message and gives true; false for a field that is right.
    const auto refusedField = [&](CounterChangeStatus status) {
        switch (status) {
        case CounterChangeStatus::ValueNotWhole: error(t(39230).arg(change.ValueText), NewCounterEdit); break;
        case CounterChangeStatus::DigitsNotWhole: error(t(39231).arg(change.DigitsText), NewDigitsEdit); break;
        case CounterChangeStatus::InvalidName: error(t(39232).arg(change.Name), CounterNameEdit); break;
        case CounterChangeStatus::NameTaken: error(t(39233).arg(change.Name.trimmed()), CounterNameEdit); break;
        default: return false;
        }
        return true;
    };
    if (!m_unread.isEmpty()) {
        // Only a value the user typed replaces a file that did not read,
        // and only once told so.
        if (change.ValueText.trimmed().isEmpty()) {
            PageControl->setCurrentIndex(1);
            NewCounterEdit->setFocus();
            ShowMessage({t(39236).arg(CounterFileOf(index)), t(39204), MessageIcon::Error, MessageButton::Ok});
            return false;
        }
        // The warning names what will be written: every field is right by then.
        if (refusedField(CheckCounterChangeFields(m_options.GlobalCounters, index, change)))
            return false;
        // No is the default button, so a hasty Enter keeps the unreadable file.
        if (ShowMessage({t(39237).arg(CounterFileOf(index), change.ValueText.trimmed(), change.DigitsText.trimmed()),
                         t(39204), MessageIcon::Warning, MessageButton::Yes | MessageButton::No, MessageButton::No})
            != MessageButton::Yes)
            return false;
        // Set on this path alone, after Yes; otherwise ApplyCounterChange answers NotRead for a
        // file that does not read.
        change.ReplaceUnread = true;
    }
    // If another output holds the counter's lock, the callback opens a wait window after a quiet
    // period; its Cancel button ends the wait and comes back as Cancelled.
    const TCounterChangeResult r = ApplyCounterChange(m_options.GlobalCounters, index, change, m_options.Settings(),
                                                      CounterWaitBox(m_store));
    if (refusedField(r.Status))
        return false;
    switch (r.Status) {
    case CounterChangeStatus::Done: break;
    case CounterChangeStatus::WrongPassword: return error(t(39203), PasswordEdit);
    // The user ended the wait, so no message is needed.
    case CounterChangeStatus::Cancelled: return false;
    case CounterChangeStatus::NotRead:
        // It stopped reading since it was shown: shown again, it says so.
        ShowGlobalCounter();
        return false;
    case CounterChangeStatus::WriteFailed: return error(t(39234).arg(r.Error), nullptr);
    default: return false;
    }
    // The name may have changed, so the list is rebuilt first; it selects the same counter through
    // CurrentCounter.
    FillList();
    ShowGlobalCounter();
    ShowMessage({t(39207), t(39208), MessageIcon::Information, MessageButton::Ok});
    return true;
}

// Refuses at once while m_unread is set: the password held in memory did not come from that file,
// so there is nothing to check the typed one against.
void TGlobalCounterPropDlg::ChangePasswordButtonClick()
{
    const int index = std::max(0, GlobalCounterListBox->currentRow());
    if (!m_unread.isEmpty()) {
        ShowMessage({m_store.GetText(39238).arg(CounterFileOf(index)), m_store.GetText(39204), MessageIcon::Error,
                     MessageButton::Ok});
        return;
    }
    const TCounterChangeResult r =
        ChangeCounterPassword(m_options.GlobalCounters[std::size_t(index)], PasswordEdit->text(),
                              NewPasswordEdit->text(), CounterWaitBox(m_store));
    switch (r.Status) {
    case CounterChangeStatus::Done:
        // The old password no longer fits after the change, so both fields are emptied.
        PasswordEdit->clear();
        NewPasswordEdit->clear();
        break;
    // A wrong password says so: silence would let the user believe it changed.
    case CounterChangeStatus::WrongPassword:
        ShowMessage({m_store.GetText(39203), m_store.GetText(39204), MessageIcon::Error, MessageButton::Ok});
        break;
    case CounterChangeStatus::WriteFailed:
        ShowMessage({m_store.GetText(39234).arg(r.Error), m_store.GetText(39204), MessageIcon::Error,
                     MessageButton::Ok});
        break;
    case CounterChangeStatus::NotRead: ShowGlobalCounter(); break; // shown again, it says so
    // A cancelled wait ends up here and stays silent.
    default: break;
    }
}

// Gives the path for messages. GlobalCounterFileName throws for an unusable name or a blank
// folder; a counter named "A/B" then appears by that name, and the message can still be shown.
QString TGlobalCounterPropDlg::CounterFileOf(int index) const
{
    const TGlobalCounterValues &counter = m_options.GlobalCounters[std::size_t(index)];
    try {
        return QDir::toNativeSeparators(GlobalCounterFileName(counter));
    } catch (const CounterFileError &) {
        return counter.Name;
    }
}

// Yes applies the change page first, No skips that. Either way the file is read again, so after a
// refused change the fields return to the stored state.
void TGlobalCounterPropDlg::RefreshButtonClick()
{
    if (ShowMessage({m_store.GetText(39205), m_store.GetText(39206), MessageIcon::Question,
                     MessageButton::Yes | MessageButton::No})
        == MessageButton::Yes)
        ChangeProperties();
    ShowGlobalCounter();
}

// ChangeProperties runs only after Yes, and only its failure keeps the window open. No closes
// without writing, after the fields have been put back to what the file holds.
void TGlobalCounterPropDlg::OkButtonClick()
{
    if (ShowMessage({m_store.GetText(39209), m_store.GetText(39206), MessageIcon::Question,
                     MessageButton::Yes | MessageButton::No})
            == MessageButton::Yes
        && !ChangeProperties())
        return; // the message said why; the window stays for a correction
    ShowGlobalCounter();
    close();
}

void TGlobalCounterPropDlg::ChangeCounterDirButtonClick()
{
    // Calling an empty std::function would throw, so an unset chooser counts as no folder chosen.
    // A chosen folder only changes the label; nothing is written until ChangeProperties runs.
    const QString folder = ChooseFolder ? ChooseFolder(m_store.GetText(39215)) : QString();
    if (!folder.isEmpty())
        CounterDirLabel->setText(folder);
}

} // namespace lx
