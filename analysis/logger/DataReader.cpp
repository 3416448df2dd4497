/*
 * Advances a reader over its bytes, skipping or copying them. The count is checked first, so a
 * refused call leaves the position unchanged.
 */
#include "analysis/logger/DataReader.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"

#include <cstring>

namespace lumo::logger {

void DataReader::skip(std::size_t count)
{
    if (count > remaining())
        throw korr::Exception(korr::String("DataReader::skip invalid size"));
    current_ += count;
}

void DataReader::readBytes(std::uint8_t* destination, std::size_t count)
{
    if (count > remaining())
        throw korr::Exception(korr::String("DataReader::readBytes invalid size"));
    // memcpy requires valid pointers even for zero bytes.
    if (count != 0)
        std::memcpy(destination, current_, count);
    current_ += count;
}

} // namespace lumo::logger
