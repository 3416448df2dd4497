/*
 * Feeds extension texts to EcuDefExtension and checks the merged model, the recorded messages and
 * the exceptions that come out. Many tests go through load(), which parses its texts in order into
 * one extension, so a later text merges into what the earlier ones left. Includes are resolved
 * while parsing, so a Files loader has to be set before the first parse. Problems show in two
 * ways: as records with a code, which keep the results read so far, or as a korr::Exception out of
 * parseText. The file sources and option filters are tested on their own, the filters against a
 * definition joined to a calibration in memory.
 */
#include "ecu/objects/extensions/EcuDefExtension.h"

#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/extensions/ExtensionFileSource.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

using vellora::EcuDefExtension;
using ErrorCode = korr::parsers::ErrorCode;
using Dir = EcuDefExtension::PinDirection;

// Extension files served from memory, by path.
struct Files
{
    // Keys are resolved paths, not the text of the include: load() names its sources
    // /ext/sourceN.korredx, so 'part.korredx' is looked up as /ext/part.korredx.
    std::map<std::string, std::string> texts;
    // Successful reads per path, which lets the cycle and depth tests prove that a refused include
    // never reached the loader.
    std::map<std::string, int> reads;

    // The returned function captures this, so the Files object must stay alive and in place for as
    // long as an extension may still parse with it.
    EcuDefExtension::FileLoader loader()
    {
        return [this](const std::string& path, std::vector<char>& bytes) {
            const auto it = texts.find(path);
            if (it == texts.end())
                return ErrorCode::FailedToOpenFile;
            // Counted after the lookup, so a path that is not in texts leaves no entry here.
            ++reads[path];
            bytes.assign(it->second.begin(), it->second.end());
            return ErrorCode::None;
        };
    }
};

// Parses the sources in order into one extension and returns it whatever the messages say; callers
// check ok or the codes themselves. An exception from parseText passes through. The numbering
// starts at 0, and the cycle test relies on the first source being /ext/source0.korredx.
std::shared_ptr<EcuDefExtension> load(std::initializer_list<std::string> sources,
                                      Files* files = nullptr)
{
    auto ext = EcuDefExtension::create();
    // Set before any parsing, because includes are fetched during parseText. With no Files given,
    // the extension keeps its own reading from disk.
    if (files)
        ext->setFileLoader(files->loader());
    int n = 0;
    for (const std::string& text : sources)
        ext->parseText(korr::String::fromUtf8("/ext/source" + std::to_string(n++) + ".korredx"),
                       text);
    return ext;
}

// Codes in the order they were recorded, as plain integers. Comparing the whole vector also checks
// that no further message was recorded.
std::vector<int> codes(const EcuDefExtension& ext)
{
    std::vector<int> out;
    for (const auto& r : ext.messages().records)
        out.push_back(static_cast<int>(r.code));
    return out;
}

// Gives an empty text when nothing was recorded, so it can be streamed into the output of an
// assertion without first checking for records.
std::string firstMessage(const EcuDefExtension& ext)
{
    return ext.messages().records.empty() ? std::string() : ext.messages().records[0].message;
}

// ---- Value rules ----

