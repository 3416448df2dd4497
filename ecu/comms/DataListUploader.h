#pragma once
// vellora::DataListUploader: writes a data list (the encoded addresses of
// the values an ECU is to answer in one read) into the ECU's table. Set up
// with the table position and the bytes, it produces the write commands one
// at a time (as large as the protocol allows, powers of two), takes each
// answer and tells when everything is written. The live-data handler of the
// comms engine and the XCP master share it.
//
// Plain state; one thread at a time.
#include "ecu/commsapi/CommsCommand.h"

#include <cstdint>
#include <vector>

namespace vellora {

class DataListUploader
{
public:
    // `maxWrite` caps each command (at least 1).
    void setup(std::uint32_t address, std::vector<std::uint8_t> bytes, std::uint32_t maxWrite,
               std::uint16_t page = 0);
    void clear();

    bool isSetUp() const { return setUp_; }
    // The next write, while nothing is in flight and bytes are left.
    bool nextCommand(CommsCommand& command);
    // The answer of the write in flight: success moves on, failure sends the
    // same bytes again on the next call.
    void takeAnswer(bool success);
    bool isComplete() const { return setUp_ && written_ >= bytes_.size() && !inFlight_; }

private:
    std::uint32_t address_ = 0;
    std::uint16_t page_ = 0;
    std::vector<std::uint8_t> bytes_;
    std::uint32_t maxWrite_ = 1;
    std::size_t written_ = 0;
    std::size_t inFlightSize_ = 0;
    bool inFlight_ = false;
    bool setUp_ = false;
};

} // namespace vellora
