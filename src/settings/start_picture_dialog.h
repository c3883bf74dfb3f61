#pragma once
// The start window: start.bmp of the program folder in a fixed image area
// and an OK button. The main window shows it modally when it is first shown,
// and only when the picture exists.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace lx {

class TStartBMPDlg : public QDialog {
    Q_OBJECT

public:
    explicit TStartBMPDlg(QWidget *parent = nullptr);

    // The size of the image area.
    static QSize ImageAreaSize() { return {480, 320}; }

    QLabel *const StartImage;
    QPushButton *const Button1;

    // Loads the picture into the image area; false when it cannot be read.
    bool LoadPicture(const QString &path);

    // Shows start.bmp of programFolder modally; false (and no window) when
    // there is none or it cannot be read.
    static bool ShowIfPresent(const QString &programFolder, QWidget *parent = nullptr);
};

} // namespace lx
