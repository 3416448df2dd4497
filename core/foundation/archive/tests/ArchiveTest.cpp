/*
 * Checks archives by saving values to a string stream and loading them back, or by comparing the
 * stored bytes with lists spelled out by hand. Most binary round trips go through save() and
 * load(), which share one mode convention, while QueueArchive swaps the byte stream for a queue of
 * texts so that the text form of a value can be seen. Later tests cover byte order marks, object
 * ids and the pointers that refer to them, and the context stack. Reading must follow the order of
 * writing throughout, as a binary stream holds no names to resynchronise on.
 */
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/ByteOrderMark.h"

#include <cmath>
#include <deque>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <vector>

using namespace korr;

namespace {

// Takes ints so that values above 0x7F, such as 0xFF, can be listed without a narrowing error; the
// cast keeps the low eight bits. Zeros are kept too, which a plain C string would cut off.
std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// One field for each kind of value. A new field must also be added to serialize(): the comparison
// covers all fields, so one that is set in the test but not transferred makes the round trip fail.
struct Sample
{
    bool flag = false;
    char letter = 0;
    std::int8_t i8 = 0;
    std::uint8_t u8 = 0;
    std::int16_t i16 = 0;
    std::uint16_t u16 = 0;
    std::int32_t i32 = 0;
    std::uint32_t u32 = 0;
    std::int64_t i64 = 0;
    std::uint64_t u64 = 0;
    float f = 0;
    double d = 0;
    String text;
    std::wstring wide;
    std::string utf8;
    std::map<String, String> map;
    std::list<String> list;

    // The same function saves and loads, so the order of these calls is the order in the stream.
    // Moving a line changes both directions at once and the round trip alone would not notice.
    void serialize(Archive& ar)
    {
        transfer(ar, flag);
        transfer(ar, letter);
        transfer(ar, i8);
        transfer(ar, u8);
        transfer(ar, i16);
        transfer(ar, u16);
        transfer(ar, i32);
        transfer(ar, u32);
        transfer(ar, i64);
        transfer(ar, u64);
        transfer(ar, f);
        transfer(ar, d);
        transfer(ar, text);
        transfer(ar, wide);
        transfer(ar, utf8);
        transferContent(ar, map);
        transferContent(ar, list);
    }
    bool operator==(const Sample&) const = default;
};

// The value is taken by non-const reference because the transfer functions serve both directions.
// The result is read while the archive still exists, so everything must already have reached the
// stream by then, without help from the destructor.
template <class T>
std::string save(T& value, std::int32_t mode = ArchiveWrite | ArchiveNoByteOrderMark)
{
    std::ostringstream out;
    Archive ar(out, mode);
    transferContent(ar, value);
    return out.str();
}

// Exceptions pass through to the caller, which the damage tests rely on. Bytes left over after the
// value go unnoticed.
template <class T>
void load(const std::string& data, T& value,
          std::int32_t mode = ArchiveRead | ArchiveNoByteOrderMark)
{
    std::istringstream in(data);
    Archive ar(in, mode);
    transferContent(ar, value);
}

// A text archive whose texts go to a queue: shows the base class's own text
// forms of the typed values.
class QueueArchive : public Archive
{
public:
    // Adds the text flag itself, so a test passes just the direction.
    explicit QueueArchive(std::int32_t mode) : Archive(mode | ArchiveText) {}
    void writeText(const String& text) override { texts.push_back(text); }
    void readText(String& text) override
    {
        // The queue must hold one text for each value that is read; front() on an empty deque is
        // undefined behaviour.
        text = texts.front();
        texts.pop_front();
    }
    bool isText() const override { return true; }

    std::deque<String> texts;
};

} // namespace

TEST(BinaryArchive, RoundTripsEveryKindOfValue)
{
    Sample s;
    s.flag = true;
    s.letter = 'q';
    s.i8 = -5;
    s.u8 = 250;
    s.i16 = -30000;
    s.u16 = 65000;
    s.i32 = -2000000000;
    s.u32 = 4000000000u;
    // The limits of the 64-bit types show a lost sign or a detour through a narrower type.
    s.i64 = std::numeric_limits<std::int64_t>::min();
    s.u64 = std::numeric_limits<std::uint64_t>::max();
    // Neither 0.1 nor one third has an exact binary form, so plain equality after loading shows
    // that the bits were kept.
    s.f = 0.1f;
    s.d = 1.0 / 3.0;
    s.text = L"caf\u00e9 \U0001F600";
    s.wide = L"wide";
    // The length is given because construction from the pointer alone would stop at the NUL: five
    // bytes of text and the NUL make six.
    s.utf8 = std::string("\xc3\xa9t\xc3\xa9\0", 6); // a trailing NUL is part of the text
    s.map = {{L"b", L"2"}, {L"a", L"1"}};
    // The empty text in the middle must come back as an item of its own and not shift its
    // neighbours.
    s.list = {L"x", L"", L"y"};

    const std::string data = save(s);
    Sample back;
    load(data, back);
    EXPECT_EQ(back, s);
}

