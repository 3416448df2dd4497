/*
 * Follows style text from a name to a pixel count. A name resolves to a key record in a registry,
 * a sheet stores the text under that record with a number and unit read from it, and a context
 * multiplies the number by a factor for the unit. Lookups that find nothing set in a sheet go on
 * to its parent, and sheets and property sets signal when an edit changes them. The registry is
 * reached through free functions and shared by the tests of one process, so a name that one test
 * registers is visible to those that run after it.
 */
#include "gui/graphics/StyleSheet.h"
#include "gui/graphics/StyleContext.h"
#include "gui/graphics/StyleKeyTable.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "gui/graphics/DcDpi.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <sstream>

namespace korr::gui::wx {
namespace {

// Reports a missing name but carries on, since EXPECT_NE does not end the test, and the caller
// then gets a null pointer. Several callers use -> on the result at once, so pass only names that
// are already in the registry.
const StyleKey* key(const char* name)
{
    const StyleKey* k = findStyleKey(name);
    EXPECT_NE(k, nullptr) << name;
    return k;
}

TEST(StyleKeyTableTest, InsertsOnceFindsBucketMatesAndClears)
{
    StyleKeyTable table;
    // The second member of the result is true only when the key was new, as with std::map::insert.
    EXPECT_TRUE(table.insert("padding", StyleKey{"padding", StyleKeyKind::Length}).second);
    // A taken key keeps its first record: the result points to the entry named "padding", and the
    // record named "other" is dropped.
    const auto again = table.insert("padding", StyleKey{"other", StyleKeyKind::Text});
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first->name, "padding");
    EXPECT_EQ(table.size(), 1u);

    // The bucket is the low 10 bits of XXH32, seed 0 (published test vectors).
    EXPECT_EQ(StyleKeyTable::bucketCount, 1024u);
    // Worked through the mask of 1023, the three hashes fall into buckets 261 (0x105), 86 (0x56)
    // and 1023 (0x3FF), the last one being the highest bucket there is.
    const struct
    {
        const char* key;
        std::uint32_t hash;
    } vectors[] = {{"", 0x02CC5D05u}, {"a", 0x550D7456u}, {"abc", 0x32D153FFu}};
    for (const auto& v : vectors)
        EXPECT_EQ(StyleKeyTable::bucketOf(v.key), v.hash & 1023u) << v.key;

    // Two keys of one bucket are both found.
    const std::size_t bucket = StyleKeyTable::bucketOf("k0");
    // Tries k1, k2 and so on until one shares the bucket of "k0". The count starts at 1 so that
    // the mate cannot be "k0" itself, and about one name in 1024 can be expected to fit.
    std::string mate;
    for (int i = 1; mate.empty(); ++i) {
        const std::string candidate = "k" + std::to_string(i);
        if (StyleKeyTable::bucketOf(candidate) == bucket)
            mate = candidate;
    }
    table.insert("k0", StyleKey{"k0"});
    table.insert(mate, StyleKey{mate});
    ASSERT_NE(table.find("k0"), nullptr);
    ASSERT_NE(table.find(mate), nullptr);
    // Both names lead to the same bucket, so each lookup must compare the whole name. Stopping at
    // the first record of the bucket would return the wrong one for one of the two.
    EXPECT_EQ(table.find("k0")->name, "k0");
    EXPECT_EQ(table.find(mate)->name, mate);
    EXPECT_EQ(table.find(""), nullptr);
    // "k" is the beginning of both stored names and must still not match either.
    EXPECT_EQ(table.find("k"), nullptr);

    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.find("padding"), nullptr);
}

