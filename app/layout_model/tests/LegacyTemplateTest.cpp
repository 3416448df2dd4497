// Templates of the previous generation read from a store built here: the
// views in order with their kinds, edges and contents, records of unknown
// kinds skipped, a notes length beyond its bytes, the tab's title, a view's
// rectangle, and bytes that are no store.
#include "app/layout_model/LegacyTemplate.h"

#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace legacytemplatetest {

using korr::String;
using txcore::LegacyTemplate;

// Stores the closing zero byte as well, so "Fuel" takes five bytes.
void setText(const Zephrin5::Item& item, std::uint16_t vid, const std::string& text)
{
    item.setBytes(vid, text.c_str(), text.size() + 1);
}

// Writes the value's eight bytes as they lie in memory; setInt does the same with four.
void setDouble(const Zephrin5::Item& item, std::uint16_t vid, double value)
{
    item.setBytes(vid, &value, sizeof value);
}

void setInt(const Zephrin5::Item& item, std::uint16_t vid, std::int32_t value)
{
    item.setBytes(vid, &value, sizeof value);
}

// Adds one view record: a single kind letter, the tag 7 and four edges given as fractions of the
// page, in the order left, right, top, bottom. The returned item lets the caller add a name or
// children.
Zephrin5::Item addView(const Zephrin5::Item& root, char kind, double l, double r, double t,
                       double b)
{
    const Zephrin5::Item view = root.appendChild(139);
    view.setBytes(1156, &kind, 1);
    setInt(view, 1157, 7);
    setDouble(view, 1158, l);
    setDouble(view, 1159, r);
    setDouble(view, 1160, t);
    setDouble(view, 1161, b);
    return view;
}

