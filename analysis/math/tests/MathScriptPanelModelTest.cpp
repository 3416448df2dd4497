/*
 * Drives the script panel model through a fake editor that keeps text, caret, popup, call tip and
 * error marks in plain fields, so a test can set a state, send one event and read the result. The
 * fixture attaches a provider whose information holds duplicate names, disabled functions and a
 * unit shared by two quantities, which are the cases where the lists differ. Simulated typing
 * changes the fake first and then notifies the model, and the model answers by calling back into
 * the fake. The free functions that scan text for a completion word or a call tip name are checked
 * separately, with tables of texts whose caret stands at the end.
 */
#include "analysis/math/MathScriptPanelModel.h"
#include "analysis/logs/MathInfoProvider.h"
#include "analysis/math/MathScriptLexer.h"
#include "analysis/math/tests/UnitsTestModel.h"
#include "core/units/UnitQuantity.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lumo {
namespace {

// The length comes from the view, so a slice without a terminator converts correctly; the prefix
// lookup in currentCompletion() passes such slices.
korr::String str(std::u16string_view text)
{
    return korr::String::fromUtf16(text.data(), text.size());
}

// A code editor in memory: the popup's current row is the first whose text
// starts with the word typed so far; a character that matches no row leaves
// the row chosen before it.
class FakeEditor : public MathScriptEditor
{
public:
    korr::String text() const override { return str(content); }
    std::int32_t caretPosition() const override { return caret; }
    void setCaretPosition(std::int32_t position) override { caret = position; }
    // Leaves the caret where it was, so the model has to place it after a replacement; the caret
    // checks in the tests depend on this.
    void replaceText(std::int32_t start, std::int32_t end, const korr::String& text) override
    {
        content.replace(std::size_t(start), std::size_t(end - start), text.toUtf16());
    }
    // Uses at(), so a list number outside 0 to 2 throws instead of writing past the three slots.
    void setKeywords(int list, const korr::String& words) override { keywords.at(list) = words; }
    void restyle() override { ++restyles; }
    void showCompletion(std::int32_t start, MathScriptNameList& list) override
    {
        shown = &list;
        wordStart = start;
    }
    bool isCompletionShown() const override { return shown != nullptr; }
    const MathScriptNameList* completionList() const override { return shown; }
    // Needs a shown list and a caret at or behind wordStart, since it reads both without a check.
    std::optional<korr::String> currentCompletion() const override
    {
        const std::u16string typed =
            content.substr(std::size_t(wordStart), std::size_t(caret - wordStart));
        // Tries the whole typed text, then the text without its last character. With "Wa'" typed
        // no row starts with "Wa'", so "Wa" is tried and gives "Water Temp"; this is what lets a
        // closing character accept a row. For an empty word size() - 1 wraps to a huge value,
        // which the length test skips, and the first row is the current one.
        for (std::size_t length : {typed.size(), typed.size() - 1})
            if (length <= typed.size())
                for (const korr::String& row : shown->items())
                    if (row.startsWith(str(std::u16string_view(typed).substr(0, length))))
                        return row;
        return std::nullopt;
    }
    void hideCompletion() override { shown = nullptr; }
    void showCallTip(std::int32_t position, const korr::String& text) override
    {
        tip = text;
        tipAt = position;
    }
    // Only the text is dropped; tipAt keeps the position of the last tip, so check tip before
    // relying on it.
    void hideCallTip() override { tip.reset(); }
    void clearErrorIndicator() override { indicator.clear(); }
    void fillErrorIndicator(std::int32_t start, std::int32_t length) override
    {
        indicator.emplace_back(start, length);
    }

