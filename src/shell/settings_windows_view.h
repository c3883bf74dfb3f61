#pragma once
// The settings windows of the main window (object defaults, display and
// editor options, engraving and laser parameters, machines), each made once when first needed and wired to the main
// window's parts, and the commands that open them.
#include <QPointer>

namespace lx {

class TForm1;
class TStandardWin;
class TDisplaySetupWin;
class TEditOptWin;
class TPrgConfigDialog;
class TGravParaWin;
class TLaserparameter;
class TMachinePropertyDialog;
class TGGISPropertyDialog;

class TSettingsWindows {
public:
    explicit TSettingsWindows(TForm1 &form);

    // Installs the handlers of the commands that open the windows.
    void RegisterCommands();

    TStandardWin &ObjectDefaultsWin();
    TDisplaySetupWin &DisplaySetupWin();
    TEditOptWin &EditOptWin();
    TGravParaWin &GravParaWin();
    TLaserparameter &LaserParameterWin();
    TMachinePropertyDialog &MachinePropertyDialog();
    TGGISPropertyDialog &GGISPropertyDialog();
    // The configuration dialog's ways to the other windows and the main window.
    void WireConfiguration(TPrgConfigDialog &dialog);

private:
    // What OK of the object defaults does to the main window and the job.
    void ObjectDefaultsStored();

    TForm1 &m_form;
    QPointer<TStandardWin> m_standardWin;
    QPointer<TDisplaySetupWin> m_displaySetupWin;
    QPointer<TEditOptWin> m_editOptWin;
    QPointer<TGravParaWin> m_gravParaWin;
    QPointer<TLaserparameter> m_laserWin;
    QPointer<TMachinePropertyDialog> m_machineDialog;
    QPointer<TGGISPropertyDialog> m_ggisDialog;
};

} // namespace lx
