#pragma once
// What both golden writers read from a job file of tests/tools/machine_goldens.py.
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>
#include <vector>

#include "model/bm_object.h"
#include "model/engrave_parameters.h"
#include "settings/machine_config.h"

namespace lx::golden {

inline TEngraveParameters Params(const QJsonObject &o)
{
    TEngraveParameters p;
    const auto v = [&o](const char *key) { return std::int32_t(o.value(QLatin1String(key)).toInteger()); };
    p.TOOLWIDTH = v("TOOLWIDTH");
    p.SPEED = v("SPEED");
    p.DOWNSPEED = v("DOWNSPEED");
    p.HEIGHT = v("HEIGHT");
    p.DEPTH = v("DEPTH");
    p.DELAY = v("DELAY");
    p.BNUMGRAV = v("BNUMGRAV");
    p.BTHICKNESS = v("BTHICKNESS");
    p.BHEIGHT = v("BHEIGHT");
    p.BGDEPTH = v("BGDEPTH");
    p.BDOWNSPEED = v("BDOWNSPEED");
    p.BDELAY = v("BDELAY");
    p.BSPEED = v("BSPEED");
    return p;
}

// The "tools" list of the job's state: size and colour of slots 1..8.
inline void ReadTools(const QJsonObject &state, TMachineToolArray &tools)
{
    const QJsonArray list = state.value(QLatin1String("tools")).toArray();
    for (int i = 0; i < list.size() && i < MachineToolCount; ++i) {
        const QJsonObject t = list[i].toObject();
        tools[std::size_t(i)].Size = std::int32_t(t.value(QLatin1String("size")).toInteger());
        tools[std::size_t(i)].Color = std::int32_t(t.value(QLatin1String("colour")).toInteger());
    }
}

// The "points" of an object: [x, y, flag] each.
inline std::vector<TPolyPoint> Points(const QJsonObject &object)
{
    std::vector<TPolyPoint> points;
    for (const QJsonValue &p : object.value(QLatin1String("points")).toArray()) {
        const QJsonArray a = p.toArray();
        points.push_back({std::int32_t(a[0].toInteger()), std::int32_t(a[1].toInteger()), std::uint8_t(a[2].toInt())});
    }
    return points;
}

inline int Fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    return 1;
}

} // namespace lx::golden
