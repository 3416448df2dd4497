#pragma once
// vellora::Calibration: the calibration of one ECU definition held off line:
// a byte block (with a state byte per data byte) for every region of the
// definition that belongs to the calibration image, on a copy of the
// definition that the calibration keeps for itself and is attached to. It
// carries notes and a layout text, and optionally points back to the
// calibration aspect it was built for, which then names the objects of the
// aspect's groups when the calibration is saved or loaded in container form.
//
// This is the part of the calibration that aspects need; saving writes the
// container form (a zephrin5 store) through a temporary file renamed over
// the target. Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/parsers/ParseError.h"
#include "core/foundation/values/Variant.h"
#include "ecu/calibration/CalibrationConstant.h"
#include "ecu/formula/FormulaA2L.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/services/EcuServices.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

struct ZP5_Item;

namespace vellora {

class CalibrationAspect;
class CalibrationFile;
class EcuDefExtension;
class ExtensionFileSource;
class LogMap;
class MetaObject;
class RuntimeFunctions;

}
namespace Zephrin5 {
class Session;
}
namespace vellora {

// It is also the context its extension's formulas are evaluated in: the
// enable conditions of the runtime functions read its values. Its pins are
// named by its pin models (attachPinNames), copies' too.
class Calibration : public ICalibration, public FormulaContext
{
public:
    // Extra memory outside the regions comes in pages of this many bytes.
    static constexpr std::uint32_t kPageSize = 4096;

    // The process-wide lock switch of the calibration editors: while it is
    // on, writes to every Calibration skip bytes and log-map cells whose
    // state is locked (as does a raw write command). Off until an editor
    // turns it on.
    static bool lockSwitch() { return lockSwitch_.load(std::memory_order_relaxed); }
    static void setLockSwitch(bool on) { lockSwitch_.store(on, std::memory_order_relaxed); }
    // Sets the switch for its life and puts it back to what it was when it
    // ends.
    class LockSwitchScope
    {
    public:
        explicit LockSwitchScope(bool on) : was_(lockSwitch()) { setLockSwitch(on); }
        ~LockSwitchScope() { setLockSwitch(was_); }
        LockSwitchScope(const LockSwitchScope&) = delete;
        LockSwitchScope& operator=(const LockSwitchScope&) = delete;

    private:
        bool was_;
    };
    // Turns the switch off for a write that changes lock bits itself, and
    // back to what it was when it ends.
    class LockSwitchOff : public LockSwitchScope
    {
    public:
        LockSwitchOff() : LockSwitchScope(false) {}
    };

    // A calibration for a copy of the definition, attached to that copy;
    // every block zero-filled. `services`: the ECU services it writes its
    // files with (null: the defaults).
    explicit Calibration(const Vdf& definition, EcuServicesPtr services = nullptr);
    // A calibration that shares the caller's definition.
    explicit Calibration(std::shared_ptr<Vdf> definition, EcuServicesPtr services = nullptr);
    // A copy: a new copy of the source's definition with the source's data,
    // baseline, states, log-map stores (of the log maps the new definition
    // has by name), extra memory, notes, constants and services. File
    // settings, description, file path, targets, aspect and user log maps
    // start empty.
    Calibration(const Calibration& other);
    Calibration& operator=(const Calibration&) = delete;
    // Emits destroyed first.
    ~Calibration() override;
    std::unique_ptr<Calibration> clone() const { return std::make_unique<Calibration>(*this); }