    std::u16string content;
    std::int32_t caret = 0;
    std::vector<korr::String> keywords = std::vector<korr::String>(3);
    int restyles = 0;
    // Not owned. Tests compare this address with the model's lists to tell which one was opened,
    // so the fake must keep the pointer and not a copy.
    MathScriptNameList* shown = nullptr;
    std::int32_t wordStart = 0;
    std::optional<korr::String> tip;
    std::int32_t tipAt = -1;
    // Start and length of the filled ranges, in the order of the calls since the last clear.
    std::vector<std::pair<std::int32_t, std::int32_t>> indicator;
};

using Provider = lumo::testing::FakeMathInfoProvider;

// Builds a quantity whose units use one text for all three of their strings.
korr::units::UnitQuantityData quantity(const wchar_t* id, std::vector<const wchar_t*> units)
{
    korr::units::UnitQuantityData data;
    data.id = id;
    for (const wchar_t* unit : units) {
        data.units.emplace_back(unit, unit, unit, 1.0, 0.0);
        // The reference carries the quantity's id besides the unit's, which keeps the "bar" of
        // pressure apart from the "bar" of ratio.
        data.units.back().id = korr::units::UnitRef(unit, id);
    }
    return data;
}

// Builds the information the fixture shares. The order of quantities and units matters, because
// the unit lists are expected in exactly this order.
MathInfoPtr makeInfo()
{
    auto units = std::make_shared<korr::units::UnitsModel>();
    units->items().push_back(
        std::make_unique<korr::units::UnitQuantity>(quantity(L"pressure", {L"kPa", L"bar"})));
    units->items().push_back(
        std::make_unique<korr::units::UnitQuantity>(quantity(L"temperature", {L"C", L"F"})));
    // The second "bar" is deliberate: a bare [bar] then belongs to two quantities, while
    // [ratio:bar] names one.
    units->items().push_back(
        std::make_unique<korr::units::UnitQuantity>(quantity(L"ratio", {L"%", L"bar"})));
    // Repeated names cover three cases: "Boost" twice with the same quantity, "Dual" with two
    // different ones, and "Mixed" with one entry that has no quantity at all.
    std::vector<MathInfoChannel> channels = {
        {nullptr, "Water Temp", "temperature"},
        {nullptr, "Boost", "pressure"},
        {nullptr, "Boost", "pressure"},
        {nullptr, "Dual", "temperature"},
        {nullptr, "Dual", "pressure"},
        {nullptr, "Mixed", "pressure"},
        {nullptr, "Mixed", ""},
        {nullptr, "Mixed", "temperature"},
    };
    MathLibrary library;
    library.functions().emplace_back("clampx", "clampx(a, lo, hi)", 3, "Limits a.");
    library.functions().emplace_back("clampx", "clampx(old)", 1, "Gone.");
    // Acts on the entry appended last, so it must directly follow its emplace_back. Here it
    // disables the middle one of three "clampx" overloads; the outer two stay enabled.
    library.functions().back().enabled = 0;
    library.functions().emplace_back("clampx", "clampx(a)", 1, "");
    library.functions().emplace_back("hiddenfn", "hiddenfn(a)", 1, "");
    library.functions().back().enabled = 0;
    auto* info = new MathInfo(std::move(units), std::move(channels), &library);
    info->symbols().push_back(MathConstant{"Gain", {}, ""});
    return MathInfoPtr(info);
}

class MathScriptPanelModelTest : public ::testing::Test
{
protected:
    // The information is set before the provider is attached, because attaching fills the keyword
    // lists at once and no change is signalled here.
    MathScriptPanelModelTest()
    {
        provider.info = makeInfo();
        model.setMathInfoProvider(&provider);
    }

    // Puts text in place without telling the model, so no completion or call tip logic runs. A
    // popup or tip from an earlier step stays.
    void setText(std::u16string_view text)
    {
        editor.content = text;
        editor.caret = std::int32_t(text.size());
    }
    // Inserts the character and moves the caret before the notification, so the model sees the
    // text as it is after the key. The caret is read anew for each character, since accepting a
    // completion may have moved it.
    void type(std::u16string_view text)
    {
        for (char16_t ch : text) {
            editor.content.insert(std::size_t(editor.caret), 1, ch);
            ++editor.caret;
            model.characterAdded(ch);
        }
    }
    // Gives an empty result both when no popup is shown and when its list is empty; tests that
    // care check the popup itself as well.
    std::vector<std::string> shownRows() const
    {
        std::vector<std::string> rows;
        if (editor.shown)
            for (const korr::String& row : editor.shown->items())
                rows.push_back(row.toUtf8());
        return rows;
    }

