// The options argument and its readers, the file-options word, the two
// conversions of values and the deferred path.
#include "app/automation/AutomationArguments.h"
#include "app/automation/AutomationCall.h"
#include "app/automation/ComFileOptions.h"
#include "app/automation/ComOptionsMap.h"
#include "core/runtime/threads/MessageDelegate.h"

#include <gtest/gtest.h>

#include <limits>

namespace korr::automation {
using Kind = korr::Variant::Kind;

namespace {

// An options map filled by a test, released at the end.
struct Options
{
    // The new map starts with one reference, which the destructor gives back. Arguments made from
    // it are used while this struct is alive.
    Options() : map(new ComOptionsMap) {}
    ~Options() { map->Release(); }
    // Returns the struct itself so that several options can be set in one chain. A refused name or
    // value fails the test but does not stop the chain.
    Options& set(const wchar_t* name, const automation::Variant& value)
    {
        EXPECT_EQ(map->SetProperty(String(name), value), S_OK);
        return *this;
    }
    automation::Variant argument() const { return automation::Variant::ofDispatch(map); }

    ComOptionsMap* map;
};

} // namespace

// An options object counts only when it arrives as VT_DISPATCH, directly or through one reference,
// and is not null.
TEST(AutomationArguments, WhatDesignatesAnOptionsObject)
{
    Options options;
    automation::Variant direct = options.argument();
    automation::Variant nullObject = automation::Variant::ofDispatch(nullptr);
    // The reference points at the local variable direct, which therefore has to outlive it. The
    // next two differ in where the null lies: nullReference has no target, while refToNull has a
    // valid target that holds a null object.
    automation::Variant byReference = automation::Variant::ofReference(&direct, VT_DISPATCH);
    automation::Variant nullReference = automation::Variant::ofReference(nullptr, VT_DISPATCH);
    automation::Variant refToNull = automation::Variant::ofReference(&nullObject, VT_DISPATCH);
    // The same map as in the first row, but typed as unknown. It is refused, so the type of the
    // value decides and not the object behind it.
    automation::Variant unknown = automation::Variant::ofUnknown(options.map);
    struct Case
    {
        const char* what;
        // A reference, so the named values are not copied into the table. The temporaries in the
        // rows live as long as the array, because the braces bind them directly to this member.
        const automation::Variant& value;
        bool designates;
    };
    const Case cases[] = {{"direct", direct, true},
                          {"by reference", byReference, true},
                          {"empty", automation::Variant(), false},
                          {"missing", automation::Variant::missing(), false},
                          {"null object", nullObject, false},
                          {"null reference", nullReference, false},
                          {"reference to null", refToNull, false},
                          {"unknown", unknown, false}};
    for (const Case& c : cases) {
        // The pointer is needed to tell the rows apart. The word cannot do it, since a map without
        // entries gives the same default of 6 as no map at all.
        EXPECT_EQ(optionsObject(c.value) != nullptr, c.designates) << c.what;
        EXPECT_EQ(readFileOptionsWord(c.value), c.designates ? 6u : 6u) << c.what;
    }
}

TEST(AutomationArguments, BooleanOptionsAreTrueOnlyForTrue)
{
    Options options;
    // An object value other than the map itself, which would hold itself.
    auto* other = new ComFileOptions;
    options.set(L"one", automation::Variant::ofI4(1))
        .set(L"zero", automation::Variant::ofI4(0))
        .set(L"textTrue", automation::Variant::ofBstr("True"))
        .set(L"textMinusOne", automation::Variant::ofBstr("-1"))
        .set(L"textWord", automation::Variant::ofBstr("abc"))
        .set(L"null", automation::Variant::ofNull())
        .set(L"object", automation::Variant::ofUnknown(other));
    // The creating reference is dropped before the reads, so they rely on what the map holds and
    // not on the test.
    other->Release();
    const automation::Variant arg = options.argument();
    struct Case
    {
        const wchar_t* name;
        bool defaultValue;
        bool expected;
    };
    // A value that can be read as a number or a truth word beats the default: zero gives false
    // although the default is true. Null, an object, an absent name and the word abc give the
    // default, which is why textWord appears with both. ONE is not found although one holds 1, so
    // names are matched with their case.
    const Case cases[] = {
        {L"one", false, true},          {L"zero", true, false},    {L"textTrue", false, true},
        {L"textMinusOne", false, true}, {L"textWord", true, true}, {L"textWord", false, false},
        {L"null", true, true},          {L"object", true, true},   {L"absent", true, true},
        {L"absent", false, false},      {L"ONE", false, false}};
    for (const Case& c : cases)
        EXPECT_EQ(readBoolOption(arg, c.name, c.defaultValue), c.expected)
            << String(c.name) << " default " << c.defaultValue;

    // The text reader converts a number, while an object reads as an empty text, just like an
    // absent option.
    EXPECT_EQ(readTextOption(arg, L"one"), String("1"));
    EXPECT_EQ(readTextOption(arg, L"textWord"), String("abc"));
    EXPECT_EQ(readTextOption(arg, L"object"), String());
    EXPECT_EQ(readTextOption(arg, L"absent"), String());
    // Absent and unconvertible options both come back as Null, so a caller cannot tell one from
    // the other by the kind.
    EXPECT_EQ(readValueOption(arg, L"absent").kind(), Kind::Null);
    EXPECT_EQ(readValueOption(arg, L"object").kind(), Kind::Null);
    EXPECT_EQ(readValueOption(arg, L"textWord").toString(), String("abc"));
}

TEST(AutomationArguments, TheFileOptionsWordReadsEachBitInOrder)
{
    struct Case
    {
        const char* what;
        // Only these pairs go into the map. Every other option stays absent and takes its default.
        std::vector<std::pair<const wchar_t*, bool>> set;
        unsigned expected;
    };
    // The bits are allow 1, silent 2, discard 4, prompt 8 and recent 16. With nothing set, silent
    // and discard are on, 2 + 4 = 6. Turning allow on adds 1 for 7, turning silent off leaves 4,
    // and prompt with recent gives 6 + 8 + 16 = 30. The last row stays at 6 and not 7, because a
    // name in another case is ignored.
    const Case cases[] = {
        {"none set", {}, 6},
        {"allow", {{L"allowFileOverwrite", true}}, 7},
        {"not silent", {{L"silentFileOverwrite", false}}, 4},
        {"keep modified", {{L"discardModifiedFiles", false}}, 2},
        {"prompt and recent",
         {{L"promptSaveModified", true}, {L"updateRecentFiles", true}},
         6 | 8 | 16},
        {"all off",
         {{L"allowFileOverwrite", false},
          {L"silentFileOverwrite", false},
          {L"discardModifiedFiles", false}},
         0},
        {"names in another case", {{L"AllowFileOverwrite", true}}, 6},
    };
    for (const Case& c : cases) {
        // A new map for each row, so that no option carries over to the next.
        Options options;
        for (const auto& [name, value] : c.set)
            options.set(name, automation::Variant::ofBool(value));
        EXPECT_EQ(readFileOptionsWord(options.argument()), c.expected) << c.what;
    }
}

TEST(AutomationArguments, TheFileOptionsObjectGivesItsFourBits)
{
    // No object gives the same word as an object that nobody has changed.
    EXPECT_EQ(fileOptionsWordOf(nullptr), 6u);
    auto* options = new ComFileOptions;
    EXPECT_EQ(fileOptionsWordOf(options), 6u);
    options->put_OverwriteAllow(1);
    // Any number other than 0 is meant to set the bit, here 5, and it must not leak into other
    // bits of the word.
    options->put_SaveModifiedPrompt(5);
    options->put_UpdateRecentFiles(1); // carried, not part of the word it gives
    // The sum is 15. The bit 16 is missing although the property was set, whereas
    // readFileOptionsWord does give it for updateRecentFiles.
    EXPECT_EQ(fileOptionsWordOf(options), 1u | 2u | 4u | 8u);
    options->Release();
}

TEST(ComFileOptions, PropertiesReadTheirBitsAsZeroOrOne)
{
    auto* options = new ComFileOptions;
    using Get = HRESULT (ComFileOptions::*)(std::int32_t*);
    const Get gets[] = {&ComFileOptions::get_OverwriteAllow, &ComFileOptions::get_OverwriteSilent,
                        &ComFileOptions::get_SaveModifiedDiscard,
                        &ComFileOptions::get_SaveModifiedPrompt,
                        &ComFileOptions::get_UpdateRecentFiles};
    // In the order of the getters above, since one index walks both arrays. Silent and discard
    // start at 1, which agrees with the default word of 6.
    const std::int32_t defaults[] = {0, 1, 1, 0, 0};
    for (int i = 0; i < 5; ++i) {
        // No getter answers -7, so one that returned S_OK without writing its result would be
        // noticed.
        std::int32_t value = -7;
        EXPECT_EQ((options->*gets[i])(&value), S_OK);
        EXPECT_EQ(value, defaults[i]) << i;
        EXPECT_EQ((options->*gets[i])(nullptr), E_INVALIDARG);
    }
    // Late bound, as a script sets it: 2 reads back as 1.
    const wchar_t* name = L"overwriteallow";
    DISPID id = 0;
    ASSERT_EQ(options->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    automation::Variant two = automation::Variant::ofI4(2);
    const DISPID putId = DISPID_PROPERTYPUT;
    // A property put has to name its value with DISPID_PROPERTYPUT, so the one argument is also
    // counted as the one named argument.
    DispParams put{&two, &putId, 1, 1};
    EXPECT_EQ(
        options->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr),
        S_OK);
    DispParams none;
    automation::Variant value;
    EXPECT_EQ(
        options->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr),
        S_OK);
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, 1);
    // A positional put is refused.
    DispParams positional{&two, nullptr, 1, 0};
    EXPECT_EQ(options->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &positional, nullptr, nullptr,
                              nullptr),
              DISP_E_PARAMNOTOPTIONAL);
    options->Release();
}

