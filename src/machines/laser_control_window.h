#pragma once
// The laser control window: shown while a page's raster part is written,
// with the sheet's band-by-band preview strip and the progress; the laser
// spooler window: the jobs waiting in the send folder.
#include <QDialog>
#include <QImage>
#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace lx {

class TLanguagePropertyDialog;
class TLaserSpoolList;

class TLasercontrol : public QDialog {
public:
    explicit TLasercontrol(const TLanguagePropertyDialog &texts, QWidget *parent = nullptr);
    // A page starts: preview cleared white.
    void Start();
    void SetProgress(int textNumber, int percent);
    // The band's rows shrunk below the previous band (10 pixels a band).
    void AddBand(const QImage &band, int rowsDone, int rows);
    QImage Preview() const { return m_preview; }

    QLabel *PrevPaintBox;
    QProgressBar *LaserProgressBar;
    QLabel *Label10;
    QPushButton *CancelButton; // no effect: a raster part cannot stop half-way

private:
    const TLanguagePropertyDialog &m_texts;
    QImage m_preview;
    int m_bandY = 0;
};

class TLaserSpooler : public QDialog {
public:
    // The list of spool.ini in sendFolder.
    TLaserSpooler(const QString &sendFolder, const TLanguagePropertyDialog &texts, QWidget *parent = nullptr);
    ~TLaserSpooler() override;
    void ShowList();
    // Captions in the current language.
    void ApplyTexts();
    TLaserSpoolList &List() { return *m_list; }

    QTableWidget *SpoolList;
    QPushButton *Button1, *DeleteAll_Button, *SetJobButton, *RefreshButton, *Button2;
    QLabel *Label = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void DeleteJob();
    void DeleteAll();
    void SetJob();
    // A list write refused (spool.ini not writable): a message, the list as it is.
    template <class F> void Change(F change);

    const TLanguagePropertyDialog &m_texts;
    std::unique_ptr<TLaserSpoolList> m_list;
};

// The laser send's windows and the "LaserSpooler" command's window.
void InstallLaserWindows(QWidget *mainWindow);
void UninstallLaserWindows();
// Opens (or raises) the spooler window of the current send folder.
TLaserSpooler *ShowLaserSpooler();
TLasercontrol *LaserControlWindow();

} // namespace lx