    // Declared before the model, which is constructed with a reference to it.
    FakeEditor editor;
    MathScriptPanelModel model{editor};
    Provider provider;
};

using Rows = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Keyword lists
// ---------------------------------------------------------------------------

TEST_F(MathScriptPanelModelTest, KeywordListsHoldEnabledFunctionsConstantsAndSpecialNames)
{
    // Names are separated by spaces and the last one is followed by a space too, so searching for
    // "clampx " finds the name with its end.
    const std::string functions = editor.keywords[0].toUtf8();
    EXPECT_NE(functions.find("clampx "), std::string::npos);
    EXPECT_EQ(functions.find("hiddenfn"), std::string::npos);
    EXPECT_EQ(functions.back(), ' ');
    // The added leading space lets " Gain " match as a whole word even if it is the first name in
    // the list.
    EXPECT_NE((" " + editor.keywords[1].toUtf8()).find(" Gain "), std::string::npos);
    EXPECT_EQ(editor.keywords[2], korr::String("W X Y Z w x y z"));
    EXPECT_EQ(editor.keywords[0], model.keywords(0));

    // The lists style the text as the lexer reads them.
    const MathScriptLexer lexer(model.keywords(0), model.keywords(1), model.keywords(2));
    // The indices below are word starts: "clampx" at 0, "hiddenfn" at 7, "Gain" at 16 and "x" at
    // 21. The disabled function is in no list, so it is styled as an ordinary identifier.
    const auto styles = lexer.style(u"clampx hiddenfn Gain x");
    EXPECT_EQ(styles[0], MathScriptStyle::FunctionName);
    EXPECT_EQ(styles[7], MathScriptStyle::Identifier);
    EXPECT_EQ(styles[16], MathScriptStyle::ConstantName);
    EXPECT_EQ(styles[21], MathScriptStyle::SpecialName);
}

TEST_F(MathScriptPanelModelTest, RefreshesOnTheProvidersChangeUntilItIsReplaced)
{
    int refreshed = 0;
    // Connected after the fixture has attached its provider, so that first refresh isn't counted.
    model.keywordsRefreshed.connect([&] { ++refreshed; });
    const int restyles = editor.restyles;

    // Losing the information empties the function and constant lists, but the special names don't
    // depend on it and stay.
    provider.info = MathInfoPtr();
    provider.mathInfoChanged();
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(editor.restyles, restyles + 1);
    EXPECT_TRUE(editor.keywords[0].empty());
    EXPECT_TRUE(editor.keywords[1].empty());
    EXPECT_EQ(editor.keywords[2], korr::String("W X Y Z w x y z"));

    Provider other;
    other.info = makeInfo();
    model.setMathInfoProvider(&other);
    EXPECT_EQ(refreshed, 2);
    EXPECT_FALSE(editor.keywords[0].empty());
    // The replaced provider must no longer be heard, so the count stays at 2.
    provider.mathInfoChanged();
    EXPECT_EQ(refreshed, 2);

    // Detaching is itself a refresh, which clears the lists. It also ends the model's link to the
    // local provider before that goes out of scope.
    model.setMathInfoProvider(nullptr);
    EXPECT_EQ(refreshed, 3);
    EXPECT_TRUE(editor.keywords[0].empty());
    EXPECT_FALSE(model.mathInfo());
    other.mathInfoChanged();
    EXPECT_EQ(refreshed, 3);
}

// ---------------------------------------------------------------------------
// Completion context
// ---------------------------------------------------------------------------

struct ContextCase
{
    const char16_t* text;
    // Selects the kind passed in as the starting value: Identifier for an explicit request, None
    // otherwise. It remains the result where the scan finds nothing that decides the kind.
    bool isExplicit;
    CompletionKind kind;
    // Equals the text length, that is the caret, when there is no word before the caret.
    std::int32_t wordStart;
    const char16_t* word;
};

// Must stand in the namespace of ContextCase for GoogleTest to find it. The suffix tells apart
// cases that have the same text.
void PrintTo(const ContextCase& c, std::ostream* os)
{
    *os << str(c.text).toUtf8() << (c.isExplicit ? " (explicit)" : "");
}

class CompletionContextTest : public ::testing::TestWithParam<ContextCase>
{};

TEST_P(CompletionContextTest, ScansBackFromTheCaret)
{
    const ContextCase& c = GetParam();
    const std::u16string_view text = c.text;
    const CompletionContext context =
        mathCompletionContext(text, std::int32_t(text.size()),
                              c.isExplicit ? CompletionKind::Identifier : CompletionKind::None);
    EXPECT_EQ(context.kind, c.kind);
    EXPECT_EQ(context.wordStart, c.wordStart);
    EXPECT_EQ(str(mathCompletionWord(text, context)), str(c.word));
}

// In "# it's\n'" the apostrophe of the comment is the first quote, so the last one counts as
// closing and the passed kind is returned with the caret, 8. In "speed [k m" the scan passes the
// space inside the unit and stops at the bracket at 6, so the word starts at 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompletionContextTest,
    ::testing::Values(
        // A quote opens a name after an even number of quotes, those in
        // comments included.
        ContextCase{u"'", false, CompletionKind::ChannelName, 1, u""},
        ContextCase{u"'a' + '", false, CompletionKind::ChannelName, 7, u""},
        ContextCase{u"'Wa", false, CompletionKind::ChannelName, 1, u"Wa"},
        ContextCase{u"'a'", false, CompletionKind::None, 3, u""},
        ContextCase{u"# it's\n'", false, CompletionKind::None, 8, u""},
        ContextCase{u"# it's\n'", true, CompletionKind::Identifier, 8, u""},
        // Letters, '_' and ':' make a word; a digit or another character stops.
        ContextCase{u"x1", true, CompletionKind::Identifier, 2, u""},
        ContextCase{u"a + my_f", false, CompletionKind::Identifier, 4, u"my_f"},
        ContextCase{u"pressure:k", true, CompletionKind::Identifier, 0, u"pressure:k"},
        ContextCase{u"3 ", false, CompletionKind::None, 2, u""},
        ContextCase{u"", true, CompletionKind::Identifier, 0, u""},
        // A bracket asks for a unit.
        ContextCase{u"x[", false, CompletionKind::Unit, 2, u""},
        ContextCase{u"speed [k m", false, CompletionKind::Unit, 7, u"k m"}));

