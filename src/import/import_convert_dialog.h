#pragma once
// "Meßpunkte importieren": picks a workbook of measuring points and turns
// every point of its first sheet into a row of the target grid
// (measuring_points.h).
#include <QDialog>

#include <functional>
#include <optional>

#include "i18n/language_text_store.h"

class QLabel;
class QPushButton;

namespace lx {

class TTextListGrid;

class TImportConvertDlg : public QDialog {
    Q_OBJECT

public:
    explicit TImportConvertDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    TTextListGrid *TargetGrid = nullptr; // set by the caller
    QString PointFileName;
    // The file dialog; tests answer in its place.
    std::function<std::optional<QString>()> ChooseFile;

    // Shows the dialog and, after "Importieren" with a file chosen, imports.
    // False always, as the caller expects.
    bool Execute();
    void LoadFileButtonClick();
    // Reads PointFileName into the target; false with a message naming the
    // file when it is no readable workbook (the target unchanged).
    bool ImportMeasuringPoints();
    void Translate();

    QLabel *const FileNameLabel;
    QPushButton *const LoadFileButton;
    QPushButton *const Button1;
    QPushButton *const Button2;

private:
    TLanguagePropertyDialog &m_store;
};

} // namespace lx
