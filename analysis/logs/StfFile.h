#pragma once
// The STF file object: opens, reads, edits, flushes and saves an STF log (or
// a logger setup, the same tree without run data). It holds the logger
// setup and the run of one file as objects (sources, outputs, time sources,
// sensors, math channels, markers, notes, recording settings), keeps them in
// step with the store, and gives the STF data source and the logger setup
// editor their operations. A file object without a store is the in-memory
// form of a logger setup: any operation that writes makes an empty
// in-memory store first, with a logger root of the file's logger type.
//
// Opening reads in this order: the store (read-only or for update, with the
// store password), the access check (a list of a format version this
// program does not read refuses the file), the structure (logger root,
// header, ECU information, time unit, markers, math channels, the CAN
// transmit setup, sources, sensors, outputs, recording settings, notes), the
// run data (data items matched to sources by name) and the derived notes.
// A store whose run time is 0 keeps its structure but the open reports
// "Zero run time".
//
// Every user file is written to a new file that is renamed over the target
// (the session's save). Messages pass through the UI translation before
// they are kept.
//
// The file object has no lock of its own: its owner serialises every call.
// Sample reads of a streamed store from other threads go through streams
// (createStream) and the channel readers of StfChannels.h.
#include "analysis/logs/LogChannelInfo.h"
#include "analysis/logs/LogExportRequest.h"
#include "analysis/logs/LogNotes.h"
#include "analysis/logs/LogSensorInfo.h"
#include "analysis/logs/MathInfoProvider.h"
#include "analysis/logs/ProtectedSession.h"
#include "analysis/logs/SetupAccessList.h"
#include "analysis/logs/StfChannels.h"
#include "analysis/logs/StfFormat.h"
#include "analysis/logs/StfSettings.h"
#include "analysis/logs/TimeValue.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/Rational.h"
#include "core/foundation/values/Uuid.h"
#include "ecu/definition/EcuIdentity.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korr::units {
class UnitsModel;
}

namespace vellora {
class Vdf;
}

namespace lumo::stf {

// The texts the file object reports (before translation).
inline constexpr const char* kInvalidFormatText = "Invalid log file format.";
inline constexpr const char* kNewerVersionText = kNewerAccessListText;
inline constexpr const char* kZeroRunTimeText = "Zero run time";
inline constexpr const char* kNoLoggerRootText = "Could not find logger root";
inline constexpr const char* kSaveFailedText = "Failed to save to file.";
inline constexpr const char* kNotOpenText = "Log file is not open.";
inline constexpr const char* kCalibrationNotOpenText = "Log file does not appear to be open.";
inline constexpr const char* kCalibrationNoEcuText =
    "The log file deos not appear to be an ECU log or does not specify the ECU type.";
inline constexpr const char* kCalibrationFailedText = "Failed to load calibration data.";
inline constexpr const char* kCalibrationWrongEcuText =
    "The calibration data is not for the correct ECU type (%0).";

// The marker kind laps are taken from when the file names none and no
// marker suggests one.
inline constexpr std::uint8_t kDefaultLapMarkerKind = 32;

// A marker kind as read: 5 to 35 become 32; a kind within five above the
// start b of one of the marker bands becomes b + 2; any other kind stays.
std::uint8_t normaliseMarkerKind(std::uint8_t kind);

// A marker of the data source, as setMarkers takes it.
struct MarkerInput
{
    // Pairs the marker with the record it came from (MarkerRecord::identifier).
    korr::Uuid identifier;
    TimeValue time = 0; // nanoseconds since the start of the log
    std::uint8_t kind = 0;
    std::int16_t kindOverride = -1; // the marker's type; negative: none
    std::uint8_t flag1 = 0;
    std::uint8_t flag2 = 1;
    std::uint8_t flag3 = 0;
    korr::String name;
    korr::String description;
    // The wall-clock time of day of the marker.
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint16_t milliseconds = 0;
    // The marker's date; none: 2000-01-01 is stored.
    struct Date
    {
        std::uint16_t year = 2000;
        std::uint8_t month = 1;
        std::uint8_t day = 1;
    };
    std::optional<Date> date;
};

class File : public MathInfoProvider, public SetupAclInterface
{
public:
    // Finds the ECU definition of an identity (none found: null).
    using DefinitionFinder =
        std::function<std::shared_ptr<vellora::Vdf>(const vellora::EcuIdentity&)>;
    using UnitsPreference = std::shared_ptr<const korr::units::UnitsModel>;