// The kind decides where reading ends: a channel name runs on over the space to its quote, while
// an identifier stops at the space.
TEST(MathCompletionWord, ReadsForwardsByTheKind)
{
    const std::u16string text = u"'Water Temp' + x2 y [km/h]";
    EXPECT_EQ(str(mathCompletionWord(text, {CompletionKind::ChannelName, 1})), str(u"Water Temp"));
    EXPECT_EQ(str(mathCompletionWord(text, {CompletionKind::Identifier, 1})), str(u"Water"));
    EXPECT_EQ(str(mathCompletionWord(text, {CompletionKind::Identifier, 15})), str(u"x2"));
    // Position 16 is the "2" of "x2". A digit may continue an identifier but not begin one, so the
    // word is empty here, though reading from 15 gives "x2".
    EXPECT_EQ(str(mathCompletionWord(text, {CompletionKind::Identifier, 16})), str(u""));
    EXPECT_EQ(str(mathCompletionWord(text, {CompletionKind::Unit, 21})), str(u"km/h"));
    // A start beyond the end of the text yields an empty word.
    EXPECT_EQ(str(mathCompletionWord(text, {CompletionKind::Unit, 400})), str(u""));
}

// ---------------------------------------------------------------------------
// Completion lists and what acceptance inserts
// ---------------------------------------------------------------------------

TEST_F(MathScriptPanelModelTest, QuoteOpensTheChannelListAndTheClosingQuoteAcceptsOnce)
{
    type(u"1 + '");
    ASSERT_EQ(editor.shown, &model.channelNames());
    EXPECT_EQ(editor.wordStart, 5);
    // Names come sorted and once each, although "Boost" is there twice and "Mixed" three times.
    EXPECT_EQ(shownRows(), (Rows{"Boost", "Dual", "Mixed", "Water Temp"}));

    // The quote is already in the text when the model is told, giving "1 + 'Wa'". Accepting
    // replaces the word and leaves a single closing quote, with the caret behind it: 5 units
    // before the name, 10 for the name and 1 for the quote make 16.
    type(u"Wa'");
    EXPECT_EQ(str(editor.content), str(u"1 + 'Water Temp'"));
    EXPECT_EQ(editor.caret, 16);
    EXPECT_FALSE(editor.isCompletionShown());
}

