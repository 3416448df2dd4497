/*
 * Plays the ECU end of a request and reply line for tests. feed buffers incoming bytes in
 * pending_, cuts off one complete frame at a time, has the claiming extension or the built-in
 * decoder append a reply, and then lets applyFault spoil that reply. The answer functions index
 * into the frame without asking for more bytes, so they depend on the lengths frameLength reports.
 * Replies draw on the memory image, read scripts and blob areas; scripts and write hooks are keyed
 * by the low 16 address bits, as memory is.
 */
#include "ecu/comms/testsupport/FakeEcu.h"

#include <algorithm>

namespace vellora::commstest {

std::uint8_t fakeEcuXor(std::span<const std::uint8_t> bytes)
{
    std::uint8_t x = 0;
    for (std::uint8_t b : bytes)
        x ^= b;
    return x;
}

// byteAt and storeByte mask with 0xFFFF and index without a check, so the image must never shrink
// below 64 KiB.
FakeEcu::FakeEcu() : memory(0x10000, 0) {}

void FakeEcu::scriptReads(std::uint32_t address, std::vector<std::uint8_t> values)
{
    auto& script = scripts_[address & 0xFFFF];
    // Replaces whatever an earlier script left unread; an empty list returns the address to plain
    // memory.
    script.assign(values.begin(), values.end());
}

void FakeEcu::onWrite(std::uint32_t address, std::function<void(FakeEcu&, const Bytes&)> hook)
{
    writeHooks_[address & 0xFFFF] = std::move(hook);
}

void FakeEcu::setProgramControl(std::uint32_t pctl, std::uint32_t pack, std::uint8_t packValue,
                                int busyReads)
{
    onWrite(pctl, [pctl, pack, packValue, busyReads](FakeEcu& ecu, const Bytes& bytes) {
        if (bytes.empty() || bytes.back() != 0x80)
            return;
        // storeByte runs no hooks, so this cannot recurse. With busyReads 2, two reads get 0x80
        // from the script and the third finds this 0.
        ecu.storeByte(pctl, 0);
        ecu.storeByte(pack, packValue);
        ecu.scriptReads(pctl, std::vector<std::uint8_t>(std::size_t(std::max(busyReads, 0)), 0x80));
    });
}

Bytes& FakeEcu::blob(unsigned selector, std::size_t size)
{
    Bytes& area = blobs_[selector];
    if (area.size() < size)
        area.resize(size, 0xFF);
    return area;
}

void FakeEcu::injectFaults(std::initializer_list<Fault> faults)
{
    faults_.insert(faults_.end(), faults.begin(), faults.end());
}

void FakeEcu::injectFault(Fault fault, int count)
{
    for (int i = 0; i < count; ++i)
        faults_.push_back(fault);
}

void FakeEcu::addExtension(std::shared_ptr<FakeEcuExtension> extension)
{
    extensions_.push_back(std::move(extension));
}

// Extensions are tried in the order added, and the first that does not return kNotMine decides,
// even with kNeedMore, so one can override a built-in form. p must not be empty.
std::size_t FakeEcu::frameLength(std::span<const std::uint8_t> p, FakeEcuExtension*& owner)
{
    owner = nullptr;
    for (const auto& extension : extensions_) {
        const std::size_t n = extension->frameLength(*this, p);
        if (n != FakeEcuExtension::kNotMine) {
            owner = extension.get();
            return n;
        }
    }
    const std::uint8_t b = p[0];
    if ((b & 0xC0) == 0xC0)
        return 2;
    if ((b & 0xC0) == 0x80)
        return 4;
    if ((b & 0xF0) == 0x30)
        return 3;
    // Three header bytes, the data and a check byte: 0x22 carries 1 << 2 = 4 data bytes and is 8
    // long.
    if ((b & 0xF0) == 0x20)
        return 3 + (std::size_t(1) << (b & 0x0F)) + 1;
    if ((b & 0xE0) == 0x60)
        return 1;
    if (b == 0x02 || b == 0x03) {
        if (p.size() < 2)
            return FakeEcuExtension::kNeedMore;
        const unsigned code = p[1] & 0x0F;
        if (b == 0x03)
            return 6;
        // Code 15 marks a write with no data, just six header bytes and the check; code 2 gives 6
        // + 4 + 1 = 11.
        return code == 15 ? 7 : 6 + (std::size_t(1) << code) + 1;
    }
    return FakeEcuExtension::kNotMine;
}

void FakeEcu::feed(const std::uint8_t* bytes, std::size_t n, Bytes& replies)
{
    pending_.insert(pending_.end(), bytes, bytes + n);
    for (;;) {
        if (pending_.empty())
            return;
        FakeEcuExtension* owner = nullptr;
        const std::size_t length = frameLength(pending_, owner);
        if (length == FakeEcuExtension::kNotMine) {
            pending_.erase(pending_.begin()); // not a frame: skip the byte
            continue;
        }
        // An unfinished frame stays in pending_ for the next call, so requests may arrive split
        // anywhere.
        if (length == FakeEcuExtension::kNeedMore || pending_.size() < length)
            return;
        const Bytes frame(pending_.begin(), pending_.begin() + std::ptrdiff_t(length));
        pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(length));
        ++frames;
        if (keepFrames)
            received.push_back(frame);
        // replies may already hold earlier answers; start keeps a fault off them.
        const std::size_t start = replies.size();
        if (owner)
            owner->answer(*this, frame, replies);
        else
            answer(frame, replies);
        applyFault(frame, replies, start);
    }
}

