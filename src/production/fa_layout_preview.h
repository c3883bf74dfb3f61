#pragma once
// The two pictures of an article's card layout: the sheet page with its
// cards (shape and holes) to scale, and the material strip with as many
// sheet pages side by side as the ordered quantity needs.
#include <QImage>
#include <QSize>
#include <QString>

namespace lx {

class TLudexFAProject;

struct TLayoutPreviewImages {
    QImage Sheet;
    QImage Material;
};

// Image sizes follow the panel: the sheet picture is 50 narrower and 250
// lower than the panel, the material picture fills what is left below it.
QSize LayoutPreviewSheetSize(QSize panel);
QSize LayoutPreviewMaterialSize(QSize panel);

TLayoutPreviewImages PaintLayoutPreview(const TLudexFAProject &article, QSize panel);

} // namespace lx
