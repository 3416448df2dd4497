/*
 * Plays an XCP slave in memory and runs a master core against it without a network. A command sent
 * by the core goes to an optional responder first and otherwise to SlaveModel; the replies are
 * queued, and receive hands them out one by one. With an empty queue, receive moves the clock on
 * instead of waiting, so timeouts cost no real time. Bench puts the core straight into the
 * connected state, and its run steps until no request is left.
 */
#include "XcpMemoryTestSupport.h"

#include <algorithm>

namespace xcp_memory_test {

std::uint32_t SlaveModel::value32(const std::uint8_t* p) const
{
    if (motorola)
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
               p[3];
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// Looks up with find, so reading an address never written gives 0 and adds no entry.
std::uint8_t SlaveModel::at(std::uint32_t address) const
{
    auto it = memory.find(address);
    return it == memory.end() ? 0 : it->second;
}

std::vector<Bytes> SlaveModel::answer(const Bytes& c)
{
    const Bytes ok{0xFF};
    // Splits the data over as many replies as needed: 16 bytes at MAX_CTO 8 and AG 1 come as 7, 7
    // and 2. The header is `ag` bytes long, which keeps the data aligned. maxCto must exceed ag,
    // or the loop would never end.
    auto upload = [&](std::uint32_t bytes) {
        std::vector<Bytes> replies;
        const std::uint32_t perReply = maxCto - ag;
        do {
            const std::uint32_t n = std::min(bytes, perReply);
            Bytes r(ag, 0);
            r[0] = 0xFF;
            for (std::uint32_t i = 0; i < n; ++i)
                r.push_back(at(mta++));
            replies.push_back(r);
            bytes -= n;
        } while (bytes > 0);
        return replies;
    };
    switch (c.at(0)) {
    case 0xF6: // SET_MTA
        mta = value32(&c.at(4));
        return {ok};
    case 0xF4: // SHORT_UPLOAD
        mta = value32(&c.at(4));
        return upload(c.at(1) * ag);
    case 0xF5: // UPLOAD
        // Carries no address: it goes on where the previous command left `mta`.
        return upload(c.at(1) * ag);
    case 0xF0: { // DOWNLOAD
        // At AG 4 two fill bytes follow the count, so the data starts at byte 4.
        const std::size_t start = ag == 4 ? 4 : 2;
        for (std::size_t i = 0; i < std::size_t(c.at(1)) * ag; ++i)
            memory[mta++] = c.at(start + i);
        return {ok};
    }
    case 0xED: // SHORT_DOWNLOAD
        mta = value32(&c.at(4));
        for (std::size_t i = 0; i < std::size_t(c.at(1)) * ag; ++i)
            memory[mta++] = c.at(8 + i);
        return {ok};
    case 0xFD: { // GET_STATUS
        Bytes r{0xFF, sessionStatus, 0, 0, 0, 0};
        if (motorola) {
            r[4] = std::uint8_t(configurationId >> 8);
            r[5] = std::uint8_t(configurationId);
        } else {
            r[4] = std::uint8_t(configurationId);
            r[5] = std::uint8_t(configurationId >> 8);
        }
        return {r};
    }
    case 0xF9: // SET_REQUEST
        if (c.at(1) & 0x01)
            sessionStatus |= 0x01;
        return {ok};
    default:
        return {Bytes{0xFE, 0x20}};
    }
}

vellora::EcuError ScriptedTransport::send(const vellora::XcpCommandSlot& slot)
{
    Bytes command(slot.packet.begin(), slot.packet.end());
    sent.push_back(command);
    // No value means the model answers; an empty list means no reply at all, which lets a test
    // provoke a timeout.
    std::optional<std::vector<Bytes>> replies;
    if (responder)
        replies = responder(command);
    if (!replies)
        replies = slave_.answer(command);
    for (Bytes& r : *replies)
        pending_.push_back(std::move(r));
    return 0;
}

vellora::EcuError ScriptedTransport::receive(vellora::XcpReceiveRecord& record)
{
    // The clock moves at least 1 ms unless doNotWait is set, so a wait of 0 cannot stall time.
    if (pending_.empty()) {
        // Nothing comes: let the time pass that a real wait would.
        clock_.ms += record.doNotWait ? 0 : std::max<std::uint32_t>(record.waitMs, 1);
        return 0x4000001;
    }
    record.packet = pending_.front();
    pending_.pop_front();
    return 0;
}

Bench::Bench(const SlaveModel& model) : slave(model)
{
    auto t = std::make_unique<ScriptedTransport>(slave, clock);
    // The core owns the transport after the move; this pointer is valid only as long as the core.
    transport = t.get();
    core = std::make_unique<vellora::XcpMasterCore>(std::move(t), &events, &clock);
    vellora::XcpConnectionParameters p;
    // Bit 0 is the byte order, bits 1 and 2 the granularity, bit 6 block mode: Motorola, AG 4 and
    // block mode give 0x01 | 0x04 | 0x40 = 0x45.
    p.commModeBasic = std::uint8_t((slave.motorola ? 0x01 : 0) |
                                   ((slave.ag == 4   ? 2
                                     : slave.ag == 2 ? 1
                                                     : 0)
                                    << 1) |
                                   (slave.blockMode ? 0x40 : 0));
    p.maxCto = slave.maxCto;
    p.maxDto = slave.maxCto;
    core->applyConnectionParameters(p);
    core->setLinkState(vellora::XcpLinkState::Connected);
}

void Bench::run(unsigned maxSteps)
{
    for (unsigned i = 0; i < maxSteps && core->requestCount() > 0; ++i)
        core->step();
}

std::size_t Bench::sentCount(std::uint8_t code) const
{
    return std::count_if(transport->sent.begin(), transport->sent.end(),
                         [code](const Bytes& b) { return !b.empty() && b[0] == code; });
}

} // namespace xcp_memory_test