// The stored bytes follow each other without padding: 2 + 4 + 8 + 1 = 15. The double 1.0 is
// 0x3FF0000000000000, so its last two bytes are F0 3F. The mode permits a byte order mark, yet
// none appears, because it takes a call of writeByteOrderMark() to write one.
TEST(BinaryArchive, StoresScalarsLittleEndianWithTheirSizes)
{
    std::int16_t i16 = 0x1234;
    std::uint32_t u32 = 0xA1B2C3D4;
    double d = 1.0;
    bool b = true;
    std::ostringstream out;
    Archive ar(out, ArchiveWrite);
    transfer(ar, i16);
    transfer(ar, u32);
    transfer(ar, d);
    transfer(ar, b);
    EXPECT_EQ(out.str(),
              bytes({0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 1}));
}

// A stored text is a four-byte count, a flag byte (1 for two-byte units, 0 for single bytes) and
// then the units. For U+1F600 the offset 0xF600 splits into 0x3D and 0x200, giving D83D and DE00,
// stored as 3D D8 00 DE with a count of 2.
TEST(BinaryArchive, StringForms)
{
    struct Case
    {
        const wchar_t* text;
        bool wide;
        std::string stored;
    };
    const Case cases[] = {
        {L"", true, bytes({0, 0, 0, 0, 1})},
        {L"", false, bytes({0, 0, 0, 0, 0})},
        {L"Ab", true, bytes({2, 0, 0, 0, 1, 'A', 0, 'b', 0})},
        {L"Ab", false, bytes({2, 0, 0, 0, 0, 'A', 'b'})},
        // Beyond U+FFFF: a surrogate pair, counted as two units.
        {L"\U0001F600", true, bytes({2, 0, 0, 0, 1, 0x3D, 0xD8, 0x00, 0xDE})},
        // Single bytes are Windows-1252.
        {L"\u20ac\u00e9", false, bytes({2, 0, 0, 0, 0, 0x80, 0xE9})},
    };
    for (const Case& c : cases) {
        String text(c.text);
        std::ostringstream out;
        Archive writer(out, ArchiveWrite);
        writer.setWideText(c.wide);
        transfer(writer, text);
        EXPECT_EQ(out.str(), c.stored) << String(c.text);

        // The reader obeys the stored flag, whatever its own setting.
        std::istringstream in(c.stored);
        Archive reader(in, ArchiveRead);
        reader.setWideText(!c.wide);
        // Starts with a text so that the empty cases prove that loading replaces the old content.
        String back = L"old";
        transfer(reader, back);
        EXPECT_EQ(back, String(c.text));
    }
}

TEST(BinaryArchive, DamagedStreamsFailCleanly)
{
    const std::string cases[] = {
        bytes({5, 0, 0, 0, 1, 'a', 0, 'b'}),                  // ends inside the text
        bytes({0xFF, 0xFF, 0xFF, 0xFF, 1, 'a', 0}),           // a count far beyond the data
        bytes({0xFF, 0xFF, 0xFF, 0xFF, 0}), bytes({3, 0, 0}), // ends inside the count
    };
    // Each case must end in the archive's own exception, not in an allocation error from the count
    // of 0xFFFFFFFF.
    for (const std::string& data : cases) {
        String text;
        EXPECT_THROW(load(data, text), ArchiveReadFailException);
    }

    // A sequence count beyond the data fails at its end instead of allocating.
    std::vector<std::int32_t> items;
    // The count is 0x7FFFFFFF, about 8 GiB of four-byte items, while the data holds a single item.
    EXPECT_THROW(load(bytes({0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}), items),
                 ArchiveReadFailException);
}

