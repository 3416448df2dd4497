// Relaxed JSON text to Variants.
#include "core/foundation/values/ParseJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using korr::Variant;

TEST(ParseJson, BuildsTheTree)
{
    // The text mixes the relaxed forms: both comment styles, a key without quotes, a hexadecimal
    // number and a comma after the last member.
    Variant v = korr::parseJson(R"(
        // settings
        {
            name: "caf\u00e9 \uD83D\uDE00",
            "list": [1, -2.5, 0x1F, true, false, null, [], {}],
            "nested": { "a": { "b": [ { "c": "/x/" } ] } },
            "twice": 1, "twice": [2],   /* the last one counts */
        })");
    ASSERT_TRUE(v.isObject());
    const Variant::Map& root = v.objectMembers();
    // Five members are written, but "twice" appears two times and takes one place in the map.
    EXPECT_EQ(root.size(), 4u);
    EXPECT_EQ(root.at(L"name").toString(), korr::String(L"caf\u00e9 \U0001F600"));

    const Variant::List list = root.at(L"list").toArray();
    ASSERT_EQ(list.size(), 8u);
    // Even a number written without a fraction arrives as a Double, not as an integer kind.
    EXPECT_TRUE(list[0].isDouble());
    EXPECT_EQ(list[0].toDouble(), 1.0);
    EXPECT_EQ(list[1].toDouble(), -2.5);
    EXPECT_EQ(list[2].toDouble(), 31.0);
    EXPECT_TRUE(list[3].isBool() && list[3].toBool());
    EXPECT_TRUE(list[4].isBool() && !list[4].toBool());
    EXPECT_TRUE(list[5].isEmpty());
    EXPECT_TRUE(list[6].isArray() && list[6].toArray().empty());
    EXPECT_TRUE(list[7].isObject());

    // The root is reached through a const reference, so a copy is taken to call objectMembers and
    // arrayElements on the inner values.
    Variant nested = root.at(L"nested");
    Variant& b = nested.objectMembers().at(L"a").objectMembers().at(L"b");
    EXPECT_EQ(b.arrayElements().at(0).objectMembers().at(L"c").toString(), "/x/");

    const Variant::List twice = root.at(L"twice").toArray();
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice[0].toDouble(), 2.0);
}

TEST(ParseJson, Numbers)
{
    // Hexadecimal is not bound to 64 bits: the 17 digits F stand for 2^68 - 1, which as a double
    // rounds to 2^68. Exponents beyond the range of a double end in infinity or zero instead of a
    // refusal, and "0x" without digits reads as 0.
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        {"0", 0.0},
        {"-0x10", -16.0},
        {"0xFFFFFFFFFFFFFFFFF", 295147905179352825855.0},
        {"1e3", 1000.0},
        {"2.5E-1", 0.25},
        {"1.", 1.0},
        {"0.1", 0.1},
        {"-7", -7.0},
        {"1e999", HUGE_VAL},
        {"-1e999", -HUGE_VAL},
        {"1e-999", 0.0},
        {"0.0000e400", 0.0},
        {"0x", 0.0},
    };
    for (const auto& c : cases) {
        const Variant v = korr::parseJson("[" + std::string(c.text) + "]");
        EXPECT_EQ(v.toArray().at(0).toDouble(), c.value) << c.text;
    }
}