TEST(StyleKeyTableTest, RegistryHasTheTwelveKeysAndAddsTextKeys)
{
    EXPECT_EQ(key("min_width")->kind, StyleKeyKind::Length);
    EXPECT_EQ(key("layout_shrink_y")->kind, StyleKeyKind::Factor);
    EXPECT_EQ(key("padding")->kind, StyleKeyKind::Length);
    // This holds only while nothing in the process has registered the name, so no other test may
    // use it.
    EXPECT_EQ(findStyleKey("no_such_key_yet"), nullptr);
    const StyleKey* added = registerStyleKey("no_such_key_yet");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->kind, StyleKeyKind::Text);
    // Registering a name again gives the same address. Sheets are searched by key pointer, so one
    // name must never have two records.
    EXPECT_EQ(registerStyleKey("no_such_key_yet"), added);
    // A built-in name keeps its record, and with it the kind Length, instead of becoming a Text
    // key.
    EXPECT_EQ(registerStyleKey("padding"), key("padding"));
}

TEST(StyleLengthTest, ReadsNumberAndUnit)
{
    // number and unit are what the value must hold after the call, for failed reads too; ok is the
    // expected return value.
    const struct Case
    {
        const char* text;
        bool ok;
        double number;
        StyleUnit unit;
    } cases[] = {
        {"12", true, 12, StyleUnit::Dp}, // an empty suffix keeps the unit
        {"12px", true, 12, StyleUnit::Px},
        {" 1.5 em ", true, 1.5, StyleUnit::Em},
        {"50%", true, 50, StyleUnit::Percent},
        {"10vmax", true, 10, StyleUnit::Vmax},
        {"10vmin", true, 10, StyleUnit::Vmin},
        {"3rem", true, 3, StyleUnit::Rem},
        {"12 pt", false, 7, StyleUnit::Dp}, // not a unit: previous kept
        {"12PX", false, 7, StyleUnit::Dp},  // suffixes are case-sensitive
        {"px", false, 7, StyleUnit::Dp},    // no number
        {"", false, 7, StyleUnit::Dp},
        {"x1px", false, 7, StyleUnit::Dp}, // number does not read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The value starts as 7 Dp so that a failed read can be recognised: the rows with ok ==
        // false expect exactly this pair again. It is also why "12" comes out in Dp, as its empty
        // suffix leaves the unit alone.
        StyleValue v{"", 7, StyleUnit::Dp};
        EXPECT_EQ(readStyleLength(c.text, v), c.ok);
        EXPECT_EQ(v.number, c.number);
        EXPECT_EQ(v.unit, c.unit);
    }
}