// A binary archive skips named values altogether. Saving gives no bytes, and loading from empty
// data must neither throw nor touch the fields, which is why they are set to values other than
// their defaults first.
TEST(BinaryArchive, NamedAttributesAndElementsLeaveNoTrace)
{
    struct Named
    {
        std::int32_t a = 1;
        String b = L"x";
        void serialize(Archive& ar)
        {
            transferAttribute(ar, L"a", a);
            transferElement(ar, L"b", b);
        }
    } named;
    EXPECT_EQ(save(named), "");
    named.a = 7;
    named.b = L"kept";
    load(std::string(), named);
    EXPECT_EQ(named.a, 7);
    EXPECT_EQ(named.b, L"kept");
}

TEST(BinaryArchive, MissingStreamsAndStreamFailures)
{
    Archive none(ArchiveRead);
    EXPECT_THROW(none.input(), ArchiveException);
    EXPECT_THROW(none.output(), ArchiveException);

    std::ostringstream out;
    // A stream that is already bad makes the very first write fail.
    out.setstate(std::ios::badbit);
    Archive writer(out, ArchiveWrite);
    std::int32_t v = 1;
    EXPECT_THROW(transfer(writer, v), ArchiveWriteFailException);

    try {
        String text;
        // One byte of the four-byte count is present, so the read fails inside the count. If
        // nothing is thrown, FAIL() ends the test.
        load(bytes({1}), text);
        FAIL();
    } catch (const ArchiveReadFailException& e) {
        EXPECT_EQ(e.message(), L"Unexpected end of file or read failure");
    }
}

// FF FE is also the start of FF FE 00 00, so the longer mark has to be tried first; otherwise the
// first case would give 1200 and leave two zero bytes in the text. Input without a full mark gives
// 28591 and goes back to position 0, as with EF BB followed by another character.
TEST(ArchiveByteOrderMark, ReadsTheLongestMark)
{
    struct Case
    {
        std::string data;
        std::int32_t codePage;
        std::streamoff position;
    };
    const Case cases[] = {
        {bytes({0xFF, 0xFE, 0x00, 0x00, 'x'}), 12000, 4},
        {bytes({0xFF, 0xFE, 0x41, 0x00}), 1200, 2},
        {bytes({0xFF, 0xFE}), 1200, 2},
        {bytes({0xFE, 0xFF, 0, 'a'}), 1201, 2},
        {bytes({0x00, 0x00, 0xFE, 0xFF}), 12001, 4},
        {bytes({0xEF, 0xBB, 0xBF, '<'}), 65001, 3},
        {bytes({0xEF, 0xBB, '<'}), 28591, 0},
        {"<?xml", 28591, 0},
        {"", 28591, 0},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.data);
        Archive ar(in, ArchiveRead);
        ar.readByteOrderMark();
        EXPECT_EQ(ar.codePage(), c.codePage) << testing::PrintToString(c.data);
        // tellg() returns -1 on a failed stream, so input shorter than the longest mark must also
        // leave the stream usable.
        EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), c.position);
    }
}

TEST(ArchiveByteOrderMark, EachMarkReadsBackAsItsCodePage)
{
    for (const std::int32_t codePage : {65001, 1200, 1201, 12000, 12001}) {
        const std::span<const std::uint8_t> mark = byteOrderMarkBytes(codePage);
        ASSERT_FALSE(mark.empty()) << codePage;
        std::vector<std::uint8_t> text(mark.begin(), mark.end());
        text.push_back('x');
        // No mark is 99 bytes long, so a length that was never set would show.
        std::size_t length = 99;
        EXPECT_EQ(matchByteOrderMark(text.data(), text.size(), length), codePage);
        EXPECT_EQ(length, mark.size());
        // Cut short it is no mark of its own code page.
        EXPECT_NE(matchByteOrderMark(mark.data(), mark.size() - 1, length), codePage);
    }
    EXPECT_TRUE(byteOrderMarkBytes(28591).empty());
    EXPECT_TRUE(byteOrderMarkBytes(437).empty());
}

TEST(ArchiveByteOrderMark, OnlyAtTheStartOfTheStream)
{
    std::istringstream in(bytes({0xEF, 0xBB, 0xBF, 'a'}));
    // One byte is consumed first, so the stream no longer stands at its start. The refused call
    // must leave it at position 1.
    in.get();
    EXPECT_THROW(Archive::readByteOrderMark(in), ArchiveException);
    EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), 1);

    std::ostringstream out;
    out << "x";
    Archive ar(out, ArchiveWrite);
    ar.setCodePage(65001);
    EXPECT_THROW(ar.writeByteOrderMark(), ArchiveException);
    EXPECT_EQ(out.str(), "x");
}

