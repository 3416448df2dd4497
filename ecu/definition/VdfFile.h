#pragma once
// Reading and writing ECU definition files (.vdf) of every version, and the
// current-form images (V4.00) that definitions travel in within memory. The
// layout of both is in FORMAT.md beside this header.
//
// Loading identifies the header, checks the keyed digest of signed versions
// (unless the mode asks for no check) and reads the whole definition; any
// fault of the file raises a korr::ArchiveException (the texts of
// VdfArchive.h and VdfVersion.h; VdfRegionTooLargeException of Region.h for
// present regions beyond what a calibration may keep),
// vellora::InvalidProtocolException for an
// unknown protocol kind, or korr::Exception "Enumeration: Invalid length
// value" for a negative name length of an enumeration in the fixed V3.06
// layout; no definition is returned.
//
// Saving writes the requested version. With `reportDowngrade` every
// property the version cannot store is reported (the reports are returned
// in order); the file is written all the same, without those properties.
// Files are replaced through a temporary file that is flushed and renamed;
// a failure raises korr::ArchiveWriteFailException and keeps the old file.
//
// The functions use no shared state; a definition belongs to one thread at a
// time.
#include "ecu/definition/Vdf.h"
#include "ecu/objects/VdfArchive.h"

#include <memory>
#include <vector>

namespace vellora {

using VdfBytes = std::vector<std::uint8_t>;

// A definition file's bytes: header, digest slot, definition.
std::unique_ptr<Vdf> loadVdfBytes(const std::uint8_t* data, std::size_t size,
                                  std::int32_t mode = VdfArchive::kReading);
// The whole file; the definition remembers its path.
std::unique_ptr<Vdf> loadVdfFile(const korr::String& path,
                                 std::int32_t mode = VdfArchive::kReading);

// The bytes of a file of `version` (0 to 14, 16 to 35); the reports of what
// it loses go to `reports` when given.
VdfBytes vdfFileBytes(const Vdf& vdf, std::int32_t version,
                      std::vector<korr::String>* reports = nullptr, bool reportDowngrade = true);
// Writes the file; returns the reports.
std::vector<korr::String> saveVdfFile(const Vdf& vdf, const korr::String& path,
                                      std::int32_t version, bool reportDowngrade = true);

// A V3.06 file in the fixed layout of the oldest records (FORMAT.md): it
// keeps less than the versioned V3.06 file (no display formats, no
// enumerations or scaling sources of parameters, one scaling stage per user
// scalar); the readers above take both. The definition's own losses are
// reported as for V3.06.
VdfBytes vdfFixedLayoutBytes(const Vdf& vdf, std::vector<korr::String>* reports = nullptr,
                             bool reportDowngrade = true);
std::vector<korr::String> saveVdfFixedLayoutFile(const Vdf& vdf, const korr::String& path,
                                                 bool reportDowngrade = true);

// The current-form image: the V4.00 header, its digest and the current
// records.
VdfBytes vdfImageBytes(const Vdf& vdf);
// Reads a current-form image (whose header must name V4.00).
std::unique_ptr<Vdf> loadVdfImage(const std::uint8_t* data, std::size_t size,
                                  std::int32_t mode = VdfArchive::kReading);

// The identity a definition file declares, read without the rest of the
// file when possible; empty when the file cannot be read.
EcuIdentity readVdfFileIdentity(const korr::String& path);

} // namespace vellora
