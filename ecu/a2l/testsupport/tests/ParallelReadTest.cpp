// A MODULE read on two threads against the same text read on one: the same
// tree (every object's kind, first token, text and parent), the same reports
// and the same result, for whole generated files and for files with a problem
// before or after the point where the second thread begins.
#include "ecu/a2l/A2ML.h"
#include "ecu/a2l/File.h"
#include "ecu/a2l/Reporter.h"
#include "ecu/a2l/testsupport/A2lGenerator.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

class CollectingReporter : public A2L::Reporter
{
public:
    void report(const A2L::Report& report) override { reports.push_back(report); }
    std::vector<A2L::Report> reports;
};

// One line per object: depth, kind, first token and its text; a parent that
// is not the object the walk came from is marked (A2ML classes keep their
// own parents, and so does the A2ML block's content: not checked).
void dump(const A2L::Object& object, const A2L::Object* expectedParent, int depth, std::string& out)
{
    out += std::to_string(depth);
    out += ' ';
    out += std::to_string(object.typeWord());
    out += ' ';
    out += std::to_string(object.tokenIndex());
    if (const A2L::Token t = object.token()) {
        out += ' ';
        out += t.text();
    }
    if (expectedParent && object.parent() != expectedParent)
        out += " WRONG-PARENT";
    out += '\n';
    const std::uint16_t kind = object.kind();
    if (kind == A2L::GenericList::kKind) {
        const auto& list = static_cast<const A2L::GenericList&>(object);
        for (std::size_t i = 0; i < list.size(); ++i)
            dump(*list.at(i), list.parent(), depth + 1, out);
        return;
    }
    if (kind == A2L::GenericPtr::kKind) {
        if (const A2L::Object* child = static_cast<const A2L::GenericPtr&>(object).get())
            dump(*child, object.parent(), depth + 1, out);
        return;
    }
    const A2L::Object* owner = kind == 0x6001 ? object.parent() : &object;
    if ((kind & 0xF000) == 0x7000 || kind == A2L::A2ML::kKind)
        owner = nullptr;
    for (int i = 0;; ++i) {
        const A2L::Object* child = object.child(i);
        if (!child)
            break;
        dump(*child, owner, depth + 1, out);
    }
    for (int k = 0;; ++k) {
        const A2L::Object* slot = object.child(A2L::Object::kSlot + k);
        if (!slot)
            break;
        dump(*slot, owner ? &object : nullptr, depth + 1, out);
    }
}

struct Reading
{
    int result = -1;
    std::string tree;
    std::vector<A2L::Report> reports;
    std::string thrown;
    std::string written;
    bool tookAhead = false;
};

// Reads `text` on one thread or on two (every file large enough), with the
// collecting reporter or the throwing one.
Reading read(const std::string& text, bool twoThreads, bool collect)
{
    Reading reading;
    A2L::File file;
    file.setParallelReadTokens(twoThreads ? 1 : A2L::File::kNoParallelRead);
    CollectingReporter reporter;
    if (collect)
        file.document().setReporter(&reporter);
    try {
        reading.result = file.load("generated.a2l", text.data(), text.size());
    } catch (const std::exception& e) {
        reading.thrown = e.what();
    }
    dump(file, nullptr, 0, reading.tree);
    reading.tookAhead = file.tookChildrenReadAhead();
    reading.reports = reporter.reports;
    if (reading.thrown.empty())
        reading.written = file.write();
    return reading;
}

// Returns whether the reading on two threads took the children read ahead.
bool expectSame(const std::string& text, bool collect)
{
    const Reading one = read(text, false, collect);
    const Reading two = read(text, true, collect);
    EXPECT_FALSE(one.tookAhead);
    EXPECT_EQ(two.result, one.result);
    EXPECT_EQ(two.thrown, one.thrown);
    EXPECT_EQ(two.reports, one.reports);
    EXPECT_EQ(two.written, one.written);
    EXPECT_TRUE(two.tree == one.tree) << "the trees differ";
    EXPECT_EQ(one.tree.find("WRONG-PARENT"), std::string::npos);
    return two.tookAhead;
}

// Reads on two threads, returning whether the tokens lexed ahead were taken.
bool tokensTaken(const std::string& text)
{
    A2L::File file;
    file.setParallelReadTokens(1);
    CollectingReporter reporter;
    file.document().setReporter(&reporter);
    file.load("generated.a2l", text.data(), text.size());
    return file.tookTokensReadAhead();
}