TEST_F(MathScriptPanelModelTest, BracketOffersTheUnitsOfWhatStandsBeforeIt)
{
    struct Case
    {
        const char16_t* before;
        Rows units;
    };
    // "bar" appears twice because two quantities have it; the list isn't reduced to distinct
    // names.
    const Rows all{"kPa", "bar", "C", "F", "%", "bar"};
    const Case cases[] = {
        {u"'Boost'", {"kPa", "bar"}},
        {u"'Dual'", {"kPa", "bar", "C", "F"}}, // in the system's order
        {u"'Mixed'", all},                     // one of that name has no quantity
        {u"'Nobody'", all},
        {u"x + [F][", {"C", "F"}},               // the quantity of the unit before
        {u"[bar][", {"kPa", "bar", "%", "bar"}}, // every quantity holding it
        {u"[ratio:bar][", {"%", "bar"}},
        {u"x[", all},
        {u"[", all},
    };
    for (const Case& c : cases) {
        setText(c.before);
        // setText() leaves the popup of the previous case open, and that would make this case pass
        // or accept a row wrongly.
        editor.shown = nullptr;
        // Texts that already end in a bracket are only announced, as if it had just been typed;
        // typing it again would give a second one.
        if (editor.content.back() != u'[')
            type(u"[");
        else
            model.characterAdded(u'[');
        EXPECT_EQ(editor.shown, &model.unitNames()) << str(c.before).toUtf8();
        EXPECT_EQ(shownRows(), c.units) << str(c.before).toUtf8();
    }
}

TEST_F(MathScriptPanelModelTest, ClosingBracketAcceptsTheUnit)
{
    // Passes through two popups: the closing quote accepts "Boost" from the channels, then the
    // bracket opens the units, where "b" selects "bar" and not "kPa".
    type(u"'Boost'[b");
    type(u"]");
    EXPECT_EQ(str(editor.content), str(u"'Boost'[bar]"));
    EXPECT_EQ(editor.caret, 12);
    EXPECT_FALSE(editor.isCompletionShown());
}

TEST_F(MathScriptPanelModelTest, ParenthesisAcceptsTheIdentifierAndStaysBehindIt)
{
    setText(u"1 + cla");
    EXPECT_TRUE(model.keyDown(32, true));
    ASSERT_EQ(editor.shown, &model.identifiers());
    EXPECT_EQ(editor.wordStart, 4);
    const Rows rows = shownRows();
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    // Finding no equal neighbours proves that there are no duplicates only because the rows were
    // just shown to be sorted. "hiddenfn" is expected below although it is disabled: completion
    // offers it, while the keyword list leaves it out.
    EXPECT_EQ(std::adjacent_find(rows.begin(), rows.end()), rows.end());
    for (const char* name : {"Gain", "clampx", "hiddenfn"})
        EXPECT_NE(std::find(rows.begin(), rows.end(), name), rows.end()) << name;

    // "cla(" matches no row, so "cla" selects "clampx"; the word from 4 is replaced and the
    // parenthesis kept, which puts the caret at 4 + 6 + 1 = 11.
    type(u"(");
    EXPECT_EQ(str(editor.content), str(u"1 + clampx("));
    EXPECT_EQ(editor.caret, 11);
    EXPECT_FALSE(editor.isCompletionShown());
    // The call tip of the enabled overloads follows at once.
    ASSERT_TRUE(editor.tip);
    // The disabled "clampx(old)" is left out, a blank line separates the overloads, and an empty
    // description adds nothing after the signature.
    EXPECT_EQ(*editor.tip, korr::String("clampx(a, lo, hi)\n\nLimits a.\n\nclampx(a)\n"));
}

TEST_F(MathScriptPanelModelTest, ExplicitRequestAfterADigitOffersEveryIdentifier)
{
    setText(u"x1");
    EXPECT_TRUE(model.keyDown(32, true));
    ASSERT_EQ(editor.shown, &model.identifiers());
    // The digit stops the backward scan, so the word begins at the caret and is empty, and "x1"
    // doesn't narrow the list.
    EXPECT_EQ(editor.wordStart, 2);
    // A false result means the key wasn't handled: the request needs both code 32 and a true
    // second argument.
    EXPECT_FALSE(model.keyDown(32, false));
    EXPECT_FALSE(model.keyDown('A', true));
}