// Every decimal reads as the correctly rounded double, short or long, with
// or without a fraction or an exponent.
TEST(ParseJson, DecimalsAreCorrectlyRounded)
{
    // The fixed texts sit at hard places. 9007199254740993 is 2^53 + 1, halfway between two
    // doubles, and rounds to the even one, 9007199254740992. 1e22 is the last power of ten a
    // double holds exactly, 1e23 the first it does not, and 5e-324 rounds to the smallest
    // subnormal.
    std::vector<std::string> texts = {"9007199254740992",
                                      "9007199254740993",
                                      "123456789012345678",
                                      "12345678901234567890",
                                      "0.1",
                                      "0.3",
                                      "4.35",
                                      "1e22",
                                      "1e23",
                                      "123.456e-20",
                                      "8.98846567431158e307",
                                      "2.2250738585072014e-308",
                                      "5e-324",
                                      "1.7976931348623157e308",
                                      "0.000000000000000000000001",
                                      "1E+2"};
    // The fixed seed makes every run read the same texts, so a failure can be repeated.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 2000; ++i) {
        std::string t = std::to_string(rng() % 100000000000000000ULL);
        // The point goes up to 17 digits from the end, but the minimum keeps at least one digit
        // before it: "12345" with a draw of 9 moves back 4 and becomes "1.2345". A draw of 0
        // leaves the point at the very end.
        if (rng() % 2)
            t.insert(t.size() - std::min<std::size_t>(t.size() - 1, rng() % 18), ".");
        // About a third of the texts get an exponent from -30 to 30.
        if (rng() % 3 == 0)
            t += "e" + std::to_string(int(rng() % 61) - 30);
        texts.push_back(t);
    }
    // All the texts go into one array, so the reader must also find where each number ends; the
    // size test leaves out the comma before the first.
    std::string json = "[";
    for (const std::string& t : texts)
        json += (json.size() > 1 ? "," : "") + t;
    json += "]";
    const Variant::List values = korr::parseJson(json).toArray();
    // The counts must match before the loop below indexes both lists together.
    ASSERT_EQ(values.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        double expected = 0;
        // std::from_chars serves as the reference because it rounds to the nearest double and
        // ignores the locale.
        std::from_chars(texts[i].data(), texts[i].data() + texts[i].size(), expected);
        EXPECT_EQ(values[i].toDouble(), expected) << texts[i];
    }
}

// Texts and keys of any length and content arrive whole.
TEST(ParseJson, TextsAndKeys)
{
    const std::string longAscii(1000, 'x');
    const std::string longKey(300, 'k');
    // The array holds a long text, an empty one, a plain one, one with escapes and one with raw
    // UTF-8 bytes. The keys likewise cover long, non-ASCII, empty and unquoted forms.
    Variant v = korr::parseJson("{\"" + longKey + "\": [\"" + longAscii +
                                "\", \"\", \"abc\", \"t\\u00e9\\t\", \"\u00e9t\u00e9\"], " +
                                "\"\u00e9\": 1, \"\": 2, key: 3}");
    const Variant::Map& root = v.objectMembers();
    ASSERT_EQ(root.size(), 4u);
    const Variant::List texts = root.at(korr::String(longKey)).toArray();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0].toString(), korr::String(longAscii));
    EXPECT_TRUE(texts[1].isString() && texts[1].toString().empty());
    EXPECT_EQ(texts[2].toString(), korr::String(L"abc"));
    EXPECT_EQ(texts[3].toString(), korr::String(L"t\u00e9\t"));
    EXPECT_EQ(texts[4].toString(), korr::String(L"\u00e9t\u00e9"));
    EXPECT_EQ(root.at(korr::String(L"\u00e9")).toDouble(), 1.0);
    // An empty key is an ordinary member and must not be dropped.
    EXPECT_EQ(root.at(korr::String()).toDouble(), 2.0);
    EXPECT_EQ(root.at(korr::String(L"key")).toDouble(), 3.0);
}

// Numbers are read the same whatever decimal point the process's locale has.
TEST(ParseJson, NumbersIgnoreTheProcessLocale)
{
    // The name is copied into a string because the buffer that setlocale returns may be
    // overwritten by the next call.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale returns null and changes nothing when a locale is not installed. The two spellings
    // of UTF-8 cover systems that name it differently.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale here";
    // Without a decimal comma really in force, the rest of the test would prove nothing.
    EXPECT_EQ(*std::localeconv()->decimal_point, ',');
    const Variant v = korr::parseJson("[2.5, 1.25e1]");
    // The locale belongs to the whole process, so it is put back before the results are checked
    // and other tests run.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(v.toArray().at(0).toDouble(), 2.5);
    EXPECT_EQ(v.toArray().at(1).toDouble(), 12.5);
}

