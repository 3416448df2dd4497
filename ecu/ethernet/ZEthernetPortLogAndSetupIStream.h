#pragma once
// vellora::ZEthernetPortLogAndSetupIStream: an Ethernet ECU's log and its
// logger setup read as one file: a 44-byte header ("ECU LOG AND SETUP 00v01",
// 0x1A, the offsets of the two parts, little-endian), then the log data
// (file kind 0, or kind 7 when kind 0 is missing or empty), then the setup
// (kind 1). Without a setup the whole stream is empty.
//
// Answers: those of the inner streams, 12 when no log file exists, 16 for
// seek, 0x10000000 for a read before a successful open. The inner streams
// are read strictly in order. Used by one comms thread at a time.
#include "ecu/commsapi/PortFileStreams.h"

#include <array>
#include <cstdint>
#include <memory>

namespace vellora {

class ZEthernetFileChannel;
class ZEthernetPortFileIStream;

class ZEthernetPortLogAndSetupIStream : public comms::PortCustomFileIStream
{
public:
    static constexpr std::uint32_t kHeaderSize = 44;

    explicit ZEthernetPortLogAndSetupIStream(const std::shared_ptr<ZEthernetFileChannel>& port);
    ~ZEthernetPortLogAndSetupIStream() override;

    // Opens the inner streams once; later calls report the known size.
    EcuError open(std::uint64_t& size, korr::PortCanRunChecker& checker) override;
    // Not supported: 16.
    EcuError seek(std::uint64_t offset, korr::PortCanRunChecker& checker) override;
    EcuError read(std::uint8_t* data, std::uint32_t length, std::uint32_t& got,
                  korr::PortCanRunChecker& checker) override;
    EcuError cancel(korr::PortCanRunChecker& checker) override;
    EcuError close(korr::PortCanRunChecker& checker) override;
    // Not supported: 16.
    EcuError erase(std::int32_t& result, korr::PortCanRunChecker& checker) override;
    // The status of the setup file.
    EcuError status(std::uint8_t& value) override;
    bool isSetup() const override { return true; }

    // Passed on to the three inner streams.
    EcuError setOption1(std::uint32_t value);
    EcuError setOption2(std::uint32_t value);

    // The header as built by open (zeros in the offsets before).
    const std::array<std::uint8_t, kHeaderSize>& header() const { return header_; }

private:
    std::shared_ptr<ZEthernetPortFileIStream> log_;
    std::shared_ptr<ZEthernetPortFileIStream> setup_;
    std::shared_ptr<ZEthernetPortFileIStream> alternativeLog_;
    ZEthernetPortFileIStream* chosenLog_ = nullptr;
    bool opened_ = false;
    std::uint64_t position_ = 0;
    std::uint64_t totalSize_ = ~std::uint64_t(0);
    std::uint64_t logOffset_ = 0;
    std::uint64_t setupOffset_ = 0;
    std::array<std::uint8_t, kHeaderSize> header_{};
};

} // namespace vellora
