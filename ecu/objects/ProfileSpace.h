#pragma once
// vellora::ProfileSpace: a calibration file (a structured store) that
// carries the data of one or more profiles of a definition with the ECU
// identity it belongs to. load() finds the installed definition of that
// identity (through the definition lookup it was made with), creates a
// calibration for it (through its calibration factory), loads the file's
// region data into it and records which of the
// definition's profiles the file covers. Everywhere else it behaves as a
// calibration: it forwards the calibration interface to the one it loaded.
//
// The store, as the calibration store writes it:
// - the root's text values 1002 (ECU name, 8 characters), 1003 (version,
//   5 bytes) and 1135 (identity JSON, taking precedence when not empty);
// - root -> first item 208 -> its first item 138 -> that item's first item
//   135 carries the name: 1066 its byte count (32-bit), 6053 a UTF-8 flag
//   byte (absent: 0, Latin-1), 1063 its bytes;
// - the profile names: text value 1002 of item i of kind 208 below that item
//   138, for i below the number of items 208 below the first item 208;
// - region t's data: root -> item 146 number t -> its first item 135 with
//   1066 (byte count) and 1063 (bytes).
// Missing or detached items are skipped. A name longer than its byte count
// is cut to the count. Region data longer than the region's block refuses
// the file: load gives false, with a message, and the profile space stays
// empty. "__GLOBAL_PROFILE__" is the part of the calibration that belongs to
// no profile (index -1).
//
// The profile space keeps the calibration alive until releaseCalibration()
// leaves its lifetime to whoever else holds it; once it has died, the hash
// is an empty text and the counters and sizes are 0. Main thread only.
#include "ecu/definition/VdfLookup.h"
#include "ecu/objects/CalibrationFactory.h"
#include "ecu/objects/ICalibration.h"

#include <memory>
#include <vector>

struct ZP5_Item;

namespace vellora {

class ProfileSpace : public ICalibration
{
public:
    static constexpr std::int32_t kGlobalProfile = -1;
    static constexpr std::int32_t kUnknownProfile = -3;

    // Empty, and without a lookup or factory: it loads nothing.
    ProfileSpace();
    // Empty; load() looks definitions up and makes calibrations with these.
    ProfileSpace(DefinitionLookup findDefinition, CalibrationFactory makeCalibration);
    ~ProfileSpace() override;
    ProfileSpace(const ProfileSpace&) = delete;
    ProfileSpace& operator=(const ProfileSpace&) = delete;

    // False when the store cannot be opened, no installed definition
    // matches its identity, no calibration can be made or its region data do
    // not fit; the profile space then stays empty.
    bool load(const korr::String& path);
    // The same from a store image in memory (read only while loading);
    // `path` becomes the profile space's path.
    bool loadImage(const std::uint8_t* data, std::size_t size, const korr::String& path);
    // -1 for "__GLOBAL_PROFILE__"; the index of the first profile whose
    // display name equals the name exactly; -3 when none does.
    static std::int32_t profileIndex(const Vdf& vdf, const korr::String& name);

    std::vector<std::int32_t> profiles() const { return profiles_; }
    const std::vector<korr::String>& messages() const { return *messages_; }
    const korr::String& path() const { return path_; }
    void setPath(const korr::String& path) { path_ = path; }
    const korr::String& name() const { return name_; }
    bool setName(const korr::String& name)
    {
        name_ = name;
        return true;
    }
    const std::shared_ptr<Vdf>& definition() const { return definition_; }
    // The calibration while it lives.
    std::shared_ptr<ICalibration> calibration() const { return calibration_.lock(); }
    void releaseCalibration() { owned_.reset(); }

    // ---- The calibration interface, forwarded ----
    Vdf* vdf() const override;
    std::uint32_t changeCount() const override;
    bool readBytes(const EcuDataRef& ref, std::uint8_t* data,
                   std::uint8_t* states = nullptr) const override;
    bool writeBytes(const EcuDataRef& ref, const std::uint8_t* data, std::uint8_t state,
                    std::uint8_t option) override;
    std::optional<korr::String> systemConstant(const korr::String& name) const override;
    bool logMapCell(const LogMap& logMap, int row, int column, float& value, float& weight,
                    std::uint8_t* state = nullptr) const override;
    bool setLogMapCell(const LogMap& logMap, int row, int column, float value, float weight,
                       std::uint8_t state) override;
    std::size_t regionBlockSize(int index) const override;
    bool writeRegionBlock(int index, const std::uint8_t* data, std::size_t size) override;
    korr::String getCalDataHash() const override;
    std::uint64_t dataSize() const override;

private:
    void clear();
    bool loadFrom(ZP5_Item* root, const korr::String& path);

    DefinitionLookup findDefinition_;
    CalibrationFactory makeCalibration_;
    std::weak_ptr<ICalibration> calibration_;
    std::shared_ptr<ICalibration> owned_;
    korr::String name_;
    std::shared_ptr<Vdf> definition_;
    std::vector<std::int32_t> profiles_;
    std::shared_ptr<std::vector<korr::String>> messages_;
    korr::String path_;
};

} // namespace vellora