TEST(StyleSheetTest, SettingTextsEmitsOnlyOnChange)
{
    StyleSheet sheet;
    int emitted = 0;
    auto c = sheet.changed.connect([&] { ++emitted; });

    // A sheet refuses a name the registry does not know, whereas fromJson() registers it.
    EXPECT_FALSE(sheet.setProperty("unknown_name_for_set", "1"));
    EXPECT_TRUE(sheet.setProperty("max_width", "12")); // a new entry counts in pixels
    // A new entry begins with the unit None, and the bare "12" has no suffix to replace it.
    EXPECT_EQ(sheet.findLocal(key("max_width"))->unit, StyleUnit::None);
    // Counting starts again here, so that the totals below belong to min_width alone.
    emitted = 0;
    EXPECT_TRUE(sheet.setProperty("min_width", "12px"));
    EXPECT_EQ(emitted, 1);
    // Setting the text that is already there is no change, so the call returns false and sends no
    // signal.
    EXPECT_FALSE(sheet.setProperty("min_width", "12px"));
    EXPECT_EQ(emitted, 1);

    // An unparsable text is stored as typed; number and unit stay.
    EXPECT_TRUE(sheet.setProperty("min_width", "13 pt"));
    EXPECT_EQ(emitted, 2);
    const StyleValue* v = sheet.findLocal(key("min_width"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->text, "13 pt");
    EXPECT_EQ(v->number, 12);
    EXPECT_EQ(v->unit, StyleUnit::Px);
    EXPECT_FALSE(v->numeric); // ...but the text itself is no number
    EXPECT_TRUE(sheet.setProperty("min_width", "14"));
    // Once a readable text is set, the numeric flag comes back.
    EXPECT_TRUE(sheet.findLocal(key("min_width"))->numeric);

    // An empty text removes the entry altogether. This is the fourth change after "12px", "13 pt"
    // and "14", hence the count of 4.
    EXPECT_TRUE(sheet.setProperty("min_width", ""));
    EXPECT_EQ(emitted, 4);
    EXPECT_EQ(sheet.findLocal(key("min_width")), nullptr);
    EXPECT_FALSE(sheet.setProperty("min_width", "")); // nothing to remove
    EXPECT_EQ(emitted, 4);
}

TEST(StyleSheetTest, FindFallsThroughUnsetEntriesToTheParent)
{
    StyleSheet parent;
    parent.setProperty("padding", "4dp");
    StyleSheet child(&parent);
    const StyleKey* padding = key("padding");

    ASSERT_NE(child.find(padding), nullptr);
    EXPECT_EQ(child.find(padding)->text, "4dp");
    // isUnset() speaks of the sheet's own entry only, so it is true here although find() has just
    // returned the parent's value.
    EXPECT_TRUE(child.isUnset(padding));

    child.setText(padding, "2px");
    EXPECT_EQ(child.find(padding)->text, "2px");
    EXPECT_FALSE(child.isUnset(padding));

    // Unlike setting an empty text by name, reset() keeps the entry and empties it. find() must
    // therefore skip an entry that is unset and not just one that is missing, or the parent's
    // "4dp" would stay hidden.
    EXPECT_TRUE(child.reset(padding));
    ASSERT_NE(child.findLocal(padding), nullptr); // an empty entry stays
    EXPECT_TRUE(child.isUnset(padding));
    EXPECT_EQ(child.find(padding)->text, "4dp");
    // With no entry in the sheet or its parent, the search ends in a null pointer.
    EXPECT_EQ(child.find(key("min_height")), nullptr);

    // A parent destroyed before its child no longer answers lookups.
    auto gone = std::make_unique<StyleSheet>();
    gone->setProperty("padding", "4dp");
    StyleSheet orphan(gone.get());
    // The child still refers to this parent when it is destroyed. Its pointer must be cleared at
    // that moment, as the lookup below would otherwise read a dead object.
    gone.reset();
    EXPECT_EQ(orphan.parent(), nullptr);
    EXPECT_EQ(orphan.find(padding), nullptr);
}

TEST(StyleSheetTest, AParentLoopIsRefused)
{
    // The chain runs from bottom over middle to top. Hanging top under bottom would close a ring
    // of three, so a check of the direct parent alone would miss it.
    StyleSheet top;
    StyleSheet middle(&top);
    StyleSheet bottom(&middle);
    // Each of these would make a lookup of an unset key go round for ever.
    EXPECT_FALSE(top.setParent(&bottom));
    EXPECT_FALSE(top.setParent(&top));
    EXPECT_EQ(top.parent(), nullptr);
    // Nothing in the chain sets padding, so this search returns only because the chain still ends
    // at top.
    EXPECT_EQ(bottom.find(key("padding")), nullptr);

    StyleSheet other;
    EXPECT_TRUE(top.setParent(&other));
    EXPECT_EQ(top.parent(), &other);
    // A null parent is accepted and detaches the sheet.
    EXPECT_TRUE(top.setParent(nullptr));
    EXPECT_EQ(top.parent(), nullptr);
}

TEST(StyleSheetTest, JsonRoundTripAndErrors)
{
    StyleSheet sheet;
    int emitted = 0;
    auto c = sheet.changed.connect([&] { ++emitted; });

    sheet.fromJson(R"({"min_width": "1.5em", "json_only_key": "12px"})");
    // Loading from JSON does not signal, even though both members are new to the sheet.
    EXPECT_EQ(emitted, 0);
    const StyleKey* added = findStyleKey("json_only_key");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->kind, StyleKeyKind::Text);
    EXPECT_EQ(sheet.findLocal(added)->text, "12px");
    EXPECT_EQ(sheet.findLocal(added)->number, 0); // text keys are not read
    EXPECT_EQ(sheet.findLocal(key("min_width"))->number, 1.5);
    EXPECT_EQ(sheet.findLocal(key("min_width"))->unit, StyleUnit::Em);
    EXPECT_TRUE(sheet.findLocal(key("min_width"))->numeric);
    EXPECT_FALSE(sheet.findLocal(added)->numeric);
    StyleSheet unreadable;
    // 1e999 is beyond the range of a double, so the text counts as holding no number although it
    // is written like one.
    unreadable.fromJson(R"({"max_width": "1e999px"})");
    EXPECT_FALSE(unreadable.findLocal(key("max_width"))->numeric);

    StyleSheet copy;
    copy.fromJson(sheet.toJson());
    EXPECT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy.findLocal(key("min_width"))->text, "1.5em");
    // The same entries give the same text, whatever order they came in.
    StyleSheet reversed;
    reversed.fromJson(R"({"json_only_key": "12px", "min_width": "1.5em"})");
    EXPECT_EQ(reversed.toJson(), sheet.toJson());
    // Members come out sorted by name and without spaces: json_only_key stands first although it
    // was read second.
    EXPECT_EQ(sheet.toJson(), R"({"json_only_key":"12px","min_width":"1.5em"})");

    // A non-string stops the reading; the members before it stay.
    try {
        // The sheet held two entries before this call. They are cleared first, then padding is
        // stored, the number 12 raises the error and max_width is never reached, which leaves one
        // entry.
        copy.fromJson(R"({"padding": "3px", "min_width": 12, "max_width": "9"})");
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), String("Expected a value"));
    }
    EXPECT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy.findLocal(key("padding"))->text, "3px");

    // An array at the top level and a text that breaks off are both errors.
    EXPECT_THROW(copy.fromJson("[1, 2]"), Exception);
    EXPECT_THROW(copy.fromJson("{\"padding\": "), Exception);
    // Blank text is no error. It empties the sheet, removing the entry left from above.
    copy.fromJson("  ");
    EXPECT_EQ(copy.size(), 0u);
}