    // An empty file object without a store; "notes/main/dates/created" is
    // now.
    File();
    ~File() override;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // ---- Opening, closing, saving ----

    // Closes any store, then opens the one at the path; false with the
    // reason in lastError() otherwise. A read-only open may leave the sample
    // data in the file (streamed): sources then read it on demand through
    // their value handles, and readers on other threads through streams.
    bool openForUpdate(const korr::String& path);
    bool openReadOnly(const korr::String& path, bool streamed = false);
    // Releases the CAN transmit setup, closes the store, empties
    // "notes/main/dates/created", sets the run time to 0 and forgets the
    // path. The lists stay until the next open.
    void close();
    // Writes every part of the file object into the store (made when
    // missing): the run time, the time unit, each sensor into its own item,
    // the sources, outputs, math channels, the CAN transmit setup, the
    // settings and the notes; false when the library refuses.
    bool writeSetup();
    // "notes/main/dates/modified" to now, writeSetup, then the store is
    // saved to the path; the path is remembered on success.
    bool save(const korr::String& path);
    // Writes the notes only and saves to the path; false with
    // "Failed to save to file." or "Log file is not open." in `error`.
    bool saveNotes(const korr::String& path, korr::String& error);
    // With a store whose logger root has another type: changes the root's
    // type id only. Otherwise the file takes the type, with the beacon
    // channel of that type (none for most), and the derived notes follow.
    void setLoggerType(std::uint16_t type);
    // Copies this file's setup, without run data, into the target: false
    // when the access control refuses "extract_setup", the target refuses
    // the copied list, or the target finds no structure.
    bool extractSetup(File& target);
    // Opens a setup just written to a file for update, drops its run data
    // and markers and moves the store to memory; false with
    // "Could not find logger root" when the store has no logger root.
    bool loadSetupFrom(const korr::String& path);
    // Writes a new file (selection.path) with the named outputs and math
    // channels, the sources they need and the samples of the time range.
    // The progress callback, when given, hears 0.1, 0.2 and 0.3; a cleared
    // continue flag (when given) ends the export with false.
    bool exportSelection(const LogExportRequest& selection, const ExportProgress& progress,
                         std::atomic<std::uint8_t>* continueFlag);
    // Checks that a store is open and names its ECU; the format holds no
    // calibration image this reads, so the result is false with the reason
    // in `error`.
    bool loadCalibrationData(korr::String& error);

    // ---- Markers ----

    // The marker records in time order (kinds normalised as read).
    const std::vector<MarkerRecord>& markers() const { return markers_; }
    std::uint8_t lapMarkerKind() const { return lapMarkerKind_; }
    // Takes the data source's markers before a save: records are matched by
    // identifier and rewritten, new markers get new records and items, and
    // the items of records no marker matched are deleted.
    void setMarkers(const std::vector<MarkerInput>& markers, std::uint8_t lapMarkerKind);

    // ---- Channels ----

    // Create the item (type 100, 107, or the sensor's kind) at the end of
    // its list under the logger root, bookmark it and append the object;
    // false when the library refuses or the sensor has no kind.
    bool addSource(const LogChannelInfoPtr& description);
    bool addOutput(const LogChannelInfoPtr& description);
    bool addSensor(const korr::RCPtr<LogSensorInfo>& sensor);
    // Adds a math channel description to the math library with an item of
    // its own (type 130); false when the library holds it already.
    bool addMathChannel(const LogChannelInfoPtr& description);
    // Remove the object and its item; outputs and channels that referred to
    // it lose the link.
    void removeSource(const LogChannelInfoPtr& description);
    void removeOutput(const LogChannelInfoPtr& description);
    void removeMathChannel(const LogChannelInfoPtr& description);

