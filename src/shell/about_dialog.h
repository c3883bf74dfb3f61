#pragma once
// The about box: the edition's page (the product, its version, the kinds of
// output devices offered and the printer drivers the program was checked
// with), and a reseller's region line and logo from OEM.INF.
#include <QDialog>

#include "i18n/language_text_store.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QWidget;

namespace lx {

class TAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit TAboutDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    QStackedWidget *const OEMPageControl; // pages without tabs: only the active one is seen
    QWidget *const OEM0;
    QWidget *const OEM1;
    QWidget *const OEM2;
    QLabel *const Label1; // title of OEM1
    QLabel *const Label3; // version of OEM1
    QLabel *const PrinterImage;
    QLabel *const EngraverImage;
    QLabel *const LaserImage;
    QLabel *const PagePrinterImage;
    QLabel *const Rights;
    QLabel *const ValPrinterDriverLabel;
    QTableWidget *const PrinterDriverStringGrid;
    QLabel *const RegionLabel;
    QLabel *const OEMImage;
    QPushButton *const CloseButton;

    // The page of the edition (0, 1, 2); other values change nothing.
    void SelectEditionPage(int edition);
    // Fills the box and shows it modally. A logo that cannot be loaded
    // ends the command with an error box; the box is then not shown.
    // Returns false in every case.
    bool Execute();
    // Fills the box as Execute does, without showing it; false when the
    // logo cannot be loaded.
    bool Fill();
    void Translate();

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

} // namespace lx
