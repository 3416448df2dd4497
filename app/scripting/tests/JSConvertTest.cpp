// Script values to and from texts, Variants, Vars and automation VARIANTs,
// and the bounds of the conversion to Variants.
#include "app/scripting/tests/ScriptTestSupport.h"
#include "core/foundation/ui/Icon.h"

#include <cstdint>

namespace {

using korr::Variant;
using scripttest::isolate;
namespace av = korr::automation;

// Each test runs script source in the base fixture's context, converts the result with one of the
// helpers below and compares it with C++ values. The opposite direction goes through shown(),
// which hands a converted value back to a script and reads its description. lastException carries
// the text of the latest failed conversion from variantOf() to the test.
class JSConvertTest : public scripttest::ScriptContextTest
{
protected:
    // The script's value as a Variant; ok false with the exception's text in
    // lastException when the conversion threw.
    Variant variantOf(const std::string& source, bool* ok = nullptr)
    {
        v8::Local<v8::Value> value = run(source);
        EXPECT_FALSE(value.IsEmpty()) << source << ": " << lastException;
        // Opened after the script has run, so it catches what the conversion throws, such as an
        // exception from a getter, and not an error of the source itself.
        v8::TryCatch tryCatch(isolate());
        // A marker value: a failed conversion must leave the output as it was, and
        // ConversionToVariantIsBounded looks for this text afterwards.
        Variant out(L"untouched");
        bool converted = scriptToVariant(isolate(), local(), value, out);
        // A caller that passes ok judges the outcome itself; without it, a refused conversion
        // fails the test here.
        if (ok)
            *ok = converted;
        else
            EXPECT_TRUE(converted) << source;
        // Cleared first, so that a text from an earlier call cannot pass for this one. After a
        // conversion without an exception it stays empty, which the successful cases compare
        // against.
        lastException.clear();
        if (tryCatch.HasCaught()) {
            korr::String text;
            scriptToString(isolate(), local(), tryCatch.Exception(), text);
            lastException = std::string(text.utf8_str());
        }
        return out;
    }
    // JSON text of a converted value, as the script sees it.
    template <class T>
    std::string shown(const T& value)
    {
        // The typeof prefix separates values whose text is the same, such as the number 5 and the
        // string '5'. JSON.stringify gives undefined for undefined, so that value reads "undefined
        // undefined", while null reads "object null".
        setGlobal("shown", toScript(isolate(), value));
        return runText("typeof shown + ' ' + (typeof shown === 'string' ? shown : JSON.stringify(shown))");
    }
    vellora::Var varOf(const std::string& source)
    {
        // Starts with a payload and code of 99, so that a conversion which reports success without
        // writing both is noticed.
        vellora::Var out(99, 99);
        EXPECT_TRUE(scriptToVar(isolate(), local(), run(source), out)) << source;
        return out;
    }
    av::Variant automationOf(const std::string& source)
    {
        av::Variant out;
        EXPECT_TRUE(scriptToAutomationVariant(isolate(), local(), run(source), out)) << source;
        return out;
    }
};

TEST_F(JSConvertTest, ArrayToListAndBack)
{
    // Script numbers arrive as doubles even when they are whole, and null keeps its place as an
    // empty element, so positions in the list match those in the array.
    Variant v = variantOf("[1, 't', true, null]");
    ASSERT_TRUE(v.isArray());
    const Variant::List& list = v.arrayElements();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_TRUE(list[0].isDouble());
    EXPECT_EQ(list[0].toDouble(), 1.0);
    EXPECT_TRUE(list[1].isString());
    EXPECT_EQ(list[1].toString(), L"t");
    EXPECT_TRUE(list[2].isBool());
    EXPECT_TRUE(list[2].toBool());
    EXPECT_TRUE(list[3].isEmpty());
    // The empty element goes back as null, which makes the round trip give the same JSON text.
    EXPECT_EQ(shown(v), "object [1,\"t\",true,null]");
}

TEST_F(JSConvertTest, ObjectToMapSkipsIntegerKeysAndComesBackInKeyOrder)
{
    // Of the four members two are left: the integer key 1 and the symbol key are skipped. The map
    // sorts its keys, so a comes before b although the source names b first.
    Variant v = variantOf("({b: 2, a: 'x', 1: 'one', [Symbol('s')]: 3})");
    ASSERT_TRUE(v.isObject());
    Variant::Map& map = v.objectMembers();
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.begin()->first, L"a");
    EXPECT_EQ(std::next(map.begin())->first, L"b");
    // Scripts list string keys in the order they were added, so "a,b" shows that the members were
    // added in map order and not in that of the source.
    setGlobal("back", toScript(isolate(), v));
    EXPECT_EQ(runText("Object.keys(back).join()"), "a,b");
    // Functions are objects too: their own enumerable properties, here none.
    Variant f = variantOf("(function () {})");
    EXPECT_TRUE(f.isObject());
    EXPECT_TRUE(f.objectMembers().empty());
    // undefined and null both become an empty Variant, so the difference between them is lost on
    // the way in.
    EXPECT_TRUE(variantOf("undefined").isEmpty());
    EXPECT_TRUE(variantOf("null").isEmpty());
}

