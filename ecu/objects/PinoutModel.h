#pragma once
// The wire band table of the pinout grid (the rest of the pinout model joins
// it in this header).
//
// A wire with several colours is drawn as repeating stripes. One period of the
// pattern has 256 steps; colour i starts at step
//   (sum of the widths of colours 0 to i - 1) * 256 / (sum of all widths),
// a colour beyond the end of the widths taking the last width given (1 when
// none is given). When the widths sum to 0 or less, colour i starts at
// i * 256 / (number of colours). Step s shows the colour with the largest
// start below s (the later colour when two start alike); step 0 shows the
// first colour. Widths come from extension files: sums are exact for any
// 64-bit widths.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellora {

// The start step of every colour (may lie outside 0 to 255 where widths are
// negative). Empty for no colours.
std::vector<std::int64_t> wireBandStarts(std::size_t colourCount,
                                         const std::vector<std::int64_t>& widths);

// The colour index each of the 256 steps shows; all 0 for no colours.
std::array<std::uint16_t, 256> wireBandTable(std::size_t colourCount,
                                             const std::vector<std::int64_t>& widths);

} // namespace vellora
