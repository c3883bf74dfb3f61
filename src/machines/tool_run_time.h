#pragma once
// Grouping a job's objects by tool, so that a machine without a tool
// changer is asked for each tool once, and the run-time and price estimate
// of a job from its point lists and engraving parameters.
#include <QString>

#include <cstdint>
#include <vector>

#include "machines/machine_path_writer.h"

namespace lx {

class TBMJob;
class TBMObject;

// One tool group.
struct TCutterData {
    std::int32_t ToolWidth = 0;
    int Count = 0;
    int FirstIndex = 0;
};

// The job's object indices in tool order: normal objects by tool width,
// then cut-outs by tool width, then every other object; within a group the
// job's order. groups (may be null) gets the number of tool groups.
std::vector<int> ToolSortedOrder(const TBMJob &job, int *groups = nullptr);
// Reorders the job in place; returns the number of tool groups.
int SortJobByTool(TBMJob &job);
// The number of tool groups, the job left as it is.
int CountToolGroups(const TBMJob &job);

// Sorts the job by tool for one output and puts the user's order back on
// every way out.
class ScopedToolSort {
public:
    explicit ScopedToolSort(TBMJob &job, bool sort = true);
    ~ScopedToolSort();
    ScopedToolSort(const ScopedToolSort &) = delete;
    ScopedToolSort &operator=(const ScopedToolSort &) = delete;

private:
    TBMJob &m_job;
    std::vector<const TBMObject *> m_order;
};

std::int64_t ChebyshevDistance(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);

// Estimated time of one path object in hundredths of a second, from
// (startX, startY), idle moves at idleSpeed mm/s (above 0). polyline: the
// object is a polyline (its closing costs one more plunge).
std::int64_t ObjectRunTime(const MachinePathObject &object, bool polyline, std::int64_t startX, std::int64_t startY,
                           int idleSpeed);

// "hh:mm:ss"; hours of 100 and more keep all their digits.
QString FormatRunTime(std::int64_t seconds);

struct JobRunTime {
    int ToolChanges = 0;
    std::int64_t Hundredths = 0;
    std::int64_t Seconds() const;
    double Hours() const { return double(Hundredths) / 100.0 / 3600.0; }
};
// The whole job: tool changes (groups - 1, at least 0) and the sum of its
// objects' run times, each from (0, 0). The job's order is kept.
JobRunTime EstimateJobRunTime(TBMJob &job, int idleSpeed);

} // namespace lx
