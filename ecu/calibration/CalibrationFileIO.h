#pragma once
// Loading calibration files (zephrin5 containers) into calibrations, and the
// small questions asked of a file without loading it. Warnings about the
// contents of a readable file go to the caller's list; files that cannot be
// read as calibrations raise BadCalibration, files of another definition
// IncorrectCalibration. Main thread only.
#include "core/foundation/base/String.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFile.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vellora {

class Vdf;

// Every calibration these make is made with the ECU services given (null:
// the defaults); the installed definitions are those the services' lookup
// finds.
//
// A new calibration for a copy of the definition, with the file loaded into
// it. The file must match the definition, else IncorrectCalibration
// "Incorrect Calibration: loading %0 for %1".
std::unique_ptr<Calibration> loadCalibrationFile(const korr::String& path, const Vdf& definition,
                                                 std::vector<korr::String>& warnings,
                                                 const EcuServicesPtr& services = nullptr);
// The same, but null when the identities do not match.
std::unique_ptr<Calibration> tryLoadCalibrationFile(const korr::String& path, const Vdf& definition,
                                                    std::vector<korr::String>& warnings,
                                                    const EcuServicesPtr& services = nullptr);
// As loadCalibrationFile, from a memory image; the file path reads "buffer".
std::unique_ptr<Calibration> loadCalibrationBuffer(const std::uint8_t* buffer, std::size_t length,
                                                   const Vdf& definition,
                                                   std::vector<korr::String>& warnings,
                                                   const EcuServicesPtr& services = nullptr);
// Uses the holder's definition when it matches the file, else the installed
// definition for the file's identity, which it stores in the holder; null
// when none is found. The calibration shares that definition.
std::unique_ptr<Calibration> loadCalibrationFileAnyDefinition(const korr::String& path,
                                                              std::shared_ptr<Vdf>& definition,
                                                              std::vector<korr::String>& warnings,
                                                              const EcuServicesPtr& services);
// From memory, with the installed definition for the file's identity (which
// the calibration shares): null when none is found, IncorrectCalibration
// when it does not match.
std::unique_ptr<Calibration> loadCalibrationBufferAnyDefinition(const std::uint8_t* buffer,
                                                                std::size_t length,
                                                                std::vector<korr::String>& warnings,
                                                                const EcuServicesPtr& services);
// Reads the region data of calibration files of one definition, one file
// after the other, into one calibration of its own (made once, over a copy
// of the definition, with the services given): for holding many files
// against a calibration (Calibration::sameData) without a calibration for
// each. A file is checked as loadCalibrationFile checks it and raises the
// same errors; its region data read as that load reads them; nothing else
// of the file is read. One thread at a time.
class CalibrationDataReader
{
public:
    explicit CalibrationDataReader(const Vdf& definition,
                                   const EcuServicesPtr& services = nullptr);
    ~CalibrationDataReader();
    CalibrationDataReader(const CalibrationDataReader&) = delete;
    CalibrationDataReader& operator=(const CalibrationDataReader&) = delete;

    // The reader's calibration holding the file's region data, until the
    // next read.
    const Calibration& readFile(const korr::String& path, std::vector<korr::String>& warnings);
    // The same from a memory image.
    const Calibration& readBuffer(const std::uint8_t* buffer, std::size_t length,
                                  std::vector<korr::String>& warnings);

private:
    const Calibration& read(CalibrationFile& file, std::vector<korr::String>& warnings);

    std::unique_ptr<Calibration> calibration_;
};

// A file calibration made from any calibration holder: a copy of its own
// calibration (with its services), else one for the installed definition of
// its identity filled region by region; null when no definition is found.
std::unique_ptr<Calibration> copyCalibration(ICalibration& source, const EcuServicesPtr& services);
// True when the file is a container calibration with a non-empty identity;
// never throws.
bool readCalibrationIdentity(const korr::String& path, EcuIdentityList& identities);
// The notes of a container file, an error text, or empty for other files.
korr::String readCalibrationNotes(const korr::String& path);
// An empty calibration for a copy of the definition.
std::unique_ptr<Calibration> newCalibration(const Vdf& definition,
                                            const EcuServicesPtr& services = nullptr);

// The byte a file stores for a log-map target's type code (255 for codes
// without one), and the byte a reader assumes when the file stores none.
std::uint8_t targetTypeByte(std::uint32_t typeCode);
std::uint8_t assumedTargetTypeByte(std::uint32_t typeCode);

} // namespace vellora
