// The status message list: comms status words are reported once per change,
// warnings by their flag, and the word 55 only as a warning.
#include "app/mediator/StatusMessageModel.h"

#include "ecu/transactions/EcuErrorText.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusMessageModel, ReportsAStatusWordOnlyWhenItChanges)
{
    struct Step
    {
        vellora::EcuError word;
        bool added;
        vellora::CommsMsgLevel level;
    };
    const Step steps[] = {
        {0x17, true, vellora::CommsMsgError},          {0x17, false, vellora::CommsMsgError},
        {0x2017, true, vellora::CommsMsgWarning},      {55, false, vellora::CommsMsgError},
        {0x2000 | 55, true, vellora::CommsMsgWarning}, {0x17, true, vellora::CommsMsgError},
    };
    StatusMessageModel model;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.word);
        const std::size_t before = model.messages().size();
        model.reportStatus(step.word);
        ASSERT_EQ(model.messages().size(), before + (step.added ? 1 : 0));
        if (step.added) {
            EXPECT_EQ(model.messages().back().text, vellora::ecuErrorMessage(step.word));
            EXPECT_EQ(model.messages().back().level, step.level);
        }
    }
}

TEST(StatusMessageModel, ClearEmptiesAndForgetsTheLastWord)
{
    StatusMessageModel model;
    int changes = 0;
    model.changed.connect([&] { ++changes; });
    model.add(korr::String("a"), vellora::CommsMsgInfo);
    model.reportStatus(0x17);
    model.clear();
    EXPECT_TRUE(model.messages().empty());
    model.reportStatus(0x17);
    EXPECT_EQ(model.messages().size(), 1u);
    EXPECT_EQ(changes, 4);
}

} // namespace
