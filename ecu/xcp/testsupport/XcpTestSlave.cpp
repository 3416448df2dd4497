#include "ecu/xcp/testsupport/XcpTestSlave.h"

namespace vellora::test {

struct XcpTestSlave::State
{
    XcpTestSlaveOptions options;
};

XcpTestSlave::XcpTestSlave(const XcpTestSlaveOptions& options)
    : state_(std::make_unique<State>())
{
    state_->options = options;
}

XcpTestSlave::~XcpTestSlave() = default;

bool XcpTestSlave::isRunning() const { return false; }
std::uint16_t XcpTestSlave::port() const { return 0; }
const XcpTestSlaveOptions& XcpTestSlave::options() const { return state_->options; }
void XcpTestSlave::setMasterPort(std::uint16_t) {}
void XcpTestSlave::setOptions(const XcpTestSlaveOptions& options) { state_->options = options; }
void XcpTestSlave::setMemory(std::uint32_t, const std::vector<std::uint8_t>&, std::uint8_t) {}
std::vector<std::uint8_t> XcpTestSlave::memory(std::uint32_t, std::size_t length,
                                               std::uint8_t) const
{
    return std::vector<std::uint8_t>(length);
}
void XcpTestSlave::setIdentification(std::uint8_t, const std::vector<std::uint8_t>&, bool) {}
void XcpTestSlave::setUnknownIdentificationError(std::optional<std::uint8_t>) {}
void XcpTestSlave::setSeed(std::uint8_t, const std::vector<std::uint8_t>&) {}
void XcpTestSlave::setKeyFunction(KeyFunction) {}
std::vector<std::uint8_t> XcpTestSlave::defaultKey(const std::vector<std::uint8_t>& seed,
                                                   std::uint8_t resource)
{
    std::vector<std::uint8_t> key(seed);
    for (std::uint8_t& b : key)
        b = std::uint8_t((b ^ 0x5A) + resource);
    return key;
}
std::uint8_t XcpTestSlave::protection() const { return 0; }
void XcpTestSlave::setStoreCalPolls(int) {}
unsigned XcpTestSlave::storeCalRequests() const { return 0; }
void XcpTestSlave::addRule(const XcpSlaveRule&) {}
void XcpTestSlave::clearRules() {}
void XcpTestSlave::sendUnsolicited(const std::vector<std::uint8_t>&) {}
std::vector<XcpSlaveCommand> XcpTestSlave::commands() const { return {}; }
unsigned XcpTestSlave::count(std::uint8_t) const { return 0; }
void XcpTestSlave::clearCommands() {}
bool XcpTestSlave::waitForCommands(std::size_t, unsigned) const { return false; }
bool XcpTestSlave::isConnected() const { return false; }
bool XcpTestSlave::hasClient() const { return false; }
unsigned XcpTestSlave::connectionsAccepted() const { return 0; }

} // namespace vellora::test
