#include "ecu/comms/DataListUploader.h"

#include <algorithm>
#include <bit>

namespace vellora {

void DataListUploader::setup(std::uint32_t address, std::vector<std::uint8_t> bytes,
                             std::uint32_t maxWrite, std::uint16_t page)
{
    address_ = address;
    page_ = page;
    bytes_ = std::move(bytes);
    maxWrite_ = std::max<std::uint32_t>(maxWrite, 1);
    written_ = 0;
    inFlightSize_ = 0;
    inFlight_ = false;
    setUp_ = true;
}

void DataListUploader::clear()
{
    bytes_.clear();
    written_ = 0;
    inFlight_ = false;
    setUp_ = false;
}

bool DataListUploader::nextCommand(CommsCommand& command)
{
    if (!setUp_ || inFlight_ || written_ >= bytes_.size())
        return false;
    const std::size_t left = bytes_.size() - written_;
    const std::uint32_t n = std::bit_floor(std::uint32_t(std::min<std::size_t>(left, maxWrite_)));
    command.set(EcuDataRef{address_ + std::uint32_t(written_), n, page_}, commscode::kWrite, 1,
                true);
    command.data.assign(bytes_.data() + written_, n);
    inFlightSize_ = n;
    inFlight_ = true;
    return true;
}

void DataListUploader::takeAnswer(bool success)
{
    if (!inFlight_)
        return;
    inFlight_ = false;
    if (success)
        written_ += inFlightSize_;
}

} // namespace vellora
