// Arbitrary bytes, read as UTF-8 XML, as the tachometer style a layout or a
// workspace holds ("tabs" with "gauge_tacho"), read into the global style of
// a factory, global and tachometer chain. Bad XML ends in an exception of the
// korr family. Whatever reads keeps every number of the tachometer's style
// finite and within its bounds (TachoStyle.h), the layout finite with tick
// counts bounded, and the dial paints on a small canvas; the style written
// again reads back to the same numbers.
#include "app/gauges_model/TachoLayout.h"
#include "app/gauges_model/TachoPainter.h"
#include "app/gauges_model/TachoStyle.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "gui/graphics/AggCanvas.h"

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

void read(const korr::String& text, TachoStyle& style)
{
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    korr::ArchiveElement tabs(L"tabs", in);
    if (tabs.entered())
        transferDocumentTachoStyle(in, style);
}

korr::String write(TachoStyle& style)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement tabs(L"tabs", out);
        transferDocumentTachoStyle(out, style);
    }
    korr::String text;
    out.writeToString(text, false);
    return text;
}

bool finite(const TachoLayout& l)
{
    for (double v : {l.startAngle, l.endAngle, l.sweep, l.centreX, l.centreY, l.radius,
                     l.tickRadius, l.majorTickRadius, l.minorTickRadius, l.labelRadius})
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    TachoStyle factory;
    TachoStyle global(&factory);
    TachoStyle tacho(&global);
    try {
        read(text, global);
    } catch (const korr::Exception&) {
        return 0;
    }
    for (int slot = 0; slot < TachoStyle::kValueSlots; ++slot) {
        const auto setting = static_cast<TachoSetting>(slot);
        require(std::isfinite(tacho.real(setting)));
    }
    require(tacho.integer(TachoSetting::MajorTicks) >= 0 &&
            tacho.integer(TachoSetting::MajorTicks) <= 100);
    require(tacho.integer(TachoSetting::MinorTicks) >= 0 &&
            tacho.integer(TachoSetting::MinorTicks) <= 50);
    require(tacho.real(TachoSetting::ScaleX) >= 0 && tacho.real(TachoSetting::ScaleX) <= 16);
    require(tacho.real(TachoSetting::FontSize) <= 200);

    TachoData shown;
    shown.minimum = vellora::Var::ofDouble(0);
    shown.maximum = vellora::Var::ofDouble(8000);
    shown.value = 3000;
    shown.live = true;
    shown.label = L"rpm";
    const TachoLayout layout = layoutTacho(tacho, shown, 64, 64);
    require(finite(layout));
    require(layout.tickScale.count <= kMaxMajorTicks);
    require(tachoMinorTicks(layout, tacho.integer(TachoSetting::MinorTicks)).size() <=
            static_cast<std::size_t>(kMaxMinorTicks));
    // One canvas for all runs: its font is made once.
    static korr::gui::wx::AggCanvas canvas;
    canvas.resize(64, 64);
    paintTachoBackground(canvas, tacho, shown);
    paintTachoForeground(canvas, tacho, shown);

    // What is written reads back to the same numbers.
    TachoStyle again(&factory);
    read(write(global), again);
    for (int slot = 0; slot < TachoStyle::kValueSlots; ++slot) {
        const auto setting = static_cast<TachoSetting>(slot);
        if (slot == 10 || slot == 11 || slot == 23)
            continue; // never archived
        require(again.real(setting) == global.real(setting) ||
                std::fabs(again.real(setting) - global.real(setting)) <=
                    1e-9 * std::fabs(global.real(setting)));
        require(again.integer(setting) == global.integer(setting));
        require(again.flag(setting) == global.flag(setting));
    }
    return 0;
}
