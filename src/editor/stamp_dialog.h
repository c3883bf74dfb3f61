#pragma once
// "Stempel erstellen": the edge slope of the stamp relief on the first
// marked picture, from steep (left) to flat (right).
#include <QDialog>

#include <functional>

#include "i18n/language_text_store.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

namespace lx {

class TCreateStamp : public QDialog {
    Q_OBJECT

public:
    explicit TCreateStamp(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    QGroupBox *const StampGroup;
    QLabel *const SlopeLabel;
    QSlider *const Stamp_Res;
    QLabel *const SteepLabel;
    QLabel *const FlatLabel;
    QLabel *const Steigung;
    QPushButton *const Stamp_Button;
    QPushButton *const Button1;

    // After the picture changed (the caller repaints the surface).
    std::function<void()> OnPictureChanged;

    // Steigung shows the track bar's position.
    void Stamp_ResChange();
    // Builds the relief at the track bar's position; the dialog stays open.
    void Stamp_ButtonClick();
    void Button1Click() { reject(); }
    void Translate();

private:
    TLanguagePropertyDialog &m_store;
};

} // namespace lx
