#include "ecu/logfiles/LogChannelFileData.h"

#include <algorithm>
#include <cstring>

namespace vellora {

void LogChannelFileData::resizeDecodeBuffer(std::size_t n)
{
    decodeBuffer.resize(n);
    cursor_ = 0;
    hasCursor_ = n != 0;
}

bool LogChannelFileData::readRecord(std::uint8_t* out)
{
    if (!hasCursor_ || decodeBuffer.size() - cursor_ < recordSize)
        return false;
    std::memcpy(out, decodeBuffer.data() + cursor_, recordSize);
    cursor_ += recordSize;
    return true;
}

void LogChannelFileData::trimToRead()
{
    if (hasCursor_ && cursor_ < decodeBuffer.size())
        decodeBuffer.resize(cursor_);
}

void LogChannelFileData::growRaw(std::size_t n)
{
    decodeBuffer.resize(std::max(decodeBuffer.size() * 2, rawWritten + n));
}

void LogChannelFileData::trimRaw()
{
    decodeBuffer.resize(std::min(rawWritten, decodeBuffer.size()));
    decodeBuffer.shrink_to_fit();
    rawWritten = decodeBuffer.size();
}

std::uint64_t LogChannelFileData::duration() const
{
    const std::uint64_t records = decodingFromBuffer && recordSize
                                      ? std::uint64_t(bytesRead() / recordSize)
                                      : samples.recordCount();
    const std::uint64_t step = interval ? interval : fallbackInterval;
    return records * step / 1000;
}

} // namespace vellora
