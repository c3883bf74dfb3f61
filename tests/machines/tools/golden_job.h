/*
 * Turns the JSON description of a machine job into the values the output code takes: engraving
 * parameters, tool slots, protocol, options, path points and raster pictures. Each reader looks up
 * its own keys in the object it is handed and keeps no state between calls. Absent members are not
 * reported: they become zero, false, empty or the fallback written beside the key. A picture is
 * put together from the row and parameter readers, and the line settings have to be read
 * beforehand because they are passed in.
 */
#pragma once
// What both golden writers read from a job file of tests/tools/machine_goldens.py.
#include <QJsonArray>
#include <QJsonObject>

#include <QImage>

#include <cstdio>
#include <memory>
#include <vector>

#include "machines/bitmap_engraving.h"
#include "machines/machine_path_writer.h"
#include "machines/tool_grouped_output.h"
#include "model/bm_object.h"
#include "model/engrave_parameters.h"
#include "settings/machine_config.h"

namespace lx::golden {

// A key that is absent sets its field to 0, not to the default of TEngraveParameters. Fields not
// named here keep that default.
inline TEngraveParameters Params(const QJsonObject &o)
{
    TEngraveParameters p;
    // toInteger gives 0 for a missing key, for text and for a number with a fraction.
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
    // Entries beyond the last slot are ignored.
    for (int i = 0; i < list.size() && i < MachineToolCount; ++i) {
        const QJsonObject t = list[i].toObject();
        tools[std::size_t(i)].Size = std::int32_t(t.value(QLatin1String("size")).toInteger());
        tools[std::size_t(i)].Color = std::int32_t(t.value(QLatin1String("colour")).toInteger());
        // Unlike size and colour, which fall back to 0, a slot without a usage gets 1.
        tools[std::size_t(i)].Usage = std::uint8_t(t.value(QLatin1String("usage")).toInt(1));
    }
    // Slots the list does not reach are overwritten too, so nothing the array held before
    // survives. With three entries, clearing starts at index 3; without a list, at index 0.
    for (int i = int(list.size()); i < MachineToolCount; ++i)
        tools[std::size_t(i)] = {0, 1, 0};
}

// The protocol of a "dialect".
inline std::uint8_t Protocol(const QJsonObject &job)
{
    const QString d = job.value(QLatin1String("dialect")).toString();
    if (d == QLatin1String("hpgl"))
        return ProtocolHpgl;
    if (d == QLatin1String("qxf2"))
        return ProtocolQxf2;
    if (d == QLatin1String("vevazoru"))
        return ProtocolVevazoru;
    if (d == QLatin1String("gcode"))
        return ProtocolGcode;
    if (d == QLatin1String("dml2"))
        return ProtocolDml2;
    if (d == QLatin1String("ggis"))
        return ProtocolGgis;
    // A missing or misspelt dialect also ends here, without a message.
    return ProtocolQxf;
}

// The "grouped" member: the options of the tool-changing machines.
inline ToolGroupedOptions GroupedOptions(const QJsonObject &job)
{
    const QJsonObject g = job.value(QLatin1String("grouped")).toObject();
    ToolGroupedOptions o;
    o.SortByToolWidth = g.value(QLatin1String("sort_by_width")).toBool();
    o.PauseBeforeCutOut = g.value(QLatin1String("pause_before_cutout")).toBool();
    o.SortCutOutsByColour = g.value(QLatin1String("sort_cutouts_by_colour")).toBool();
    const QJsonArray colours = g.value(QLatin1String("sort_colours")).toArray();
    // Each entry is a pair of a colour and whether it is in use. Entries after the fifth are
    // dropped, and places not listed keep the defaults of ToolGroupedOptions.
    for (int k = 0; k < colours.size() && k < 5; ++k)
        o.SortColours[std::size_t(k)] = {std::int32_t(colours[k].toArray()[0].toInteger()),
                                         colours[k].toArray()[1].toBool()};
    o.MultiMatrix = g.value(QLatin1String("multi_matrix")).toBool();
    o.GCodeToolChangeMode = std::uint8_t(g.value(QLatin1String("gcode_tool_change_mode")).toInt());
    const int coor = g.value(QLatin1String("gcode_coor")).toInt(1);
    // The range is checked before narrowing to eight bits; otherwise 256 would silently become 0.
    // Anything outside 0 to 255 becomes 1, like a missing value.
    o.GCodeCoor = std::uint8_t(coor >= 0 && coor <= 255 ? coor : 1);
    o.GCodeTableWidth = g.value(QLatin1String("table_width")).toInt(10000);
    o.GCodeTableHeight = g.value(QLatin1String("table_height")).toInt(10000);
    o.UseZForPower = g.value(QLatin1String("use_z_for_power")).toBool();
    o.DisplayUnitFactor = g.value(QLatin1String("display_unit_factor")).toDouble(100);
    return o;
}

// The "points" of an object: [x, y, flag] each.
inline std::vector<TPolyPoint> Points(const QJsonObject &object)
{
    std::vector<TPolyPoint> points;
    for (const QJsonValue &p : object.value(QLatin1String("points")).toArray()) {
        const QJsonArray a = p.toArray();
        // Order and repeated points are kept. A flag of 0 is a move to the point, 1 a drawn line
        // to it.
        points.push_back({std::int32_t(a[0].toInteger()), std::int32_t(a[1].toInteger()), std::uint8_t(a[2].toInt())});
    }
    return points;
}

// The "raster_lines" of a job: line distance mode and preset.
inline RasterLineSettings RasterLines(const QJsonObject &job)
{
    // Without this member the result is mode 1 and a resolution of 100.
    const QJsonObject r = job.value(QLatin1String("raster_lines")).toObject();
    return {std::uint8_t(r.value(QLatin1String("mode")).toInt(1)),
            std::int32_t(r.value(QLatin1String("resolution")).toInteger(100))};
}

// One pixel row of a "raster": grey values, [r, g, b] or a run text ("25#975.").
inline std::vector<QRgb> RasterRow(const QJsonValue &row)
{
    // In a run text a number gives the length of the run and the character behind it the colour:
    // "25#975." is 25 black and 975 white pixels, 1000 in all.
    std::vector<QRgb> pixels;
    if (row.isString()) {
        int count = 0;
        for (const QChar ch : row.toString()) {
            if (ch.isDigit()) {
                // Digits build the number from the left: 2, then 2 * 10 + 5 = 25.
                count = count * 10 + ch.digitValue();
                continue;
            }
            // Only '#' is black; every other character that is not a digit makes white.
            const int grey = ch == QLatin1Char('#') ? 0 : 255;
            // A character without a number stands for one pixel, and so does one with the number
            // 0.
            pixels.insert(pixels.end(), std::size_t(count > 0 ? count : 1), qRgb(grey, grey, grey));
            // Without the reset the next run would go on from 25 and read 975 as 25975.
            count = 0;
        }
        // Digits at the end with no character behind them add nothing.
        return pixels;
    }
    // Grey values and colour triples may be mixed within one row.
    for (const QJsonValue &px : row.toArray()) {
        if (px.isArray()) {
            const QJsonArray c = px.toArray();
            pixels.push_back(qRgb(c[0].toInt(), c[1].toInt(), c[2].toInt()));
        } else {
            pixels.push_back(qRgb(px.toInt(), px.toInt(), px.toInt()));
        }
    }
    return pixels;
}

// The "raster" member of an object: the picture and its place on the plate.
inline std::shared_ptr<MachineRasterPicture> RasterPicture(const QJsonObject &object, const RasterLineSettings &lines)
{
    const QJsonObject r = object.value(QLatin1String("raster")).toObject();
    const QJsonArray rows = r.value(QLatin1String("rows")).toArray();
    std::vector<std::vector<QRgb>> pixels;
    for (const QJsonValue &row : rows)
        pixels.push_back(RasterRow(row));
    auto picture = std::make_shared<MachineRasterPicture>();
    // The first row sets the width for the whole picture, so a longer row is cut off there. With
    // no rows the image is empty and the loops do not run.
    const int width = pixels.empty() ? 0 : int(pixels.front().size());
    QImage image(width, int(pixels.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < width && x < int(pixels[std::size_t(y)].size()); ++x)
            image.setPixel(x, y, pixels[std::size_t(y)][std::size_t(x)]);
    picture->Bitmap = image;
    // Place and size on the plate come from the file and are independent of the number of pixels.
    picture->Left = r.value(QLatin1String("left")).toInt();
    picture->Top = r.value(QLatin1String("top")).toInt();
    picture->Width = r.value(QLatin1String("width")).toInt();
    picture->Height = r.value(QLatin1String("height")).toInt();
    picture->Invert = r.value(QLatin1String("invert")).toBool();
    // The tool width is taken from the object's "params", beside the "raster" member and not
    // inside it.
    picture->ToolWidth = Params(object.value(QLatin1String("params")).toObject()).TOOLWIDTH;
    picture->Lines = lines;
    return picture;
}

// Returns 1 so that a caller can report and hand back a failing exit code in one statement.
inline int Fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    return 1;
}

} // namespace lx::golden