TEST(EcuDefExtensionTest, ScalarValueRules)
{
    struct Case
    {
        // Pasted into the source as it is, so quotes belong to the value: 12 would be a number
        // token, while '12' is a string token that the flag rule reads as false.
        const char* value;
        const char* text;    // the text rule (a system constant's value)
        std::int32_t number; // the integer rule (a timer's tc_alias)
        bool flag;           // the flag rule (a timer's valid)
    };
    // Numbers are cut toward zero, so -2.9 reads -2. 4294967295 is 32 one bits, which as a signed
    // 32-bit integer is -1. The flag rule looks at the number itself and not at its integer
    // reading: 1e30 reads 0 as an integer but is still true.
    const Case cases[] = {
        {"1.50", "1.50", 1, true},     {"-2.9", "-2.9", -2, true},
        {"0x10", "0x10", 16, true},    {"0b101", "0b101", 5, true},
        {"'12'", "12", 12, false},     {"'abc'", "abc", 0, false}, // not a number: NaN reads 0
        {"true", "true", 1, true},     {"false", "false", 0, false},
        {"null", "null", 0, false},    {"word", "word", 0, false},
        {"0", "0", 0, false},          {"4294967295", "4294967295", -1, true}, // kept to 32 bits
        {"1e30", "1e30", 0, true}, // beyond 64 bits reads 0
        {"-1e300", "-1e300", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string v = c.value;
        // The same value goes into three places of one source, so a single parse runs it through
        // the text, integer and flag rules.
        auto ext = load({"{system_constants: {id: 'k', value: " + v +
                         "},"
                         " timers: {id: 1, tc_alias: " +
                         v + ", valid: " + v + "}}"});
        ASSERT_TRUE(ext->messages().ok) << firstMessage(*ext);
        ASSERT_EQ(ext->systemConstants().size(), 1u);
        EXPECT_EQ(ext->systemConstants()[0]->value, c.text);
        ASSERT_EQ(ext->timers().size(), 1u);
        EXPECT_EQ(ext->timers()[0]->tcAlias, c.number);
        EXPECT_EQ(ext->timers()[0]->valid, c.flag);
    }
}

TEST(EcuDefExtensionTest, OptionalIntegersListsAndWires)
{
    // The second source repeats the ids X1, A, 1 and 2, so it changes the existing connector,
    // section and pins instead of adding new ones. Each expectation below tells whether a given
    // key replaces, clears, keeps or appends.
    auto ext = load({
        R"({connectors: {id: 'X1', sections: {id: 'A', pins: [
              {id: '1', a2d: 5, swt: 2, wire: {colour: ['#102030', '#80112233'], widths: [3, 1]}},
              {id: '2', pwm: 4}],
            diagram: {id: 'd1', shape: 'rect'}}},
            functions: {id: 'f', options: ['a', 'b']}})",
        R"({connectors: {id: 'X1', sections: {id: 'A', pins: [
              {id: '1', a2d: null, wire: {colour: 'red', widths: 7}, used_if: {func: 'u'}},
              {id: '2', pwm: 9, out_pin: 2}],
            diagram: {id: 'd2'}}},
            functions: [{id: 'f', options: 'c'}, {id: 'g'}]})",
    });
    ASSERT_TRUE(ext->messages().ok) << firstMessage(*ext);
    ASSERT_EQ(ext->connectors().size(), 1u);
    const auto& section = ext->connectors()[0]->sections.at(0);
    ASSERT_EQ(section->pins.size(), 2u);
    const auto& p1 = *section->pins[0];
    EXPECT_FALSE(p1.a2d.has_value()); // null cleared the earlier 5
    // The second source does not mention swt, so the value from the first one stays.
    EXPECT_EQ(p1.swt, 2);
    // The wire lists are emptied before each reading; "red" stays opaque black.
    EXPECT_EQ(p1.wire.colours, std::vector<std::uint32_t>{0xFF000000u});
    // A single value is accepted where a list is expected and reads as a list of one; the earlier
    // 3 and 1 are gone.
    EXPECT_EQ(p1.wire.widths, std::vector<std::int32_t>{7});
    EXPECT_EQ(p1.usedIf.size(), 1u);
    // A plain value is replaced by the later source, 4 by 9, while out_pin is new and simply
    // added.
    EXPECT_EQ(section->pins[1]->pwm, 9);
    EXPECT_EQ(section->pins[1]->outPin, 2);
    // Diagram items are appended, not merged; function lists append.
    EXPECT_EQ(section->diagram.size(), 2u);
    ASSERT_EQ(ext->functions().size(), 2u);
    // The later 'c' is a single text, yet it joins the earlier list at its end.
    EXPECT_EQ(ext->functions()[0]->options, (std::vector<std::string>{"a", "b", "c"}));

    auto colours = load({R"({connectors: {id: 'X', sections: {id: 'A', pins:
        {id: '1', wire: {colour: ['#102030', '#80112233']}}}}})"});
    // The text is read as red, green, blue with an optional leading alpha, and stored with red and
    // blue swapped. '#102030' has no alpha and becomes opaque 0xFF302010; '#80112233' keeps its
    // 0x80 and becomes 0x80332211.
    EXPECT_EQ(colours->connectors()[0]->sections[0]->pins[0]->wire.colours,
              (std::vector<std::uint32_t>{0xFF302010u, 0x80332211u}));
}

TEST(EcuDefExtensionTest, SizesAndPositions)
{
    // Sizes and positions can be lists or objects. In a list the order is width, height or x, y,
    // and the third size value 5 has no effect; in an object both w and height are accepted as
    // keys.
    auto ext = load({R"({connectors: [
        {id: 'a', size: [3, 4, 5], pos: {x: 1.5, y: -2}},
        {id: 'b', size: {w: 7, height: 8}, pos: [9]}]})"});
    ASSERT_TRUE(ext->messages().ok) << firstMessage(*ext);
    const auto& a = *ext->connectors()[0];
    EXPECT_EQ(a.size.width, 3.0);
    EXPECT_EQ(a.size.height, 4.0);
    EXPECT_EQ(a.pos.x, 1.5);
    EXPECT_EQ(a.pos.y, -2.0);
    const auto& b = *ext->connectors()[1];
    EXPECT_EQ(b.size.width, 7.0);
    EXPECT_EQ(b.size.height, 8.0);
    EXPECT_EQ(b.pos.x, 9.0);
    // The list [9] has no second element, so y stays at 0.
    EXPECT_EQ(b.pos.y, 0.0);
    // No source here describes a pin, so these are the values the extension starts with.
    EXPECT_EQ(ext->defaultPin().size.width, 1.0);
    EXPECT_EQ(ext->defaultPin().shape, EcuDefExtension::PinShape::Circle);
}

