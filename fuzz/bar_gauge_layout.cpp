// Arbitrary bytes, read as UTF-8 XML, as the bar gauge's part of a layout:
// its properties (the scale's ends, ticks and label font, the direction,
// the value flag and the label decimals) and its limits element, read
// through the bar's own property definitions into a stand-in for the view.
// Bad XML ends in an exception of the korr family. Whatever reads keeps the
// scale's numbers finite and within their bounds (BarScale.h), the
// direction one of the two, the decimals within -1 to 14; the bar lays out
// with a bounded tick count and a fill inside the bar for any value the
// limits hold; what is written again reads back to the same settings (to
// the six significant digits of the stored numbers).
// (The bar keeps no texts of its own: its title is the common view part.)
#include "app/calmodel/ParamEntry.h"
#include "app/dashboard/gauges/BarScale.h"
#include "app/gauges_model/BarLayout.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/GuardedObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace txcore;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// What the view's properties reach: its appearance and its scale.
class StandIn : public korr::GuardedObject
{
public:
    Orientation orientation() const { return look.orientation(); }
    void setOrientation(Orientation value) { look.setOrientation(value); }
    bool displayValue() const { return look.displayValue(); }
    void setDisplayValue(bool on) { look.setDisplayValue(on); }
    int labelDecimals() const { return look.labelDecimals(); }
    void setLabelDecimals(int n) { look.setLabelDecimals(n); }
    BarScale& scale() { return bar; }
    korr::ParamEntry* limits() { return &entry; }
    void setLimits(korr::ParamEntry*) {}

    BarAppearance look;
    BarScale bar;
    korr::ParamEntry entry;

    StandIn()
    {
        entry.flags = korr::ParamEntry::OffersViewRange | korr::ParamEntry::OffersAlarmRange |
                       korr::ParamEntry::ViewRangeAlwaysEnabled;
    }
};

void transfer(korr::Archive& archive, StandIn& bar)
{
    korr::PropertyModel model;
    defineBarProperties(model, &bar);
    {
        korr::ArchiveElement properties(L"properties", archive);
        if (properties.entered())
            model.serialize(archive);
    }
    bar.entry.serializeLimits(archive);
}

void read(const korr::String& text, StandIn& bar)
{
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    korr::ArchiveElement window(L"window", in);
    if (window.entered())
        transfer(in, bar);
}

korr::String write(StandIn& bar)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement window(L"window", out);
        transfer(out, bar);
    }
    korr::String text;
    out.writeToString(text, false);
    return text;
}

// Equal as far as the stored text's six significant digits tell.
bool near(double a, double b)
{
    return a == b || std::fabs(a - b) <= 1e-5 * std::max(std::fabs(a), std::fabs(b));
}

bool inside(const BarRect& part, const BarRect& whole)
{
    if (part.width <= 0 || part.height <= 0)
        return true;
    return part.x >= whole.x && part.y >= whole.y && part.x + part.width <= whole.x + whole.width &&
           part.y + part.height <= whole.y + whole.height;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    StandIn bar;
    try {
        read(text, bar);
    } catch (const korr::Exception&) {
        return 0;
    }
    const BarScale& scale = bar.bar;
    require(std::isfinite(scale.minimum()) && std::isfinite(scale.maximum()));
    require(scale.labelFontSize() >= BarScale::kMinFontPixels &&
            scale.labelFontSize() <= BarScale::kMaxFontPixels);
    require(scale.majorTicks() >= 0 && scale.majorTicks() <= kMaxMajorTicks);
    require(bar.orientation() == Orientation::Vertical ||
            bar.orientation() == Orientation::Horizontal);
    require(bar.labelDecimals() >= -1 && bar.labelDecimals() <= 14);

    for (const bool horizontal : {false, true}) {
        BarLayoutInput in;
        in.clientWidth = horizontal ? 300 : 100;
        in.clientHeight = horizontal ? 100 : 300;
        in.horizontal = horizontal;
        in.displayValue = bar.displayValue();
        in.textHeight = 12;
        in.digitsWidth = 28;
        in.digitsHeight = 12;
        in.minimum = scale.minimum();
        in.maximum = scale.maximum();
        in.majorTicks = scale.majorTicks();
        const int decimals = bar.labelDecimals();
        in.labelWidth = [decimals](double value) {
            return int(formatGaugeNumber(value, decimals).size()) * 7;
        };
        const BarLayout layout = layoutBar(in);
        require(layout.ticks.size() <= std::size_t(kMaxMajorTicks));
        require(layout.barRect.width >= 1 && layout.barRect.height >= 1);
        require(layout.zero >= -1 && layout.zero <= 2);
        require(barGradientStrips(layout.barRect.width, layout.barRect.height, horizontal,
                                  layout.zero)
                    .size() <= 2);
        for (const korr::LimitRange* range : {&bar.entry.alarmRange, &bar.entry.viewRange})
            for (const vellora::Var* limit : {&range->lower, &range->upper}) {
                const double f = barClampedFraction(limit->toDouble(), in.minimum, in.maximum,
                                                    nullptr);
                require(inside(barFillRect(layout.barRect, horizontal, f, layout.zero),
                               layout.barRect));
            }
    }

    // What is written reads back to the same settings.
    StandIn again;
    read(write(bar), again);
    require(near(again.bar.minimum(), scale.minimum()) &&
            near(again.bar.maximum(), scale.maximum()));
    require(again.bar.majorTicks() == scale.majorTicks());
    require(again.orientation() == bar.orientation());
    require(again.displayValue() == bar.displayValue());
    require(again.labelDecimals() == bar.labelDecimals());
    require(near(again.bar.labelFontSize(), scale.labelFontSize()));
    return 0;
}
