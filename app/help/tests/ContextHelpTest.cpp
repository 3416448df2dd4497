// The pages of the help topics, and a request going to the installed viewer.
#include "app/help/ContextHelp.h"

#include <gtest/gtest.h>

#include <vector>

namespace context_help_test {

using korr::String;

TEST(ContextHelpTest, TopicsNameTheirPages)
{
    const struct
    {
        int topic;
        const char* page;
    } cases[] = {
        {1, "/ecu/connection.html"},
        {2, "/calibrations/calibration-aspects.html"},
        {3, "/calibrations/virtual-potbox.html"},
        {1500, "/functions/function-editor.html"},
        {1760, "/workspace/units.html"},
        {1861, "/scripting/function-objects.html"},
        {7, "/index.html"},
        {-1, "/index.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(korr::helpTopicPage(c.topic), String(c.page)) << c.topic;
}

TEST(ContextHelpTest, ARequestGoesToTheInstalledViewer)
{
    EXPECT_FALSE(korr::showContextHelp(korr::kUnitsHelpTopic)) << "no viewer";
    std::vector<int> asked;
    {
        const korr::ContextHelpHook::Scope viewer([&](int topic) {
            asked.push_back(topic);
            return true;
        });
        EXPECT_TRUE(korr::showContextHelp(korr::kUnitsHelpTopic));
    }
    EXPECT_FALSE(korr::showContextHelp(3));
    EXPECT_EQ(asked, std::vector<int>{1760});
}

} // namespace context_help_test
