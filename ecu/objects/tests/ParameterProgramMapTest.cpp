// Programming a modifier into its map goes through the program's programmer;
// without one there is no ECU to program.
#include "core/foundation/ui/ExceptionReporter.h"
#include "ecu/objects/Parameter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellora {
namespace {

TEST(ParameterProgramMapTest, GoesThroughTheInstalledProgrammerElseReportsNoEcu)
{
    Parameter modifier(korr::String("trim"), nullptr);
    modifier.setModifierMap(1);
    std::vector<std::string> reported;
    const korr::ui::ExceptionReporterHook::Scope reporter(
        [&](const korr::String& text) { reported.push_back(text.toUtf8()); });

    EXPECT_FALSE(modifier.programMap());
    EXPECT_EQ(reported, std::vector<std::string>{"Invalid ECU."});

    std::vector<Parameter*> programmed;
    {
        const MapProgrammerHook::Scope programmer([&](Parameter& p) {
            programmed.push_back(&p);
            return true;
        });
        EXPECT_TRUE(modifier.programMap());
    }
    EXPECT_EQ(programmed, std::vector<Parameter*>{&modifier});
    EXPECT_EQ(reported.size(), 1u);
}

} // namespace
} // namespace vellora