    // ---- ICalibration ----
    Vdf* vdf() const override { return vdf_.get(); }
    Vdf* definition() const { return vdf_.get(); }
    // The revision: starts at 1, raised before every calChanged.
    std::uint32_t changeCount() const override { return changeCount_; }
    std::uint32_t revision() const { return changeCount_; }
    bool readBytes(const EcuDataRef& ref, std::uint8_t* data,
                   std::uint8_t* states = nullptr) const override;
    // Inside the loaded data of the region block the range starts in, up to
    // the start of any block before it in the region table (which a read of
    // its addresses would find first); 0 outside the blocks and while
    // snoopers hear of reads (they hear of each read as it is asked).
    std::uint32_t wholeReadSize(const EcuDataRef& ref) const override;
    bool writeBytes(const EcuDataRef& ref, const std::uint8_t* data, std::uint8_t state,
                    std::uint8_t option) override;
    bool writeBytesWithStates(const EcuDataRef& ref, const std::uint8_t* data,
                              const std::uint8_t* states) override;
    std::uint64_t readValue(const EcuDataRef& ref, std::uint8_t* state = nullptr) override;
    std::uint64_t readBaselineValue(const EcuDataRef& ref, bool* inRegion = nullptr) const override;
    // The bytes as they now are become the baseline, the image as last
    // loaded that differences are shown against (after a read from the
    // unit, as after a load from a file).
    void keepAsBaseline();
    void retain() override { ++useCount_; }
    void release() override;
    void noteChange(const EcuDataRef& ref) override;
    void notifyAllChanged() override;
    void setAllStates(std::uint8_t state) override;
    void addAddrSnoop(IAddrSnoop* snoop) override;
    void removeAddrSnoop(IAddrSnoop* snoop) override;
    std::size_t regionBlockSize(int index) const override;
    bool writeRegionBlock(int index, const std::uint8_t* data, std::size_t size) override;
    std::uint64_t dataSize() const override;
    korr::String getCalDataHash() const override;
    std::shared_ptr<EcuDefExtension> ecuDefExtension() const override { return extension_; }
    std::shared_ptr<EcuDefExtension> definitionExtension() const { return extension_; }
    // The system-constant table's value of that name.
    std::optional<korr::String> systemConstant(const korr::String& name) const override;
    const std::unordered_map<korr::String, korr::String>& systemConstants() const
    {
        return systemConstants_;
    }

    // ---- Log maps ----
    bool logMapCell(const LogMap& logMap, int row, int column, float& value, float& weight,
                    std::uint8_t* state = nullptr) const override;
    bool setLogMapCell(const LogMap& logMap, int row, int column, float value, float weight,
                       std::uint8_t state) override;
    // Throw korr::Exception on a mapped log map.
    bool getLogMapTarget(const LogMap& logMap, int row, int column, Var& value) override;
    bool setLogMapTarget(const LogMap& logMap, int row, int column, const Var& value) override;
    bool logMapMod(const LogMap& logMap, int row, int column, std::int32_t& value) override;
    bool setLogMapMod(const LogMap& logMap, int row, int column, std::int32_t value) override;
    // The target type code and element size of a log map's store.
    std::pair<std::uint32_t, std::uint32_t> logMapTargetType(const LogMap& logMap) const;

    // ---- User log maps: log maps the definition lacks, kept by the calibration ----
    // Reads a log map from the XML text of its definition (root element
    // "logmap", as a log map archives itself) against this calibration's
    // definition. It joins the user log maps, replacing one of the same
    // name, when it has a name and its base map names a map of the
    // definition; otherwise it is discarded and the answer is null, as it
    // is for a name the definition's own log maps already use. Text that is no such element
    // raises korr::Exception; nothing changes then.
    LogMap* addUserLogMap(const korr::String& xmlText);
    const std::vector<std::unique_ptr<LogMap>>& userLogMaps() const { return userLogMaps_; }
    // The user log map of that name (exact case), or null.
    LogMap* findUserLogMap(const korr::String& name) const;

    // ---- File settings ----
    bool setValueForKey(const korr::String& key, const korr::Variant& value) override;
    korr::Variant valueForKey(const korr::String& key) const override;
    void clearValueForKey(const korr::String& key) override;
    // The keys of the file settings, in order.
    std::vector<korr::String> settingKeys() const;

