// The comms monitor's texts of one capture record: any record the capture
// reader can hand out gives its texts without reading past the record or
// throwing. The input: byte 0 the record kind, byte 1 the identifier flag,
// bytes 2-3 the data kind, bytes 4-7 the stored payload length (which may
// lie), the rest the record's bytes after the head (payload, identifier).
#include "app/mediator/CommsMonitorFrameClass.h"
#include "app/mediator/CommsRecordText.h"
#include "core/runtime/capture/CommsCapture.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8 || size > 4096)
        return 0;
    const std::size_t body = size - 8;
    const std::uint32_t length = ((korr::qcap::kRecordHeadSize + body + 3) & ~3u) + 4;
    // Exactly the record: the sanitizer sees any read beyond it.
    std::vector<std::uint8_t> bytes(length, 0);
    std::memcpy(bytes.data(), &length, 4);
    bytes[4] = data[0];
    bytes[5] = data[1];
    std::memcpy(bytes.data() + 6, data + 2, 2);
    std::memcpy(bytes.data() + 16, data + 4, 4);
    std::memcpy(bytes.data() + korr::qcap::kRecordHeadSize, data + 8, body);
    std::memcpy(bytes.data() + length - 4, &length, 4);

    korr::qcap::RecordIterator records(bytes.data(), bytes.data() + bytes.size());
    while (const std::uint8_t* p = records.next()) {
        const korr::qcap::Record record(p);
        (void)txcore::commsDirectionText(record);
        (void)txcore::commsIoLabel(record);
        (void)txcore::commsProtocolLabel(record);
        (void)txcore::commsTimeText(record.time());
        (void)txcore::commsIdText(record);
        (void)txcore::commsDataText(record);
        (void)txcore::commsCommandText(record);
        (void)txcore::commsDetailsText(record);
        (void)txcore::commsToolTipText(record);
        (void)txcore::xcpPacketClass(record);
        (void)txcore::xcpCommandLabel(record);
        const std::uint8_t* payload = record.payload();
        const std::uint32_t n = record.payloadSize();
        (void)txcore::CommsMonitorFrameClass::frameClass(n ? payload[0] : 0, n == 0);
        (void)txcore::CommsMonitorFrameClass::headerLength(n ? payload[0] : 0, n == 0);
        // The same texts with every data kind the monitor decodes.
        for (const std::uint16_t kind : {3, 4, 5, 7, 10, 11, 16}) {
            std::memcpy(bytes.data() + 6, &kind, 2);
            (void)txcore::commsDataText(record);
            (void)txcore::commsToolTipText(record);
        }
    }
    return 0;
}
