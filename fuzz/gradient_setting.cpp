// Arbitrary bytes, read as UTF-8, as the stored text of a preference
// gradient in the settings store (a qualified name or the XML archive form).
// Whatever the text, loading ends without an exception and leaves the
// gradient either as read or at its default, keeping the gradient rules;
// what read writes back to a text that reads to an equal gradient.
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "gui/graphics/GradientSettings.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace korr::gui::wx;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static GradientSettings* settings = [] {
        auto* s = new GradientSettings;
        s->define(korr::String("Fuzz"), korr::String("Predefined/HueShift"));
        return s;
    }();
    SmartGradient& gradient = *settings->find(korr::String("Fuzz"));
    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));

    korr::MemorySettings store;
    store.values[GradientSettings::settingsKey(korr::String("Fuzz"))] = korr::Variant(text);
    settings->load(store);

    const Gradient& g = gradient.gradient();
    const int n = g.stopCount();
    require(n >= 2 && std::size_t(n) <= Gradient::maxStops);
    require(g.stopPosition(0) == 0.0 && g.stopPosition(n - 1) == 1.0);
    for (int i = 1; i < n; ++i)
        require(g.stopPosition(i - 1) <= g.stopPosition(i));

    SmartGradient back;
    require(GradientSettings::readSettingText(GradientSettings::settingText(gradient), back));
    require(back.gradient() == g);
    return 0;
}