    // ---- FormulaContext ----
    ICalibration* valueCalibration() const override
    {
        return const_cast<Calibration*>(this);
    }
    // Carries every object whose memory a delivered batch of calibration
    // changes touched, while runtime functions watch the calibration.
    ObjectChangedSignal* objectChangedSignal() override { return &objectChanged; }
    ObjectChangedSignal objectChanged;

    // ---- Calibration constants ----
    // The constants the calibration holds for itself, in order.
    const std::vector<CalibrationConstant>& constants() const { return constants_; }
    // Replaces them and rebuilds the extension, which enters each one as a
    // system constant by name and value text (after the definition's own
    // and those of the extension files, so an equal name replaces theirs).
    void setConstants(std::vector<CalibrationConstant> constants);

    // ---- User scalars ----
    // The state record kept for user scalar `index` of the definition, or
    // null outside them.
    UserScalar::CalibrationState* userScalarState(int index);
    // Pushes each record into its user scalar and makes it refresh.
    void applyUserScalars();

    // ---- Definition extension ----
    // The calibration's own extension files, read after the definition's.
    const std::vector<std::shared_ptr<const ExtensionFileSource>>& extensionSources() const
    {
        return extensionSources_;
    }
    // Replaces them and applies the extensions at once (rebuildExtension).
    void setExtensionSources(std::vector<std::shared_ptr<const ExtensionFileSource>> sources);
    // Replaces the extension by a new one read from the stored text of every
    // source of the definition and then of the calibration. A source that
    // ends by an exception (an unknown pin direction, a bad template id)
    // leaves its text as a message (code 1) and the next source is read.
    // Then the system constants are rebuilt, the extension's functions
    // replace the runtime functions (the old ones first enable again what
    // they had disabled), are applied at once, and constantsChanged is
    // emitted.
    void rebuildExtension();
    // The runtime functions of the current extension, or null before the
    // first rebuild.
    RuntimeFunctions* runtimeFunctions() const { return runtimeFunctions_.get(); }

    // The region types that are part of the calibration image (with the
    // in-calibration flag set): 0, 1, 2, 3, 4, 6 and 7.
    static bool isDataRegionType(std::int32_t kind);
    // The region of the table that holds the address, or -1.
    int regionIndexOf(std::uint32_t address) const;

    // ---- Checksums ----
    // The checksum of the region at `regionIndex` over the region blocks;
    // false, with `value` -1, when it cannot be computed.
    bool computeChecksum(std::int64_t regionIndex, std::int64_t& value) const;
    // The number stored in a region's checksum field (its size, at most 4
    // bytes, in the checksum's byte order); false without a field.
    bool storedChecksum(std::int64_t regionIndex, std::int64_t& value) const;
    // Writes each computable checksum that differs from the stored one into
    // its field as a 32-bit unsigned number, through writeBytes.
    void updateChecksums();
    // True when every region with a checksum stores exactly the computed
    // value (-1 when it cannot be computed).
    bool verifyChecksums() const;

    // Reads every data region's bytes and states from a calibration of a
    // definition with the same name, version and region ranges; false,
    // copying nothing, otherwise.
    bool copyFrom(ICalibration& source);
    // Both definitions have the same region count and every data region's
    // block is byte-equal.
    bool sameData(const Calibration& other) const;

    // ---- Texts ----
    CalibrationAspect* aspect() const { return aspect_; }
    void setAspect(CalibrationAspect* aspect) { aspect_ = aspect; }
    // The aspect text.
    const korr::String& layout() const { return layout_; }
    void setLayout(const korr::String& text) { layout_ = text; }
    const korr::String& notes() const { return notes_; }
    // When different: stores the text and emits detailsChanged. True.
    bool setNotes(const korr::String& text);
    const korr::String& description() const { return description_; }
    // When different: stores the text, raises the revision and emits
    // calChanged and changed with an empty list.
    void setDescription(const korr::String& text);
    const korr::String& filePath() const { return filePath_; }
    void setFilePath(const korr::String& path) { filePath_ = path; }