TEST(ParseJson, RefusalsCarryTheirPlace)
{
    // Lines count from 1, and the column is the number of characters on that line before the
    // refused place. In the first case 13 characters stand before the "]" that follows the comma,
    // and an empty text gives column 0.
    const struct
    {
        const char* text;
        int line;
        int column;
    } cases[] = {
        {"{\n  \"a\": [1, 2,]\n}", 2, 13},
        {"[1, \"open", 1, 9},
        {"\"never closed", 1, 13},
        {"", 1, 0},
        // The text holds one object or array.
        {"1", 1, 1},
        {"\"text\"", 1, 5},
        {"true", 1, 4},
        {"null", 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            korr::parseJson(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const korr::JsonParserException& e) {
            EXPECT_EQ(e.line(), c.line);
            EXPECT_EQ(e.column(), c.column);
            // The message must name the line too, for callers that show nothing but what().
            EXPECT_NE(std::string(e.what()).find("line " + std::to_string(c.line)),
                      std::string::npos);
        }
    }
}

// A refused text leaves in the root what was read before the refusal, every
// open container in its place; a key without its value holds an Empty.
TEST(ParseJson, RefusedTextLeavesWhatWasRead)
{
    Variant root;
    // The text breaks off inside "tru", with two objects and an array still open. The key "c" has
    // been entered by then but has no value.
    EXPECT_THROW(korr::parseJson(R"({"a": [1, {"b": "x", "c": tru)", root),
                 korr::JsonParserException);
    ASSERT_TRUE(root.isObject());
    const Variant::List a = root.objectMembers().at(L"a").toArray();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].toDouble(), 1.0);
    Variant inner = a[1];
    ASSERT_TRUE(inner.isObject());
    EXPECT_EQ(inner.objectMembers().size(), 2u);
    EXPECT_EQ(inner.objectMembers().at(L"b").toString(), "x");
    EXPECT_TRUE(inner.objectMembers().at(L"c").isEmpty());

    // A repeated key starts again from Empty.
    EXPECT_THROW(korr::parseJson(R"({"k": 1, "k": )", root), korr::JsonParserException);
    // The same root is used again, so finding the single member "k" also shows that the earlier
    // tree was replaced.
    ASSERT_TRUE(root.isObject());
    EXPECT_EQ(root.objectMembers().size(), 1u);
    // The first value, 1, is gone as soon as the key is met again, before a new value is read.
    EXPECT_TRUE(root.objectMembers().at(L"k").isEmpty());

    // Refused before any container: the root is left alone.
    root = Variant(5);
    EXPECT_THROW(korr::parseJson("7", root), korr::JsonParserException);
    EXPECT_EQ(root.toInt(), 5);
}

// Kinds, texts, doubles bit for bit, members and elements in order.
bool sameTree(const Variant& a, const Variant& b)
{
    // Kinds are compared first, so an integer 1 and a Double 1 differ, and the reads below act on
    // two values of the same kind.
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case Variant::Kind::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        // Comparing the bytes tells -0.0 from 0.0, which == would treat as equal; the random texts
        // contain "-0".
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case Variant::Kind::Bool:
        return a.toBool() == b.toBool();
    case Variant::Kind::String:
        return a.toString() == b.toString();
    case Variant::Kind::Object: {
        // The member accessors are not const, so the cast lets them be called here; the containers
        // are just read.
        const Variant::Map& x = const_cast<Variant&>(a).objectMembers();
        const Variant::Map& y = const_cast<Variant&>(b).objectMembers();
        // The sizes must be compared first, because std::equal takes its length from x and would
        // run past the end of a shorter y.
        return x.size() == y.size() &&
               std::equal(x.begin(), x.end(), y.begin(), [](const auto& m, const auto& n) {
                   return m.first == n.first && sameTree(m.second, n.second);
               });
    }
    case Variant::Kind::Array: {
        const Variant::List& x = const_cast<Variant&>(a).arrayElements();
        const Variant::List& y = const_cast<Variant&>(b).arrayElements();
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), sameTree);
    }
    // Empty and the remaining kinds, such as the integer -1 that marks an untouched root, are
    // compared by the Variant's own operator.
    default:
        return a == b;
    }
}

