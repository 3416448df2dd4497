#pragma once
// A fixture for tests that load help texts: the help-id table is shared with
// the registry, whose handles point into it, so it is never cleared. Before
// and after each test the ids that no handle names are erased and the
// registered entries get their empty texts back.
#include "app/help/HelpIdRegistry.h"
#include "core/runtime/help/HelpId.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace korr::testing {

inline std::set<std::string> registryIds()
{
    std::set<std::string> ids;
    helpIdRegistry.forEach([&](const HelpIdHandle& handle) { ids.insert(handle.id()); });
    return ids;
}

inline void resetHelpTable()
{
    static const std::set<std::string> registered = registryIds();
    HelpIdTable& table = helpIdTable();
    for (auto it = table.begin(); it != table.end();) {
        if (!registered.count(it->first)) {
            it = table.erase(it);
            continue;
        }
        HelpIdData& data = it->second;
        data.title.clear();
        data.tip.clear();
        data.status.clear();
        data.help.clear();
        data.context = -1;
        ++it;
    }
}

class HelpTableTest : public ::testing::Test
{
protected:
    void SetUp() override { resetHelpTable(); }
    void TearDown() override { resetHelpTable(); }
};

} // namespace korr::testing