TEST_F(MathScriptPanelModelTest, ChosenRowsInsertByTheirList)
{
    setText(u"a + 'Bo");
    model.updateCompletion(false);
    // The address of the list decides what is inserted. A channel name also gets its closing
    // quote, an identifier replaces just the word, and a list the model doesn't own changes
    // nothing.
    model.completionChosen(&model.channelNames(), "Boost");
    EXPECT_EQ(str(editor.content), str(u"a + 'Boost'"));
    EXPECT_EQ(editor.caret, 11);

    setText(u"ab");
    model.updateCompletion(true);
    model.completionChosen(&model.identifiers(), "abs");
    EXPECT_EQ(str(editor.content), str(u"abs"));

    MathScriptNameList other;
    model.completionChosen(&other, "zzz");
    EXPECT_EQ(str(editor.content), str(u"abs"));
}

TEST_F(MathScriptPanelModelTest, NothingIsOfferedWithoutProviderOrAtTheStart)
{
    setText(u"");
    model.updateCompletion(false);
    EXPECT_FALSE(editor.isCompletionShown());

    model.setMathInfoProvider(nullptr);
    setText(u"x + '");
    model.updateCompletion(false);
    // The key still counts as handled without a provider, though no popup opens.
    EXPECT_TRUE(model.keyDown(32, true));
    EXPECT_FALSE(editor.isCompletionShown());
}

TEST_F(MathScriptPanelModelTest, LineFeedTakesTheIndentationOfTheLineBefore)
{
    struct Case
    {
        const char16_t* before;
        const char16_t* after;
        std::int32_t caret;
    };
    // Only the line just ended counts: after "  a\nb" nothing is added, since "b" has no
    // indentation. Tabs and spaces are copied as they are, so "\t x\n\t y" grows from 7 units to
    // 10.
    const Case cases[] = {
        {u"  a", u"  a\n  ", 6},
        {u"\t x\n\t y", u"\t x\n\t y\n\t ", 10},
        {u"a", u"a\n", 2},
        {u"  a\nb", u"  a\nb\n", 6},
    };
    for (const Case& c : cases) {
        setText(c.before);
        editor.tip = korr::String("kept");
        type(u"\n");
        EXPECT_EQ(str(editor.content), str(c.after)) << str(c.before).toUtf8();
        EXPECT_EQ(editor.caret, c.caret) << str(c.before).toUtf8();
        EXPECT_TRUE(editor.tip) << "a line feed leaves the call tip";
    }
}

// ---------------------------------------------------------------------------
// Call tips
// ---------------------------------------------------------------------------

struct CallTipCase
{
    const char16_t* text;
    const char16_t* name; // null: none
};

void PrintTo(const CallTipCase& c, std::ostream* os)
{
    *os << str(c.text).toUtf8();
}

class CallTipNameTest : public ::testing::TestWithParam<CallTipCase>
{};