    std::size_t sourceCount() const { return lists_.sources.size(); }
    LogChannelInfoPtr source(std::size_t index) const;
    std::size_t outputCount() const { return lists_.outputs.size(); }
    LogChannelInfoPtr output(std::size_t index) const;
    std::size_t mathChannelCount() const { return lists_.mathLibrary.channelCount(); }
    LogChannelInfoPtr mathChannel(std::size_t index) const;
    // The output (type 107, by index) or the source or time source whose
    // item path is the item's; none otherwise.
    ChannelPtr channelForItem(const Zephrin5::Item& item) const;
    // The output whose channel name is the text, or none.
    LogChannelInfoPtr outputByName(const korr::String& name) const;
    // The beacon channel of the logger type, or none.
    LogChannelInfoPtr beaconChannel() const { return beacon_; }

    // The channel objects (sources with their data, outputs, time sources,
    // sensors, the math library).
    ChannelLists& channels() { return lists_; }
    const ChannelLists& channels() const { return lists_; }

    // ---- Resident data and streams ----

    // Moves the store to memory; every source with data then points into
    // it and lets go of its own copy.
    bool makeResident();
    // Reads the whole data of a source of a streamed store into the
    // source's own copy, which then serves its samples; false without data
    // or when the read falls short.
    bool makeOwnCopy(Source& source);
    // Frees the source's own copy; its samples come from the store again.
    void releaseOwnCopy(Source& source);
    bool isStreamed() const;
    // A stream for another thread's reads; null without a store.
    ZP5_Stream* createStream();
    void destroyStream(ZP5_Stream* stream);

    // ---- Installed by the owner ----

    // Empty: the installed definitions are looked up by identity.
    void setEcuDefinitionFinder(DefinitionFinder finder);
    void setUnitsPreference(UnitsPreference units);
    // The functions of the math language: an open compiles formula outputs
    // and reads trace settings with them, and the math information gets
    // their built-in symbols and functions. None: formulas stay text, trace
    // settings are not read and there are no built-ins.
    void setMathHooks(MathHooksPtr math);
    const MathHooksPtr& mathHooks() const { return lists_.math; }

    // ---- Math information ----

    // Built again after the channels changed: the units preference, every
    // output's description, then every math channel of the library.
    MathInfoPtr mathInfo() const override;

    // ---- Access control (the store's list; without one every check is
    // true) ----

    bool hasAccessControl() const override;
    bool grantsByDefault(const std::string& right) const override;
    SetupAclGroup groupEntry(const korr::String& group) const override;
    bool grantsToGroup(const std::string& right, const korr::String& group) const override;
    bool hasGroup(const korr::String& group) const override;
    bool currentUserListed() const override;
    bool isGranted(const std::string& rightName) const override;
    SetupCredentials makeCredentials(const std::string& password) const override;
    bool isGrantedWith(const std::string& rightName,
                       const SetupCredentials& credentials) const override;
    bool credentialIsAdministrator(const SetupCredentials& credentials) const override;
    bool isAdministrator() const override;
    void removeAccessControl() override;
    bool copyAccessControlFrom(SetupAclInterface& other) override;
    bool copyAccessControlTo(SetupAclInterface& other) const override;
    bool sameAccessControl(const SetupAclInterface& other) const override;

    // ---- State ----

    std::uint32_t runTime() const { return lists_.runTime; } // milliseconds
    std::uint16_t loggerType() const { return loggerType_; }
    bool isEcuLog() const { return ecuLog_; }
    bool isImportedData() const { return importedData_; }
    bool isDisplayLogger() const { return displayLogger_; }
    const vellora::EcuIdentityList& ecuIdentities() const { return lists_.identities; }
    const korr::String& loggerText() const { return loggerText_; }
    const korr::RationalU64& timeUnit() const { return lists_.timeUnit; }
    RecordingSettings& recordingSettings() { return settings_; }
    const RecordingSettings& recordingSettings() const { return settings_; }
    CanTransmitSetup& canTransmitSetup() { return canTransmit_; }
    MathLibrary& mathLibrary() { return lists_.mathLibrary; }
    const MathLibrary& mathLibrary() const { return lists_.mathLibrary; }

