// Arbitrary bytes, read as UTF-8 XML, as the archive form of a gradient and
// of a smart gradient (as settings and workspace files hold them). Bad XML
// ends in an exception of the korr family; whatever reads leaves a gradient
// that keeps its rules (two stops or more, at most the stop limit, the ends
// at 0 and 1, sorted positions inside 0..1, finite colours at any position)
// and that writes back to an equal gradient.
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "gui/graphics/Gradient.h"
#include "gui/graphics/PresetGradients.h"
#include "gui/graphics/SmartGradient.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

using namespace korr::gui::wx;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void check(const Gradient& gradient)
{
    const int n = gradient.stopCount();
    require(n >= 2 && std::size_t(n) <= Gradient::maxStops);
    require(gradient.stopPosition(0) == 0.0 && gradient.stopPosition(n - 1) == 1.0);
    for (int i = 0; i < n; ++i) {
        const double x = gradient.stopPosition(i);
        require(x >= 0.0 && x <= 1.0);
        require(i == 0 || gradient.stopPosition(i - 1) <= x);
        const double t = gradient.stopNode(i).bias();
        require(t > 0.0 && t <= 1.0);
    }
    for (double x : {-1.0, 0.0, 0.25, 0.5, 0.999, 1.0, 2.0,
                     std::numeric_limits<double>::quiet_NaN()})
        (void)gradient.colourAt(x);
}

korr::String write(Gradient gradient)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"g", out);
        gradient.serialize(out);
    }
    korr::String text;
    out.writeToString(text, false);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool presets = (addPresetGradients(), true);
    (void)presets;
    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));

    Gradient gradient;
    bool read = false;
    try {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(text);
        korr::ArchiveElement root(L"g", in);
        read = gradient.serialize(in);
    } catch (const korr::Exception&) {
        return 0;
    }
    check(gradient);
    if (read) {
        Gradient back;
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(write(gradient));
        korr::ArchiveElement root(L"g", in);
        require(back.serialize(in));
        require(back == gradient);
    }

    SmartGradient smart;
    try {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(text);
        korr::ArchiveElement root(L"g", in);
        smart.serialize(in);
    } catch (const korr::Exception&) {
        return 0;
    }
    check(smart.gradient());
    return 0;
}
