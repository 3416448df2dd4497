#include "ecu/ethernet/ZEthernetPortLogAndSetupIStream.h"

#include "ecu/ethernet/ZEthernetFileChannel.h"
#include "ecu/ethernet/ZEthernetPortFileIStream.h"

#include <algorithm>
#include <cstring>

namespace vellora {

namespace zethernetlogsetup {

constexpr char kSignature[] = "ECU LOG AND SETUP 00v01";

void putLe32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

} // namespace zethernetlogsetup

using namespace zethernetlogsetup;

ZEthernetPortLogAndSetupIStream::ZEthernetPortLogAndSetupIStream(
    const std::shared_ptr<ZEthernetFileChannel>& port)
    : log_(std::make_shared<ZEthernetPortFileIStream>(port, 0)),
      setup_(std::make_shared<ZEthernetPortFileIStream>(port, 1)),
      alternativeLog_(std::make_shared<ZEthernetPortFileIStream>(port, 7))
{}

ZEthernetPortLogAndSetupIStream::~ZEthernetPortLogAndSetupIStream() = default;

EcuError ZEthernetPortLogAndSetupIStream::open(std::uint64_t& size,
                                               korr::PortCanRunChecker& checker)
{
    if (opened_) {
        size = totalSize_ == ~std::uint64_t(0) ? 0 : totalSize_;
        return 0;
    }
    std::uint64_t logSize = 0;
    chosenLog_ = nullptr;
    if (log_->open(logSize, checker) == 0 && logSize != 0) {
        chosenLog_ = log_.get();
    } else {
        logSize = 0;
        if (alternativeLog_->open(logSize, checker) == 0 && logSize != 0)
            chosenLog_ = alternativeLog_.get();
    }
    if (!chosenLog_)
        return ecuerror::kNothingToDownload;
    std::uint64_t setupSize = 0;
    if (const EcuError e = setup_->open(setupSize, checker))
        return e;
    opened_ = true;
    if (setupSize == 0) {
        totalSize_ = 0; // no setup, nothing to read
        size = 0;
        return 0;
    }
    logOffset_ = kHeaderSize;
    setupOffset_ = kHeaderSize + logSize;
    totalSize_ = setupOffset_ + setupSize;

    header_.fill(0);
    std::memcpy(header_.data(), kSignature, sizeof kSignature - 1);
    header_[23] = 0x1A;
    putLe32(header_.data() + 24, std::uint32_t(logOffset_));
    putLe32(header_.data() + 28, 0);
    putLe32(header_.data() + 32, 1);
    putLe32(header_.data() + 36, std::uint32_t(setupOffset_));
    putLe32(header_.data() + 40, std::uint32_t(setupOffset_ >> 32));
    size = totalSize_;
    return 0;
}

EcuError ZEthernetPortLogAndSetupIStream::seek(std::uint64_t, korr::PortCanRunChecker&)
{
    return ecuerror::kNotSupported;
}

EcuError ZEthernetPortLogAndSetupIStream::read(std::uint8_t* data, std::uint32_t length,
                                               std::uint32_t& got, korr::PortCanRunChecker& checker)
{
    got = 0;
    if (logOffset_ < kHeaderSize || !chosenLog_)
        return ecuerror::kUnspecified;
    EcuError e = 0;
    if (position_ < kHeaderSize) {
        const auto take = std::uint32_t(std::min<std::uint64_t>(length, kHeaderSize - position_));
        std::memcpy(data, header_.data() + position_, take);
        got += take;
        position_ += take;
    }
    // Each part goes on only where the one before ended, so that a part
    // that delivers less than it announced cannot shift the next one.
    if (got < length && position_ >= logOffset_ && position_ < setupOffset_) {
        const auto wanted =
            std::uint32_t(std::min<std::uint64_t>(length - got, setupOffset_ - position_));
        std::uint32_t came = 0;
        e = chosenLog_->read(data + got, wanted, came, checker);
        came = std::min(came, wanted);
        got += came;
        position_ += came;
    }
    if (e == 0 && got < length && position_ >= setupOffset_ && position_ < totalSize_) {
        const auto wanted =
            std::uint32_t(std::min<std::uint64_t>(length - got, totalSize_ - position_));
        std::uint32_t came = 0;
        e = setup_->read(data + got, wanted, came, checker);
        came = std::min(came, wanted);
        got += came;
        position_ += came;
    }
    return e;
}

EcuError ZEthernetPortLogAndSetupIStream::cancel(korr::PortCanRunChecker&)
{
    return 0;
}

EcuError ZEthernetPortLogAndSetupIStream::close(korr::PortCanRunChecker&)
{
    return 0;
}

EcuError ZEthernetPortLogAndSetupIStream::erase(std::int32_t& result, korr::PortCanRunChecker&)
{
    result = 0;
    return ecuerror::kNotSupported;
}

EcuError ZEthernetPortLogAndSetupIStream::status(std::uint8_t& value)
{
    return setup_->status(value);
}

EcuError ZEthernetPortLogAndSetupIStream::setOption1(std::uint32_t value)
{
    log_->setOption1(value);
    setup_->setOption1(value);
    alternativeLog_->setOption1(value);
    return 0;
}

EcuError ZEthernetPortLogAndSetupIStream::setOption2(std::uint32_t value)
{
    log_->setOption2(value);
    setup_->setOption2(value);
    alternativeLog_->setOption2(value);
    return 0;
}

} // namespace vellora
