#include "render/debug_aids.h"

#include <utility>

namespace lx {

namespace {

// Enough for an import's protocol; a long session must not grow without end.
constexpr qsizetype kMaxLines = 5000;

QStringList &Lines()
{
    // "Memo1" is what the page showed before anything was written.
    static QStringList lines{QStringLiteral("Memo1")};
    return lines;
}

std::function<void(const QString &)> &Listener()
{
    static std::function<void(const QString &)> listener;
    return listener;
}

} // namespace

void DebugProtocol(const QString &line)
{
    QStringList &lines = Lines();
    lines.append(line);
    if (lines.size() > kMaxLines)
        lines.remove(0, lines.size() - kMaxLines);
    if (Listener())
        Listener()(line);
}

const QStringList &DebugProtocolLines() { return Lines(); }

void ClearDebugProtocol()
{
    Lines().clear();
    if (Listener())
        Listener()(QString());
}

void SetDebugProtocolListener(std::function<void(const QString &line)> listener)
{
    Listener() = std::move(listener);
}

TDebugDrawing &DebugDrawing()
{
    static TDebugDrawing state;
    return state;
}

} // namespace lx
