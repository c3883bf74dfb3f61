#pragma once
// The laser commands on the first marked picture (kind 8): grey, invert,
// the two mirrors and the stamp relief. They change the picture's bitmap
// in place; each command saves one undo step first so the change can be
// taken back.
#include <QImage>

namespace lx {

class TBMJob;
class TBMObject;

enum class PictureFilter { Grey, Invert, MirrorTopBottom, MirrorLeftRight };

// Each pixel the grey of its intensity, alpha 255; a 32-bit picture afterwards.
void GreyPicture(QImage &image);
// Red, green and blue complemented, alpha kept; a 32-bit picture afterwards.
void InvertPicture(QImage &image);
// Top and bottom exchanged (the command's "horizontal" mirror); format kept.
void MirrorTopBottom(QImage &image);
// Left and right exchanged; format kept.
void MirrorLeftRight(QImage &image);

// Stamp relief at track-bar position 0..100 (0 counts as 1). White pixels
// beside any non-white one are edges (not on the outermost row or column);
// around each, a pixel at (dx, dy) with |dx|, |dy| <= position div 2 is
// raised to the grey 255 - (255 div position) * (|dx| + |dy|) when it is
// darker than that. Alpha is kept; a picture that is not 32-bit becomes one.
void StampRelief(QImage &image, int position);

// The first marked picture in job order, or null.
TBMObject *FirstMarkedPicture(TBMJob &job);
// The same; without one, message 45072 (caption 45073, error icon).
TBMObject *MarkedPictureOrMessage();

// Runs the filter on the first marked picture of CurrentJob after saving an
// undo step; false (and the message) when no picture is marked.
bool ApplyPictureFilter(PictureFilter filter);

// A one-bit picture, which the stamp relief asks about first.
bool IsMonochrome(const QImage &image);

// The stamp relief on the first marked picture after saving an undo step. A
// one-bit picture is converted after Yes to the question 35607; No and
// Cancel change nothing. False when nothing changed.
bool CreateStampRelief(int position);

} // namespace lx