// Runs after the answer, so a write whose reply is lost has still changed memory. A frame with no
// reply, or one the filter rejects, uses up no queued fault.
void FakeEcu::applyFault(std::span<const std::uint8_t> frame, Bytes& out, std::size_t start)
{
    if (out.size() == start)
        return;
    if (faultFilter && !faultFilter(frame))
        return;
    // A queued fault wins over the standing one, so a queued None lets one reply through unchanged
    // even while standingFault is set.
    Fault fault = standingFault;
    if (!faults_.empty()) {
        fault = faults_.front();
        faults_.pop_front();
    }
    switch (fault) {
    case Fault::None:
        break;
    case Fault::Lost:
        out.resize(start);
        break;
    case Fault::BadChecksum:
        out.back() ^= 0x5A;
        break;
    case Fault::WrongTag:
        out[start] ^= 0x01;
        break;
    }
}

// Takes a scripted value off its queue, so each call counts as one read; byteAt leaves scripts
// alone.
std::uint8_t FakeEcu::readByte(std::uint32_t address)
{
    auto it = scripts_.find(address & 0xFFFF);
    if (it != scripts_.end() && !it->second.empty()) {
        const std::uint8_t v = it->second.front();
        it->second.pop_front();
        return v;
    }
    return byteAt(address);
}

void FakeEcu::wrote(std::uint32_t address, const Bytes& bytes)
{
    // Only the start address is looked up: a two-byte write at 0x10 does not run a hook set on
    // 0x11.
    auto it = writeHooks_.find(address & 0xFFFF);
    if (it != writeHooks_.end()) {
        auto hook = it->second; // the hook may replace itself
        hook(*this, bytes);
    }
}

void FakeEcu::answer(std::span<const std::uint8_t> f, Bytes& out)
{
    const std::uint8_t b = f[0];
    if ((b & 0xC0) == 0xC0 || (b & 0xC0) == 0x80)
        answerShort(f, out);
    else if ((b & 0xE0) == 0x20)
        answerExtended(f, out);
    else if ((b & 0xE0) == 0x60)
        answerDataList(f, out);
    else
        answerBlock(f, out);
}

void FakeEcu::answerShort(std::span<const std::uint8_t> f, Bytes& out)
{
    const std::uint8_t b = f[0];
    // E1 23 gives 0xE123 & 0x1FFF = 0x0123, and bit 0x20 of the first byte asks for two bytes.
    const std::uint32_t address = ((std::uint32_t(b) << 8) | f[1]) & 0x1FFF;
    const bool two = (b & 0x20) != 0;
    if ((b & 0xC0) == 0xC0) {
        if (address == deafTo)
            return;
        out.push_back(f[0]);
        out.push_back(f[1]);
        if (two) {
            const std::uint8_t lo = readByte(address);
            out.push_back(lo);
            out.push_back(byteAt(address + 1));
        } else {
            out.push_back(0);
            out.push_back(readByte(address));
        }
        return;
    }
    Bytes stored;
    if (two) {
        storeByte(address, f[2]);
        storeByte(address + 1, f[3]);
        stored = {f[2], f[3]};
    } else {
        storeByte(address, f[3]);
        stored = {f[3]};
    }
    out.insert(out.end(), f.begin(), f.end());
    // The hook runs last so that it can overwrite the bytes just stored, as the one from
    // setProgramControl does.
    wrote(address, stored);
}