// Two different reasons lead to no mark: the code page 28591 has none, and ArchiveNoByteOrderMark
// suppresses the one that 65001 has. Both are silent, whereas 1252 at the end is refused with an
// exception.
TEST(ArchiveByteOrderMark, WritesTheMarkOfTheCodePage)
{
    struct Case
    {
        std::int32_t mode;
        std::int32_t codePage;
        std::string mark;
    };
    const Case cases[] = {
        {ArchiveWrite, 65001, bytes({0xEF, 0xBB, 0xBF})},
        {ArchiveWrite, 1200, bytes({0xFF, 0xFE})},
        {ArchiveWrite, 1201, bytes({0xFE, 0xFF})},
        {ArchiveWrite, 12000, bytes({0xFF, 0xFE, 0, 0})},
        {ArchiveWrite, 12001, bytes({0, 0, 0xFE, 0xFF})},
        {ArchiveWrite, 28591, ""},
        {ArchiveWrite | ArchiveNoByteOrderMark, 65001, ""},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        Archive ar(out, c.mode);
        ar.setCodePage(c.codePage);
        ar.writeByteOrderMark();
        EXPECT_EQ(out.str(), c.mark) << c.codePage;
    }
    std::ostringstream out;
    Archive ar(out, ArchiveWrite);
    ar.setCodePage(1252);
    EXPECT_THROW(ar.writeByteOrderMark(), ArchiveException);
}

// The base comes from a prefix (0x, $, b, 0b) or the suffix h: 1Fh is 1 * 16 + 15 = 31 and b101 is
// 4 + 1 = 5. An empty text reads as 0. Hexadecimal digits without such a mark, as in "abc", are an
// error and not a guess.
TEST(TextArchiveBase, ReadsNumbersInTheBaseTheirTextNames)
{
    struct Case
    {
        const wchar_t* text;
        std::int32_t value;
    };
    const Case cases[] = {{L"0x1F", 31}, {L"$1F", 31}, {L"1Fh", 31}, {L"b101", 5},
                          {L"0b101", 5}, {L"-7", -7},  {L"", 0},     {L"42", 42}};
    for (const Case& c : cases) {
        QueueArchive ar(ArchiveRead);
        ar.texts.push_back(c.text);
        // 99 is the result of no case, so a value that was left alone would show.
        std::int32_t v = 99;
        transfer(ar, v);
        EXPECT_EQ(v, c.value) << String(c.text);
    }
    QueueArchive ar(ArchiveRead);
    ar.texts.push_back(L"abc");
    std::int32_t v = 0;
    EXPECT_THROW(transfer(ar, v), BadStringConversion);
}

TEST(TextArchiveBase, ValuesReadBackAsWritten)
{
    QueueArchive out(ArchiveWrite);
    bool b = true;
    // The digit '5' must come back as a character, not as the number 5, and '\xE9' is negative
    // where char is signed.
    char letters[] = {'A', '5', '\xE9'};
    std::int8_t i8 = -128;
    std::uint32_t u32 = 4000000000u;
    // Fits an unsigned long of 32 bits but not a signed one, so a detour through a signed type
    // would show.
    unsigned long ul = 3000000000ul;
    std::int64_t i64 = -1234567890123LL;
    float f = 0.1f;
    double values[] = {1.0 / 3.0, 1e300, -2.5, 1234567.5, 0.0};
    transfer(out, b);
    for (char& c : letters)
        transfer(out, c);
    transfer(out, i8);
    transfer(out, u32);
    out.writeULong(ul);
    transfer(out, i64);
    transfer(out, f);
    for (double& d : values)
        transfer(out, d);
    // The indexes follow the order of writing: 0 is the bool, 1 to 3 the letters, 4 to 7 the
    // integers, 8 the float and 9 to 13 the doubles, so 11 is -2.5.
    EXPECT_EQ(out.texts[0], L"1");
    EXPECT_EQ(out.texts[1], L"A");
    EXPECT_EQ(out.texts[3], String(1, wchar_t(0xFFE9))); // sign-extended, as stored files hold it
    // The float is written with its own short digits. Widened to double first, it would show as
    // 0.10000000149.
    EXPECT_EQ(out.texts[8], L"0.1");
    EXPECT_EQ(out.texts[11], L"-2.5");

    QueueArchive in(ArchiveRead);
    in.texts = out.texts;
    bool b2 = false;
    char letters2[3] = {};
    std::int8_t i8b = 0;
    std::uint32_t u32b = 0;
    unsigned long ul2 = 0;
    std::int64_t i64b = 0;
    float f2 = 0;
    double values2[5] = {};
    transfer(in, b2);
    for (char& c : letters2)
        transfer(in, c);
    transfer(in, i8b);
    transfer(in, u32b);
    in.readULong(ul2);
    transfer(in, i64b);
    transfer(in, f2);
    for (double& d : values2)
        transfer(in, d);
    EXPECT_TRUE(b2);
    // Built with a length because the arrays have no terminating NUL.
    EXPECT_EQ(std::string(letters2, 3), std::string(letters, 3));
    EXPECT_EQ(i8b, i8);
    EXPECT_EQ(u32b, u32);
    EXPECT_EQ(ul2, ul);
    EXPECT_EQ(i64b, i64);
    EXPECT_EQ(f2, f);
    // Exact comparison: the texts must carry enough digits to restore each double bit for bit.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(values2[i], values[i]);
}