    const korr::String& userNotes() const { return userNotes_; }
    void setUserNotes(const korr::String& text) { userNotes_ = text; }
    LogNotes& notesDocument() { return notes_; }
    const LogNotes& notesDocument() const { return notes_; }
    // Sets the derived notes from the run: run time, total samples, logger
    // type and, for ECU logs, the logger's name and version.
    void updateDerivedNotes();

    const korr::String& path() const { return path_; }
    const korr::String& lastError() const { return lastError_; }
    const std::string& headerText() const { return headerText_; }
    bool isModified() const { return modified_; }
    void setModified(bool modified = true) { modified_ = modified; }
    bool isProtectedStore() const { return protectedStore_; }
    // The ECU definition of the file, or null.
    const std::shared_ptr<vellora::Vdf>& ecuDefinition() const { return lists_.definition; }
    bool hasEcuDefinition() const { return lists_.definition != nullptr; }

    // The store; null while closed.
    ProtectedSession* session() const { return session_.get(); }
    ZP5_Session* sessionHandle() const;
    const Zephrin5::Item& loggerRoot() const { return lists_.loggerRoot; }

    // Writes the rate into the item in the file's time unit (writeRate).
    void writeRate(const Zephrin5::Item& item, const LogRate& rate) const;

    // ---- What the logger setup model edits ----
    // The setup text (value 1064 of the logger root), written to the logger
    // root at once when there is a store.
    void setLoggerText(const korr::String& text);
    // The path the imported data came from; kept with the object only.
    const korr::String& importPath() const { return importPath_; }
    void setImportPath(const korr::String& path) { importPath_ = path; }
    void setProtectedStore(bool on) { protectedStore_ = on; }
    // The source flags, as an importer or a test sets them on a new setup.
    void setSourceFlags(bool ecuLog, bool importedData, bool displayLogger)
    {
        ecuLog_ = ecuLog;
        importedData_ = importedData;
        displayLogger_ = displayLogger;
    }

private:
    bool open(const korr::String& path, StoreOpenMode mode, bool streamed);
    // A new session on the store at the path; false, with the library's
    // failure text or the refusal of an access-control list of a newer
    // format, and no session when it fails.
    bool openSession(const korr::String& path, StoreOpenMode mode,
                     const StoreAccessOptions& options);
    // Closes and drops the session, and with it the logger root.
    void dropSession();
    // Attaches the access control of a store made here rather than opened (the
    // session's open checks its own); false (the store closed) for a list of
    // another format version.
    bool checkAccess();
    bool readStructure();
    bool loadRunData();
    void readMarkers();
    void readNotes();
    bool writeNotes();
    bool writeMarkerItems();
    // A store for writing, with a logger root, made when there is none.
    bool ensureSession();
    void newEmptySession(bool withLoggerRoot);
    void deleteDataItems();
    void fail(const char* text);
    void failWith(const korr::String& text);
    SettingsContext settingsContext();
    void channelsChanged() { mathInfoChanged_ = true; }
    StoreAccessOptions accessOptions() const;
    // The stores' access control behind another interface, or null.
    static StoreAccessControl* storeOf(SetupAclInterface& other);
    static const StoreAccessControl* storeOf(const SetupAclInterface& other);

    std::uint16_t loggerType_ = 0;
    bool ecuLog_ = false;
    bool importedData_ = false;
    bool displayLogger_ = false;
    korr::String loggerText_;
    korr::String importPath_;
    RecordingSettings settings_;
    ChannelLists lists_;
    std::vector<MarkerRecord> markers_;
    std::uint8_t lapMarkerKind_ = 255;
    korr::String userNotes_;
    korr::String notesText_;
    korr::String path_;
    LogNotes notes_;
    std::unique_ptr<ProtectedSession> session_;
    korr::String lastError_;
    std::string headerText_;
    bool modified_ = false;
    mutable bool mathInfoChanged_ = true;
    mutable MathInfoPtr mathInfo_;
    LogChannelInfoPtr beacon_;
    ChannelPtr beaconChannel_; // the beacon as trigger conditions name it
    DefinitionFinder finder_;
    CanTransmitSetup canTransmit_;
    bool protectedStore_ = false;
    UnitsPreference units_;
};

} // namespace lumo::stf
