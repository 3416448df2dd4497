#pragma once
// The plan of a flash programming run: which sectors of the slave are
// erased and programmed, with which file of the PGM package, in which
// order.
//
// - XcpPgmSector: one sector as GET_SECTOR_INFO reports it (or as derived
//   from the package when the slave has no sector list).
// - checkPgmSectorSequences: every clear and program sequence number of
//   every sector must be used once only (one set for both kinds).
// - deriveXcpPgmSectors: one sector per package file, for a slave that does
//   not answer GET_PGM_PROCESSOR_INFO.
// - buildXcpPgmPlan: erase and program records, sorted by sequence number.
//
// Packages come from outside: every address and size of a record must fit
// the 32-bit address space (address + size <= 2^32), a file's declared size
// must not exceed PgmPackage::kMaxSectionBytes, and sequence numbers must
// not run out; otherwise the plan fails with a message. Messages go to the
// log function with their level. Pure functions; any thread.
#include "core/foundation/base/String.h"
#include "ecu/commsapi/EcuError.h"
#include "ecu/firmware/PgmPackage.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vellora {

struct XcpPgmSector
{
    std::uint32_t address = 0;
    std::uint32_t size = 0;
    std::uint8_t clearSequence = 0;
    std::uint8_t programSequence = 0;
    std::uint8_t method = 0;

    friend bool operator==(const XcpPgmSector&, const XcpPgmSector&) = default;
};

struct XcpPgmPlanRecord
{
    std::uint8_t sequence = 0;
    // An erase (PROGRAM_CLEAR) record, else a program record.
    bool erase = false;
    // Send PROGRAM_FORMAT before programming.
    bool format = false;
    std::uint32_t eraseAddress = 0;
    std::uint32_t programAddress = 0;
    // The size erased.
    std::uint32_t size = 0;
    // PROGRAM_CLEAR mode (0: absolute access).
    std::uint8_t clearMode = 0;
    XcpPgmSector sector;
    // The index of the file in the package's file list.
    std::size_t file = 0;
};

using XcpPgmLog = std::function<void(CommsMsgLevel level, const korr::String& text)>;

// False (after logging "Sector clear sequence %1 used more than once" at
// level 3 for the first repeated number) when a number is used twice.
bool checkPgmSectorSequences(const std::vector<XcpPgmSector>& sectors, const XcpPgmLog& log);

// One sector per file, in file order: address "address" (0 without), size
// "clear_size" or else the file's declared size, the file's sequence numbers;
// files without them get the numbers after the highest number given, clear
// numbers first. False (with a message) when an address or size does not
// fit 32 bits or the numbers run out.
bool deriveXcpPgmSectors(const std::vector<PgmSection>& files, std::vector<XcpPgmSector>& sectors,
                         const XcpPgmLog& log);

// The plan for the slave's sectors (`derived`: the sectors came from
// deriveXcpPgmSectors, so sector i belongs to file i). False (with
// messages) when a program record names a file that is not ".bin" or an
// address or size does not fit; files that match no sector are logged and
// left out.
bool buildXcpPgmPlan(const std::vector<PgmSection>& files, const std::vector<XcpPgmSector>& sectors,
                     bool derived, std::vector<XcpPgmPlanRecord>& plan, const XcpPgmLog& log);

} // namespace vellora