void FakeEcu::answerExtended(std::span<const std::uint8_t> f, Bytes& out)
{
    const std::uint8_t b = f[0];
    const std::size_t size = std::size_t(1) << (b & 0x0F);
    const std::uint32_t address = (std::uint32_t(f[1]) << 8) | f[2];
    if (b & 0x10) {
        if (address == deafTo)
            return;
        const std::size_t start = out.size();
        out.insert(out.end(), f.begin(), f.begin() + 3);
        out.push_back(readByte(address));
        for (std::size_t i = 1; i < size; ++i)
            out.push_back(byteAt(address + std::uint32_t(i)));
        // The check covers this reply alone, echoed header included: 30 00 10 with data 05 gives
        // 0x25.
        out.push_back(fakeEcuXor(std::span(out).subspan(start)));
        return;
    }
    if (fakeEcuXor(f.first(f.size() - 1)) != f.back())
        return; // a corrupted write is ignored; the PC times out
    Bytes stored(f.begin() + 3, f.begin() + 3 + std::ptrdiff_t(size));
    for (std::size_t i = 0; i < size; ++i)
        storeByte(address + std::uint32_t(i), stored[i]);
    // The reply is four bytes for any size: the header and the request's own check byte, without
    // the data.
    out.insert(out.end(), f.begin(), f.begin() + 3);
    out.push_back(f.back());
    wrote(address, stored);
}

void FakeEcu::answerDataList(std::span<const std::uint8_t> f, Bytes& out)
{
    const unsigned first = f[0] & 0x1F;
    out.push_back(f[0]);
    for (unsigned i = first; i < dataList_.capacity; ++i) {
        const std::uint32_t at = dataList_.address + i * dataList_.width;
        std::uint32_t code = 0;
        for (std::uint32_t k = 0; k < dataList_.width && k < 4; ++k) {
            const std::uint32_t byte = byteAt(at + k);
            // Bytes 21 00 in big-endian order give 0x2100: bit 13 is set, so two bytes from
            // address 0x0100.
            code |= dataList_.bigEndian ? byte << (8 * (dataList_.width - 1 - k)) : byte << (8 * k);
        }
        const std::uint32_t address = code & 0x1FFF;
        out.push_back(readByte(address));
        if (code & 0x2000)
            out.push_back(byteAt(address + 1));
    }
}

void FakeEcu::answerBlock(std::span<const std::uint8_t> f, Bytes& out)
{
    if (f.size() < 6)
        return;
    const unsigned selector = f[1] >> 4;
    const unsigned code = f[1] & 0x0F;
    const std::uint32_t address = (std::uint32_t(f[2]) << 24) | (std::uint32_t(f[3]) << 16) |
                                  (std::uint32_t(f[4]) << 8) | f[5];
    auto byteOf = [&](std::uint32_t at) -> std::uint8_t {
        if (selector == 0)
            return byteAt(at);
        const Bytes& area = blob(selector);
        // Reading past the end gives the erased value without growing the area.
        return at < area.size() ? area[at] : 0xFF;
    };
    if (f[0] == 0x03) {
        const std::size_t start = out.size();
        out.insert(out.end(), f.begin(), f.begin() + 6);
        const std::size_t size = std::size_t(1) << code;
        for (std::size_t i = 0; i < size; ++i)
            out.push_back(byteOf(address + std::uint32_t(i)));
        out.push_back(fakeEcuXor(std::span(out).subspan(start)));
        return;
    }
    if (fakeEcuXor(f.first(f.size() - 1)) != f.back())
        return;
    if (code != 15) {
        const std::size_t size = std::size_t(1) << code;
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint32_t at = address + std::uint32_t(i);
            if (selector == 0) {
                storeByte(at, f[6 + i]);
            } else {
                // blob fills any gap with 0xFF: a first write at address 4 leaves 0 to 3 erased.
                Bytes& area = blob(selector, at + 1);
                area[at] = f[6 + i];
            }
        }
    }
    out.insert(out.end(), f.begin(), f.begin() + 6);
    out.push_back(f.back());
}

} // namespace vellora::commstest
