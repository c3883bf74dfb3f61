#pragma once
// The page panel of the order form: a job that is not the one open in the
// main window, drawn by the program's painter.
#include <QImage>
#include <QSize>

#include <memory>

namespace lx {

class TBMJob;

// The job's plate in its surface colour with every object, fitted and
// centred in a grey box of the size. The job is the current one while it
// is drawn; the current job, the screen mapping and the paint flags are as
// before afterwards. Plain grey for a plate without size.
QImage DrawOrderFormPage(std::unique_ptr<TBMJob> &job, QSize box);

} // namespace lx
