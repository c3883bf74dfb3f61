#pragma once
// Hands the language store the options it reads and writes (program
// folder, PROGRAM LANGUAGE, PROGRAM MSYSTEM).
#include "i18n/language_text_store.h"

namespace lx {

class TProgramOption;

class ProgramLanguageOptions final : public LanguageOptions {
public:
    explicit ProgramLanguageOptions(TProgramOption &options) : m_options(options) {}

    QString ProgramFolder() const override;
    int LanguageIndex() const override;
    void SetLanguageIndex(int index) override;
    int MeasuringSystem() const override;

private:
    TProgramOption &m_options;
};

} // namespace lx