// Random texts of the relaxed syntax: every kind of value, number and
// escape, repeated keys, blanks of every kind and now and then what only
// the event reader takes (comments, keys without quotes, hexadecimal).
class RelaxedText
{
public:
    explicit RelaxedText(unsigned seed) : rng_(seed) {}

    // The outermost value is a container, since the readers refuse a bare number, text or word.
    std::string document()
    {
        std::string s = blanks();
        container(s, 0);
        return s + blanks();
    }

    // The caller draws its damage from the same engine, so one seed fixes both the texts and what
    // is done to them.
    std::mt19937& rng() { return rng_; }

private:
    // Gives 0 to n - 1; n must be above 0. The literal counts passed by the callers must match the
    // lengths of their tables.
    int pick(int n) { return int(rng_() % unsigned(n)); }

    std::string blanks()
    {
        static const char* const kinds[] = {"", "", " ", "\n", "\r\n\t", "  "};
        std::string s = kinds[pick(6)];
        // About one call in forty adds a comment. The line comment carries its own newline,
        // without which it would swallow the rest of the line, closing brackets included.
        if (pick(40) == 0)
            s += pick(2) ? "/* note */" : "// note\n";
        return s;
    }

    std::string text()
    {
        static const char* const parts[] = {"a",
                                            "key",
                                            "caf\u00e9",
                                            "\\\"",
                                            "\\n",
                                            "\\u00e9",
                                            "\\uD83D\\uDE00",
                                            "\\uD83D",
                                            "\\uDE00x",
                                            "\\/",
                                            "\t",
                                            "\xe2\x82\xac",
                                            "\xff",
                                            "",
                                            "\\b\\f\\r\\t",
                                            "\\u0000"};
        std::string s = "\"";
        for (int n = pick(4); n > 0; --n)
            s += parts[pick(16)];
        return s + "\"";
    }

    std::string number()
    {
        // Besides plain numbers the forms include a point without digits after it, an exponent
        // without digits, values that overflow or underflow, and hexadecimal.
        static const char* const forms[] = {"0",
                                            "-0",
                                            "7",
                                            "-12",
                                            "0.5",
                                            "1.",
                                            "1.e3",
                                            "2.5E-3",
                                            "1e+",
                                            "3e7",
                                            "1e999",
                                            "-1e-999",
                                            "123456789012345678901",
                                            "0.1",
                                            "9007199254740993",
                                            "0x1F",
                                            "-0x10",
                                            "4.35",
                                            "1E+2",
                                            "0.0000e400"};
        return forms[pick(20)];
    }

    void value(std::string& s, int depth)
    {
        // Past depth 5 the draw stops at case 5, so no further container opens and the recursion
        // ends. Containers thus run from depth 0 to 6, seven levels, far below the nesting limit.
        switch (pick(depth > 5 ? 6 : 8)) {
        case 0:
            s += text();
            return;
        case 1:
        case 2:
            s += number();
            return;
        case 3:
            s += "true";
            return;
        case 4:
            s += "false";
            return;
        case 5:
            s += "null";
            return;
        default:
            container(s, depth + 1);
        }
    }

    void container(std::string& s, int depth)
    {
        const bool array = pick(2) == 0;
        s += array ? "[" : "{";
        const int n = pick(5);
        for (int i = 0; i < n; ++i) {
            if (i)
                s += "," + blanks();
            s += blanks();
            if (!array) {
                // With five quoted keys and up to four members, repeated keys come up often, which
                // exercises the rule that the last one counts.
                static const char* const keys[] = {"\"a\"", "\"b\"", "\"\"", "\"k\\u00e9\"",
                                                   "\"\xc3\xa9\""};
                s += pick(30) == 0 ? "plain_key" : keys[pick(5)];
                s += blanks() + ":" + blanks();
            }
            value(s, depth);
            s += blanks();
        }
        // An extra comma is written just for objects that have members, because after the last
        // element of an array it is refused.
        if (!array && n && pick(4) == 0)
            s += ",";
        s += array ? "]" : "}";
    }