TEST(StylePropertiesTest, SetAssignsKnownNamesAndEmitsOnChange)
{
    StyleProperties properties;
    int emitted = 0;
    auto c = properties.changed.connect([&] { ++emitted; });

    EXPECT_FALSE(properties.set("no_such_style_name", "1"));
    // A refused name leaves no entry behind.
    EXPECT_EQ(properties.size(), 0u);
    EXPECT_TRUE(properties.set("padding", "3px"));
    EXPECT_FALSE(properties.set("padding", "3px"));
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(properties.findLocal(key("padding"))->number, 3);
    // An empty value is assigned, not removed: the entry stays and is unset.
    EXPECT_TRUE(properties.set("padding", ""));
    EXPECT_EQ(emitted, 2);
    EXPECT_EQ(properties.size(), 1u);
    EXPECT_TRUE(properties.isUnset(key("padding")));
}

TEST(StylePropertiesTest, SerializeWritesOneJsonTextAtVersionZero)
{
    // An empty set writes nothing at all.
    {
        std::ostringstream out;
        Archive archive(out, ArchiveWrite);
        archive.setVersion(7);
        StyleProperties().serialize(archive);
        EXPECT_TRUE(out.str().empty());
        // The version set before the call must still be there when nothing was written.
        EXPECT_EQ(archive.version(), 7);
    }

    StyleProperties properties;
    properties.set("padding", "2dp");
    properties.set("min_width", "40px");
    std::ostringstream out;
    {
        Archive archive(out, ArchiveWrite);
        archive.setVersion(3);
        // The version seen while the text travels.
        struct Probe : Archive
        {
            using Archive::Archive;
            // Starts at -1 so that the 0 expected below proves writeText() was really called.
            std::int32_t during = -1;
            // Notes the version at the moment serialize() hands over its text, then passes the
            // text on to the base class so that it still reaches the stream.
            void writeText(const String& text) override
            {
                during = version();
                Archive::writeText(text);
            }
        } probe(out, ArchiveWrite);
        probe.setVersion(3);
        properties.serialize(probe);
        EXPECT_EQ(probe.during, 0);
        // Version 0 applies only while the text is written; the caller's 3 is put back before
        // serialize() returns.
        EXPECT_EQ(probe.version(), 3);
    }

    // One text holding an object of the two members.
    {
        std::istringstream in(out.str());
        Archive archive(in, ArchiveRead);
        std::string text;
        // The whole set travels as one string, so a single read must yield JSON that fromJson()
        // accepts.
        archive.readUtf8(text);
        StyleProperties plain;
        plain.fromJson(text);
        EXPECT_EQ(plain.size(), 2u);
    }
    // Read back: the old entries go, the stored ones come.
    {
        std::istringstream in(out.str());
        Archive archive(in, ArchiveRead);
        StyleProperties loaded;
        // This entry is not in the archive and must be gone after loading, which shows that
        // reading replaces the set and does not merge into it.
        loaded.set("max_width", "9");
        loaded.serialize(archive);
        EXPECT_EQ(loaded.size(), 2u);
        EXPECT_EQ(loaded.findLocal(key("padding"))->text, "2dp");
        EXPECT_EQ(loaded.findLocal(key("min_width"))->number, 40);
        EXPECT_EQ(loaded.findLocal(key("max_width")), nullptr);
    }
    // A text that is not an object stops with the reader's error, and the
    // archive's version comes back all the same.
    {
        std::ostringstream bad;
        Archive writer(bad, ArchiveWrite);
        // Written by hand, because a property set writes its values as strings and could not
        // produce the bare number 4.
        writer.writeUtf8("{\"padding\": 4}");
        std::istringstream in(bad.str());
        Archive archive(in, ArchiveRead);
        archive.setVersion(5);
        StyleProperties loaded;
        try {
            loaded.serialize(archive);
            FAIL() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), String("Expected a value"));
        }
        // The exception leaves serialize() early, so the version has to be restored on that path
        // as well.
        EXPECT_EQ(archive.version(), 5);
    }
}