// `text` with `insert` put at the start of the line that holds the place
// where the second thread's first token is looked for.
std::string atSplitLine(const std::string& text, const std::string& insert)
{
    const std::size_t at = text.rfind('\n', text.size() / 100 * A2L::File::kTokensAheadFrom) + 1;
    return text.substr(0, at) + insert + "\n" + text.substr(at);
}

std::string generated(std::uint32_t seed)
{
    A2L::A2lGeneratorOptions options;
    options.seed = seed;
    options.measurements = 150 + static_cast<int>(seed);
    options.characteristics = 120 + static_cast<int>(seed);
    options.compuMethods = 16;
    options.axisPts = 6;
    options.functions = 5;
    options.groups = 4;
    options.crlf = seed % 2 == 0;
    return A2L::generateA2l(options);
}

// `text` with `line` put before the module child that begins at about
// `fraction` of its lines.
std::string withLineAt(const std::string& text, double fraction, const std::string& line)
{
    std::size_t at = static_cast<std::size_t>(static_cast<double>(text.size()) * fraction);
    at = text.find("\n    /begin ", at);
    if (at == std::string::npos)
        return text;
    return text.substr(0, at + 1) + line + "\n" + text.substr(at + 1);
}

TEST(A2lParallelRead, WholeFilesReadAsOnOneThread)
{
    for (std::uint32_t seed : {2u, 7u, 19u}) {
        SCOPED_TRACE(seed);
        const std::string text = generated(seed);
        EXPECT_TRUE(expectSame(text, true));
        EXPECT_EQ(tokensTaken(text), std::thread::hardware_concurrency() > 1);
        // The children read ahead are taken: the MODULE has all of them.
        A2L::File file;
        file.setParallelReadTokens(1);
        ASSERT_EQ(file.load("generated.a2l", text.data(), text.size()), 0);
        const A2L::MODULE& module = file.PROJECT->MODULE[0];
        EXPECT_EQ(module.MEASUREMENT.size(), 150u + seed);
        EXPECT_EQ(module.CHARACTERISTIC.size(), 120u + seed);
        EXPECT_EQ(module.GROUP.size(), 4u);
    }
}

TEST(A2lParallelRead, ProblemsBeforeAndAfterTheSecondThreadsStart)
{
    // Whether the children read ahead can be taken when the line stands
    // after the second thread's start (a problem there makes the MODULE read
    // them itself).
    struct Case
    {
        const char* name;
        const char* line;
        bool takenAfter;
    };
    const Case cases[] = {
        {"repeated MOD_COMMON",
         "    /begin MOD_COMMON \"again\" BYTE_ORDER MSB_FIRST /end MOD_COMMON", false},
        {"repeated MOD_PAR", "    /begin MOD_PAR \"again\" /end MOD_PAR", false},
        {"unknown keyword ending the children", "    /begin NOT_A_KEYWORD 1 2 /end NOT_A_KEYWORD",
         true},
        {"name for a number",
         "    /begin AXIS_PTS X.bad \"\" NOT_A_NUMBER NO_INPUT_QUANTITY RL.Axis 0 CM.1 4 0 10 /end "
         "AXIS_PTS",
         false},
        {"missing parameter", "    /begin MEASUREMENT M.short \"\" UBYTE /end MEASUREMENT", false},
        {"string with escapes",
         "    /begin GROUP G.esc \"tab\\there \\\"q\\\" \xc3\xa9\" /end GROUP", true},
        {"A2ML block", "    /begin A2ML block \"IF_DATA\" taggedstruct { \"X\" uint; }; /end A2ML",
         true},
    };
    const std::string text = generated(5);
    for (const Case& c : cases) {
        for (double fraction : {0.1, 0.55, 0.95}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(fraction));
            const std::string faulty = withLineAt(text, fraction, c.line);
            ASSERT_NE(faulty, text);
            const bool taken = expectSame(faulty, true);
            if (fraction > 0.9)
                EXPECT_EQ(taken, c.takenAfter);
            expectSame(faulty, false);
        }
    }
}

