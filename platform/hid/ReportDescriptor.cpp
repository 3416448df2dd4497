#include "platform/hid/ReportDescriptor.h"

#include <array>
#include <vector>

namespace korr::platform::hid {
namespace {

// Item types and tags of the short items that decide report lengths.
constexpr unsigned kTypeMain = 0;
constexpr unsigned kTypeGlobal = 1;
constexpr unsigned kMainInput = 0x8;
constexpr unsigned kMainOutput = 0x9;
constexpr unsigned kMainFeature = 0xB;
constexpr unsigned kGlobalReportSize = 0x7;
constexpr unsigned kGlobalReportId = 0x8;
constexpr unsigned kGlobalReportCount = 0x9;
constexpr unsigned kGlobalPush = 0xA;
constexpr unsigned kGlobalPop = 0xB;
constexpr std::uint8_t kLongItem = 0xFE;

// Deeper nesting than this is no real device's.
constexpr std::size_t kMaxPushDepth = 16;
constexpr std::uint64_t kMaxReportBits = std::uint64_t(kMaxReportBytes) * 8;

struct Globals
{
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint32_t reportId = 0;
};

} // namespace

bool parseReportDescriptor(const std::uint8_t* bytes, std::size_t size, ReportLengths& lengths)
{
    // Bits declared so far per kind (input, output, feature) and report id.
    std::array<std::array<std::uint64_t, 256>, 3> bits{};
    std::array<bool, 3> present{};
    Globals globals;
    std::vector<Globals> stack;
    bool numbered = false;

    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t prefix = bytes[i];
        if (prefix == kLongItem) {
            if (size - i < 3)
                return false;
            const std::size_t dataSize = bytes[i + 1];
            if (size - i - 3 < dataSize)
                return false;
            i += 3 + dataSize;
            continue;
        }
        const std::size_t dataSize = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (size - i - 1 < dataSize)
            return false;
        std::uint32_t value = 0;
        for (std::size_t k = 0; k < dataSize; ++k)
            value |= std::uint32_t(bytes[i + 1 + k]) << (8 * k);
        const unsigned type = (prefix >> 2) & 3;
        const unsigned tag = prefix >> 4;
        i += 1 + dataSize;

        if (type == kTypeGlobal) {
            switch (tag) {
            case kGlobalReportSize:
                globals.reportSize = value;
                break;
            case kGlobalReportCount:
                globals.reportCount = value;
                break;
            case kGlobalReportId:
                if (value == 0 || value > 255)
                    return false;
                globals.reportId = value;
                numbered = true;
                break;
            case kGlobalPush:
                if (stack.size() >= kMaxPushDepth)
                    return false;
                stack.push_back(globals);
                break;
            case kGlobalPop:
                if (stack.empty())
                    return false;
                globals = stack.back();
                stack.pop_back();
                break;
            default:
                break;
            }
        } else if (type == kTypeMain) {
            int kind = -1;
            if (tag == kMainInput)
                kind = 0;
            else if (tag == kMainOutput)
                kind = 1;
            else if (tag == kMainFeature)
                kind = 2;
            if (kind < 0)
                continue;
            // Both factors are below 2^32, so the product fits; the sum is
            // checked against the limit before it can grow further.
            const std::uint64_t itemBits =
                std::uint64_t(globals.reportSize) * std::uint64_t(globals.reportCount);
            std::uint64_t& total = bits[kind][globals.reportId];
            if (itemBits > kMaxReportBits || total + itemBits > kMaxReportBits)
                return false;
            total += itemBits;
            present[kind] = true;
        }
    }

    std::uint32_t result[3] = {0, 0, 0};
    for (int kind = 0; kind < 3; ++kind) {
        if (!present[kind])
            continue;
        std::uint64_t longest = 0;
        for (std::uint64_t b : bits[kind])
            longest = b > longest ? b : longest;
        result[kind] = static_cast<std::uint32_t>((longest + 7) / 8) + 1;
    }
    lengths.input = result[0];
    lengths.output = result[1];
    lengths.feature = result[2];
    lengths.numbered = numbered;
    return true;
}

} // namespace korr::platform::hid
