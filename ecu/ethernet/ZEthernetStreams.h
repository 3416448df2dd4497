#pragma once
// The file streams of an Ethernet ECU, as the port adapter opens them: null
// for a kind the ECU does not stream.
#include <memory>

namespace vellora {

class ZEthernetPort;

namespace comms {
class PortCustomFileIStream;
class PortCustomFileOStream;
} // namespace comms

// Kind 1: the log-and-setup stream; kinds 2 to 14: a file input stream.
std::shared_ptr<comms::PortCustomFileIStream>
openZEthernetInputStream(const std::shared_ptr<ZEthernetPort>& port, int kind);
// Kind 2: the co-processor firmware stream; kinds 5-8 and 10: a file output
// stream.
std::shared_ptr<comms::PortCustomFileOStream>
openZEthernetOutputStream(const std::shared_ptr<ZEthernetPort>& port, int kind);

} // namespace vellora
