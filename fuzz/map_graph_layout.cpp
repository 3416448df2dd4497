// Arbitrary bytes as the part of a layout file that holds a 3D map graph's
// camera, and a range, the modes and a lighting parameter as its
// properties read them, then a
// frame drawn of a small map with what was read. Whatever the text, the
// camera stays finite with its z within -163..-7, the ranges within
// 0..200, the modes within their tables, and the frame is drawn (bad XML
// is refused by the archive with its exception).
#include "app/graphs/MapGraphState.h"
#include "app/graphs/MapMeshAgg.h"
#include "app/graphs/MapRendererAgg.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/ChoicePolicies.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1u << 16)
        return 0;
    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    korr::MapGraphState state;
    korr::MapGraphLayout layout = korr::MapGraphLayout::of(state);
    try {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(text);
        korr::ArchiveElement root(L"view", in);
        layout.serializeCamera(in);
        // The ranges and modes as the view's properties read them: a
        // number, the modes by their names (an unknown name: the default).
        double range = 20.0;
        korr::String colourMode;
        korr::String scaleMode;
        transferElement(in, L"x_range", range);
        transferElement(in, L"colour_mode", colourMode);
        transferElement(in, L"mode_y", scaleMode);
        layout.ranges[0] = korr::MapGraphLayout::heldRange(range, layout.ranges[0]);
        layout.colourMode = korr::MapGraphLayout::heldColourMode(
            int(korr::EnumRegistry<korr::ColourGraphMode>::instance().value(colourMode)),
            layout.colourMode);
        layout.scaleModes[1] = korr::MapGraphLayout::heldScaleMode(
            int(korr::EnumRegistry<korr::ScaleMode>::instance().value(scaleMode)));
        // A lighting parameter's text as its property reads it.
        korr::String parameterText;
        transferElement(in, L"light1z", parameterText);
        bool ok = false;
        const double parameter = parameterText.trimmed().toDouble(&ok);
        if (ok) {
            korr::MapParameters parameters;
            korr::fillMapParameters(parameters);
            const korr::MapParameter& p = parameters[2];
            const double held = std::isfinite(parameter)
                                    ? std::clamp(parameter, p.offset, p.offset + p.scale)
                                    : p.value;
            require(held >= -40.0 && held <= 40.0);
            require(!korr::mapParameterText(held).empty());
        }
    } catch (const std::exception&) {
        return 0;
    }
    layout.applyTo(state);
    for (float v : state.modelMatrix)
        require(std::isfinite(v));
    for (float v : state.translation)
        require(std::isfinite(v));
    require(state.translation[2] >= -163.0f && state.translation[2] <= -7.0f);
    for (double r : {state.xRange, state.yRange, state.zRange})
        require(r >= 0.0 && r <= 200.0);
    require(state.colourMode >= 0 && state.colourMode <= 4);
    require(state.xScaleMode >= 0 && state.xScaleMode <= 3);
    require(state.yScaleMode >= 0 && state.yScaleMode <= 3);
    korr::MapMeshAgg mesh(state);
    korr::MapSurface s;
    s.rows = s.columns = 3;
    s.values = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    s.xBreakpoints = s.yBreakpoints = {0, 1, 2};
    s.minimum = 1;
    s.maximum = 9;
    mesh.setSurface(s);
    korr::MapRendererAgg renderer(state, mesh);
    korr::MapImage image;
    renderer.render(64, 48, &image);
    return 0;
}
