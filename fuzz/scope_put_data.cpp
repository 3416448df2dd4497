// Arbitrary bytes as what scripts hand Scope.putData and Scope.clear, and
// what the view does in between: a stream of records, each a one-byte
// operation and its operands. Samples carry any channel index (beyond the
// channels too), any 64-bit time (backwards, far ahead) and any double
// (NaN, infinities, denormals); the other operations clear, change the time
// per division (any double, negative and non-finite included), the plot
// width, the mode and the view's amplitude and offset. After every record
// the store keeps its shape (as many buffers as channels, each of the bucket
// count, the write position inside) and every trace, rendered on a canvas
// without a display, has finite vertices at most a pixel and a half outside
// the plot and at most four a bucket.
#include "app/dashboard/gauges/ScopeBuffers.h"
#include "app/dashboard/gauges/ScopeChannelInfo.h"
#include "app/dashboard/gauges/ScopeTraceSource.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/AggCanvas.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace txcore;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

struct Input
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool done() const { return at >= size; }
    template <class T>
    T take()
    {
        T value{};
        const std::size_t n = std::min(sizeof(T), size - std::min(at, size));
        std::memcpy(&value, data + at, n);
        at += n;
        return value;
    }
};

std::vector<ScopeChannelInfo> channelsWith(std::size_t count)
{
    static vellora::Vdf* const vdf = [] {
        auto* made = new vellora::Vdf();
        made->createParameter()->setName(korr::String("RPM"));
        return made;
    }();
    vellora::Parameter* rpm = vdf->findParameter(korr::String("RPM"));
    std::vector<ScopeChannelInfo> channels(count);
    for (std::size_t i = 0; i < count; ++i) {
        channels[i].param = korr::TMetaObjectID<vellora::Parameter>::fromObject(rpm);
        channels[i].min = vellora::Var::ofDouble(-100.0 * double(i));
        channels[i].max = vellora::Var::ofDouble(100.0 + double(i));
        channels[i].percentMul = 100.0 / double(i + 1);
        channels[i].percentOffset = 10.0 * double(i);
    }
    return channels;
}

void checkShape(const ScopeBuffers& buffers, std::size_t channels)
{
    require(buffers.channelCount() == channels);
    for (const ScopeBuffers::Buffer& buffer : buffers.buffers())
        require(buffer.size() == buffers.bucketCount());
    require(buffers.bucketCount() == 0 || buffers.writeIndex() < buffers.bucketCount());
}

void checkTraces(const ScopeBuffers& buffers, const std::vector<ScopeChannelInfo>& channels,
                 int width, int height, ScopeType type, double amplitude, double offset)
{
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const ScopeChannelInfo& c = channels[i];
        const ScopeTraceScaling scaling = traceScaling(
            c.min.toDouble(), c.max.toDouble(), c.percentMul, c.percentOffset, amplitude, offset);
        ScopeTraceSource source(buffers.buffers()[i], buffers.writePosition(), scaling, width,
                                height, buffers.bucketCount(), type == ScopeType::ScrollFromRight);
        source.rewind(0);
        double x = 0, y = 0;
        std::size_t vertices = 0;
        while (source.vertex(&x, &y) != ScopeTraceSource::Stop) {
            require(std::isfinite(x) && std::isfinite(y));
            require(x >= -1.0 && x <= width + 1.5);
            require(y >= -1.5 && y <= height + 0.5);
            ++vertices;
        }
        require(vertices <= 4 * buffers.buffers()[i].size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in{data, size};
    const std::size_t channelCount = in.take<std::uint8_t>() % 9;
    std::vector<ScopeChannelInfo> channels = channelsWith(channelCount);
    ScopeBuffers buffers;
    buffers.setChannelCount(channelCount);
    int width = 64;
    const int height = 40;
    double timePerDivision = 1.0;
    ScopeType type = ScopeType::Normal;
    double amplitude = 1.0;
    double offset = 0.0;
    buffers.resize(width, timePerDivision);
    static korr::gui::wx::AggCanvas canvas;

    for (int records = 0; !in.done() && records < 4096; ++records) {
        switch (in.take<std::uint8_t>() % 8) {
        case 0:
        case 1:
        case 2: {
            const auto channel = in.take<std::uint32_t>();
            const auto time = in.take<std::uint64_t>();
            const auto value = in.take<double>();
            buffers.addSample(channel % 16, time, value);
            break;
        }
        case 3:
            buffers.clear();
            break;
        case 4:
            timePerDivision = in.take<double>();
            buffers.resize(width, timePerDivision);
            break;
        case 5:
            width = int(in.take<std::uint16_t>() % 400) - 20;
            buffers.resize(width, timePerDivision);
            break;
        case 6:
            type = in.take<std::uint8_t>() % 2 ? ScopeType::ScrollFromRight : ScopeType::Normal;
            buffers.clear();
            break;
        default:
            amplitude = in.take<double>();
            offset = in.take<double>();
            break;
        }
        checkShape(buffers, channelCount);
    }
    const int w = std::max(width, 0);
    checkTraces(buffers, channels, w, height, type, amplitude, offset);
    canvas.resize(w + 10, height + 10);
    drawScopeTraces(canvas, buffers, channels, 5, 5, w, height, type, amplitude, offset);
    return 0;
}