    std::mt19937 rng_;
};

// What one reading ended with. The defaults describe an accepted text, so two outcomes can be
// compared field by field whether or not they were refused. The root starts at -1, which shows
// whether a reading touched it.
struct Outcome
{
    bool refused = false;
    int line = 0;
    int column = 0;
    std::size_t offset = 0;
    std::string message;
    Variant root = Variant(-1);
};

// Gives the reference outcome. The exception is turned into fields, and the root is kept even
// then, because what was read before a refusal is compared as well.
Outcome byEvents(const std::string& text)
{
    Outcome o;
    try {
        korr::detail::parseJsonByEvents(text, o.root);
    } catch (const korr::JsonParserException& e) {
        o.refused = true;
        o.line = e.line();
        o.column = e.column();
        o.offset = e.offset();
        o.message = e.what();
    }
    return o;
}

// The direct reading and the reading through events agree on random texts,
// whole and damaged: what the direct one takes the other builds alike, and
// parseJson ends as the event reading does, refusals and their places
// included, whichever of the two read the text.
TEST(ParseJson, DirectReadingAgreesWithTheEventReading)
{
    RelaxedText gen(20270101);
    int direct = 0;
    int refused = 0;
    for (int i = 0; i < 4000; ++i) {
        std::string text = gen.document();
        // Even rounds keep the text whole and odd rounds damage it, so both accepted and refused
        // texts occur.
        if (i % 2) {
            // Cut, replace or insert a byte.
            const std::size_t at = gen.rng()() % (text.size() + 1);
            static const char bytes[] = "{}[],:\"\\ 0-.eEx/tn\n";
            // The 1 taken off leaves out the null that ends the literal.
            const char b = bytes[gen.rng()() % (sizeof bytes - 1)];
            switch (gen.rng()() % 3) {
            case 0:
                text.resize(at);
                break;
            case 1:
                if (at < text.size())
                    text[at] = b;
                break;
            default:
                text.insert(text.begin() + std::ptrdiff_t(at), b);
            }
        }
        SCOPED_TRACE(text);
        const Outcome expected = byEvents(text);
        Variant root(-1);
        // The direct reading may decline a text that is still valid, so a false result says
        // nothing about refusal. It must leave the root at -1, because parseJson then has to end
        // as the event reading does.
        if (korr::detail::parseJsonDirect(text, root)) {
            ++direct;
            // Taking a text that the event reading refuses would make parseJson accept it as well.
            ASSERT_FALSE(expected.refused);
            ASSERT_TRUE(sameTree(root, expected.root));
        } else {
            ASSERT_TRUE(sameTree(root, Variant(-1)));
        }
        // Starts from the same -1 as the reference, so a root left alone by a refusal compares
        // equal too.
        Outcome got;
        try {
            korr::parseJson(text, got.root);
        } catch (const korr::JsonParserException& e) {
            got.refused = true;
            got.line = e.line();
            got.column = e.column();
            got.offset = e.offset();
            got.message = e.what();
        }
        ASSERT_EQ(got.refused, expected.refused);
        EXPECT_EQ(got.line, expected.line);
        EXPECT_EQ(got.column, expected.column);
        EXPECT_EQ(got.offset, expected.offset);
        EXPECT_EQ(got.message, expected.message);
        ASSERT_TRUE(sameTree(got.root, expected.root));
        refused += expected.refused;
    }
    // Both sides of both readings were taken.
    EXPECT_GT(direct, 1000);
    EXPECT_GT(refused, 500);
}