// Closed groups are skipped on the way back, so "f(g(1, (2)), " gives "f". A closed bracket also
// hides an open parenthesis inside it, as in "f(x [a(b] ". An open bracket ends the search, so
// "f(x [a" gives no name rather than "f".
TEST_P(CallTipNameTest, FindsTheInnermostOpenArgumentList)
{
    const std::u16string_view text = GetParam().text;
    const auto name = mathCallTipName(text, std::int32_t(text.size()));
    // The name is dereferenced only in the failure message, which GoogleTest evaluates just when
    // the check fails, so it holds a value there.
    if (!GetParam().name)
        EXPECT_FALSE(name) << str(*name).toUtf8();
    else
        EXPECT_EQ(str(name.value_or(u"<none>")), str(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CallTipNameTest,
    ::testing::Values(CallTipCase{u"abs(x", u"abs"}, CallTipCase{u"abs(x) + ", nullptr},
                      CallTipCase{u"f(g(1, (2)), ", u"f"}, CallTipCase{u"f  (x", u"f"},
                      CallTipCase{u"f(x [a(b] ", u"f"}, CallTipCase{u"f(x [a(b", u"a"},
                      CallTipCase{u"f(x [a", nullptr}, CallTipCase{u"(x", nullptr},
                      CallTipCase{u"+ (x", nullptr}, CallTipCase{u"x)", nullptr},
                      CallTipCase{u"x]", nullptr}, CallTipCase{u"_f2(", u"_f2"}));

TEST_F(MathScriptPanelModelTest, CallTipShowsEnabledOverloadsAndHidesOnceTheGroupCloses)
{
    type(u"clampx(x");
    ASSERT_TRUE(editor.tip);
    EXPECT_EQ(*editor.tip, korr::String("clampx(a, lo, hi)\n\nLimits a.\n\nclampx(a)\n"));
    // The tip is placed at the caret behind "x", not at the parenthesis at 6.
    EXPECT_EQ(editor.tipAt, 8);

    type(u") + ");
    EXPECT_FALSE(editor.tip);

    // A name without enabled functions leaves the tip as it was.
    type(u"hiddenfn");
    // Set by hand as a marker: if the model showed or hid a tip for "hiddenfn", the text would
    // change or vanish.
    editor.tip = korr::String("kept");
    type(u"(");
    ASSERT_TRUE(editor.tip);
    EXPECT_EQ(*editor.tip, korr::String("kept"));

    // While the completion popup is shown there is no call tip.
    type(u"'");
    ASSERT_TRUE(editor.isCompletionShown());
    editor.tip = korr::String("kept");
    model.updateCallTip();
    EXPECT_FALSE(editor.tip);
}

TEST(MathCallTipText, IsEmptyWithoutInformation)
{
    // Null information is accepted and gives an empty text, not an error.
    EXPECT_TRUE(mathCallTipText(nullptr, "abs").empty());
}

// ---------------------------------------------------------------------------
// Marks and hover texts
// ---------------------------------------------------------------------------

TEST_F(MathScriptPanelModelTest, ErrorsStaySortedByStartAndAreMarked)
{
    // Starts are added out of order, and equal starts with the longer range first. The expected
    // order shows that length plays no part: marks with the same start stay in the order they were
    // added.
    model.addError(10, 2, "c");
    model.addError(2, 3, "a");
    model.addError(10, 1, "d");
    model.addError(2, 1, "b");
    std::vector<std::string> order;
    for (const ScriptMark& mark : model.errors())
        order.push_back(mark.text.toUtf8());
    EXPECT_EQ(order, (Rows{"a", "b", "c", "d"}));
    // The ranges match the sorted order and not the order of adding, so the model has to clear the
    // indicator and fill it again when a mark goes in between others.
    EXPECT_EQ(editor.indicator, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                                    {2, 3}, {2, 1}, {10, 2}, {10, 1}}));
    model.clearErrors();
    EXPECT_TRUE(model.errors().empty());
    EXPECT_TRUE(editor.indicator.empty());
}

TEST_F(MathScriptPanelModelTest, HoverShowsTheErrorAnEmptyLineAndTheNote)
{
    // Ranges include their start but not their end: the first error covers 4 to 7, the second only
    // 5, and the notes 0 to 5. At 5 the first error and the first note win, joined by an empty
    // line; at 8 nothing is left.
    model.addError(4, 4, "Expected ')'");
    model.addError(5, 1, "second error");
    model.addAnnotation(0, 6, "Boost in kPa");
    model.addAnnotation(0, 6, "second note");
    struct Case
    {
        std::int32_t position;
        const char* text;
    };
    const Case cases[] = {
        {5, "Expected ')'\n\nBoost in kPa"},
        {3, "Boost in kPa"},
        {7, "Expected ')'"},
        {8, ""},
        {-1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.hoverText(c.position), korr::String(c.text)) << c.position;

    model.dwellStart(5);
    ASSERT_TRUE(editor.tip);
    EXPECT_EQ(editor.tipAt, 5);
    model.dwellEnd();
    EXPECT_FALSE(editor.tip);
    // A position without a text shows no tip, and neither does a dwell without a position.
    model.dwellStart(8);
    EXPECT_FALSE(editor.tip);
    model.dwellStart(std::nullopt);
    EXPECT_FALSE(editor.tip);

    // Notes and errors are cleared independently, so both errors remain.
    model.clearAnnotations();
    EXPECT_EQ(model.hoverText(3), korr::String());
    EXPECT_EQ(model.errors().size(), 2u);
}

} // namespace
} // namespace lumo
