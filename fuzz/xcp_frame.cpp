// Fuzzes the XCP-on-Ethernet frame reader: LEN, CTR and the packet from
// whatever bytes one socket read delivers. The packet never holds more than
// the bytes given, and a frame is taken only when all of it arrived.
#include "ecu/xcp/XcpTransportEthernet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vellora::XcpReceiveRecord record;
    const vellora::EcuError result = vellora::XcpTransportEthernet::parseFrame(data, size, record);
    if (result == 0) {
        const std::size_t len = std::size_t(data[0]) | (std::size_t(data[1]) << 8);
        if (record.packet.size() != len || len + 4 > size)
            std::abort();
    } else if (!record.packet.empty() || (result != 23 && result != 45)) {
        std::abort();
    }
    return 0;
}