TEST(EcuDefExtensionTest, MergingByIdAcrossSources)
{
    // Ids are compared after conversion to integers: the text '3' finds timer 3, and 1.7 is cut to
    // 1 and finds A2D 1. If they were compared as written, there would be three timers and two A2D
    // entries.
    auto ext = load({
        "{timers: {id: 3, name: 'first', channels: 'a'}, a2ds: {id: 1, name: 'x'}}",
        "{timers: [{id: '3', comment: 'c', channels: 'b'}, {id: 4}], a2ds: {id: 1.7, name: 'y'}}",
    });
    ASSERT_TRUE(ext->messages().ok) << firstMessage(*ext);
    ASSERT_EQ(ext->timers().size(), 2u);
    // The second source gives no name for timer 3, so merging must leave the first one alone;
    // channels, being a list, grows instead.
    EXPECT_EQ(ext->timers()[0]->name, "first");
    EXPECT_EQ(ext->timers()[0]->comment, "c");
    EXPECT_EQ(ext->timers()[0]->channels, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(ext->a2ds().size(), 1u);
    EXPECT_EQ(ext->a2ds()[0]->name, "y");
}

// ---- Messages ----

TEST(EcuDefExtensionTest, MessagesEndTheFileAndKeepWhatCameBefore)
{
    struct Case
    {
        const char* text;
        int code;
        const char* message; // the start of the first message
        std::size_t timers;  // timers merged before the error
    };
    // The count of timers shows where reading stopped. In the second case id 1 is merged, the
    // entry without an id ends the file and id 2 is never reached, which leaves 1. In the last
    // case the bad escape comes after id: 2 was read, so that timer already exists and the count
    // is 2, while id 3 is lost.
    const Case cases[] = {
        {"[1, 2]", 1, "Expected object at root of file", 0},
        {"{timers: [{id: 1}, {name: 'x'}, {id: 2}]}", 3005, "\"id\" key not found in object", 1},
        {"{timers: {id: 1}, connectors: {id: 'c', size: [1, }]}, timers: {id: 2}}", 1000,
         "Expected value", 1},
        {"{connectors: {id: 'c', size: 'big'}}", 23, "Unexpected symbol", 0},
        {"{connectors: {id: 'c', size: ['a', 2]}}", 21, "Unexpected symbol", 0},
        {"{connectors: {id: 'c', sections: {id: 's', pins: {id: 'p', pullup: true}}}}", 22,
         "Unexpected symbol", 0},
        {"{timers: {id: 1, name: {}}}", 24, "Unexpected symbol: BeginObject", 1},
        {"{timers: {id: 1}, 5}", 20, "Unexpected symbol: IntegerLiteral \"5\". Expected Key", 1},
        {"{timers: [{id: 1}, {id: 2, name: 'x\\q'}], timers: {id: 3}}", 1000,
         "Unknown escape sequence", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto ext = load({c.text});
        ASSERT_FALSE(ext->messages().records.empty());
        EXPECT_FALSE(ext->messages().ok);
        EXPECT_EQ(static_cast<int>(ext->messages().records[0].code), c.code);
        // rfind with position 0 can only match at the start, so this is a starts-with test; the
        // rest of the message is free to vary.
        EXPECT_EQ(firstMessage(*ext).rfind(c.message, 0), 0u) << firstMessage(*ext);
        // Reading ends at the first error, so no follow-up messages may pile up behind it.
        EXPECT_EQ(ext->messages().records.size(), 1u);
        EXPECT_EQ(ext->timers().size(), c.timers);
    }
}

TEST(EcuDefExtensionTest, MessagesCarryTheirLocation)
{
    auto ext = load({"{\n  timers: {\n    name: 'x'}}"});
    ASSERT_EQ(ext->messages().records.size(), 1u);
    const auto& location = ext->messages().records[0].location;
    // The record carries the name that was passed to parseText, which is what tells a message of
    // an included file from one of its parent.
    EXPECT_EQ(location.fileName, "/ext/source0.korredx");
    EXPECT_EQ(location.line, 2u);
}

// An unknown pin direction or wire pattern is thrown out of parseText, not recorded as a message,
// whereas an unknown shape is passed over in silence.
TEST(EcuDefExtensionTest, UnknownTextsOfEnumerations)
{
    auto ext = EcuDefExtension::create();
    try {
        ext->parseText("/a.korredx", "{connectors: {id: 'c', sections: {id: 's', pins: "
                                     "{id: 'p', dir: 'sideways'}}}}");
        // Reached only when parseText returns normally, so a missing exception fails the test
        // instead of going unnoticed.
        ADD_FAILURE();
    } catch (const korr::Exception& e) {
        EXPECT_STREQ(e.what(), "Unknown pin direction sideways");
    }
    // The exception must also take the file off the include stack: the same extension parses the
    // same path again just below.
    EXPECT_TRUE(ext->includeStack().empty());
    try {
        ext->parseText("/a.korredx", "{connectors: {id: 'c', sections: {id: 's', pins: "
                                     "{id: 'p', wire: {pattern: 'zigzag'}}}}}");
        ADD_FAILURE();
    } catch (const korr::Exception& e) {
        EXPECT_STREQ(e.what(), "Unknown wire pattern zigzag");
    }
    // An unknown shape leaves the shape as it was.
    auto shapes = load({"{connectors: {id: 'c', sections: {id: 's', pins: [{id: 'p', shape: "
                        "'ROUND_RECT'}, {id: 'p', shape: 'star'}]}}}"});
    // The pin is listed twice under one id. 'ROUND_RECT' is accepted in upper case, then 'star'
    // merges into the same pin and must not reset it to the default circle.
    EXPECT_EQ(shapes->connectors()[0]->sections[0]->pins[0]->shape,
              EcuDefExtension::PinShape::RoundRect);
}

// ---- Includes ----

TEST(EcuDefExtensionTest, IncludesAreMergedWhereTheyStand)
{
    // Timer 1 is written before, inside and after the include. The name from the part replaces
    // 'before' and the later comment is added to it, which only comes out this way if the include
    // is read at its own place in the text.
    Files files;
    files.texts["/ext/part.korredx"] = "{timers: {id: 1, name: 'from part'}}";
    files.texts["/lib/abs.korredx"] = "{timers: {id: 2}}";
    auto ext = load({"{timers: {id: 1, name: 'before'}, includes: ['part.korredx', "
                     "'/lib/abs.korredx'], timers: {id: 1, comment: 'after'}}"},
                    &files);
    ASSERT_TRUE(ext->messages().ok) << firstMessage(*ext);
    ASSERT_EQ(ext->timers().size(), 2u);
    EXPECT_EQ(ext->timers()[0]->name, "from part");
    EXPECT_EQ(ext->timers()[0]->comment, "after");
    // Holds the resolved paths in reading order; the root source is not among them.
    EXPECT_EQ(ext->includedFiles(),
              (std::vector<korr::String>{"/ext/part.korredx", "/lib/abs.korredx"}));
    EXPECT_TRUE(ext->includeStack().empty());
}

TEST(EcuDefExtensionTest, IncludeProblemsAreReportedAndReadingGoesOn)
{
    Files files;
    auto bare = EcuDefExtension::create();
    bare->setFileLoader(files.loader());
    // The parent name has no folder, so there is nothing to resolve the relative include against.
    // That costs one message with code 1, and timer 5 after it is still read.
    bare->parseText("part.korredx", "{includes: 'other.korredx', timers: {id: 5}}");
    EXPECT_EQ(codes(*bare), std::vector<int>{1});
    EXPECT_EQ(firstMessage(*bare), "EDX include: parent file is not on disk");
    EXPECT_EQ(bare->timers().size(), 1u);

    auto missing = load({"{includes: 'gone.korredx', timers: {id: 5}}"}, &files);
    EXPECT_EQ(codes(*missing), std::vector<int>{3000});
    // The message names the resolved path, here the parent's folder /ext joined with the name, not
    // the text written in the include.
    EXPECT_EQ(firstMessage(*missing), "Failed to open file /ext/gone.korredx");
    EXPECT_EQ(missing->timers().size(), 1u);

    // A broken include ends that file only.
    files.texts["/ext/bad.korredx"] = "{timers: {id: 7}, timers: {name: 'no id'}, timers: {id: 8}}";
    auto bad = load({"{includes: 'bad.korredx', timers: {id: 5}}"}, &files);
    EXPECT_EQ(codes(*bad), std::vector<int>{3005});
    // The error belongs to the included file, so its location must not name the parent.
    EXPECT_EQ(bad->messages().records[0].location.fileName, "/ext/bad.korredx");
    // Timer 7 was merged before the entry without an id, timer 8 after it is lost, and the parent
    // then goes on to add 5.
    ASSERT_EQ(bad->timers().size(), 2u);
    EXPECT_EQ(bad->timers()[1]->id, 5);
}

// Without a loader of its own the extension reads includes from the disk.
TEST(EcuDefExtensionTest, IncludesFromDisk)
{
    const auto dir = std::filesystem::temp_directory_path() / "edx_include_test";
    std::filesystem::create_directories(dir / "sub");
    {
        std::ofstream out(dir / "b.korredx", std::ios::binary);
        out << "{timers: {id: 4}}";
    }
    auto ext = EcuDefExtension::create();
    // a.korredx is never written: its text is passed in directly and only its folder is used, to
    // resolve the three includes. One of them is a file, one a directory and one does not exist,
    // hence two messages with code 3000.
    ext->parseText(korr::String::fromUtf8((dir / "a.korredx").string()),
                   "{includes: ['b.korredx', 'sub', 'none.korredx']}");
    // Removed before the assertions, so that a failing ASSERT cannot leave the directory behind.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(codes(*ext), (std::vector<int>{3000, 3000}));
    ASSERT_EQ(ext->timers().size(), 1u);
    EXPECT_EQ(ext->timers()[0]->id, 4);
}

// A file that includes itself, directly or through another, is read once.
TEST(EcuDefExtensionTest, IncludeCyclesAreReadOnce)
{
    Files files;
    // This text has no object at its root, so reading it would add another message. The source
    // that load() calls source0 includes this very path and must be stopped before the loader is
    // asked.
    files.texts["/ext/source0.korredx"] = "unused";
    // The two files name each other as './b.korredx' and '../ext/a.korredx'. The cycle is only
    // noticed if both spellings are reduced to the same path before they are compared.
    files.texts["/ext/a.korredx"] = "{includes: './b.korredx', ecu_family: 'a', "
                                    "timers: {id: 1, channels: 'a'}}";
    files.texts["/ext/b.korredx"] = "{includes: '../ext/a.korredx', ecu_family: 'b', "
                                    "timers: {id: 1, channels: 'b'}}";
    auto self = load({"{includes: 'source0.korredx', timers: {id: 1, channels: 'x'}}"}, &files);
    EXPECT_EQ(codes(*self), std::vector<int>{1});
    EXPECT_EQ(files.reads["/ext/source0.korredx"], 0);
    EXPECT_EQ(self->timers()[0]->channels, std::vector<std::string>{"x"});

    auto cycle = load({"{includes: 'a.korredx'}"}, &files);
    EXPECT_EQ(codes(*cycle), std::vector<int>{1});
    EXPECT_EQ(files.reads["/ext/a.korredx"], 1);
    EXPECT_EQ(files.reads["/ext/b.korredx"], 1);
    // The root opens a, a opens b, and b's include of a is refused. Then b merges its channel, and
    // a follows once its include is done, so b comes first.
    EXPECT_EQ(cycle->timers()[0]->channels, (std::vector<std::string>{"b", "a"}));
}

TEST(EcuDefExtensionTest, IncludeDepthIsLimited)
{
    Files files;
    // A chain of 299 files, each including the next before it gives its own family. The families
    // are therefore recorded on the way back up, which shows that every open file goes on after
    // the innermost include was refused.
    for (int i = 1; i < 300; ++i)
        files.texts["/ext/f" + std::to_string(i) + ".korredx"] =
            "{includes: 'f" + std::to_string(i + 1) + ".korredx', ecu_family: 'f" +
            std::to_string(i) + "'}";
    auto ext = load({"{includes: 'f1.korredx', ecu_family: 'root'}"}, &files);
    EXPECT_EQ(codes(*ext), std::vector<int>{1});
    EXPECT_EQ(firstMessage(*ext), "EDX include recursion limit reached (255)");
    // The root and 255 levels of includes.
    EXPECT_EQ(ext->ecuFamilies().size(), 256u);
    // Asked with count(), since operator[] would create the entry it is looking for.
    EXPECT_EQ(files.reads.count("/ext/f256.korredx"), 0u);
}

// ---- File sources ----

TEST(ExtensionFileSourceTest, IdsNamesAndContent)
{
    // The id comes from the text of the path alone; no file called abc has to exist, and a file's
    // content plays no part.
    EXPECT_EQ(vellora::ExtensionFileSource::idForPath("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const auto dir = std::filesystem::temp_directory_path() / "edx_source_test";
    std::filesystem::create_directories(dir);
    // The name has a character outside ASCII, so the checks below also cover the conversion
    // between UTF-8 bytes and korr::String.
    const std::string path = (dir / "Mäp.korredx").string();
    {
        std::ofstream out(path, std::ios::binary);
        out << "{ecu_family: 'x'}\n";
    }
    const auto source = vellora::ExtensionFileSource::fromFile(korr::String::fromUtf8(path));
    // fileName is the last component only, while sourceName() further down gives the whole path.
    EXPECT_EQ(source->fileName, korr::String::fromUtf8("Mäp.korredx"));
    EXPECT_EQ(source->content, "{ecu_family: 'x'}\n");
    EXPECT_EQ(source->id, vellora::ExtensionFileSource::idForPath(korr::String::fromUtf8(path)));
    EXPECT_EQ(source->sourceName(), korr::String::fromUtf8(path));
    // A directory can be named like a file but not read as one; it must throw just as the removed
    // file does below.
    EXPECT_THROW(vellora::ExtensionFileSource::fromFile(korr::String::fromUtf8(dir.string())),
                 korr::Exception);
    std::filesystem::remove_all(dir);
    EXPECT_THROW(vellora::ExtensionFileSource::fromFile(korr::String::fromUtf8(path)),
                 korr::Exception);

    const auto restored = vellora::ExtensionFileSource::restore("id1", "text", "");
    // A restored source keeps the id it is given and does not derive one from a path.
    EXPECT_EQ(restored->id, "id1");
    EXPECT_TRUE(restored->sourceName().empty());
}

// Paths of includes and imports travel inside calibration files: a pipe or
// device would block or never end, so only bounded regular files are read.
TEST(ExtensionFileSourceTest, OnlyBoundedRegularFilesAreRead)
{
    const auto dir = std::filesystem::temp_directory_path() / "edx_bounded_test";
    // A run that was broken off may have left its pipe here, and mkfifo fails on a name that
    // already exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string fifo = (dir / "pipe.korredx").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Makes a file of an exact length without writing its bytes. The empty file must be created
    // first, because resize_file only works on one that exists.
    const auto sized = [&](const char* name, std::uint64_t size) {
        const std::string path = (dir / name).string();
        std::ofstream{path, std::ios::binary}.close();
        std::filesystem::resize_file(path, size);
        return path;
    };
    // One byte over the bound and exactly on it: the first must be refused and the second read in
    // full, which pins the comparison down to the byte.
    const std::string big = sized("big.korredx", vellora::ExtensionFileSource::kMaxFileBytes + 1);
    const std::string limit = sized("limit.korredx", vellora::ExtensionFileSource::kMaxFileBytes);
    for (const std::string& path : {std::string("/dev/zero"), fifo, big}) {
        SCOPED_TRACE(path);
        // Starts out filled, so the empty result below proves that a refused read clears the
        // caller's buffer.
        std::string content = "old";
        EXPECT_FALSE(vellora::ExtensionFileSource::readBounded(korr::String::fromUtf8(path),
                                                              content));
        EXPECT_TRUE(content.empty());
        try {
            (void)vellora::ExtensionFileSource::fromFile(korr::String::fromUtf8(path));
            ADD_FAILURE() << "read";
        } catch (const korr::Exception& e) {
            EXPECT_EQ(korr::String(e.message()),
                      korr::String::fromUtf8("Failed to open file " + path));
        }
        // An include of it is reported and the including file goes on.
        auto ext = vellora::EcuDefExtension::create();
        // No loader is set, so the include goes through the extension's own reading from disk,
        // which has to refuse these paths too. They are absolute, so the root's folder does not
        // matter.
        ext->parseText(korr::String("/ext/root.korredx"),
                       "{includes: '" + path + "', ecu_family: 'after'}");
        EXPECT_EQ(firstMessage(*ext), "Failed to open file " + path);
        EXPECT_EQ(ext->ecuFamilies().count("after"), 1u);
    }
    std::string content;
    EXPECT_TRUE(
        vellora::ExtensionFileSource::readBounded(korr::String::fromUtf8(limit), content));
    EXPECT_EQ(content.size(), vellora::ExtensionFileSource::kMaxFileBytes);
    std::filesystem::remove_all(dir);
}

// ---- Pins ----

TEST(EcuDefExtensionTest, PinDirectionsFromResources)
{
    struct Case
    {
        const char* keys;
        Dir dir;
    };
    // A written dir wins over the resources, so pwm 3 with 'i' is an input. Otherwise a2d counts
    // from 0, while pwm and swt count only from 1, and a timer by itself decides nothing.
    // Direction texts are accepted in either case.
    const Case cases[] = {
        {"a2d: 0", Dir::Input},           {"pwm: 0", Dir::Unset},          {"pwm: 3", Dir::Output},
        {"out_pin: 1", Dir::Output},      {"swt: 1", Dir::Input},          {"swt: 0", Dir::Unset},
        {"pwm: 3, dir: 'i'", Dir::Input}, {"dir: 'IO'", Dir::InputOutput}, {"timer: 4", Dir::Unset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        auto ext =
            load({std::string("{connectors: {id: 'c', sections: {id: 's', pins: {id: 'p', ") +
                  c.keys + "}}}}"});
        ASSERT_TRUE(ext->messages().ok) << firstMessage(*ext);
        EXPECT_EQ(ext->connectors()[0]->sections[0]->pins[0]->dir, c.dir);
    }
}

TEST(EcuDefExtensionTest, FinishLoadLinksSharesPullupsAndFinds)
{
    // Nothing but parseText runs here, so links, shared pullups and lookups must be ready when it
    // returns. Pullups are shared in both directions: pin 1 has none and takes 2200 from A2D 5,
    // and A2D 6 has none and takes 4700 from pin 2.
    auto ext = load({R"({
        a2ds: [{id: 5, pullup: 2200}, {id: 6}],
        connectors: {id: 'X1', sections: {id: 'A', pins: [
            {id: '1', a2d: 5, swt: 2},
            {id: '2', a2d: 6, pullup: 4700},
            {id: '3', pwm: 2, out_pin: 3, timer: 1}]}}})"});
    ASSERT_TRUE(ext->messages().ok) << firstMessage(*ext);
    const auto& connector = ext->connectors()[0];
    const auto& section = connector->sections[0];
    // The links to the parent are weak pointers and have to be locked for the comparison.
    EXPECT_EQ(section->connector.lock(), connector);
    EXPECT_EQ(section->pins[0]->section.lock(), section);
    EXPECT_EQ(section->pins[0]->pullup, 2200); // from the A2D entry
    EXPECT_EQ(ext->findA2D(6)->pullup, 4700);  // from the pin
    EXPECT_EQ(ext->findA2D(7), nullptr);
    EXPECT_EQ(ext->findPinByA2D(6), section->pins[1]);
    EXPECT_EQ(ext->findPinBySwitch(2), section->pins[0]);
    EXPECT_EQ(ext->findPinByPwm(2), section->pins[2]);
    EXPECT_EQ(ext->findPinByOutPin(3), section->pins[2]);
    EXPECT_EQ(ext->findPinByOutPin(4), nullptr);
    // A2D numbers are padded to two digits, so 5 shows as A05, while a switch number is shown as
    // it is.
    EXPECT_EQ(section->pins[0]->functionText(), "A2D A05, Switch S2");
    EXPECT_EQ(section->pins[0]->shortFunctionText(), "A05, S2");
    EXPECT_EQ(section->pins[2]->functionText(), "PWM P2, Out Pin O3, Timer T1");
    EXPECT_EQ(section->pins[2]->shortFunctionText(), "P2, O3, T1");

    auto expr = load({"{a2ds: {id: 1, pullup: 100}, connectors: {id: 'c', sections: {id: 's', "
                      "pins: {id: 'p', a2d: 1, pullup: 'sysc(\"R\")'}}}}"});
    // A pullup given as an expression on the pin takes the place of the number in the A2D entry:
    // the text is stored and the 100 is set to 0.
    EXPECT_EQ(expr->findA2D(1)->pullupExpr, "sysc(\"R\")");
    EXPECT_EQ(expr->findA2D(1)->pullup, 0);
}

// ---- Templates ----

TEST(EcuDefExtensionTest, TemplatesMakeFunctionsForMatchingChildren)
{
    // For the child 'Inj 3 Trim' the run of digits is the first group, so $1 becomes 3 in the
    // texts and also in the child name 'Sub $1', which in turn matches the second template. A
    // function that is declared in full, such as Explicit, is used as it stands.
    auto ext = load({R"({
        function_templates: [
            {id: 'Inj $N Trim', name: 'Trim $1', comment: '$$ $& $0 $00 $12 $2 $x $',
             options: ['Opt $1'], inputs: 'in', enable_if: {expr: 'x$1', option: 'o$1'},
             functions: 'Sub $1'},
            {id: 'Sub $N', name: 'Sub of $1'}],
        functions: [
            {id: 'root', functions: ['Inj 3 Trim', 'inj 4 trim', 'Inj 5 Trim', 'Sub 3', 'Explicit']},
            {id: 'Explicit'}]})"});
    ASSERT_TRUE(ext->messages().ok) << firstMessage(*ext);
    std::vector<std::string> ids;
    for (const auto& f : ext->allFunctions())
        ids.push_back(f->id);
    // Breadth first, each id once; "inj 4 trim" matches the name pattern but
    // not the case-sensitive expression.
    EXPECT_EQ(ids, (std::vector<std::string>{"root", "Explicit", "Inj 3 Trim", "Inj 5 Trim",
                                             "Sub 3", "Sub 5"}));
    const auto& inj = *ext->allFunctions()[2];
    EXPECT_EQ(inj.name, "Trim 3");
    // $$ gives a dollar sign and $& the whole name. $12 and $2 name groups that do not exist and
    // become empty, which leaves three spaces in a row; $12 is not read as $1 followed by a 2. $0,
    // $00, $x and a final $ stay as written.
    EXPECT_EQ(inj.comment, "$ Inj 3 Trim $0 $00   $x $");
    EXPECT_EQ(inj.options, std::vector<std::string>{"Opt 3"});
    // The template's inputs are not carried over to the function it makes, unlike its options.
    EXPECT_TRUE(inj.inputs.empty());
    EXPECT_EQ(inj.enableIf.expr.text, "x3");
    EXPECT_EQ(inj.enableIf.option, "o3");
    EXPECT_EQ(ext->allFunctions()[4]->name, "Sub of 3");

    const auto& t = *ext->functionTemplates()[0];
    EXPECT_FALSE(ext->instantiateTemplate(t, "inj 3 trim"));
    // A failed attempt must also clear the match state, so that groups of an earlier name are not
    // taken for this one's.
    EXPECT_FALSE(ext->templateMatched());
    const auto made = ext->instantiateTemplate(t, "Inj 12 Trim");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "Trim 12");
    // The whole name comes first and the groups follow, so index 1 is what $1 stands for.
    EXPECT_EQ(ext->templateMatch(), (std::vector<std::string>{"Inj 12 Trim", "12"}));
}

TEST(EcuDefExtensionTest, BadTemplateIdsEndTheSource)
{
    // Each id gets an extension of its own. A bad template id is thrown out of parseText, unlike a
    // missing id, which is only recorded.
    for (const char* id : {"Inj ${", "Inj ${(a)\\\\1}", "Inj ${(}"}) {
        SCOPED_TRACE(id);
        auto ext = EcuDefExtension::create();
        EXPECT_THROW(
            ext->parseText("/a.korredx", std::string("{function_templates: {id: '") + id + "'}}"),
            korr::Exception);
        EXPECT_TRUE(ext->includeStack().empty());
    }
}

// Templates whose children grow with every level end at a bound.
TEST(EcuDefExtensionTest, RunawayTemplatesAreBounded)
{
    // 'fx' gives $1 = x and so the child 'fxx', which gives 'fxxxx', and so on: the part after the
    // f doubles at each level and every name is new, so making each name only once would never end
    // this.
    auto ext = load({"{function_templates: {id: 'f$*', functions: ['f$1$1', 'g$1']},"
                     " functions: {id: 'r', functions: 'fx'}}"});
    EXPECT_LT(ext->allFunctions().size(), 20u);
    EXPECT_FALSE(ext->messages().ok);
    EXPECT_EQ(codes(*ext).at(0), 1);
}

// ---- Option filters ----

struct FilterFixture
{
    // Declared before cal because cal is constructed with its address; members are built in this
    // order and destroyed in reverse.
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x1000, &vdf};
    // Completes the link in the other direction, so that the definition's objects can reach the
    // calibration.
    FilterFixture() { vdf.attachCalibration(&cal); }

    // Adds an option with just what the filters look at, its name and its location. Giving two
    // options the same address makes them share a location.
    vellora::Option* option(const char* name, std::uint32_t address)
    {
        vellora::Option* o = vdf.createOption();
        o->setName(name);
        o->setDataType(11);
        o->setAddress(address, 1);
        return o;
    }
};

TEST(OptionFilterTest, ExcludeThenIncludeThenSameLocation)
{
    FilterFixture f;
    vellora::Option* injTrim = f.option("Inj 1 Select", 0x10);
    vellora::Option* excluded = f.option("Inj 2 Select", 0x11);
    vellora::Option* renamed = f.option("Modern", 0x12);
    // Matches 'Inj $N Select' only when case is ignored, since the pattern has capitals.
    renamed->addOldName("inj 9 select");
    vellora::Option* alias = f.option("Alias", 0x13);
    // Shares its address with Inj 2 Select. That one fits the include pattern too but is excluded,
    // so it must not bring this option in.
    vellora::Option* sameAsExcluded = f.option("Shares 2", 0x11);
    vellora::Option* other = f.option("Other", 0x14);
    // Its name matches the include pattern, and Alias at the same address 0x13 is accepted because
    // of it.
    f.option("Inj 3 Select", 0x13);

    auto ext = load({"{a2d_options: 'Inj $N Select', a2d_options_exclude: ['Inj 2 $*'],"
                     " pwm_options: 'Other'}"});
    ASSERT_TRUE(ext->messages().ok) << firstMessage(*ext);
    EXPECT_TRUE(ext->isA2dOption(*injTrim));
    EXPECT_FALSE(ext->isA2dOption(*excluded));
    EXPECT_TRUE(ext->isA2dOption(*renamed));         // by an old name
    EXPECT_TRUE(ext->isA2dOption(*alias));           // another object at its location
    EXPECT_FALSE(ext->isA2dOption(*sameAsExcluded)); // the other one is excluded
    EXPECT_FALSE(ext->isA2dOption(*other));
    EXPECT_TRUE(ext->isPwmOption(*other));
    EXPECT_FALSE(ext->isSwitchInputOption(*other));
    EXPECT_FALSE(ext->isOutPinOption(*other));
    EXPECT_FALSE(ext->isTimerOption(*other));

    // A later source adds patterns; the filters compile them again.
    ext->parseText("/ext/more.korredx", "{timer_options: 'oth$*', switch_inputs: 'Modern',"
                                        " out_pin_options: 'Alias'}");
    // The same question was answered with false above, so a true here shows that the earlier
    // answer was not kept.
    EXPECT_TRUE(ext->isTimerOption(*other));
    EXPECT_TRUE(ext->isSwitchInputOption(*renamed));
    EXPECT_TRUE(ext->isOutPinOption(*alias));
}

// A pattern the sets refuse is reported where it stands and left out.
TEST(OptionFilterTest, RefusedPatternsAreReportedAndSkipped)
{
    FilterFixture f;
    vellora::Option* sensor = f.option("Sensor 1", 0x10);
    auto ext = load({"{a2d_options: ['Bad$', 'Sensor $N'], pwm_options: 'x'}"});
    EXPECT_EQ(codes(*ext), std::vector<int>{1});
    // The parentheses quote the character after the dollar sign; in 'Bad$' nothing follows, so
    // they are empty.
    EXPECT_EQ(firstMessage(*ext), "Unexpected character after '$' ()");
    // The refused text stays in the list as it was read and is left out only when names are
    // matched.
    EXPECT_EQ(ext->a2dOptions().include.size(), 2u);
    EXPECT_TRUE(ext->isA2dOption(*sensor));
    EXPECT_EQ(ext->pwmOptions().include.size(), 1u); // reading went on
}

// The input-kind tests of value objects ask the filters unless the
// definition gives the object an attribute of its own.
TEST(OptionFilterTest, InputKindsAskTheCalibrationsExtension)
{
    FilterFixture f;
    vellora::Option* a2d = f.option("Sensor 1", 0x10);
    vellora::Option* flagged = f.option("Sensor 2", 0x11);
    // The attribute decides even when it says no: the name would match 'Sensor $N', but the 0
    // keeps the filter from being asked.
    flagged->setAttribute("a2d_in", "0");
    vellora::Option* sw = f.option("Switch 1", 0x12);

    EXPECT_FALSE(a2d->isAnalogInput()); // no extension yet: not kept
    // The options find the extension through the definition and its attached calibration, so
    // setting it here is enough to change their answers.
    f.cal.extension = load({"{a2d_options: 'Sensor $N', switch_inputs: 'Switch $N',"
                            " pwm_options: 'Switch 1', out_pin_options: 'Sensor 1'}"});
    EXPECT_TRUE(a2d->isAnalogInput());
    EXPECT_FALSE(flagged->isAnalogInput());
    EXPECT_TRUE(sw->isSwitchInput());
    // The kinds do not exclude each other: one option can be named by several filters and answers
    // yes to each.
    EXPECT_TRUE(sw->isPwmSelector());
    EXPECT_TRUE(a2d->isOutputPin());
    EXPECT_FALSE(a2d->isSwitchInput());
}

} // namespace
