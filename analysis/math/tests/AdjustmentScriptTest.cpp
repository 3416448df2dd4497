// The scripts of adjustment settings, character for character, and the key
// text that stands for a base name the language cannot quote.
#include "analysis/math/AdjustmentScript.h"

#include "analysis/logdata/testsupport/MemoryLogSource.h"
#include "analysis/math/tests/MathTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace adjustmentscripttest {

using namespace lumo;
using korr::TypedNumber;

// A minimal adjustment on the given base: both flags set and zero taps, so a case sees a taps
// argument only if it asks for one.
LogChannelInfoPtr adjustment(const char* base)
{
    LogChannelInfoPtr d = LogChannelInfo::create();
    d->flags |= LogChannelInfoFields::kMathChannel | LogChannelInfoFields::kAdjustment;
    d->baseChannel = base;
    d->filterTaps = 0;
    return d;
}

TEST(AdjustmentScript, SettingsBecomeTheScript)
{
    // Each case changes the default description on base B through set and names the exact script
    // expected.
    struct Case
    {
        const char* what;
        std::function<void(LogChannelInfo&)> set;
        const char* script;
    };
    const Case cases[] = {
        {"offset, declick and low pass",
         [](LogChannelInfo& d) {
             // All stages at once show the nesting: the offset is added to the quoted base first,
             // declick wraps that sum, and the filter wraps the declick call.
             d.baseChannel = "Oil";
             d.offset = TypedNumber::fromDouble(2.5);
             d.declickType = LogChannelDeclickType::Declick;
             d.declickThreshold = TypedNumber::fromDouble(0.5);
             d.declickMaxWidth = 10;
             d.filterType = LogChannelFilterType::Lowpass;
             d.filterLowHz = 12.5;
             d.filterTaps = 31;
         },
         "filter_lp(declick('Oil' + 2.5,0.5,10),12.5,31)"},
        {"the base alone", [](LogChannelInfo&) {}, "'B'"},
        {"no base", [](LogChannelInfo& d) { d.baseChannel = ""; }, ""},
        {"an offset of type 0 adds nothing",
         [](LogChannelInfo& d) { d.offset = TypedNumber(5, 0); }, "'B'"},
        {"negative and integer offsets",
         [](LogChannelInfo& d) { d.offset = TypedNumber::fromDouble(-1.25); }, "'B' + -1.25"},
        {"an integer offset", [](LogChannelInfo& d) { d.offset = TypedNumber::fromInt64(-3); },
         "'B' + -3"},
        {"a whole real offset", [](LogChannelInfo& d) { d.offset = TypedNumber::fromDouble(5.0); },
         "'B' + 5"},
        {"an integer threshold prints without a point",
         [](LogChannelInfo& d) {
             d.declickType = LogChannelDeclickType::Declick;
             d.declickThreshold = TypedNumber::fromInt64(3);
             d.declickMaxWidth = 10;
         },
         "declick('B',3,10)"},
        {"band pass without taps",
         [](LogChannelInfo& d) {
             // Taps stay at 0 from the helper, so the call ends after the two frequencies instead
             // of passing a 0.
             d.filterType = LogChannelFilterType::Bandpass;
             d.filterLowHz = 10;
             d.filterHighHz = 20;
         },
         "filter_bp('B',10,20)"},
        {"band pass with taps",
         [](LogChannelInfo& d) {
             d.filterType = LogChannelFilterType::Bandpass;
             d.filterLowHz = 10;
             d.filterHighHz = 20;
             d.filterTaps = 31;
         },
         "filter_bp('B',10,20,31)"},
        {"band stop: six significant digits",
         [](LogChannelInfo& d) {
             // 123456.7 has seven digits and is rounded to 123457, while 1e-7 is printed with a
             // two-digit exponent.
             d.filterType = LogChannelFilterType::Bandstop;
             d.filterLowHz = 1e-7;
             d.filterHighHz = 123456.7;
             d.filterTaps = 51;
         },
         "filter_bs('B',1e-07,123457,51)"},
        {"high pass",
         [](LogChannelInfo& d) {
             // High pass takes its single frequency from filterLowHz, the same field low pass
             // uses.
             d.filterType = LogChannelFilterType::Highpass;
             d.filterLowHz = 0.5;
         },
         "filter_hp('B',0.5)"},
        {"averaging",
         [](LogChannelInfo& d) {
             // Averaging has no frequency argument; the taps follow the expression directly.
             d.filterType = LogChannelFilterType::Average;
             d.filterTaps = 5;
         },
         "filter_avg('B',5)"},
        {"gaussian", [](LogChannelInfo& d) { d.filterType = LogChannelFilterType::Gaussian; },
         "filter_gaussian('B')"},
        {"an unknown filter leaves the expression",
         [](LogChannelInfo& d) { d.filterType = static_cast<LogChannelFilterType>(7); }, "'B'"},
        {"a blank in the base name is quoted as it is",
         [](LogChannelInfo& d) { d.baseChannel = "Oil Temp [C]"; }, "'Oil Temp [C]'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogChannelInfoPtr d = adjustment("B");
        // A leftover script makes the "no base" case meaningful: the result must be overwritten
        // with an empty text, not merely left alone.
        d->script = "old";
        c.set(*d);
        buildAdjustmentScript(*d);
        EXPECT_EQ(d->script.toStdString(), c.script);
    }

    // A description that is no adjustment keeps its script.
    LogChannelInfoPtr plain = adjustment("B");
    // Only the adjustment flag is removed. The base B is still set, so a build that ignored the
    // flag would replace the script with 'B'.
    plain->flags &= ~LogChannelInfoFields::kAdjustment;
    plain->script = "'A' * 2";
    buildAdjustmentScript(*plain);
    EXPECT_EQ(plain->script.toStdString(), "'A' * 2");
}

TEST(AdjustmentScript, AnUnquotableBaseNameIsWrittenAsItsKeyText)
{
    // Blanks, brackets and # can stand between quotes; an apostrophe or a letter outside ASCII
    // cannot.
    EXPECT_TRUE(isQuotableChannelName("Oil Temp [C] #1"));
    EXPECT_FALSE(isQuotableChannelName("Driver's seat"));
    EXPECT_FALSE(isQuotableChannelName(korr::String(L"\u00d6l")));

    // A quote in the name would end the reference and let the rest of the
    // name be read as script.
    test::MemoryLog log;
    // Put between quotes as it stands, this name would read 'x' * 0 + 'y', an expression on the
    // second channel. With the offset of 1 it would give 5, 6, 7 from y instead of 2, 3, 4 from
    // the intended channel.
    log.addEvenly("x' * 0 + 'y", "", 10'000'000, {1, 2, 3});
    log.addEvenly("y", "", 10'000'000, {4, 5, 6});
    const LogDataSourcePtr source = mathtest::openMemorySource(log);
    const LogChannelPtr base = source->channelByName("x' * 0 + 'y");
    ASSERT_TRUE(base);

    LogChannelInfoPtr d = adjustment("x' * 0 + 'y");
    d->offset = TypedNumber::fromInt64(1);
    // The source is needed to find the channel by its name and take its key text.
    buildAdjustmentScript(*d, source.get());
    EXPECT_EQ(d->script, "'" + base->keyText() + "' + 1");
    // The key text has to lead back to the very same channel, or the script would refer to
    // something else.
    EXPECT_EQ(source->channelByName(base->keyText()), base);

    // Without a source that knows the channel there is nothing to name.
    buildAdjustmentScript(*d);
    // The script built above is cleared too, so no stale reference survives a failed build.
    EXPECT_EQ(d->script.toStdString(), "");
    // This name is also unquotable, but the log holds no such channel, so having a source does not
    // help.
    d->baseChannel = "missing's";
    buildAdjustmentScript(*d, source.get());
    EXPECT_EQ(d->script.toStdString(), "");
    // The base text passed in is quoted and used in place of baseChannel, which still holds the
    // missing name; the offset of 1 set earlier still applies.
    EXPECT_EQ(adjustmentScript(*d, "~{00}").toStdString(), "'~{00}' + 1");
}

} // namespace adjustmentscripttest
