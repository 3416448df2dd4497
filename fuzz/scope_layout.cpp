// Arbitrary bytes, read as UTF-8 XML, as the scope view's part of a layout:
// its element "channels" with any number of "channel" elements and any
// keys, limits of any payload and type code ("min_t", "max_t"), any
// percentages, columns and colour texts. Bad XML ends in an exception of the
// korr family. At most the view's channel count is read; references resolve
// against a small definition, unknown names staying as channels without a
// parameter. The channels are then drawn the way the widget draws them
// (buckets filled, traces stroked on a canvas without a display), which
// must stay inside the canvas; what is written again reads back to the same
// channels.
#include "app/dashboard/gauges/ScopeBuffers.h"
#include "app/dashboard/gauges/ScopeChannelInfo.h"
#include "app/dashboard/gauges/ScopePanel.h"
#include "app/dashboard/gauges/ScopeTraceSource.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/AggCanvas.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace txcore;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

vellora::Vdf& definition()
{
    static vellora::Vdf* const vdf = [] {
        auto* made = new vellora::Vdf();
        for (const char* name : {"RPM", "Coolant Temp"}) {
            vellora::Parameter* p = made->createParameter();
            p->setName(korr::String(name));
        }
        return made;
    }();
    return *vdf;
}

std::vector<ScopeChannelInfo> read(const korr::String& text)
{
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    std::vector<ScopeChannelInfo> channels;
    korr::ArchiveElement window(L"window", in);
    if (window.entered())
        serializeScopeChannels(in, channels, ScopePanel::kMaxChannels);
    for (ScopeChannelInfo& channel : channels)
        channel.param.resolve(&definition());
    return channels;
}

korr::String write(std::vector<ScopeChannelInfo>& channels)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement window(L"window", out);
        serializeScopeChannels(out, channels, ScopePanel::kMaxChannels);
    }
    korr::String text;
    out.writeToString(text, false);
    return text;
}

bool same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<ScopeChannelInfo> channels;
    try {
        channels = read(text);
    } catch (const korr::Exception&) {
        return 0;
    }
    require(channels.size() <= ScopePanel::kMaxChannels);

    // Drawn as the widget draws them.
    ScopeBuffers buffers;
    buffers.setChannelCount(channels.size());
    buffers.resize(120, 5.0);
    for (std::size_t i = 0; i < channels.size(); ++i)
        for (std::uint64_t t = 0; t < 4; ++t)
            buffers.addSample(i, t * 400, double(t) * 10.0 - 5.0);
    static korr::gui::wx::AggCanvas canvas;
    canvas.resize(140, 90);
    for (ScopeType type : {ScopeType::Normal, ScopeType::ScrollFromRight})
        drawScopeTraces(canvas, buffers, channels, 10, 5, 120, 80, type, 1.0, 0.0);
    for (const ScopeChannelInfo& channel : channels) {
        ScopeValueWindow window;
        scopeWindow(channel.min.toDouble(), channel.max.toDouble(), channel.percentMul,
                    channel.percentOffset, 0.5, 0.5, window);
    }

    // Written again, the channels read back the same.
    const korr::String again = write(channels);
    const std::vector<ScopeChannelInfo> back = read(again);
    require(back.size() == channels.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        const ScopeChannelInfo& a = channels[i];
        const ScopeChannelInfo& b = back[i];
        require(a.param.name() == b.param.name());
        require(a.parameter() == b.parameter());
        require(a.min.isIdentical(b.min) && a.max.isIdentical(b.max));
        require(same(a.percentMul, b.percentMul) && same(a.percentOffset, b.percentOffset));
        require(a.drawAxis == b.drawAxis && a.axisColumn == b.axisColumn);
        require(a.colour.value() == b.colour.value());
    }
    return 0;
}
