// Flash programming plans come from PGM packages and slave replies: any
// package entries and sector lists give a plan or a refusal, never a crash,
// and an accepted plan keeps every range inside the 32-bit address space,
// names existing files and is ordered by sequence number.
#include "ecu/xcp/XcpPgmPlan.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Decodes the input into up to 16 file sections and up to 32 sectors, then checks the plan built
// from them. FuzzBytes is the single cursor behind every field, so the order of reads fixes the
// meaning of each input byte. When no sectors are left after the sequence check, they are derived
// from the files. A refusal at either planning step ends the run normally, while a broken plan
// rule traps.
class FuzzBytes
{
public:
    FuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte()
    {
        // Past the end every read gives 0 and the cursor stays put, so short input still fills all
        // fields.
        return at_ < size_ ? data_[at_++] : 0;
    }
    std::uint64_t value(unsigned bytes)
    {
        std::uint64_t v = 0;
        // The first byte read ends up highest: 01 02 gives 0x0102.
        for (unsigned i = 0; i < bytes; ++i)
            v = v << 8 | byte();
        return v;
    }
    // A value of 1, 2, 4 or 8 bytes (small values are likelier to match).
    std::uint64_t anyValue()
    {
        static constexpr unsigned widths[] = {1, 2, 4, 8};
        return value(widths[byte() & 3]);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

vellora::PgmSection readFile(FuzzBytes& in)
{
    vellora::PgmSection s;
    const std::uint8_t flags = in.byte();
    const std::uint8_t more = in.byte();
    s.name = (more & 0x10) ? "" : "f";
    static const char* const names[] = {"a.bin", "b.BIN", "c.hex", "bin", ".bin", "d.bin.x"};
    // The top three bits give 0 to 7, so 6 and 7 wrap round to the first two names.
    s.file = names[(more >> 5) % 6];
    s.ignore = flags & 0x01;
    s.clearOnly = flags & 0x02;
    // An optional field takes bytes only when its flag is set, which shifts where all later fields
    // are read.
    if (flags & 0x04)
        s.address = in.anyValue();
    if (flags & 0x08)
        s.clearAddress = in.anyValue();
    if (flags & 0x10)
        s.clearSize = std::uint32_t(in.value(4));
    if (flags & 0x20)
        s.sectorNumber = std::uint16_t(in.value(1));
    if (flags & 0x40)
        s.clearSequence = in.byte();
    if (flags & 0x80)
        s.programSequence = in.byte();
    if (more & 0x01)
        s.compressionMethod = in.byte();
    if (more & 0x02)
        s.programMethod = in.byte();
    s.entryIndex = 0;
    s.entrySize = (more & 0x04) ? in.anyValue() : in.value(2);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzBytes in(data, size);
    const std::size_t fileCount = in.byte() % 17;
    const std::size_t sectorCount = in.byte() % 33;
    std::vector<vellora::PgmSection> files;
    for (std::size_t i = 0; i < fileCount; ++i)
        files.push_back(readFile(in));
    std::vector<vellora::XcpPgmSector> sectors;
    for (std::size_t i = 0; i < sectorCount; ++i) {
        vellora::XcpPgmSector s;
        s.address = std::uint32_t(in.value(4));
        s.size = std::uint32_t(in.value(4));
        s.clearSequence = in.byte();
        s.programSequence = in.byte();
        s.method = in.byte();
        sectors.push_back(s);
    }

    const vellora::XcpPgmLog log = [](vellora::CommsMsgLevel, const korr::String&) {};
    vellora::checkPgmSectorSequences(sectors, log);
    // Must be taken before the derivation fills the list, since buildXcpPgmPlan is told where the
    // sectors came from.
    const bool derived = sectors.empty();
    if (derived && !vellora::deriveXcpPgmSectors(files, sectors, log))
        return 0;
    if (derived && sectors.size() != files.size())
        __builtin_trap();
    std::vector<vellora::XcpPgmPlanRecord> plan;
    if (!vellora::buildXcpPgmPlan(files, sectors, derived, plan, log))
        return 0;
    constexpr std::uint64_t space = std::uint64_t(1) << 32;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const vellora::XcpPgmPlanRecord& r = plan[i];
        // Comes first because the program range check below indexes files with r.file.
        if (r.file >= files.size())
            __builtin_trap();
        // A range may end exactly at the limit: 0xFFFFFF00 with size 0x100 passes, size 0x101
        // traps.
        if (r.erase && std::uint64_t(r.eraseAddress) + r.size > space)
            __builtin_trap();
        if (!r.erase && std::uint64_t(r.programAddress) + files[r.file].entrySize > space)
            __builtin_trap();
        // Equal neighbouring sequence numbers are allowed; only a decrease traps.
        if (i > 0 && plan[i - 1].sequence > r.sequence)
            __builtin_trap();
    }
    return 0;
}
