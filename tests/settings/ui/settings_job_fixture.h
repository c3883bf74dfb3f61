#pragma once
// A current job in millimetres (plate 300 x 200 mm) with the German
// language files, and a notifier that records every box, for the tests of
// the settings windows.
#include <QTest>

#include <gtest/gtest.h>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "settings/color_choice_dialog.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"

namespace lx::test {

class SettingsJobTest : public ::testing::Test {
protected:
    TLanguagePropertyDialog store;
    ScriptedNotifier boxes;

    void SetUp() override
    {
        UseProgramLanguage(store, GermanLanguage);
        CurrentJob = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        plate->Width = 30000;
        plate->Height = 20000;
        CurrentJob->AddObject(std::move(plate));
        CurrentJob->UnitFactor = 100;
        CurrentJob->UnitName = QStringLiteral("mm");
        LengthFormat = QStringLiteral("0.00");
    }

    void TearDown() override
    {
        SetColorChooser({});
        ResetProgramState();
        ResetMessageTexts();
    }

    // The colour dialog answers with the given colour (or is cancelled) and
    // records the colour it started from.
    void AnswerColor(std::optional<std::int32_t> answer)
    {
        SetColorChooser([this, answer](std::int32_t start, QWidget *) {
            colorStarts.push_back(start);
            return answer;
        });
    }
    std::vector<std::int32_t> colorStarts;
};

} // namespace lx::test