TEST(StylePropertiesTest, TextArchivesCarryTheJsonAsTheElementsText)
{
    StyleProperties properties;
    properties.set("padding", "2dp");
    // set() refuses unknown names, so the key must be registered before the value can be assigned.
    registerStyleKey("style_note"); // a name read from a file before
    // Markup in a value: the archive writes the text unescaped at version 0.
    properties.set("style_note", "\xC2\xB0 \"quoted\" <tag> & more"); // UTF-8 degree sign
    ArchiveXml writer(ArchiveWrite);
    {
        // The inner scope ends the element before the XML text is taken from the writer.
        ArchiveElement root(L"style", writer);
        properties.serialize(writer);
    }
    String xml;
    writer.writeToString(xml, false);

    ArchiveXml reader(ArchiveRead);
    reader.readFromString(xml);
    // The element stays open while serialize() reads, since the JSON is the text inside it.
    ArchiveElement root(L"style", reader);
    StyleProperties loaded;
    loaded.serialize(reader);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded.findLocal(key("padding"))->text, "2dp");
    EXPECT_EQ(loaded.findLocal(key("style_note"))->text, "\xC2\xB0 \"quoted\" <tag> & more");
}

TEST(StyleContextTest, ConvertsWithCachedFactors)
{
    // Counts how often the context asks for a factor, which is how the cache is observed at the
    // end.
    int calls = 0;
    StyleContext context([&](StyleUnit unit) {
        ++calls;
        switch (unit) {
        case StyleUnit::Dp:
            // 144 DPI is 150 percent, so the factor is 1.5 pixels for one dp.
            return dpiPercent(144) / 100.0;
        case StyleUnit::Percent:
            return 0.01;
        case StyleUnit::Em:
            return 8.0;
        default:
            return 1.0;
        }
    });
    StyleSheet parent;
    parent.setProperty("padding", "2dp");
    StyleSheet sheet(&parent);
    sheet.setProperty("min_width", "50%");
    sheet.setProperty("max_width", "1.5em");
    sheet.setProperty("layout_grow_x", "2");

    // The value comes from the parent sheet: 2 x 1.5 = 3.
    EXPECT_DOUBLE_EQ(context.pixels(sheet, "padding", -1), 3);
    // The percent factor is just 0.01, so 50% gives the fraction 0.5 and not a share of some
    // width.
    EXPECT_DOUBLE_EQ(context.pixels(sheet, "min_width", -1), 0.5);
    EXPECT_DOUBLE_EQ(context.pixels(sheet, "max_width", -1), 12);
    EXPECT_DOUBLE_EQ(context.pixels(sheet, "min_height", -1), -1);
    // The last argument comes back both for a key that is not set and for a name that is no key.
    EXPECT_DOUBLE_EQ(context.pixels(sheet, "not_a_key_at_all", -1), -1);
    // value() returns the stored number without the unit's factor: 1.5 here, where pixels() gives
    // 1.5 x 8 = 12.
    EXPECT_DOUBLE_EQ(context.value(sheet, "max_width", -1), 1.5);
    EXPECT_DOUBLE_EQ(context.value(sheet, "layout_grow_x", -1), 2);
    const int before = calls;
    // The factor for dp was fetched by the first padding lookup, so this one must not call the
    // delegate again.
    context.pixels(sheet, "padding", -1);
    EXPECT_EQ(calls, before);
}

