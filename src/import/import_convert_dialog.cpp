/*
 * Runs a small modal dialog that picks a workbook of measuring points and places the points in the
 * caller's grid. Execute drives it: it clears the last choice, shows the dialog and imports on
 * acceptance. PointFileName is the shared state: the load button sets it, Translate shows it and
 * ImportMeasuringPoints reads it. TargetGrid has to be set before the import.
 */
#include "import/import_convert_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "import/measuring_points.h"
#include "texts/table_sources.h"
#include "platform/notifier.h"
#include "settings/dialog_controls_widget.h"
#include "platform/workbook_reader.h"
#include "texts/text_list_grid.h"

namespace lx {

TImportConvertDlg::TImportConvertDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , FileNameLabel(Named(new QLabel, "FileNameLabel"))
    , LoadFileButton(Named(new QPushButton, "LoadFileButton"))
    , Button1(Named(new QPushButton, "Button1"))
    , Button2(Named(new QPushButton, "Button2"))
    , m_store(store)
{
    setObjectName(QStringLiteral("ImportConvertDlg"));
    auto *file = new QHBoxLayout;
    file->addWidget(FileNameLabel, 1);
    file->addWidget(LoadFileButton);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(file);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(460, 130);
    // An empty path is how Qt reports a cancelled file dialog; it becomes nullopt here, so a
    // replacement for ChooseFile has the same way to say that nothing was picked.
    ChooseFile = [this]() -> std::optional<QString> {
        const QString f = QFileDialog::getOpenFileName(this, windowTitle());
        if (f.isEmpty())
            return std::nullopt;
        return f;
    };
    connect(LoadFileButton, &QPushButton::clicked, this, [this] { LoadFileButtonClick(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    Translate();
}

void TImportConvertDlg::Translate()
{
    setWindowTitle(m_store.GetText(27640));
    FileNameLabel->setText(PointFileName.isEmpty()
                               ? m_store.GetText(27641)
                               : m_store.GetText(27641) + u' ' + QFileInfo(PointFileName).fileName());
    LoadFileButton->setText(m_store.GetText(27642));
    Button1->setText(m_store.GetText(27643));
    Button2->setText(m_store.GetText(27644));
}

void TImportConvertDlg::LoadFileButtonClick()
{
    // Cancelling also drops an earlier choice, and the label falls back to its bare caption. The
    // test is needed because calling an empty std::function throws.
    const auto chosen = ChooseFile ? ChooseFile() : std::nullopt;
    PointFileName = chosen ? *chosen : QString();
    Translate();
}

bool TImportConvertDlg::ImportMeasuringPoints()
{
    if (!TargetGrid)
        return false;
    QString error;
    // The sheet is read completely before the grid is touched, so a failed read leaves the rows as
    // they were.
    const auto sheet = ReadFirstWorkbookSheet(PointFileName, &error);
    if (!sheet) {
        ShowError(SourceProblemMessage(PointFileName, {SourceProblem::NotAWorkbook, error}), windowTitle());
        return false;
    }
    PlaceMeasuringPoints(MeasuringPointRows(*sheet), *TargetGrid);
    return true;
}

bool TImportConvertDlg::Execute()
{
    // Without this, accepting at once would import the previous run's file again.
    PointFileName.clear();
    Translate();
    if (exec() == QDialog::Accepted && !PointFileName.isEmpty())
        ImportMeasuringPoints();
    return false;
}

} // namespace lx
