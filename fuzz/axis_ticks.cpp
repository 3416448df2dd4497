// Axis ranges as a chart's owner or a typed axis limit hands them over: any
// minimum, maximum (infinities and NaN among them), length and mode. The tick
// generator never crashes, never takes more than a bounded number of ticks,
// hands out exactly the ticks it counts and makes every label.
//
// Input: minimum and maximum as 8 raw bytes each, the length as 2 bytes, a
// mode byte (bit 0 logarithmic, 1 time, 2 auto decimals, 3 turned labels,
// 4 vertical) and the width of a label character.
#include "gui/controls/AxisTickGen.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

class CharMetrics : public korr::gui::wx::AxisTickGenMetrics
{
public:
    explicit CharMetrics(int width) : width_(width) {}
    void begin() override { ++depth; }
    void end() override { --depth; }
    wxSize textExtent(const wxString& text) override
    {
        require(depth == 1);
        return wxSize(width_ * static_cast<int>(text.length()), 13);
    }
    int depth = 0;

private:
    int width_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korr::gui::wx;
    if (size < 20)
        return 0;
    double minimum = 0;
    double maximum = 0;
    std::int16_t length = 0;
    std::memcpy(&minimum, data, 8);
    std::memcpy(&maximum, data + 8, 8);
    std::memcpy(&length, data + 16, 2);
    const std::uint8_t mode = data[18];
    const int charWidth = data[19] % 64;

    auto metrics = std::make_shared<CharMetrics>(charWidth);
    AxisTickGen gen;
    gen.autoDecimals = (mode & 4) != 0;
    gen.swapExtent = (mode & 8) != 0;
    gen.configureFor(length, metrics, (mode & 2) != 0, (mode & 16) == 0, (mode & 1) != 0, minimum,
                     maximum);
    require(metrics->depth == 0);
    require(gen.tickCount >= 0 && gen.tickCount <= 10 * (AxisTickGen::kMaxMajors + 2) + 1);
    require(gen.labelEvery >= 1);

    gen.rewind();
    bool minor = false;
    bool labelled = false;
    int position = 0;
    int handed = 0;
    while (gen.next(minor, labelled, position)) {
        require(++handed <= gen.tickCount + 1);
        korr::String text;
        int extent = 0;
        if (labelled)
            gen.labelIfRoom(text, extent);
        gen.isHalfTick(static_cast<unsigned>(handed - 1));
    }
    require(handed == (gen.tickCount > 0 ? gen.tickCount + 1 : 0));
    korr::String longest;
    gen.longestLabel(longest);
    gen.zeroPosition();
    require(metrics->depth == 0);
    return 0;
}
