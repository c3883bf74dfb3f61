#pragma once
// "Importieren": size, position, scale, angle and inversion of one graphics
// file imported into the current job. The work is TImportFilter's; the
// dialog shows its fields and calls its handlers.
#include <QDialog>

#include <vector>

#include "i18n/language_text_store.h"
#include "import/import_filter.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lx {

class TImportFilterDialog : public QDialog {
    Q_OBJECT

public:
    explicit TImportFilterDialog(TImportFilter &model = ImportFilter(),
                                 TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);
    ~TImportFilterDialog() override;

    // Opens the file and, when it could be read, shows the dialog modally.
    // True when OK made or kept the objects.
    bool Execute(const QString &fileName);
    // The same without the modal loop, for tests: true when the dialog is up.
    bool Prepare(const QString &fileName);

    QGroupBox *const SizeGroup;
    QGroupBox *const PositionGroup;
    QGroupBox *const OriginalGroup;
    QGroupBox *const ScaleGroup;
    QGroupBox *const OtherGroup;
    QLabel *const WidthLabel, *const HeightLabel, *const XLabel, *const YLabel;
    QLabel *const ScaleWidthLabel, *const ScaleHeightLabel, *const AngleLabel;
    QLabel *const MassLabel1, *const MassLabel2, *const MassLabel3, *const MassLabel4;
    QLabel *const PercentLabel1, *const PercentLabel2, *const DegreeLabel;
    QLabel *const LabelOrginalDateiName, *const LabelOrginalBreite, *const LabelOrginalHoehe;
    QLineEdit *const EditBreiteGr, *const EditHoeheGr;
    QLineEdit *const EditPositionX, *const EditPositionY;
    QLineEdit *const EditBreiteSkal, *const EditHoeheSkal;
    QLineEdit *const DrehwinkelEdit;
    QCheckBox *const ProportionalCheckBox;
    QCheckBox *const CheckInvertiert;
    QPushButton *const OKButton;
    QPushButton *const CancelButton;

    void OKButtonClick();
    void CancelButtonClick();
    void Translate();
    // Cancel, Escape and closing: a plot's objects leave the job again.
    void reject() override;

private:
    void ShowFields();
    void Take(QLineEdit *edit, QString TImportFields::*field, void (TImportFilter::*handler)());

    struct Binding {
        QLineEdit *edit;
        QString TImportFields::*field;
        void (TImportFilter::*handler)();
    };
    std::vector<Binding> m_bindings;
    TImportFilter &m_model;
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    bool m_open = false;
};

// The main window's import of a graphics file: DXF and EPS drawings go to
// their own imports, every other kind to the Import dialog.
void ImportGraphicsFile(const QString &fileName, QWidget *parent = nullptr);

} // namespace lx
