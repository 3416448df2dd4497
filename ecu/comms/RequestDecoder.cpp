#include "ecu/comms/RequestDecoder.h"

#include <algorithm>

namespace vellora::comms {

void DecodedRequest::reset()
{
    *this = DecodedRequest{};
}

std::size_t decodeRequest(bool extendedProtocol, std::span<const std::uint8_t> received,
                          DecodedRequest& request)
{
    request.reset();
    request.raw.assign(received.begin(), received.end());
    const std::size_t n = received.size();
    if (n == 0)
        return 1;
    const std::uint8_t b = received[0];
    std::size_t length = 1;

    if (b & 0x80) {
        // Short form, or the error marker.
        request.kind = (b & 0x40) ? RequestKind::Read : RequestKind::Write;
        request.size = (b & 0x20) ? 2 : 1;
        length = request.kind == RequestKind::Read ? 2 : 4;
        if (n >= 4 && received[0] == 0xFF && received[1] == 0xFF && received[2] == 0xFF &&
            received[3] == 0xFF) {
            request.kind = RequestKind::ErrorMarker;
            request.address = 0;
            return 0;
        }
        request.address = n >= 2 ? ((std::uint32_t(b & 0x1F) << 8) | received[1])
                                 : DecodedRequest::kNoAddress;
        if (request.kind == RequestKind::Write && n >= 4)
            request.data.assign(received.begin() + 2, received.begin() + 4);
    } else if (extendedProtocol && (b & 0xE0) == 0x20) {
        request.flags = DecodedRequest::kExtendedForm;
        request.kind = (b & 0x10) ? RequestKind::Read : RequestKind::Write;
        request.size = std::uint32_t(1) << (b & 0x0F);
        length = request.kind == RequestKind::Read ? 3 : std::size_t(request.size) + 4;
        request.address = n >= 3 ? ((std::uint32_t(received[1]) << 8) | received[2])
                                 : DecodedRequest::kNoAddress;
        if (request.kind == RequestKind::Write && n >= 3)
            request.data.assign(received.begin() + 3,
                                received.begin() + 3 + std::min<std::size_t>(n - 3, request.size));
    } else if (extendedProtocol && (b & 0xFE) == 0x02) {
        request.flags = DecodedRequest::kExtendedForm;
        request.kind = (b & 1) ? RequestKind::BlobRead : RequestKind::BlobWrite;
        length = 6;
        if (n >= 2) {
            request.blobNumber = received[1] >> 4;
            const unsigned code = received[1] & 0x0F;
            if (code == 15) {
                request.kind = RequestKind::BlobQuery;
                request.size = 15;
                length = 7;
            } else {
                request.size = std::uint32_t(1) << code;
                if (request.kind == RequestKind::BlobWrite)
                    length = std::size_t(request.size) + 7;
            }
        } else {
            length = 2;
        }
        request.address = n >= 6 ? (std::uint32_t(received[2]) << 24) |
                                       (std::uint32_t(received[3]) << 16) |
                                       (std::uint32_t(received[4]) << 8) | received[5]
                                 : DecodedRequest::kNoAddress;
        if (request.kind == RequestKind::BlobWrite && n > 6)
            request.data.assign(received.begin() + 6,
                                received.begin() + 6 + std::min<std::size_t>(n - 6, request.size));
    } else {
        request.kind = RequestKind::Special;
        request.address = 0;
        length = 1;
    }
    return n >= length ? 0 : length - n;
}

} // namespace vellora::comms
