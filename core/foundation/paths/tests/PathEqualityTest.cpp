/*
 * Runs each pair of path texts through pathsEqual in both orders, so that the answer cannot depend
 * on which path comes first.
 */
#include "core/foundation/paths/Paths.h"

#include <gtest/gtest.h>

namespace {

TEST(PathEqualityTest, LetterCaseCountsAndSpellingsOfOneFolderAreEqual)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool equal;
    };
    // Only text is compared, so none of these folders has to exist: "/data/x/../Defs" matches
    // because ".." cancels "x".
    const Case cases[] = {
        {"/data/Defs", "/data/Defs", true},
        {"/data/Defs", "/data/defs", false}, // two folders on Linux
        {"/data/Defs/", "/data/Defs", true},
        {"/data//Defs", "/data/Defs", true},
        {"/data/./Defs", "/data/Defs", true},
        {"/data/x/../Defs", "/data/Defs", true},
        {"/data/Defs", "data/Defs", false},
        {"/", "/", true},
        {"", "", true},
        {"", "/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(korr::pathsEqual(c.a, c.b), c.equal);
        EXPECT_EQ(korr::pathsEqual(c.b, c.a), c.equal);
    }
}

} // namespace