TEST(A2lParallelRead, AnOptionalChildOnlyInTheLaterHalfMovesToTheModule)
{
    std::string text = generated(9);
    const std::string common =
        "    /begin MOD_COMMON \"\" BYTE_ORDER MSB_LAST ALIGNMENT_BYTE 1 ALIGNMENT_WORD 2 "
        "ALIGNMENT_LONG 4 /end MOD_COMMON";
    const std::size_t at = text.find(common);
    ASSERT_NE(at, std::string::npos);
    text.erase(at, common.size());
    text = withLineAt(text, 0.9, common);
    EXPECT_TRUE(expectSame(text, true));
    A2L::File file;
    file.setParallelReadTokens(1);
    ASSERT_EQ(file.load("generated.a2l", text.data(), text.size()), 0);
    const A2L::MODULE& module = file.PROJECT->MODULE[0];
    ASSERT_NE(module.MOD_COMMON.object(), nullptr);
    EXPECT_EQ(module.MOD_COMMON->parent(), &module);
}

TEST(A2lParallelRead, CutTextsReadAsOnOneThread)
{
    // Cut anywhere: the module or its blocks left open, a token cut in two.
    const std::string text = generated(13);
    for (std::size_t cut = text.size() / 3; cut < text.size(); cut += text.size() / 7) {
        SCOPED_TRACE(cut);
        expectSame(text.substr(0, cut), true);
    }
}

TEST(A2lParallelRead, TokensLexedAheadAsOnOneThread)
{
    const bool twoProcessors = std::thread::hardware_concurrency() > 1;
    // Padding that moves the place where the second thread's first "/begin"
    // is looked for into what is inserted: it then lies in a comment, a
    // string or a block.
    const std::string pad(4000, 'x');
    struct Case
    {
        const char* name;
        std::string insert;
        bool taken;
    };
    const Case cases[] = {
        {"nothing in the way", "", true},
        {"a comment before the first module child",
         "/* " + pad +
             "\n    /begin CHARACTERISTIC fake \"\" VALUE 0 RL 0 CM 0 1 /end "
             "CHARACTERISTIC\n" +
             pad + " */",
         true},
        {"a comment holding the first module child",
         "/* " + pad + pad +
             "\n    /begin CHARACTERISTIC fake \"\" VALUE 0 RL 0 CM 0 1 /end "
             "CHARACTERISTIC\n */",
         false},
        {"a line comment holding it", "// " + pad + pad + " /begin CHARACTERISTIC fake", false},
        {"a string holding it",
         "    /begin GROUP G.str \"" + pad + pad + "\n    /begin CHARACTERISTIC\n\" /end GROUP",
         false},
        {"an IF_DATA block holding it",
         "    /begin MEASUREMENT M.pad \"" + pad + pad +
             "\" UBYTE CM.1 0 0 0 255\n      /begin IF_DATA X\n        /begin CHARACTERISTIC 1 "
             "/end CHARACTERISTIC\n      /end IF_DATA\n    /end MEASUREMENT",
         false},
    };
    const std::string text = generated(21);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shifted = c.insert.empty() ? text : atSplitLine(text, c.insert);
        expectSame(shifted, true);
        expectSame(shifted, false);
        EXPECT_EQ(tokensTaken(shifted), twoProcessors && c.taken);
    }
}

TEST(A2lParallelRead, ProblemsInTheTokensLexedAhead)
{
    // Each after the second thread's first token: it stops at a problem,
    // and the lexing from the start reads those tokens itself, with the same
    // reports; what is no problem to it (a stray "/end" ends its part, a zero
    // byte is a token) leaves its tokens to be taken.
    const bool twoProcessors = std::thread::hardware_concurrency() > 1;
    struct Case
    {
        const char* name;
        std::string line;
        bool taken;
    };
    const Case cases[] = {
        {"string not closed", "    /begin GROUP G.open \"never closed", false},
        {"illegal identifier", "    /begin GROUP G.bad[ \"\" /end GROUP", false},
        {"mismatched end", "    /begin GROUP G.end \"\" /end FUNCTION", false},
        {"include", "    /include \"elsewhere.a2l\"", false},
        {"a zero byte", std::string("    \0 ", 6), true},
        {"a stray end", "    /end GROUP", true},
    };
    const std::string text = generated(23);
    for (const Case& c : cases) {
        for (double fraction : {0.7, 0.97}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(fraction));
            const std::string faulty = withLineAt(text, fraction, c.line);
            ASSERT_NE(faulty, text);
            expectSame(faulty, true);
            expectSame(faulty, false);
            EXPECT_EQ(tokensTaken(faulty), twoProcessors && c.taken);
        }
    }
}

} // namespace