TEST(TextArchiveBase, BooleanAndFloatingTexts)
{
    struct Case
    {
        const wchar_t* text;
        bool value;
    };
    for (const Case& c : {Case{L"yes", true}, Case{L"N", false}, Case{L"2", true},
                          Case{L"0", false}, Case{L"True", true}}) {
        QueueArchive ar(ArchiveRead);
        ar.texts.push_back(c.text);
        // Starts as the opposite of the expected value, so a read that changes nothing fails.
        bool v = !c.value;
        transfer(ar, v);
        EXPECT_EQ(v, c.value) << String(c.text);
    }
    QueueArchive ar(ArchiveRead);
    // The three reads below take these texts in turn: empty gives 0 in place of the old 5, "nan"
    // gives a NaN, and "x1" throws with the text and the type in its message.
    ar.texts = {L"", L"nan", L"x1"};
    double d = 5;
    transfer(ar, d);
    EXPECT_EQ(d, 0.0);
    transfer(ar, d);
    // A NaN is unequal even to itself, so it cannot be compared with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(d));
    try {
        transfer(ar, d);
        FAIL();
    } catch (const BadStringConversion& e) {
        EXPECT_EQ(e.message(), L"Converting: \"x1\" to type: double");
    }
}

namespace {

struct Node
{
    virtual ~Node() = default;
    int value = 0;
    Node* next = nullptr;

    void serialize(Archive& ar)
    {
        // The object's id goes first, then its value. Loading ties the id that was read to this
        // address, which lets later pointers with the same id find the object. In binary form a
        // node with id 7 and value 1 is 07 00 00 00 01 00 00 00.
        TArchiveTrackedType<Node> self(this);
        transferObject(ar, self, L"id");
        transfer(ar, value);
    }
};

// Unrelated to Node, so that a pointer of this type to a Node's id must be refused.
struct OtherThing
{
    virtual ~OtherThing() = default;
};

} // namespace

TEST(PointerTracking, SharedObjectsSurviveARoundTrip)
{
    // Two nodes, a pointer to the second written before it is declared and
    // twice after it.
    Node a, b;
    a.value = 10;
    b.value = 20;
    std::ostringstream out;
    {
        Archive ar(out, ArchiveWrite);
        TArchiveTrackedType<Node> forward(&b);
        // Meeting b through a pointer already gives it an id, which b.serialize() below reuses.
        transferPointer(ar, forward, L"p", false);
        a.serialize(ar);
        b.serialize(ar);
        TArchiveTrackedType<Node> p1(&b), p2(&b), none(nullptr);
        transferPointer(ar, p1, L"p", true);
        transferPointer(ar, p2, L"p", true);
        transferPointer(ar, none, L"p", true);
        // Ids are given per object, not per pointer: the repeated pointers to b and the null
        // pointer use up none.
        EXPECT_EQ(ar.lastId(), 2);
    }
    // Ids: b met first as 1, a as 2; the pointers repeat 1; null is 0.
    EXPECT_EQ(out.str().substr(0, 4), bytes({1, 0, 0, 0}));

    Node a2, b2;
    std::istringstream in(out.str());
    Archive ar(in, ArchiveRead);
    TArchiveTrackedType<Node> forward;
    // The last argument decides what an id without an object does while loading: false gives null,
    // as here, and true throws, as the Failures test shows.
    transferPointer(ar, forward, L"p", false); // not declared yet: null
    EXPECT_EQ(forward.get(), nullptr);
    a2.serialize(ar);
    b2.serialize(ar);
    // The last one starts out pointing at a2, so it must be reset by the stored 0 and not merely
    // left alone.
    TArchiveTrackedType<Node> p1, p2, none(&a2);
    transferPointer(ar, p1, L"p", true);
    transferPointer(ar, p2, L"p", true);
    transferPointer(ar, none, L"p", true);
    // The pointers lead to the newly loaded object, not to the one that was saved.
    EXPECT_EQ(p1.get(), &b2);
    EXPECT_EQ(p2.get(), &b2);
    EXPECT_EQ(none.get(), nullptr);
    EXPECT_EQ(b2.value, 20);
}

