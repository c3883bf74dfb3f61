#pragma once
// What the debug window and the debug tool bar work with: the protocol the
// import filters and the painter write, whether or not the window exists,
// and the painter's slow drawing and test counter.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace lx {

// Appends one line (the oldest are dropped beyond a few thousand).
void DebugProtocol(const QString &line);
// Everything written so far.
const QStringList &DebugProtocolLines();
void ClearDebugProtocol();
// Called after each line, and with a null string when the protocol was
// cleared, while the debug window lives.
void SetDebugProtocolListener(std::function<void(const QString &line)> listener);

// The debug tool bar's values, fresh with every painter: slow drawing makes
// the painter wait a moment per object, so the order of drawing shows.
struct TDebugDrawing {
    bool SlowDrawing = false;
    std::int32_t TestCounter = 0;
};
TDebugDrawing &DebugDrawing();

} // namespace lx