// Writes seven views, of which the reader should return six. With `titled` false the root gets no
// title at all, which the file name case needs.
std::vector<std::uint8_t> sampleStore(bool titled)
{
    Zephrin5::Session session;
    const Zephrin5::Item root(ZP5_getRoot(session.handle()));
    if (titled)
        setText(root, 1002, "Fuel work");
    setText(addView(root, 'T', 0, 0.5, 0, 0.25), 1002, "Fuel Trim");
    setText(addView(root, 'M', 0.5, 1, 0, 1), 1002, "Ignition Map");
    addView(root, 'Z', 0, 1, 0, 1); // unknown: skipped
    const Zephrin5::Item list = addView(root, 'L', 0, 1, 0, 1);
    // Entries are children of the list view, each with its own kind letter and name; the test
    // checks that they keep this order.
    for (const char* option : {"Launch", "Flat Shift"}) {
        const Zephrin5::Item entry = list.appendChild(110);
        const char r = 'R';
        entry.setBytes(1156, &r, 1);
        setText(entry, 1002, option);
    }
    const Zephrin5::Item params = addView(root, 'P', 0, 1, 0, 1);
    const Zephrin5::Item p = params.appendChild(110);
    const char e = 'E';
    p.setBytes(1156, &e, 1);
    setText(p, 1002, "Rev Limit");
    setDouble(p, 1088, 1000);
    // Read back as the entry's maximum; having limits is what sets the entry apart in the test.
    setDouble(p, 1087, 9000);
    const Zephrin5::Item notes = addView(root, 'n', 0, 1, 0.5, 1);
    // The text sits two levels below the view, not on the view itself.
    const Zephrin5::Item text = notes.appendChild(138).appendChild(135);
    // The length says 1066 bytes; 3 are there.
    setInt(text, 1066, 1066);
    text.setBytes(1063, "abc", 3);
    const std::uint8_t utf8 = 1;
    text.setBytes(6053, &utf8, 1);
    const Zephrin5::Item odd = addView(root, 'G', 0, 1, 0, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Sets the left edge again, after addView wrote it as 0, to see how a reader treats NaN.
    setDouble(odd, 1158, nan);
    setText(odd, 1002, "Boost Map");
    std::vector<std::uint8_t> image;
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which does not compile in a
    // function that returns a vector.
    EXPECT_TRUE(session.saveToMemory(image));
    return image;
}

TEST(LegacyTemplate, ReadsTheViewsInOrderAndSkipsUnknownKinds)
{
    const std::vector<std::uint8_t> image = sampleStore(true);
    LegacyTemplate read;
    ASSERT_TRUE(txcore::loadLegacyTemplateImage(image.data(), image.size(), read));
    EXPECT_EQ(read.title, "Fuel work");
    // Fatal on purpose, as the checks below index up to record 5.
    ASSERT_EQ(read.records.size(), 6u);
    std::string kinds;
    for (const auto& record : read.records)
        kinds += record.kind;
    EXPECT_EQ(kinds, "TMLPnG");
    EXPECT_EQ(read.records[0].name, "Fuel Trim");
    EXPECT_EQ(read.records[0].tag, 7);
    EXPECT_DOUBLE_EQ(read.records[0].right, 0.5);
    EXPECT_DOUBLE_EQ(read.records[0].bottom, 0.25);
    ASSERT_EQ(read.records[2].entries.size(), 2u);
    EXPECT_EQ(read.records[2].entries[1].name, "Flat Shift");
    ASSERT_EQ(read.records[3].entries.size(), 1u);
    EXPECT_TRUE(read.records[3].entries[0].hasLimits);
    EXPECT_DOUBLE_EQ(read.records[3].entries[0].maximum, 9000);
    EXPECT_EQ(read.records[4].text, "abc") << "the bytes there are";
    EXPECT_DOUBLE_EQ(read.records[5].left, 0) << "not a number reads as 0";

    // Through a file, and the title from the file name without one.
    korr::testing::TempDir dir;
    const std::vector<std::uint8_t> untitled = sampleStore(false);
    const std::filesystem::path file = dir / "Fuel.ECU1.2.qtp";
    {
        // The inner block closes the stream, so all bytes are written out before the file is
        // loaded.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(untitled.data()), std::streamsize(untitled.size()));
    }
    LegacyTemplate fromFile;
    ASSERT_TRUE(txcore::loadLegacyTemplate(korr::testing::pathText(file), fromFile));
    EXPECT_TRUE(fromFile.title.empty());
    // For this name the tab title ends at the first dot, not at the extension: "Fuel.ECU1.2.qtp"
    // gives "Fuel". The next check shows that a title in the store wins over the file name.
    EXPECT_EQ(txcore::legacyTemplateTabTitle(fromFile, korr::testing::pathText(file)), "Fuel");
    EXPECT_EQ(txcore::legacyTemplateTabTitle(read, korr::testing::pathText(file)), "Fuel work");

    // Not a store.
    const char junk[] = "not a template at all";
    LegacyTemplate none;
    // Bytes that are no store and a file that does not exist both answer false.
    EXPECT_FALSE(txcore::loadLegacyTemplateImage(junk, sizeof junk, none));
    EXPECT_FALSE(txcore::loadLegacyTemplate(korr::testing::pathText(dir / "gone.qtp"), none));
}

// On a page of 801 by 600 the right edge is 400.5, rounded to 401, and the bottom is 199.8,
// rounded to 200. Both end pixels count, hence the + 1: the width is 202. The top rounds to -60
// and y is held at 0, but the height is still measured from -60, giving 261.
TEST(LegacyTemplate, AViewsRectangleRoundsItsEdges)
{
    txcore::LegacyTemplateRecord record;
    record.left = 0.25;
    record.right = 0.5;
    record.top = -0.1;
    record.bottom = 0.333;
    const txcore::LegacyViewRect r = txcore::legacyViewRect(record, 801, 600);
    EXPECT_EQ(r.x, 200); // rnd(200.25)
    EXPECT_EQ(r.width, 401 - 200 + 1);
    EXPECT_EQ(r.y, 0) << "not above the tab";
    EXPECT_EQ(r.height, 200 - (-60) + 1);
}

} // namespace legacytemplatetest