TEST(StyleContextTest, WindowDelegateMeasuresTheWholeWindow)
{
    wxFrame frame(nullptr, wxID_ANY, "styles", wxDefaultPosition, wxSize(300, 200));
    frame.SetSize(300, 200);
    // The window manager may grant another size than the one asked for, so the expectations are
    // built from the real size.
    const wxSize size = frame.GetSize();
    const auto delegate = StyleContext::makeDelegate(&frame, frame.GetFont());
    EXPECT_DOUBLE_EQ(delegate(StyleUnit::Vmax), std::max(size.x, size.y) / 100.0);
    EXPECT_DOUBLE_EQ(delegate(StyleUnit::Vmin), std::min(size.x, size.y) / 100.0);
    EXPECT_DOUBLE_EQ(delegate(StyleUnit::Vw), size.x / 100.0);
    EXPECT_DOUBLE_EQ(delegate(StyleUnit::Px), 1);
    EXPECT_DOUBLE_EQ(delegate(StyleUnit::Percent), 0.01);
    // Font metrics differ between systems, so only the order of the two is checked.
    EXPECT_GT(delegate(StyleUnit::Em), delegate(StyleUnit::Ch));
    try {
        // No unit is handled under this value, and the delegate must throw for it instead of
        // handing back some factor.
        delegate(static_cast<StyleUnit>(11));
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), String("StyleContext unit not handled"));
    }
    // "dp" follows the window's DPI: 2dp at 144 DPI (150 %) is 3 pixels.
    struct Dpi144 : DpiSource
    {
        int screenDpi() override { return 144; }
        int windowDpi(const wxWindow&) override { return 144; }
        wxSize dcDpi(const wxDC&) override { return wxSize(144, 144); }
    } dpi144;
    {
        // The replacement DPI source is in force only within this block. dpi144 is declared
        // outside it and so outlives the scope object that points to it.
        const DpiSourceHook::Scope fixedDpi(&dpi144);
        StyleSheet sheet;
        sheet.setProperty("padding", "2dp");
        StyleContext context(StyleContext::makeDelegate(&frame, frame.GetFont()));
        EXPECT_DOUBLE_EQ(context.pixels(sheet, "padding", 0), 3);
    }

    // The fixed numbers below need the exact size, so they are skipped when the system chose
    // another: 10 x 300 / 100 = 30 and 10 x 200 / 100 = 20.
    if (size == wxSize(300, 200)) {
        StyleSheet sheet;
        sheet.setProperty("min_width", "10vmax");
        sheet.setProperty("min_height", "10vmin");
        StyleContext context(delegate);
        EXPECT_DOUBLE_EQ(context.pixels(sheet, "min_width", 0), 30);
        EXPECT_DOUBLE_EQ(context.pixels(sheet, "min_height", 0), 20);
    }
}

} // namespace
} // namespace korr::gui::wx
