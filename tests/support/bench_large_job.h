/*
 * Fills a job with a repeatable load: kind, text, box and group all follow from an object's index,
 * so equal counts give equal input from run to run.
 */
#pragma once
// The objects of a large sign for the benchmarks: texts, outlines, text
// headers and TrueType characters, in that mix, appended after the plate.
#include <QChar>
#include <QString>

#include <memory>

#include "model/bm_job.h"
#include "model/bm_object.h"

namespace lx::bench {

// A count of zero or less adds nothing; a second call starts again at index 0 and so repeats the
// same group numbers.
inline void AddSignObjects(TBMJob &job, int objects)
{
    for (int i = 0; i < objects; ++i) {
        auto o = std::make_unique<TBMObject>();
        // The last digit of the index picks the kind, so the mix is exact only for multiples of
        // ten.
        switch (i % 10) {
        case 0: case 1: case 2: case 3:
            o->Kind = ObjectKind::Character;
            o->TrueType = 0;
            o->FontName = QStringLiteral("Norm West 1L (1451-3).QV2");
            // Wraps after Z: i = 30 gives 4, the letter E.
            o->Lines = {QString(QChar(u'A' + i % 26))};
            break;
        case 4: case 5: case 6:
            o->Kind = ObjectKind::Polyline;
            for (int p = 0; p < 20; ++p)
                o->Points.push_back({i + p * 10, i - p * 10, std::uint8_t(p % 2)});
            break;
        case 7: case 8:
            o->Kind = ObjectKind::DataHeader;
            o->TextFlags.Include(1);
            o->TrueType = 0;
            o->FontName = QStringLiteral("Norm West 1L (1451-3).QV2");
            o->Lines = {QStringLiteral("Zeile %1").arg(i), QStringLiteral("zwei"), QStringLiteral("drei")};
            break;
        default:
            o->Kind = ObjectKind::Character;
            o->TrueType = 1;
            o->FontName = QStringLiteral("Arial");
            o->Lines = {QStringLiteral("x")};
            break;
        }
        o->XL = i;
        o->XR = i + 100;
        // Ten neighbours, one full round of the mix, share a group: 20 to 29 get 2.
        o->Group = i / 10;
        job.AddObject(std::move(o));
    }
}

} // namespace lx::bench