    // ---- Log-map targets: (key, value) pairs in insertion order ----
    korr::String targetFor(const korr::String& key) const;
    korr::String targetKey(int index) const;
    korr::String targetValue(int index) const;
    int targetCount() const { return int(targets_.size()); }
    void setTarget(const korr::String& key, const korr::String& value);
    void removeTarget(const korr::String& key);
    void clearTargets();

    // ---- Calibration files ----
    // The ECU services the calibration was made with.
    const EcuServices& services() const { return *services_; }
    const EcuServicesPtr& servicesPtr() const { return services_; }
    // The running program's strings, written into every file: the services'
    // program strings ("TXv4", "4.0.0.0" and "KORR" unless a branded
    // edition sets others).
    const CalibrationWriterStrings& programStrings() const { return services_->programStrings; }
    // The strings of the program that wrote the file last loaded.
    const CalibrationWriterStrings& writerStrings() const { return writerStrings_; }
    // Builds the file's tree in the session (reset to an empty tree first).
    // Problems that do not stop the save go to the warnings; false when the
    // tree could not be built.
    bool writeTo(Zephrin5::Session& session, std::vector<korr::String>& warnings);
    // 0 saved; 3 the file exists and is read-only; 4 writing failed; 5 the
    // folder does not exist. The store goes through a new file renamed
    // over the target, so a failure leaves the old file as it was.
    int saveToPath(const korr::String& path, std::vector<korr::String>& warnings);
    // The container image: 0, or 4 when it could not be written.
    int saveToBuffer(std::vector<std::uint8_t>& bytes, std::vector<korr::String>& warnings);
    // Loads an opened container into this calibration (made for the
    // file's definition). Problems with the contents are warnings; false
    // when the source is no container. Throws BadCalibration for an XML
    // source.
    bool load(CalibrationFile& file, std::vector<korr::String>& warnings);
    // Reads only the region data of an opened container into the blocks,
    // as load reads them: bytes the file does not hold read 0, every other
    // part of the file stays unread, the states, baselines and everything
    // else of the calibration stay as they were, and no change is
    // announced. For holding many files of one definition against another
    // calibration (sameData) one after the other, in one calibration whose
    // buffers serve every file. Problems with the contents are warnings;
    // false when the source is no container. Throws BadCalibration for an
    // XML source.
    bool loadRegionData(CalibrationFile& file, std::vector<korr::String>& warnings);

    // Writes the container form to the path; throws korr::Exception when
    // the store cannot be written. Nothing reaches the target on failure.
    void save(const korr::String& path, korr::parsers::Reporter* reporter = nullptr);
    // The container image.
    std::vector<std::uint8_t> saveToBuffer();
    // Fills the blocks and notes from an opened container file and lets the
    // aspect read its groups; false when the file is no container.
    bool load(CalibrationFile& file, korr::parsers::Reporter* reporter = nullptr);

private:
    // One per entry of the region table; the blocks are empty when the
    // region is not present in the definition.
    struct Block
    {
        std::int32_t region = -1;
        std::uint32_t start = 0;
        std::uint32_t size = 0;
        std::uint16_t page = 0;
        bool present = false;
        bool dataRegion = false;
        std::vector<std::uint8_t> data;
        std::vector<std::uint8_t> baseline;
        std::vector<std::uint8_t> states;
    };
    struct Page
    {
        std::array<std::uint8_t, kPageSize> data{};
        std::array<std::uint8_t, kPageSize> states{};
    };
    struct LogMapStore
    {
        int rows = 0;
        int columns = 0;
        std::vector<std::pair<float, float>> cells;
        std::vector<std::uint8_t> states;
        std::uint32_t targetType = 0;
        std::uint32_t elementSize = 0;
        std::vector<std::uint8_t> target;
        std::vector<std::int32_t> mod;
        bool mapped = false;
        korr::GuardedPtr<MetaObject> mappedObject;
    };