// Nesting: 64 open containers are read (directly), one more is refused.
TEST(ParseJson, NestingLimitHoldsOnBothReadings)
{
    for (const int depth : {64, 65}) {
        SCOPED_TRACE(depth);
        const std::string text =
            std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
        Variant root;
        // At depth 65 the direct reading returns false rather than throwing, and parseJson then
        // reports the refusal.
        EXPECT_EQ(korr::detail::parseJsonDirect(text, root), depth <= 64);
        if (depth <= 64) {
            EXPECT_NO_THROW(korr::parseJson(text));
        } else {
            try {
                korr::parseJson(text);
                ADD_FAILURE() << "accepted";
            } catch (const korr::JsonParserException& e) {
                // The 65th bracket is the refused one, so 64 characters stand before it.
                EXPECT_EQ(e.column(), 64);
            }
        }
    }
}

// Random trees of Variants written with their JSON form read back as they
// were, through either reading.
TEST(ParseJson, WrittenTreesReadBack)
{
    std::mt19937 rng(5);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    // A std::function captured by reference lets the lambda call itself. Below depth 3 the draw
    // leaves out lists and maps, which ends the recursion.
    std::function<Variant(int)> make = [&](int depth) -> Variant {
        switch (pick(depth > 3 ? 5 : 7)) {
        case 0:
            return Variant();
        case 1:
            return Variant(pick(2) == 0);
        // Values run from -5000 to 4999.75 in steps of a quarter, which a double holds exactly.
        // They are made as Doubles because numbers read back as that kind, and sameTree would tell
        // an integer apart.
        case 2:
            // Six digits at most, which the writer gives exactly.
            return Variant(double(pick(40000) - 20000) / 4);
        case 3:
        case 4: {
            // The pieces need care in writing: quotes, backslashes, control characters including
            // one without a short escape, and characters of two, three and four bytes in UTF-8.
            static const wchar_t* const parts[] = {
                L"a", L"\"", L"\\", L"/", L"\n\t\x01", L"\u00e9", L"\U0001F600", L"\u20ac"};
            korr::String s;
            for (int n = pick(4); n > 0; --n)
                s += korr::String(parts[pick(8)]);
            return Variant(s);
        }
        case 5: {
            Variant::List list;
            for (int n = pick(5); n > 0; --n)
                list.push_back(make(depth + 1));
            return Variant(list);
        }
        default: {
            Variant::Map map;
            // Ten possible keys can repeat; a repeat overwrites the earlier value, so the map may
            // hold fewer members than were drawn.
            for (int n = pick(5); n > 0; --n)
                map[korr::String(L"k\u00e9") + korr::String(std::to_wstring(pick(10)))] =
                    make(depth + 1);
            return Variant(map);
        }
        }
    };
    for (int i = 0; i < 300; ++i) {
        // Half the trees are wrapped in a list of one element, so single texts, numbers and words
        // get tested too; unwrapped they are skipped below, as a JSON text must hold an object or
        // array.
        const Variant tree = pick(2) ? Variant(Variant::List{make(1)}) : make(0);
        if (!tree.isArray() && !tree.isObject())
            continue;
        bool ok = false;
        const std::string text = korr::toUtf8String(tree.toJson(&ok));
        ASSERT_TRUE(ok);
        SCOPED_TRACE(text);
        Variant direct;
        // Written text has to be taken by the direct reading itself; parseJson would hide a
        // refusal here by turning to the event reading.
        ASSERT_TRUE(korr::detail::parseJsonDirect(text, direct));
        EXPECT_TRUE(sameTree(direct, tree));
        Variant events;
        korr::detail::parseJsonByEvents(text, events);
        EXPECT_TRUE(sameTree(events, tree));
    }
}

TEST(ParseJson, FillsTheGivenRoot)
{
    // The root starts as an integer, so the test shows that its old kind and value give way to the
    // array.
    Variant root(42);
    korr::parseJson("[\"a\"]", root);
    ASSERT_TRUE(root.isArray());
    EXPECT_EQ(root.toArray().at(0).toString(), "a");
    // These accessors do not convert: asking an integer for members, or an object for elements,
    // throws.
    EXPECT_THROW(Variant(1).objectMembers(), korr::VariantTypeException);
    EXPECT_THROW(Variant(Variant::Map()).arrayElements(), korr::VariantTypeException);
}

} // namespace
