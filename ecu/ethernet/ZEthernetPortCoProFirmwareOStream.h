#pragma once
// vellora::ZEthernetPortCoProFirmwareOStream: writes the co-processor
// firmware (file kind 2) of an Ethernet ECU; it behaves exactly as the file
// output stream.
#include "ecu/ethernet/ZEthernetPortFileOStream.h"

namespace vellora {

class ZEthernetPortCoProFirmwareOStream : public ZEthernetPortFileOStream
{
public:
    static constexpr std::uint8_t kKind = 2;

    explicit ZEthernetPortCoProFirmwareOStream(std::shared_ptr<ZEthernetFileChannel> port)
        : ZEthernetPortFileOStream(std::move(port), kKind)
    {}
};

} // namespace vellora
