// Arbitrary bytes, read as UTF-8 XML, as the properties a layout holds for
// a tachometer view's renderer (its limits, multiplier, threshold bands,
// inner label and style) inside "properties". Bad XML ends in an exception
// of the korr family. Whatever reads keeps the limits and the multiplier
// finite, the threshold list bounded, the needle angle finite for any value,
// and both layers paint on a small canvas.
#include "app/dashboard/gauges/TachoRenderer.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/PropertyModel.h"
#include "gui/graphics/AggCanvas.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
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
    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    txcore::TachoRenderer renderer(nullptr);
    korr::PropertyModel model;
    renderer.defineProperties(model);
    try {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(text);
        korr::ArchiveElement properties(L"properties", in);
        if (properties.entered())
            model.serialize(in);
    } catch (const korr::Exception&) {
        return 0;
    }
    require(renderer.minimum().isUndefined() || std::isfinite(renderer.minimum().toDouble()));
    require(renderer.maximum().isUndefined() || std::isfinite(renderer.maximum().toDouble()));
    require(std::isfinite(renderer.multiplier()));
    require(renderer.thresholds().size() <= txcore::kMaxThresholds);
    for (double v : {0.0, -1e300, 1e300, std::numeric_limits<double>::quiet_NaN()})
        require(std::isfinite(renderer.valueAngle(vellora::Var::ofDouble(v))));
    // One pair of canvases for all runs: their fonts are made once.
    static korr::gui::wx::AggCanvas background;
    static korr::gui::wx::AggCanvas composed;
    renderer.paintBackground(background, 48, 48);
    renderer.paintForeground(background, composed);
    return 0;
}
