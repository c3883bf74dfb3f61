/*
 * Builds the start window and fills its image area with the composed picture. ShowIfPresent runs
 * the sequence: find the file, build the dialog on the stack, load the picture, and only then
 * enter the modal loop, so each failure returns before anything is visible.
 */
#include "settings/start_picture_dialog.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/start_picture.h"

namespace lx {

TStartBMPDlg::TStartBMPDlg(QWidget *parent)
    : QDialog(parent), StartImage(new QLabel), Button1(new QPushButton(QStringLiteral("&OK")))
{
    setObjectName(QStringLiteral("StartBMPDlg"));
    setWindowTitle(QStringLiteral("Start"));
    StartImage->setObjectName(QStringLiteral("StartImage"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    StartImage->setFixedSize(ImageAreaSize());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(StartImage);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(Button1);
    row->addStretch(1);
    layout->addLayout(row);
    // Ties the dialog to the layout's size hint, so the user cannot resize it around the fixed
    // image area.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

bool TStartBMPDlg::LoadPicture(const QString &path)
{
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;
    // The strips beside a picture of other proportions take the window's own colour and blend into
    // the dialog.
    const QColor background = palette().color(QPalette::Window);
    StartImage->setPixmap(QPixmap::fromImage(ComposeStartPicture(picture, ImageAreaSize(), background)));
    return true;
}

bool TStartBMPDlg::ShowIfPresent(const QString &programFolder, QWidget *parent)
{
    const QString path = FindStartPicture(programFolder);
    if (path.isEmpty())
        return false;
    TStartBMPDlg dialog(parent);
    if (!dialog.LoadPicture(path))
        return false;
    dialog.exec();
    return true;
}

} // namespace lx
