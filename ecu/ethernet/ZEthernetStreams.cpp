#include "ecu/ethernet/ZEthernetStreams.h"

#include "ecu/ethernet/ZEthernetPortCoProFirmwareOStream.h"
#include "ecu/ethernet/ZEthernetPortFileChannel.h"
#include "ecu/ethernet/ZEthernetPortFileIStream.h"
#include "ecu/ethernet/ZEthernetPortFileOStream.h"
#include "ecu/ethernet/ZEthernetPortLogAndSetupIStream.h"

namespace vellora {

std::shared_ptr<comms::PortCustomFileIStream>
openZEthernetInputStream(const std::shared_ptr<ZEthernetPort>& port, int kind)
{
    if (!port)
        return nullptr;
    if (kind == 1)
        return std::make_shared<ZEthernetPortLogAndSetupIStream>(
            std::make_shared<ZEthernetPortFileChannel>(port));
    if (kind >= 2 && kind <= 14)
        return std::make_shared<ZEthernetPortFileIStream>(
            std::make_shared<ZEthernetPortFileChannel>(port), std::uint8_t(kind));
    return nullptr;
}

std::shared_ptr<comms::PortCustomFileOStream>
openZEthernetOutputStream(const std::shared_ptr<ZEthernetPort>& port, int kind)
{
    if (!port)
        return nullptr;
    if (kind == 2)
        return std::make_shared<ZEthernetPortCoProFirmwareOStream>(
            std::make_shared<ZEthernetPortFileChannel>(port));
    if ((kind >= 5 && kind <= 8) || kind == 10)
        return std::make_shared<ZEthernetPortFileOStream>(
            std::make_shared<ZEthernetPortFileChannel>(port), std::uint8_t(kind));
    return nullptr;
}

} // namespace vellora
