#include "ecu/values/StringPair.h"

#include <gtest/gtest.h>

using vellora::StringPair;
using vellora::StringPairArray;

namespace {

TEST(StringPairTest, SetLookUpAndRemove)
{
    StringPairArray pairs;
    pairs.set("a", "1");
    pairs.set("b", "2");
    pairs.push_back({"a", "second a"});
    pairs.set("c", "3");
    // set replaces the first pair of a key and appends a new key.
    pairs.set("a", "one");
    EXPECT_EQ(pairs, (StringPairArray{{"a", "one"}, {"b", "2"}, {"a", "second a"}, {"c", "3"}}));
    EXPECT_EQ(pairs.valueOf("a"), "one");
    EXPECT_EQ(pairs.valueOf("missing"), "");
    EXPECT_EQ(pairs.keyAt(1), "b");
    EXPECT_EQ(pairs.valueAt(3), "3");
    EXPECT_EQ(pairs.keyAt(-1), "");
    EXPECT_EQ(pairs.valueAt(4), "");

    pairs.removeAll("a");
    EXPECT_EQ(pairs, (StringPairArray{{"b", "2"}, {"c", "3"}}));
    pairs.clear();
    EXPECT_EQ(pairs.count(), 0);
}

} // namespace