TEST(AutomationArguments, VariantsConvertByMeaning)
{
    struct In
    {
        const char* what;
        automation::Variant value;
        Kind kind;
        const char* text;
    };
    automation::Variant i1;
    i1.vt = VT_I1;
    i1.cVal = -5;
    automation::Variant ui2;
    ui2.vt = VT_UI2;
    ui2.uiVal = 65535;
    automation::Variant cy;
    cy.vt = VT_CY;
    // Currency counts in ten-thousandths, so this is 1.5. It still converts to Empty, not to a
    // Double.
    cy.cyVal = 15000;
    // The narrow integers widen to Int32, which holds both -5 and 65535. An I4 becomes UInt32 with
    // its bits unchanged, so -1 reads as 4294967295. A null BSTR remains a String, apart from a
    // real Null.
    const In ins[] = {
        {"empty", automation::Variant(), Kind::Empty, ""},
        {"null", automation::Variant::ofNull(), Kind::Null, ""},
        {"I1 sign-extended", i1, Kind::Int32, "-5"},
        {"UI2 zero-extended", ui2, Kind::Int32, "65535"},
        {"I4 -1 as its bits", automation::Variant::ofI4(-1), Kind::UInt32, "4294967295"},
        {"I8", automation::Variant::ofI8(-3), Kind::Int64, "-3"},
        {"UI8", automation::Variant::ofUI8(3), Kind::UInt64, "3"},
        {"R8", automation::Variant::ofR8(2.5), Kind::Double, "2.5"},
        {"BOOL", automation::Variant::ofBool(true), Kind::Bool, "1"},
        {"BSTR", automation::Variant::ofBstr("x"), Kind::String, "x"},
        {"null BSTR", automation::Variant::ofNullBstr(), Kind::String, ""},
        {"CY has no counterpart", cy, Kind::Empty, ""},
        {"error", automation::Variant::missing(), Kind::Empty, ""},
    };
    for (const In& c : ins) {
        const korr::Variant v = toKorrVariant(c.value);
        EXPECT_EQ(v.kind(), c.kind) << c.what;
        // Rows with an empty text check the kind alone.
        if (*c.text) {
            EXPECT_EQ(v.toString(), String(c.text)) << c.what;
        }
    }
    // An integer reader of -1 as unsigned sees -1 again.
    EXPECT_EQ(toKorrVariant(automation::Variant::ofI4(-1)).toInt(), -1);

    struct Out
    {
        const char* what;
        korr::Variant value;
        VarType vt;
    };
    // Width and sign are kept on the way out. An I4 that came in as UInt32 therefore goes back as
    // VT_UI4 and not as VT_I4. A colour leaves as a plain VT_UI4, and bytes have no counterpart
    // and leave as empty.
    const Out outs[] = {
        {"null", korr::Variant(korr::Variant::null), VT_NULL},
        {"empty", korr::Variant(), VT_EMPTY},
        {"bool", korr::Variant(true), VT_BOOL},
        {"int32", korr::Variant(-4), VT_I4},
        {"uint32", korr::Variant(4u), VT_UI4},
        {"colour", korr::Variant::fromRgba(0x11223344), VT_UI4},
        {"int64", korr::Variant(-4ll), VT_I8},
        {"uint64", korr::Variant(4ull), VT_UI8},
        {"double", korr::Variant(1.5), VT_R8},
        {"float", korr::Variant(1.5f), VT_R4},
        {"string", korr::Variant(String("t")), VT_BSTR},
        {"bytes", korr::Variant(korr::Variant::Bytes{'a'}), VT_EMPTY},
    };
    for (const Out& c : outs)
        EXPECT_EQ(toAutomationVariant(c.value).vt, c.vt) << c.what;
    // The automation form of true is -1, all bits set, so a plain 1 would not do.
    EXPECT_EQ(toAutomationVariant(korr::Variant(true)).boolVal, VARIANT_TRUE);
}