    void buildRegions();
    // What a load reads of each region: its data, states and baseline, or
    // its data alone.
    enum class RegionParts
    {
        All,
        DataOnly,
    };
    // Throws BadCalibration for an XML source; false without a container.
    bool checkContainer(CalibrationFile& file) const;
    // By address when every region item has one, else by name.
    void loadRegions(ZP5_Item* root, std::vector<korr::String>& warnings, RegionParts parts);
    void loadRegionsByAddress(ZP5_Item* root, std::vector<korr::String>& warnings,
                              RegionParts parts);
    void loadRegionsByName(ZP5_Item* root, std::vector<korr::String>& warnings, RegionParts parts);
    void loadLogMaps(ZP5_Item* root, std::vector<korr::String>& warnings);
    void writeLogMaps(ZP5_Item* root, std::vector<korr::String>& warnings);
    // The block serving the address: present region blocks only.
    Block* blockAt(std::uint32_t address);
    const Block* blockAt(std::uint32_t address) const;
    Page& pageFor(std::uint16_t extension, std::uint32_t address) const;
    // The page of the address when it was ever written; null otherwise (a
    // read of memory nobody wrote needs no page).
    const Page* writtenPage(std::uint16_t extension, std::uint32_t address) const;
    bool writeRoutine(const EcuDataRef& ref, const std::uint8_t* data, std::uint8_t state,
                      const std::uint8_t* states);
    void flush();
    void deliverPending();
    LogMapStore& storeFor(const LogMap& logMap) const;
    LogMapStore* cellStore(const LogMap& logMap, int row, int column, std::size_t& index) const;
    void rebuildSystemConstants();
    void targetsChanged();
    void buildLogMapStores();
    void buildUserScalarStates();
    // Carries a same-named user log map's data into the new store of a
    // definition log map, and drops the user log map's store.
    void takeOverUserLogMap(const LogMap& logMap, LogMapStore& store) const;

    EcuServicesPtr services_;
    std::shared_ptr<Vdf> vdf_;
    std::vector<Block> blocks_;
    mutable std::map<std::pair<std::uint16_t, std::uint32_t>, std::unique_ptr<Page>> pages_;
    mutable std::map<const LogMap*, LogMapStore> logMaps_;
    std::vector<ChangeDetail> pendingCal_;
    std::vector<ChangeDetail> pendingVolatile_;
    int useCount_ = 0;
    std::vector<IAddrSnoop*> snoops_;
    mutable korr::String dataHash_;
    std::uint32_t changeCount_ = 1;
    CalibrationAspect* aspect_ = nullptr;
    korr::String layout_;
    korr::String notes_;
    korr::String description_;
    korr::String filePath_;
    CalibrationWriterStrings writerStrings_;
    std::vector<std::pair<korr::String, korr::String>> targets_;
    std::map<korr::String, korr::Variant> settings_;
    std::unordered_map<korr::String, korr::String> systemConstants_;
    std::vector<std::shared_ptr<const ExtensionFileSource>> extensionSources_;
    std::vector<CalibrationConstant> constants_;
    std::vector<UserScalar::CalibrationState> userScalarStates_;
    // Declared after the stores: the stores are keyed by their addresses.
    std::vector<std::unique_ptr<LogMap>> userLogMaps_;
    std::shared_ptr<EcuDefExtension> extension_;
    std::unique_ptr<RuntimeFunctions> runtimeFunctions_;
    inline static std::atomic<bool> lockSwitch_{false};
};

// The calibration as a file image: the calibration itself when it is a
// Calibration, else null.
Calibration* asCalibration(ICalibration& calibration);
const Calibration* asCalibration(const ICalibration& calibration);
// The file image behind a calibration, or null. Every calibration that has
// one is itself that image, so this answers as asCalibration does.
Calibration* fileCalibration(ICalibration& calibration);

} // namespace vellora
