/*
 * Passes the language store's reads and writes straight through to the program options, caching
 * nothing; an empty DirProgram falls back to the folder that ProgramDir() returns.
 */
#include "settings/program_language_options.h"

#include "settings/program_option.h"
#include "settings/program_paths.h"

namespace lx {

QString ProgramLanguageOptions::ProgramFolder() const
{
    return m_options.DirProgram.isEmpty() ? ProgramDir() : m_options.DirProgram;
}

int ProgramLanguageOptions::LanguageIndex() const { return m_options.LanguageIndex; }

void ProgramLanguageOptions::SetLanguageIndex(int index)
{
    m_options.LanguageIndex = std::uint8_t(index);
}

int ProgramLanguageOptions::MeasuringSystem() const { return m_options.MSystem; }

} // namespace lx
