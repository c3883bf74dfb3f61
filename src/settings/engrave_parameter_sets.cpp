/*
 * Keeps numbered parameter sets in the settings file and carries a parameter record from a job's
 * plate to its objects. A set is found by its number alone, so the numbers must run from 1 to the
 * count without a gap; appending and deleting therefore change sections and count inside one
 * update scope. The job functions take item 0 as the plate and compare the others with it, so the
 * plate must still hold its old record while they run.
 */
#include "settings/engrave_parameter_sets.h"

#include "model/bm_job.h"
#include "platform/ini_file.h"
#include "settings/program_option.h"
#include "settings/program_option_io.h"

namespace lx {

using namespace option_io;

namespace {

const QString kInfo = QStringLiteral("PARAINFO");
const QString kCount = QStringLiteral("NUMPARA");
const QString kName = QStringLiteral("NAME");

void WriteCount(TProgramOption &options, int count)
{
    options.Settings().WriteInteger(kInfo, kCount, count);
}

} // namespace

QString ParameterSetSection(int n)
{
    return QStringLiteral("PARA") + QString::number(n);
}

int ParameterSetCount(const TProgramOption &options)
{
    return options.Settings().ReadInteger(kInfo, kCount, 0);
}

QString ParameterSetName(const TProgramOption &options, int n)
{
    return options.Settings().ReadString(ParameterSetSection(n), kName, QString::number(n));
}

int AppendParameterSet(TProgramOption &options, const QString &name, const TEngraveParameters &params,
                       std::int32_t xOffset, std::int32_t yOffset)
{
    IniFile &ini = options.Settings();
    UpdateScope update(ini);
    // The new section lies just past the counted ones: with NUMPARA 3 the set goes to PARA4, and
    // the list shows it only once NUMPARA is 4 as well.
    const int n = ParameterSetCount(options) + 1;
    const QString section = ParameterSetSection(n);
    options.WriteParameterSet(section, params, xOffset, yOffset);
    ini.WriteString(section, kName, name);
    WriteCount(options, n);
    update.Commit();
    return n;
}

bool OverwriteParameterSet(TProgramOption &options, int i, const TEngraveParameters &params, std::int32_t xOffset,
                           std::int32_t yOffset)
{
    if (i < 1 || i > ParameterSetCount(options))
        return false;
    options.WriteParameterSet(ParameterSetSection(i), params, xOffset, yOffset);
    return true;
}

bool DeleteParameterSet(TProgramOption &options, int i)
{
    const int n = ParameterSetCount(options);
    if (i < 1 || i > n)
        return false;
    IniFile &ini = options.Settings();
    UpdateScope update(ini);
    // Runs upwards so that each section is read before it is overwritten: deleting 2 of 4 copies
    // PARA3 to PARA2, then PARA4 to PARA3. For the last set nothing needs to move.
    for (int k = i; k < n; ++k) {
        // The copy takes the machine switches in force now, like any write of a set.
        TEngraveParameters params;
        std::int32_t x = 0, y = 0;
        const QString from = ParameterSetSection(k + 1);
        const QString to = ParameterSetSection(k);
        options.ReadParameterSet(from, params, x, y);
        options.WriteParameterSet(to, params, x, y);
        // Not read through ParameterSetName, whose fallback would store the old number as the name
        // of a set that has none.
        ini.WriteString(to, kName, ini.ReadString(from, kName, QString()));
    }
    ini.EraseSection(ParameterSetSection(n));
    WriteCount(options, n - 1);
    update.Commit();
    return true;
}

TParameterSetMatch MatchParameterSets(const TProgramOption &options, const TEngraveParameters &params,
                                      std::int32_t xOffset, std::int32_t yOffset)
{
    TParameterSetMatch match;
    const int n = ParameterSetCount(options);
    for (int i = 1; i <= n; ++i)
        match.Names.append(ParameterSetName(options, i));
    for (int i = 1; i <= n; ++i) {
        // Fresh for each set, so that no value of the previous one enters the comparison.
        TEngraveParameters set;
        std::int32_t x = 0, y = 0;
        options.ReadParameterSet(ParameterSetSection(i), set, x, y);
        if (SameParameterBlock(set, params) && x == xOffset && y == yOffset)
            match.Selected = i;
    }
    return match;
}

bool AllObjectsUsePlateParameters(const TBMJob &job)
{
    if (job.Count() == 0)
        return true;
    const TEngraveParameters &plate = job.Plate().EngraveParams;
    for (int i = 1; i < job.Count(); ++i)
        if (!SameParameterBlock(job.Items(i).EngraveParams, plate))
            return false;
    return true;
}

void ApplyParameterBlock(TBMJob &job, const TEngraveParameters &params, bool force)
{
    if (job.Count() == 0)
        return;
    // A copy: the plate's record decides for every object, also once params
    // has been copied into objects before it.
    const TEngraveParameters plate = job.Plate().EngraveParams;
    for (int i = 1; i < job.Count(); ++i) {
        TEngraveParameters &own = job.Items(i).EngraveParams;
        // Without force, a plate A with objects A, B, A and params C leaves the objects as C, B,
        // C.
        if (force || SameParameterBlock(own, plate))
            own = params;
    }
}

void ApplyParametersToObjects(TBMJob &job, const TEngraveParameters &params,
                              const std::function<bool()> &overwriteOwn)
{
    // The question is asked only when some object differs from the plate. An empty callback counts
    // as no, so such objects keep their own record.
    if (AllObjectsUsePlateParameters(job))
        ApplyParameterBlock(job, params, true);
    else
        ApplyParameterBlock(job, params, overwriteOwn && overwriteOwn());
}

} // namespace lx
