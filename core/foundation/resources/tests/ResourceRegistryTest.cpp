/*
 * Tests the registry at three levels: the table built into this test program, hand-made records
 * that reuse one of its blocks, and entries added directly from literals. Contents are compared as
 * whole strings, with embedded blocks checked against the source files they were made from.
 */
#include "core/foundation/resources/ResourceRegistry.h"

#include "testing/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using korr::ResourceEntry;
using korr::ResourceRegistry;

namespace {

std::string fileBytes(const std::string& relative)
{
    return korr::testing::readFile(korr::testing::dataPath("resources/" + relative));
}

std::string entryBytes(const ResourceEntry* e)
{
    return e ? std::string(reinterpret_cast<const char*>(e->data), e->size) : "<none>";
}

// The entry points at the text without copying it; the string literals passed here live as long as
// the program.
ResourceEntry entry(const char* kind, const char* name, int scale, const char* text)
{
    return {kind, name, scale, reinterpret_cast<const std::uint8_t*>(text),
            static_cast<std::uint32_t>(std::strlen(text))};
}

} // namespace

// The files listed for this test program in its CMake file come back byte for
// byte, under the kind, name and scale the list gave them.
TEST(ResourceRegistry, ProgramTableHoldsTheEmbeddedFiles)
{
    ResourceRegistry registry;
    registry.fill();

    const ResourceRegistry::Entries* icons = registry.find("png", "check.png");
    ASSERT_NE(icons, nullptr);
    ASSERT_EQ(icons->size(), 2u);
    EXPECT_EQ((*icons)[0].scale, 100);
    EXPECT_EQ(entryBytes(&(*icons)[0]), fileBytes("100/check.png"));
    EXPECT_EQ((*icons)[1].scale, 200);
    EXPECT_EQ(entryBytes(&(*icons)[1]), fileBytes("200/check.png"));

    const ResourceEntry* help = registry.find("string", "help-test.xml", 0);
    EXPECT_EQ(entryBytes(help), fileBytes("help-test.xml"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->scale, 0);

    // An empty file must still be found, with size 0, which is different from a lookup that finds
    // nothing.
    const ResourceEntry* empty = registry.find("string", "dark-empty file.txt", 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->size, 0u);
}

TEST(ResourceRegistry, FillSkipsRecordsWithoutBlocksAndLaterRecordsReplace)
{
    const std::vector<korr::ResourceRecord> all = korr::resourceRecords();
    // Borrows the block name of a real record, so the test does not have to know how the build
    // names its blocks.
    auto icon = std::find_if(all.begin(), all.end(), [](const korr::ResourceRecord& r) {
        return std::string(r.name) == "check.png" && r.scale == 200;
    });
    ASSERT_NE(icon, all.end());
    // Both records without a block vanish, so "alias.png" has no entry at 100, and the two equal
    // records at 150 leave a single one. Its scale comes from the record, although the bytes are
    // those of the icon listed at 200.
    const korr::ResourceRecord records[] = {
        {"png", "missing.png", 100, "IDR_no_such_block"},
        {"png", "alias.png", 100, "IDR_no_such_block_either"},
        {"png", "alias.png", 150, icon->resourceName},
        {"png", "alias.png", 150, icon->resourceName},
    };
    ResourceRegistry registry;
    registry.fill(records);
    EXPECT_EQ(registry.find("png", "missing.png"), nullptr);
    const ResourceRegistry::Entries* alias = registry.find("png", "alias.png");
    ASSERT_NE(alias, nullptr);
    ASSERT_EQ(alias->size(), 1u);
    EXPECT_EQ(entryBytes(&alias->front()), fileBytes("200/check.png"));
}

TEST(ResourceRegistry, ScaleLookupTakesExactThenNextLargerThenLargest)
{
    ResourceRegistry registry;
    // Added in descending order, so the lookups below work only if add() sorts by scale.
    registry.add(entry("png", "open.png", 200, "two hundred"));
    registry.add(entry("png", "open.png", 100, "one hundred"));
    registry.add(entry("png", "save.png", 125, "old"));
    registry.add(entry("png", "save.png", 125, "new"));

    // 150 has no exact match and takes the next larger, 200; 250 is above both and takes the
    // largest; 50 and 0 are below both and take 100.
    const struct
    {
        int scale;
        const char* expected;
    } cases[] = {{100, "one hundred"}, {150, "two hundred"}, {200, "two hundred"},
                 {250, "two hundred"}, {50, "one hundred"},  {0, "one hundred"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(entryBytes(registry.find("png", "open.png", c.scale)), c.expected);
    }
    ASSERT_EQ(registry.find("png", "save.png")->size(), 1u);
    // The only scale is 125, so 300 falls back to it and shows that "new" replaced "old".
    EXPECT_EQ(entryBytes(registry.find("png", "save.png", 300)), "new");

    EXPECT_EQ(registry.find("png", "missing.png", 100), nullptr);
    EXPECT_EQ(registry.find("svg", "open.png", 100), nullptr);
    EXPECT_EQ(registry.find("svg", "open.png"), nullptr);
}
