// Arbitrary bytes as the waveform of a signal generator's layout (element
// "waveform" under "signalgen"), read from XML (first byte even) or from the
// binary archive (odd), then loaded into a table as the view loads it and
// played as an output plays it. Bad input ends in an exception of the korr
// family; the table holds 2 to 1024 cells whatever the size read; cells
// below 1e37 in size give finite samples at any increment; what is read
// writes out and reads back to the same size, flag and cells.
#include "app/signal_output/SignalWaveform.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void readXml(const korr::String& text, txcore::SavedWaveform& saved)
{
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    korr::ArchiveElement root(L"signalgen", in);
    txcore::transferWaveform(in, saved);
}

korr::String writeXml(txcore::SavedWaveform& saved)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"signalgen", out);
        txcore::transferWaveform(out, saved);
    }
    korr::String text;
    out.writeToString(text, false);
    return text;
}

bool sameCell(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool binary = data[0] & 1;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    txcore::SavedWaveform saved;
    try {
        if (binary) {
            std::istringstream input(bytes);
            korr::Archive in(static_cast<std::istream&>(input), korr::ArchiveRead);
            txcore::transferWaveform(in, saved);
        } else {
            readXml(korr::String::fromUtf8(bytes), saved);
        }
    } catch (const korr::Exception&) {
        return 0;
    }

    std::vector<float> table(37, 0.25f);
    txcore::applySavedCells(saved, table);
    require(table.size() >= txcore::kMinWaveformCells && table.size() <= txcore::kMaxWaveformCells);

    // Cells whose differences fit a float (the rise between neighbours is
    // taken in single precision).
    bool finite = true;
    for (float cell : table)
        finite = finite && std::fabs(cell) <= 1e37f;
    // The increment from the input's last bytes: any double, NaN and the
    // infinities too.
    double increment = 0.01;
    if (size >= 9)
        std::memcpy(&increment, data + size - 8, sizeof increment);
    txcore::GeneratorChannel channel;
    channel.waveform = std::make_unique<txcore::GeneratorWaveform>(
        txcore::GeneratorWaveform{saved.interpolate, table});
    channel.phaseIncrement = increment;
    float out[64];
    channel.fill(out, 64);
    for (float sample : out) {
        require(!finite || std::isfinite(sample));
        require(channel.phase >= 0.0 && channel.phase < 1.0);
    }

    txcore::SavedWaveform again;
    readXml(writeXml(saved), again);
    require(again.size == saved.size && again.interpolate == saved.interpolate);
    require(again.cells.size() == saved.cells.size());
    for (std::size_t i = 0; i < saved.cells.size(); ++i)
        require(!std::isfinite(saved.cells[i]) || sameCell(again.cells[i], saved.cells[i]));
    return 0;
}