TEST(AutomationArguments, DeferredWorkRunsLaterInItsOwnScope)
{
    auto& server = MessageDelegateServer::instance();
    int runs = 0;
    unsigned wordSeen = 0;
    // Starts at a depth that no run reports, so a run that never happened cannot pass for one at
    // depth 0.
    int depthSeen = -1;
    // Captures the locals by reference, so the queue has to be emptied before the test ends.
    const auto work = [&] {
        ++runs;
        wordSeen = gui::wx::fileOptionsWord();
        depthSeen = silentModeDepth();
        return S_OK;
    };
    // Not deferred: now, in the caller's scope.
    EXPECT_EQ(runOrDefer(false, work), S_OK);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(depthSeen, 0);

    // S_OK here means only that the work was queued: the count is still 1 until the events are
    // processed.
    EXPECT_EQ(runOrDefer(true, work, 1u), S_OK);
    EXPECT_EQ(runs, 1);
    server.ProcessPendingEvents();
    EXPECT_EQ(runs, 2);
    // The word handed over with the work is in force when it runs, and the silent scope is one
    // deep, although the call that queued it has long returned.
    EXPECT_EQ(wordSeen, 1u);
    EXPECT_EQ(depthSeen, 1);
    EXPECT_EQ(silentModeDepth(), 0);

    // A target gone before the work runs: skipped.
    bool alive = true;
    // No word is given this time, only the check of the target. It is true when the work is queued
    // and false when its turn comes, so the skip shows that it is asked at the later moment.
    EXPECT_EQ(runOrDefer(true, work, std::nullopt, [&] { return alive; }), S_OK);
    alive = false;
    server.ProcessPendingEvents();
    EXPECT_EQ(runs, 2);
    // Skipped work also leaves the queue and is not kept for another try.
    EXPECT_EQ(server.pendingCount(), 0u);
}

} // namespace korr::automation