TEST(PointerTracking, Failures)
{
    // Two nodes that both claim id 7, with the values 1 and 2. The second must be refused, or a
    // pointer to 7 would be ambiguous.
    const std::string twiceSeven = bytes({7, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 2, 0, 0, 0});
    {
        std::istringstream in(twiceSeven);
        Archive ar(in, ArchiveRead);
        Node x, y;
        x.serialize(ar);
        try {
            y.serialize(ar);
            FAIL();
        } catch (const ArchiveExceptionDuplicatePtr& e) {
            EXPECT_EQ(e.message(), L"Duplicate pointer with id 7.");
        }
    }
    {
        // A node with id 7, then two pointers: 7, read as the wrong type, and 12, which no object
        // has. The first failure uses up its four bytes, so the archive goes on to read the
        // second.
        std::istringstream in(bytes({7, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 12, 0, 0, 0}));
        Archive ar(in, ArchiveRead);
        Node x;
        x.serialize(ar);
        TArchiveTrackedType<OtherThing> wrong;
        try {
            transferPointer(ar, wrong, L"p", true);
            FAIL();
        } catch (const ArchiveExceptionIncompatiblePtr& e) {
            EXPECT_EQ(e.message(), L"Incompatible pointer with id 7.");
        }
        TArchiveTrackedType<Node> missing;
        try {
            transferPointer(ar, missing, L"p", true);
            FAIL();
        } catch (const ArchivePointerNotFoundException& e) {
            EXPECT_EQ(e.message(), L"Pointer with id 12 not found.");
        }
    }
}

TEST(ArchiveContext, SessionScopesNest)
{
    // No stream is needed, as the context stack does not touch one.
    Archive ar(ArchiveRead);
    int outer = 0, inner = 0;
    {
        ArchiveSessionScope a(ar, &outer);
        {
            ArchiveSessionScope b(ar, &inner);
            EXPECT_EQ(ArchiveSessionScope::current(ar), &inner);
        }
        EXPECT_EQ(ArchiveSessionScope::current(ar), &outer);
        // A scope whose session is no longer on top leaves the stack alone.
        ar.pushContext(Variant(42));
    }
    // What is left is the entry of the outer scope with 42 above it. Popping without a check would
    // have removed the 42 instead.
    ASSERT_EQ(ar.context().size(), 2u);
    EXPECT_EQ(ar.context().back().toInt(), 42);
}

TEST(PointerTracking, ItemsOfASequenceKeepTheirAddressesWhileLoading)
{
    std::vector<Node> nodes(40);
    for (int i = 0; i < 40; ++i)
        nodes[static_cast<std::size_t>(i)].value = i;
    std::ostringstream out;
    {
        Archive ar(out, ArchiveWrite);
        transferContent(ar, nodes);
        TArchiveTrackedType<Node> first(&nodes.front());
        transferPointer(ar, first, L"p", true);
    }
    // Starts with one item, so loading has to grow the vector to 40. If it grew after an item had
    // registered its address, the items would move and the stored address would dangle; the last
    // check compares the address with the final one.
    std::vector<Node> back(1);
    std::istringstream in(out.str());
    Archive ar(in, ArchiveRead);
    transferContent(ar, back);
    TArchiveTrackedType<Node> first;
    transferPointer(ar, first, L"p", true);
    ASSERT_EQ(back.size(), 40u);
    EXPECT_EQ(first.get(), &back.front());
}
