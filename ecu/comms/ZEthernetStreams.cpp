#include "ecu/comms/ZEthernetStreams.h"

#include "ecu/comms/PortFileStreams.h"

namespace vellora {

// The streams themselves are built in their own files; until then no kind
// opens.
std::shared_ptr<comms::PortCustomFileIStream>
openZEthernetInputStream(const std::shared_ptr<ZEthernetPort>&, int)
{
    return nullptr;
}

std::shared_ptr<comms::PortCustomFileOStream>
openZEthernetOutputStream(const std::shared_ptr<ZEthernetPort>&, int)
{
    return nullptr;
}

} // namespace vellora