TEST_F(JSConvertTest, VariantsToScript)
{
    // 64-bit integers stay numbers up to a magnitude of 2^48 - 2 = 281474976710654; from 2^48 - 1
    // on they become decimal text. A script number could hold larger integers exactly, so this
    // limit belongs to the conversion and is tested on both sides and with both signs.
    constexpr std::int64_t p48 = std::int64_t(1) << 48;
    // An empty Variant becomes null, but Variant::null becomes undefined. An icon is passed as the
    // text it was made with, and the Word13 kind comes out as undefined.
    struct Case
    {
        Variant value;
        // The text shown() returns: the typeof name, a space, then the string itself or its JSON.
        const char* expected;
    } cases[] = {
        {Variant(), "object null"},
        {Variant(Variant::null), "undefined undefined"},
        {Variant(true), "boolean true"},
        {Variant(-5), "number -5"},
        {Variant(4294967295u), "number 4294967295"},
        {Variant(static_cast<long long>(p48 - 2)), "number 281474976710654"},
        {Variant(static_cast<long long>(p48 - 1)), "string 281474976710655"},
        {Variant(static_cast<long long>(p48)), "string 281474976710656"},
        {Variant(static_cast<long long>(-(p48 - 2))), "number -281474976710654"},
        {Variant(static_cast<long long>(-(p48 - 1))), "string -281474976710655"},
        {Variant(static_cast<unsigned long long>(p48 - 2)), "number 281474976710654"},
        {Variant(static_cast<unsigned long long>(p48 - 1)), "string 281474976710655"},
        {Variant(2.5), "number 2.5"},
        {Variant(1.5f), "number 1.5"},
        {Variant(L"text"), "string text"},
        {Variant(std::string("gr\xC3\xBC\xC3\x9F")), "string gr\xC3\xBC\xC3\x9F"},
        {Variant(korr::ui::Icon(nullptr, L"camera.png")), "string camera.png"},
        {Variant::word(Variant::Kind::Word13, 1), "undefined undefined"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(c.value), c.expected) << c.expected;
}

TEST_F(JSConvertTest, TextsKeepCharactersBeyondTheBasicPlane)
{
    // U+1F600 lies beyond the basic plane: scripts see a surrogate pair, so the length is 1 + 2 +
    // 1 = 4, and UTF-8 needs four bytes for it.
    korr::String text(L"a\U0001F600b");
    setGlobal("t", toScript(isolate(), text));
    EXPECT_EQ(runText("t.length"), "4");
    korr::String back;
    ASSERT_TRUE(scriptToString(isolate(), local(), run("t"), back));
    EXPECT_EQ(back, text);
    std::string utf8;
    ASSERT_TRUE(scriptToUtf8(isolate(), local(), run("t"), utf8));
    // The literal is split before b because b is a hex digit and would otherwise be read as part
    // of the escape \x80.
    EXPECT_EQ(utf8, "a\xF0\x9F\x98\x80" "b");
}

TEST_F(JSConvertTest, ScriptValuesToVars)
{
    // The script type picks the code, except that a text may name its own: '@2u:5' gives UInt16 5,
    // while plain '12' gives Double 12. null turns into UInt32 0 and true into Double 1, so
    // neither can be told from a number later.
    struct Case
    {
        const char* source;
        std::uint32_t code;
        double value;
    } cases[] = {
        {"null", vellora::VarType::UInt32, 0},
        {"undefined", vellora::VarType::Undefined, 0},
        {"2.5", vellora::VarType::Double, 2.5},
        {"'@2u:5'", vellora::VarType::UInt16, 5},
        {"'12'", vellora::VarType::Double, 12},
        {"true", vellora::VarType::Double, 1},
    };
    for (const auto& c : cases) {
        vellora::Var v = varOf(c.source);
        EXPECT_EQ(v.code(), c.code) << c.source;
        EXPECT_EQ(v.toDouble(), c.value) << c.source;
    }
    // The value 0 checked above does not show the raw payload; this makes sure the initial 99 from
    // varOf() was replaced.
    EXPECT_EQ(varOf("undefined").payload(), 0u);
}

TEST_F(JSConvertTest, VarsToScript)
{
    // Unsigned 64-bit values follow the same limit as Variants: 2^48 - 2 is a number, 2^48 - 1 is
    // text. Signed ones differ below zero, where even -1 becomes text.
    constexpr std::uint64_t p48 = std::uint64_t(1) << 48;
    // The type decides, not the value: -2147483648 is a number as Int32 but a string as Int64. It
    // is written as -2147483647 - 1 because 2147483648 does not fit an int literal. A Bool comes
    // out as the number 1, not as true.
    struct Case
    {
        vellora::Var value;
        const char* expected;
    } cases[] = {
        {vellora::Var(), "undefined undefined"},
        {vellora::Var(255, vellora::VarType::UInt8), "number 255"},
        {vellora::Var::ofUInt32(4294967295u), "number 4294967295"},
        {vellora::Var(0x1234, vellora::VarType::CC16), "number 4660"},
        {vellora::Var(std::uint64_t(-3), vellora::VarType::Int16), "number -3"},
        {vellora::Var::ofInt32(-2147483647 - 1), "number -2147483648"},
        {vellora::Var::ofDouble(0.25), "number 0.25"},
        {vellora::Var::ofFloat(0.5f), "number 0.5"},
        {vellora::Var::ofUInt64(p48 - 2), "number 281474976710654"},
        {vellora::Var::ofUInt64(p48 - 1), "string 281474976710655"},
        {vellora::Var::ofUInt64(p48), "string 281474976710656"},
        {vellora::Var::ofInt64(std::int64_t(p48 - 2)), "number 281474976710654"},
        {vellora::Var::ofInt64(std::int64_t(p48 - 1)), "string 281474976710655"},
        {vellora::Var::ofInt64(-2147483647 - 1), "string -2147483648"},
        {vellora::Var::ofInt64(-1), "string -1"},
        {vellora::Var::ofBool(true), "number 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(c.value), c.expected) << c.expected;
}

TEST_F(JSConvertTest, AutomationVariants)
{
    // Whole numbers take the narrowest fitting kind tested here: 5 gives VT_UI4, -5 gives VT_I4,
    // and 4294967296 = 2^32 no longer fits 32 bits and gives VT_R8. A plain object converts
    // without failure, but to VT_EMPTY.
    struct In
    {
        const char* source;
        av::VarType vt;
    } ins[] = {
        {"null", av::VT_NULL},  {"undefined", av::VT_EMPTY}, {"5", av::VT_UI4},
        {"-5", av::VT_I4},      {"2.5", av::VT_R8},          {"4294967296", av::VT_R8},
        {"true", av::VT_BOOL},  {"'x'", av::VT_BSTR},        {"({})", av::VT_EMPTY},
    };
    for (const auto& c : ins)
        EXPECT_EQ(automationOf(c.source).vt, c.vt) << c.source;
    // Automation defines VARIANT_TRUE as -1, so a plain 1 would be a wrong result here.
    EXPECT_EQ(automationOf("true").boolVal, av::VARIANT_TRUE);
    EXPECT_EQ(automationOf("false").boolVal, av::VARIANT_FALSE);
    EXPECT_EQ(automationOf("-5").lVal, -5);
    EXPECT_EQ(automationOf("'x'").bstrVal, L"x");

    av::Variant b;
    b.vt = av::VT_BOOL;
    // Not VARIANT_TRUE on purpose: the way back must accept this nonzero value as true too.
    b.boolVal = 1;
    av::Variant i2;
    i2.vt = av::VT_I2;
    i2.iVal = -2;
    av::Variant ui1;
    ui1.vt = av::VT_UI1;
    // Above 127, so reading the byte as signed would show -56 instead of 200.
    ui1.bVal = 200;
    // Unlike korr::Variant, the default automation variant becomes undefined and the explicit null
    // becomes null.
    struct Out
    {
        av::Variant value;
        const char* expected;
    } outs[] = {
        {b, "boolean true"},
        {i2, "number -2"},
        {ui1, "number 200"},
        {av::Variant::ofR8(1.25), "number 1.25"},
        {av::Variant::ofBstr(L"text"), "string text"},
        {av::Variant::ofNull(), "object null"},
        {av::Variant(), "undefined undefined"},
    };
    for (const auto& c : outs)
        EXPECT_EQ(shown(c.value), c.expected) << c.expected;
    // The whole length of a BSTR, NULs included.
    setGlobal("bstr", toScript(isolate(), av::Variant::ofBstr(korr::String(L"a\0b", 3))));
    // Stopping at the first NUL would give a length of 1; the length 3 is passed to the String for
    // the same reason.
    EXPECT_EQ(runText("bstr.length + ' ' + bstr.charCodeAt(1)"), "3 0");
}

// Cycles, deep nesting and huge arrays end in a script exception, not in a
// stack overflow or an exhausted heap; conversions that throw stop too. A
// value reached twice without a cycle converts twice.
TEST_F(JSConvertTest, ConversionToVariantIsBounded)
{
    const std::string tooDeep = "Value nested too deeply to convert (more than 64 levels)";
    const std::string tooLarge = "Value too large to convert (more than 1048576 elements)";
    const std::string cycle = "Value contains itself and cannot be converted";
    // Depth counts containers: 64 arrays around a number pass, 65 do not. fresh() returns a new
    // object at every level, so no cycle can be found and the depth limit has to stop it. The
    // object o that is reached three times side by side passes, since it is never inside itself.
    struct Case
    {
        // The element limit is for the whole value, not for one array: in [new Array(1048575), 1]
        // the outer 2 and the inner 1048575 make 1048577, one too many. Likewise two getters with
        // 600000 elements each fail together. Holes count by length, so new Array(4294967295) is
        // refused although it stores nothing.
        const char* source;
        // The array that pushes itself while its first element is read still converts: the
        // elements added during the walk are not visited, so the cycle is not met.
        bool ok;
        std::string exception;
    } cases[] = {
        {"var o = {}; o.self = o; o", false, cycle},
        {"var a = []; a.push(a); a", false, cycle},
        {"var o = {a: [1, {b: {}}]}; o.a[1].b.back = o.a; o", false, cycle},
        {"var o = {k: 1}; [o, {p: o, q: [o]}]", true, ""},
        {"function fresh() { return {get next() { return fresh() }} }; fresh()", false, tooDeep},
        {"var d = 1; for (let i = 0; i < 64; ++i) d = [d]; d", true, ""},
        {"var d = 1; for (let i = 0; i < 65; ++i) d = [d]; d", false, tooDeep},
        {"var d = 1; for (let i = 0; i < 65; ++i) d = {d}; d", false, tooDeep},
        {"new Array(4294967295)", false, tooLarge},
        {"new Array(1048577)", false, tooLarge},
        {"[new Array(1048575), 1]", false, tooLarge},
        {"({get a() { throw 'no reading' }})", false, "no reading"},
        // Getters that change what is being walked: a later member made a
        // cycle, an array grown, members made large one by one.
        {"var o = {get a() { o.b = o; return 1 }, b: 2}; o", false, cycle},
        {"var a = [0, 1]; Object.defineProperty(a, 0, {get() { a.push(a); return 1 }}); a", true,
         ""},
        {"({get a() { return new Array(600000) }, get b() { return new Array(600000) }})", false,
         tooLarge},
        {"new Proxy({}, {ownKeys() { throw 'no keys' }})", false, "no keys"},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected result, so a helper that did not set it would
        // fail the check.
        bool ok = !c.ok;
        Variant v = variantOf(c.source, &ok);
        EXPECT_EQ(ok, c.ok) << c.source;
        EXPECT_EQ(lastException, c.exception) << c.source;
        // A refused value must not leave a half-built list or map in the output.
        if (!ok) {
            EXPECT_EQ(v.toString(), L"untouched") << c.source;
        }
    }
}

// A Variant nested deeper than the bound (built by application code, it
// cannot contain itself) gives undefined and the exception, not a stack
// overflow; one at the bound converts whole.
TEST_F(JSConvertTest, ConversionFromVariantIsBoundedInDepth)
{
    // Builds from the inside out: the number 1.0 is wrapped once per level, so levels is the count
    // of containers around it.
    auto nested = [](int levels, bool maps) {
        Variant v(1.0);
        for (int i = 0; i < levels; ++i) {
            if (maps) {
                Variant::Map m;
                m[L"d"] = std::move(v);
                v = Variant(m);
            } else {
                v = Variant(Variant::List{std::move(v)});
            }
        }
        return v;
    };
    for (bool maps : {false, true}) {
        SCOPED_TRACE(maps ? "maps" : "lists");
        {
            // Its own block ends this TryCatch before the one for the failing conversion is
            // opened.
            v8::TryCatch tryCatch(isolate());
            setGlobal("deep", toScript(isolate(), nested(64, maps)));
            EXPECT_FALSE(tryCatch.HasCaught());
            // For lists, 64 opening brackets, the digit 1 and 64 closing brackets give a JSON
            // length of 129. For maps the loop follows d until it meets the number and counts 64
            // objects.
            EXPECT_EQ(
                runText(maps
                            ? "var n = 0; for (let v = deep; typeof v === 'object'; v = v.d) ++n; n"
                            : "deep.flat(Infinity)[0] + ',' + JSON.stringify(deep).length"),
                maps ? "64" : "1,129");
        }
        v8::TryCatch tryCatch(isolate());
        v8::Local<v8::Value> tooDeep = toScript(isolate(), nested(65, maps));
        // The result is a real undefined, not an empty handle, while the exception is pending at
        // the same time; a caller has to check for the exception.
        EXPECT_TRUE(tooDeep->IsUndefined());
        ASSERT_TRUE(tryCatch.HasCaught());
        korr::String text;
        scriptToString(isolate(), local(), tryCatch.Exception(), text);
        EXPECT_EQ(text, korr::String(L"Value nested too deeply to convert (more than 64 levels)"));
    }
}

// Objects with millions of index keys (a string object, a typed array) list
// none of them: their maps are empty, not refused and not built in full.
TEST_F(JSConvertTest, IndexKeysOfLargeObjectsAreNotListed)
{
    // The first two have 2000000 index keys, more than the 1048576 elements a value may have, so
    // counting them would refuse the object. 4294967294 = 2^32 - 2 is the largest array index, and
    // it is skipped too, leaving k.
    struct Case
    {
        const char* source;
        std::size_t members;
    } cases[] = {
        {"new String('x'.repeat(2000000))", 0},
        {"new Uint8Array(2000000)", 0},
        {"var o = {k: 1}; o[4294967294] = 2; o", 1},
    };
    for (const auto& c : cases) {
        Variant v = variantOf(c.source);
        ASSERT_TRUE(v.isObject()) << c.source;
        EXPECT_EQ(v.objectMembers().size(), c.members) << c.source;
    }
}

// Setters a script puts on the prototypes are not called when maps and lists
// become script objects and arrays.
TEST_F(JSConvertTest, PrototypeSettersDoNotReachConvertedValues)
{
    // The traps sit on the names used below: a in the map and index 0 in the list. Plain
    // assignment would find the inherited setter and throw; defining own properties does not look
    // at the prototypes.
    run("Object.defineProperty(Object.prototype, 'a', {set(v) { throw 'trap a' }});"
        "Object.defineProperty(Array.prototype, 0, {set(v) { throw 'trap 0' }});");
    Variant::Map map;
    map[L"a"] = Variant(1.0);
    map[L"b"] = Variant(Variant::List{Variant(L"x"), Variant(true)});
    EXPECT_EQ(shown(Variant(map)), "object {\"a\":1,\"b\":[\"x\",true]}");
}

TEST_F(JSConvertTest, LargestArrayConverts)
{
    // Exactly 2^20 elements, the last size accepted; 1048577 is refused above. The holes become
    // elements, so the list has the full length.
    Variant v = variantOf("new Array(1048576)");
    ASSERT_TRUE(v.isArray());
    EXPECT_EQ(v.arrayElements().size(), 1048576u);
}

} // namespace
