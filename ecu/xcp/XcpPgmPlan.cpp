#include "ecu/xcp/XcpPgmPlan.h"

#include "core/foundation/base/String.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

namespace vellora {

namespace pgmplan {

constexpr std::uint64_t kAddressSpace = std::uint64_t(1) << 32;

// At least 8 hexadecimal digits.
korr::String hex8(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%08llX", static_cast<unsigned long long>(value));
    return korr::String(text);
}

// Whether [address, address + size) lies in the 32-bit address space.
bool fits(std::uint64_t address, std::uint64_t size)
{
    return address < kAddressSpace && size <= kAddressSpace - address;
}

void logRange(const XcpPgmLog& log, const PgmSection& file, std::uint64_t address,
              std::uint64_t size)
{
    log(CommsMsgError, korr::String(korr::translate("PGM File %1 (%2): range 0x%3 + 0x%4 does not "
                                                    "fit the 32-bit address space"))
                           .arg(file.name)
                           .arg(file.file)
                           .arg(hex8(address))
                           .arg(hex8(size)));
}

bool logTooLarge(const XcpPgmLog& log, const PgmSection& file)
{
    log(CommsMsgError,
        korr::String(korr::translate("PGM File %1 (%2) is larger than %3 bytes"))
            .arg(file.name)
            .arg(file.file)
            .arg(static_cast<unsigned long long>(PgmPackage::kMaxSectionBytes)));
    return false;
}

bool hasBinExtension(const std::string& name)
{
    if (name.size() < 4)
        return false;
    return korr::toLower(name.substr(name.size() - 4)) == ".bin";
}

} // namespace pgmplan

bool checkPgmSectorSequences(const std::vector<XcpPgmSector>& sectors, const XcpPgmLog& log)
{
    std::array<bool, 256> used{};
    for (const XcpPgmSector& sector : sectors) {
        for (const std::uint8_t number : {sector.clearSequence, sector.programSequence}) {
            if (used[number]) {
                log(CommsMsgError,
                    korr::String(korr::translate("Sector clear sequence %1 used more than once"))
                        .arg(unsigned(number)));
                return false;
            }
            used[number] = true;
        }
    }
    return true;
}

bool deriveXcpPgmSectors(const std::vector<PgmSection>& files, std::vector<XcpPgmSector>& sectors,
                         const XcpPgmLog& log)
{
    sectors.clear();
    // The numbers after the highest one given, clear and program counted
    // together.
    int highest = -1;
    for (const PgmSection& file : files) {
        if (file.clearSequence)
            highest = std::max<int>(highest, *file.clearSequence);
        if (file.programSequence)
            highest = std::max<int>(highest, *file.programSequence);
    }
    unsigned next = unsigned(highest + 1);
    auto take = [&](std::uint8_t& out) {
        if (next > 255) {
            log(CommsMsgError, korr::translate("Too many PGM files for the sequence numbers"));
            return false;
        }
        out = std::uint8_t(next++);
        return true;
    };

    sectors.resize(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const PgmSection& file = files[i];
        const std::uint64_t address = file.address.value_or(0);
        if (!file.clearSize && file.entrySize > PgmPackage::kMaxSectionBytes)
            return pgmplan::logTooLarge(log, file);
        const std::uint64_t size = file.clearSize ? *file.clearSize : file.entrySize;
        if (!pgmplan::fits(address, size)) {
            pgmplan::logRange(log, file, address, size);
            return false;
        }
        sectors[i].address = std::uint32_t(address);
        sectors[i].size = std::uint32_t(size);
        if (file.clearSequence)
            sectors[i].clearSequence = *file.clearSequence;
        if (file.programSequence)
            sectors[i].programSequence = *file.programSequence;
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!files[i].clearSequence && !take(sectors[i].clearSequence))
            return false;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!files[i].programSequence && !take(sectors[i].programSequence))
            return false;
    return true;
}

bool buildXcpPgmPlan(const std::vector<PgmSection>& files, const std::vector<XcpPgmSector>& sectors,
                     bool derived, std::vector<XcpPgmPlanRecord>& plan, const XcpPgmLog& log)
{
    plan.clear();
    std::vector<bool> mapped(files.size(), false);

    for (std::size_t i = 0; i < sectors.size(); ++i) {
        const XcpPgmSector& sector = sectors[i];
        std::optional<std::size_t> match;
        if (derived) {
            if (i < files.size())
                match = i;
        } else {
            for (std::size_t f = 0; f < files.size() && !match; ++f)
                if (files[f].sectorNumber && *files[f].sectorNumber == i)
                    match = f;
            for (std::size_t f = 0; f < files.size() && !match; ++f)
                if (files[f].address && *files[f].address == sector.address)
                    match = f;
        }
        if (!match)
            continue;
        const PgmSection& file = files[*match];
        mapped[*match] = true;
        if (file.ignore)
            continue;

        XcpPgmPlanRecord erase;
        erase.sequence = sector.clearSequence;
        erase.erase = true;
        const std::uint64_t eraseAddress =
            file.clearAddress ? *file.clearAddress : file.address.value_or(sector.address);
        const std::uint64_t programAddress = file.address.value_or(sector.address);
        const std::uint64_t eraseSize = file.clearSize ? *file.clearSize : sector.size;
        if (!pgmplan::fits(eraseAddress, eraseSize)) {
            pgmplan::logRange(log, file, eraseAddress, eraseSize);
            return false;
        }
        erase.eraseAddress = std::uint32_t(eraseAddress);
        erase.programAddress = std::uint32_t(programAddress & 0xFFFFFFFFu);
        erase.size = std::uint32_t(eraseSize);
        erase.sector = sector;
        erase.file = *match;
        plan.push_back(erase);
        if (file.clearOnly)
            continue;

        if (!pgmplan::hasBinExtension(file.file)) {
            log(CommsMsgError, korr::String(korr::translate("Unsupported file type: %1")).arg(file.file));
            log(CommsMsgError, korr::translate("Only .bin format files supported today"));
            return false;
        }
        if (file.entrySize > PgmPackage::kMaxSectionBytes)
            return pgmplan::logTooLarge(log, file);
        if (!pgmplan::fits(programAddress, file.entrySize)) {
            pgmplan::logRange(log, file, programAddress, file.entrySize);
            return false;
        }
        XcpPgmPlanRecord program = erase;
        program.sequence = sector.programSequence;
        program.erase = false;
        program.programAddress = std::uint32_t(programAddress);
        program.format = file.compressionMethod || file.encryptionMethod || file.programMethod;
        plan.push_back(program);
    }

    for (std::size_t f = 0; f < files.size(); ++f) {
        if (mapped[f])
            continue;
        log(CommsMsgError,
            korr::String(korr::translate(
                "PGM File %1 (%2) not mapped to a sector, possibly the address does not match "
                "that returend in sector list from ECU."))
                .arg(files[f].name)
                .arg(files[f].file));
    }
    std::stable_sort(plan.begin(), plan.end(),
                     [](const XcpPgmPlanRecord& a, const XcpPgmPlanRecord& b) {
                         return a.sequence < b.sequence;
                     });
    return true;
}

} // namespace vellora
