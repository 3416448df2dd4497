/*
 * Holds one log store open, keeps its channels, markers, settings and notes in memory, and writes
 * them back. Opening goes from the session to the structure, then to the run time and sample data;
 * an open that fails leaves a text in lastError_. The objects in lists_ find their store items
 * again through bookmarks, indices and paths, which mean something only in the session they were
 * taken from, so closing clears the pointers into it. Saving first puts the lists into the items
 * and then has the session write the file. Setup extraction and export fill a second File with a
 * copy of the contents and cut that down.
 */
#include "analysis/logs/StfFile.h"

#include "analysis/logs/MathInfo.h"
#include "analysis/logs/StfRates.h"
#include "core/foundation/base/Exception.h"
#include "core/units/UnitConversion.h"
#include "ecu/definition/Vdf.h"
#include "ecu/services/EcuServices.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

namespace lumo::stf {
namespace {

using u128 = unsigned __int128;

// Run times and marker times are whole milliseconds, while TimeValue counts nanoseconds; this
// factor converts in both directions.
constexpr std::int64_t kNanosecondsPerMillisecond = 1'000'000;

korr::String translatedFileText(const char* text)
{
    return korr::translate(korr::String(text));
}

// The starts of the marker bands: a kind from b to b + 5 reads as b + 2.
constexpr std::array<std::uint8_t, 27> kMarkerBands = {40,  47,  54,  62,  69,  76,  84,  92,  99,
                                                       106, 114, 121, 128, 136, 143, 150, 158, 165,
                                                       172, 180, 187, 195, 202, 210, 217, 224, 231};

// A negative override and the value 255 both mean none. A record with an override keeps its stored
// kind on reading and is passed over when the lap marker kind is inferred.
bool hasKindOverride(const MarkerRecord& record)
{
    return record.kindOverride >= 0 && record.kindOverride != 255;
}

// The logger types that carry a beacon channel, and its name.
const char* beaconName(std::uint16_t loggerType)
{
    switch (loggerType) {
    case 25:
        return "RQ1 BEACON";
    case 28:
        return "RQ2 BEACON";
    case 30:
        return "RQ3 BEACON";
    case 31:
        return "BUNOX3 BEACON";
    default:
        return nullptr;
    }
}

// The range test is not enough alone: the input group's type is ruled out as well, so no root is
// created with it or changed to it.
bool isLoggerType(std::uint16_t type)
{
    return type >= kFirstLoggerType && type <= kLastLoggerType && type != TID_INPUT_GROUP;
}

// The index comes back through the second argument of ZP5_getTid; the type it returns is not
// needed here.
std::uint32_t itemIndex(const Zephrin5::Item& item)
{
    std::uint32_t index = 0;
    ZP5_getTid(item.handle(), &index);
    return index;
}

// The length a data block's 1066 gives: 4 bytes, or 8 for a large block;
// none for another width.
std::optional<std::uint64_t> dataLength(ZP5_Item* item)
{
    // The size returned by the first read tells which width is stored. A 4-byte value is then read
    // again into a 32-bit variable, so the result does not depend on which half of the wide one
    // the bytes landed in.
    std::uint64_t value = 0;
    const std::uint64_t size = ZP5_getValue(item, VID_DATA_SIZE, &value, sizeof value);
    if (size == 4) {
        std::uint32_t narrow = 0;
        ZP5_getValue(item, VID_DATA_SIZE, &narrow, sizeof narrow);
        return narrow;
    }
    if (size == 8)
        return value;
    return std::nullopt;
}

// Applies the setup copy's rules to a tree just copied from a store: no
// item keeps 1066, a data block is cut to the length 1066 gave (never
// grown beyond what it holds), and data items (135) whose grandparent is
// of type 170 keep no values. Walked without recursion.
bool applySetupCopyRules(ZP5_Item* top)
{
    constexpr std::uint16_t kBareDataGrandparent = 170;
    bool ok = true;
    // Items still to visit, last in, first out. An item's children are added only after its own
    // values have been dealt with.
    std::vector<ZP5_Item*> pending{top};
    std::vector<std::uint16_t> ids;
    while (!pending.empty()) {
        ZP5_Item* item = pending.back();
        pending.pop_back();
        if (ZP5_isItemDetached(item))
            continue;

        ZP5_Item* parent = ZP5_getParent(item);
        ZP5_Item* grandparent = parent ? ZP5_getParent(parent) : nullptr;
        if (ZP5_getTid(item, nullptr) == TID_DATA && grandparent &&
            ZP5_getTid(grandparent, nullptr) == kBareDataGrandparent) {
            // Without a buffer the call gives the number of ids, which sizes the list for the
            // second call. Collecting the ids first keeps the deletions from disturbing the list
            // being walked.
            ids.resize(ZP5_getValueList(item, nullptr, 0));
            ZP5_getValueList(item, ids.data(), std::uint32_t(ids.size()));
            // The call stands to the left of ok, so the remaining values are still deleted after
            // one deletion has failed.
            for (const std::uint16_t vid : ids)
                ok = ZP5_deleteValue(item, vid) == ZP5_OK && ok;
        } else if (const std::optional<std::uint64_t> length = dataLength(item)) {
            const std::uint64_t stored = ZP5_getValueSize(item, VID_DATA);
            // A block of 100 bytes with a given length of 40 keeps its first 40; with a given
            // length of 200 it stays as it is.
            if (stored > *length) {
                // Cut the block to its length; the copy never reads past it.
                ZP5_Value* value = ZP5_valueHandle(item, VID_DATA);
                std::vector<std::uint8_t> kept(static_cast<std::size_t>(*length));
                // A length of zero needs no read. Both sizes are then 0, so the empty block is
                // still allocated below.
                const std::uint64_t read = kept.empty()
                                               ? 0
                                               : ZP5_readValue(ZP5_getItemSession(item), value, 0,
                                                               kept.data(), kept.size());
                // The bytes were read out before this allocation under the same id. A short read
                // skips the allocation, leaves the old block in place and makes the result false.
                ZP5_Value* cut =
                    read == kept.size() ? ZP5_allocData(item, VID_DATA, kept.size()) : nullptr;
                ok = cut &&
                     (kept.empty() || ZP5_writeValue(ZP5_getItemSession(item), cut, 0, kept.data(),
                                                     kept.size()) == ZP5_OK) &&
                     ok;
            }
        }
        // Must come after the cut, which takes its length from this value.
        ok = ZP5_deleteValue(item, VID_DATA_SIZE) == ZP5_OK && ok;

        ids.resize(ZP5_getTypeList(item, nullptr, 0));
        ZP5_getTypeList(item, ids.data(), std::uint32_t(ids.size()));
        for (const std::uint16_t tid : ids) {
            const std::uint32_t count = ZP5_getItemCount(item, tid);
            for (std::uint32_t i = 0; i < count; ++i)
                if (ZP5_Item* child = ZP5_getItem(item, tid, i))
                    pending.push_back(child);
        }
    }
    return ok;
}

// Seconds to nanoseconds, rounded toward zero, saturating.
TimeValue nanoseconds(const korr::RationalS64& seconds)
{
    // Zero, negative and malformed fractions all give 0. For example, 3/2 seconds gives 3 x
    // 1,000,000,000 / 2 = 1,500,000,000.
    if (seconds.denominator <= 0 || seconds.numerator <= 0)
        return 0;
    // A 63-bit numerator times a billion needs up to 93 bits, so the product is formed in 128 bits
    // and limited only after the division.
    const u128 ns = u128(seconds.numerator) * 1'000'000'000u / u128(seconds.denominator);
    return ns > u128(std::numeric_limits<TimeValue>::max()) ? std::numeric_limits<TimeValue>::max()
                                                            : TimeValue(ns);
}

// The finder used when none has been set, or when an empty one is set. Null means there is no
// usable definition.
std::shared_ptr<vellora::Vdf> installedDefinition(const vellora::EcuIdentity& identity)
{
    try {
        return vellora::loadVdfForIdentity(*vellora::EcuServices::defaults(), identity);
    } catch (const std::exception&) {
        // An installed definition that does not load leaves the log without
        // one; the embedded definition may still serve.
        return nullptr;
    }
}

} // namespace

// Folds neighbouring kinds into one so that they compare equal: 5 to 35 give 32, and 51 lies in
// the band from 47 to 52 and gives 49. Kinds between two bands, such as 53, come back unchanged. A
// kind already folded maps to itself, so applying this twice does no harm.
std::uint8_t normaliseMarkerKind(std::uint8_t kind)
{
    if (kind >= 5 && kind <= 35)
        return 32;
    // The bands start at least seven apart and cover six kinds each, so no kind fits two of them
    // and the order of the table does not matter.
    for (const std::uint8_t band : kMarkerBands)
        if (kind >= band && kind <= band + 5)
            return std::uint8_t(band + 2);
    return kind;
}

// ---- Construction -------------------------------------------------------------------

File::File()
{
    // A new File has notes but no session; ensureSession makes one at the first edit that needs
    // it.
    notes_.ensureSchema();
    notes_.setValue("notes/main/dates/created", korr::nowText());
}

File::~File()
{
    if (session_)
        session_->close();
}

ZP5_Session* File::sessionHandle() const
{
    return session_ ? session_->handle() : nullptr;
}

void File::fail(const char* text)
{
    lastError_ = translatedFileText(text);
}

// Takes the text as it stands, for messages that come from the store library or an exception; fail
// translates its text first.
void File::failWith(const korr::String& text)
{
    lastError_ = text;
}

// The protection found when a store was opened goes into the options of later opens and saves, so
// a protected store is saved as one.
StoreAccessOptions File::accessOptions() const
{
    StoreAccessOptions options;
    options.protectedStore = protectedStore_;
    return options;
}

// Built afresh for each read or write of the settings. It points at lists_ of this File, so it
// must not be kept beyond the call.
SettingsContext File::settingsContext()
{
    SettingsContext context;
    context.lists = &lists_;
    context.beacon = beaconChannel_;
    return context;
}

// Replaces the current session with an empty one. Callers that copy a whole store into it ask for
// no logger root, because the copy brings its own. Otherwise a root is made only for a valid
// logger type, so loggerRoot can remain empty afterwards.
void File::newEmptySession(bool withLoggerRoot)
{
    if (session_)
        session_->close();
    session_ = std::make_unique<ProtectedSession>();
    session_->create();
    lists_.session = session_->handle();
    lists_.loggerRoot = Zephrin5::Item();
    if (withLoggerRoot && isLoggerType(loggerType_))
        lists_.loggerRoot = Zephrin5::Item(ZP5_getRoot(lists_.session)).appendChild(loggerType_);
}

// Makes a session on first need but never replaces an existing one, even if that has lost its
// root. The result says whether there is a live logger root to write to; with an invalid logger
// type it is false although a session was made.
bool File::ensureSession()
{
    if (!session_)
        newEmptySession(true);
    return lists_.loggerRoot.handle() && !lists_.loggerRoot.isDetached();
}

// ---- Opening --------------------------------------------------------------------------

bool File::openForUpdate(const korr::String& path)
{
    return open(path, StoreOpenMode::Update, false);
}

bool File::openReadOnly(const korr::String& path, bool streamed)
{
    return open(path, StoreOpenMode::ReadOnly, streamed);
}

bool File::open(const korr::String& path, StoreOpenMode mode, bool streamed)
{
    // Closing comes first, so a failed open does not bring the earlier store back.
    close();
    lastError_ = korr::String();
    StoreAccessOptions options = accessOptions();
    options.streamed = streamed;
    if (!openSession(path, mode, options))
        return false;
    // Set before the structure is read: if that fails, the session stays open and the path still
    // tells which file it belongs to.
    path_ = path;
    if (!readStructure())
        return false;
    // A run time of zero makes the result false although the structure was read; session and
    // channel lists remain usable.
    const bool loaded = loadRunData();
    // The run time and sample counts were not known when the structure was read, so the notes made
    // from them are refreshed here.
    updateDerivedNotes();
    return loaded;
}

// On success only the session and the protection flag are set; readStructure must follow to fill
// the lists. On failure the session is dropped and a text is left. Callers close an earlier
// session themselves, since the pointer is just replaced here.
bool File::openSession(const korr::String& path, StoreOpenMode mode,
                       const StoreAccessOptions& options)
{
    session_ = std::make_unique<ProtectedSession>();
    int result = ZP5_OK;
    try {
        result = session_->open(path, mode, options);
    } catch (const korr::Exception& e) {
        // A list of a newer format: the session closed itself.
        dropSession();
        failWith(e.message());
        return false;
    }
    if (result != ZP5_OK) {
        // The text has to be taken before dropSession destroys the session it belongs to. If the
        // session gives none, the text the library returns for no session is used.
        lastError_ = korr::String::fromUtf8(ZP5_lastErrorString(session_->handle()));
        if (lastError_.empty())
            lastError_ = korr::String::fromUtf8(ZP5_lastErrorString(nullptr));
        dropSession();
        return false;
    }
    protectedStore_ = ZP5_fileType(session_->handle()) == ProtectedSession::kProtectedFileType;
    return true;
}

// Clears the session and the two store handles in lists_, so later checks see that no store is
// open. The sources' pointers are left alone here; close resets those.
void File::dropSession()
{
    if (session_) {
        session_->close();
        session_.reset();
    }
    lists_.session = nullptr;
    lists_.loggerRoot = Zephrin5::Item();
}

// Used on a session filled by copying, whose access list has to be attached afterwards. A store
// without a list passes; a list of an unreadable version ends the session and leaves its message.
bool File::checkAccess()
{
    session_->attachAccessControl(session_->handle());
    const SetupAccessList* list = session_->accessList();
    if (!list || list->isReadableVersion())
        return true;
    dropSession();
    failWith(newerAccessListMessage());
    return false;
}

// Fills the lists from the open session. The logger type, identities, time unit and definition
// finder are put in place before the loaders run, because those receive nothing but lists_ to work
// with. The run time and the samples are left to loadRunData.
bool File::readStructure()
{
    headerText_.clear();
    lists_.session = session_ ? session_->handle() : nullptr;
    const Zephrin5::Item root(lists_.session ? ZP5_getRoot(lists_.session) : nullptr);
    lists_.loggerRoot = root.handle() ? findLoggerRoot(root) : Zephrin5::Item();
    // Past this test the lists are cleared; without a logger root they keep what they held. The
    // empty loggerRoot is how loadSetupFrom tells this failure from a read that stopped halfway.
    if (!lists_.loggerRoot.handle()) {
        fail(kInvalidFormatText);
        return false;
    }
    lists_.sources.clear();
    lists_.timeSources.clear();
    lists_.sensors.clear();
    lists_.outputs.clear();
    lists_.mathLibrary.clearChannels();
    markers_.clear();

    const LoggerRootValues values = readLoggerRoot(lists_.loggerRoot);
    loggerType_ = 0;
    // The type passed is the root's own, so setLoggerType changes no item and goes on to set up
    // the beacon channel.
    setLoggerType(ZP5_getTid(lists_.loggerRoot.handle(), nullptr));
    if (const std::optional<std::string> header = readHeaderText(root))
        headerText_ = *header;
    ecuLog_ = values.ecuLog;
    importedData_ = values.importedData;
    loggerText_ = values.text;

    displayLogger_ = false;
    lists_.definition.reset();
    lists_.identities.clear();
    // readEcuInfo stands first so that the identities are filled whatever the logger type is.
    if (readEcuInfo(lists_.loggerRoot, lists_.identities) && loggerType_ == 23)
        displayLogger_ = true;

    // Stays zero until loadRunData reads it; extracting or loading a setup relies on no run time
    // being taken over.
    lists_.runTime = 0;
    lists_.timeUnit = readTimeUnit(lists_.loggerRoot);
    lists_.definitionFinder = finder_ ? finder_ : DefinitionFinder(installedDefinition);
    lists_.preferredUnit = nullptr;
    // The function captures its own copy of units_, so it does not follow later changes:
    // setUnitsPreference has to build it anew.
    if (units_)
        lists_.preferredUnit = [units = units_](const korr::units::UnitRef& unit) {
            return korr::units::preferredUnit(*units, unit);
        };
    readMarkers();
    try {
        loadMathChannels(lists_);
        canTransmit_.read(lists_.loggerRoot);
        loadSources(lists_);
        loadSensors(lists_);
        loadOutputs(lists_);
        // The settings are read last, when the channel lists their context points to are filled.
        SettingsContext context = settingsContext();
        readSettings(context, settings_);
    } catch (const korr::Exception& e) {
        // A value of no known kind (a rate) stops the read; what was read
        // stays, the store stays open.
        failWith(e.message());
        // The lists were refilled up to the failing value, so the change is announced on this path
        // too.
        channelsChanged();
        return false;
    }
    readNotes();
    channelsChanged();
    modified_ = false;
    return true;
}

// The second step of opening. A run time of zero, stored or absent, counts as failure and no
// samples are loaded.
bool File::loadRunData()
{
    lists_.runTime = valueOr<std::uint32_t>(lists_.loggerRoot, VID_RUN_TIME, 0);
    if (lists_.runTime == 0) {
        fail(kZeroRunTimeText);
        return false;
    }
    loadAllData(lists_);
    return true;
}

void File::readMarkers()
{
    markers_.clear();
    for (const Zephrin5::Item item : Zephrin5::ItemChildren(lists_.loggerRoot, TID_MARKER)) {
        MarkerRecord record = readMarker(item);
        // A kind set by an override must stay exactly as stored, so only the others are folded.
        if (!hasKindOverride(record))
            record.kind = normaliseMarkerKind(record.kind);
        markers_.push_back(std::move(record));
    }
    // Stable, so markers of the same millisecond keep their order in the store.
    std::stable_sort(markers_.begin(), markers_.end(),
                     [](const MarkerRecord& a, const MarkerRecord& b) {
                         return a.timeSinceStart < b.timeSinceStart;
                     });
    lapMarkerKind_ = valueOr<std::uint8_t>(lists_.loggerRoot, VID_LAP_MARKER_KIND, 0);
    // Zero or absent means the kind is to be inferred: the earliest marker of a kind above 2
    // without an override decides. This needs the sorting and folding above. With a marker of kind
    // 1 at 10 ms and one of kind 51 at 20 ms, the second was folded to 49, so 49 is taken. If none
    // qualifies, the default stays.
    if (lapMarkerKind_ == 0) {
        lapMarkerKind_ = kDefaultLapMarkerKind;
        for (const MarkerRecord& record : markers_)
            if (record.kind > 2 && !hasKindOverride(record)) {
                lapMarkerKind_ = record.kind;
                break;
            }
    }
}

void File::readNotes()
{
    userNotes_ = korr::String();
    notesText_ = korr::String();
    // Starting from an empty document keeps notes of an earlier store from surviving when the new
    // one has none.
    notes_ = LogNotes(LogNotes::kEmpty);
    // Qualified, because inside the class the member of the same name hides the free function.
    const NotesTexts texts = stf::readNotes(Zephrin5::Item(ZP5_getRoot(lists_.session)));
    userNotes_ = texts.user;
    notesText_ = texts.document;
    notes_.fromText(notesText_);
    notes_.ensureSchema();
    updateDerivedNotes();
}

// Run time, sample total and logger type are overwritten each time from the current state. Logger
// name and version are filled only where empty, so entries already in the notes stay.
void File::updateDerivedNotes()
{
    notes_.setRunTime(TimeValue(lists_.runTime) * kNanosecondsPerMillisecond);
    std::uint64_t total = 0;
    for (const korr::RCPtr<Source>& source : lists_.sources)
        total += source->sampleCount();
    notes_.setTotalSamples(total);
    // The order decides when several flags are set: an ECU log is named as such even if its data
    // was also imported.
    if (ecuLog_)
        notes_.setLoggerType(loggerTypeName(6));
    else if (displayLogger_)
        notes_.setLoggerType(korr::String("Display Logger"));
    else if (importedData_)
        notes_.setLoggerType(korr::String("Imported Data"));
    else {
        // An ordinary logger is noted by its type code and gets no name or version from the ECU
        // identity, hence the early return.
        notes_.setLoggerTypeCode(loggerType_);
        return;
    }
    if (lists_.identities.empty())
        return;
    // Only the first identity is used; further ones do not show in the notes.
    const vellora::EcuIdentity& identity = lists_.identities.front();
    if (notes_.loggerName().empty())
        notes_.setLoggerName(korr::String::fromUtf8(identity.name()));
    if (notes_.loggerVersion().empty())
        notes_.setLoggerVersion(korr::String::fromUtf8(identity.version()));
}

// Can be called with no session open. Lists, markers and the modified flag keep their state; path
// and run time are cleared.
void File::close()
{
    canTransmit_.release();
    if (session_) {
        session_->close();
        session_.reset();
    }
    // The lists stay, but nothing may point into the store any longer.
    for (const korr::RCPtr<Source>& source : lists_.sources) {
        source->data = nullptr;
        source->value = nullptr;
        source->session = nullptr;
        // Bytes taken by makeOwnCopy outlive the session, so such a source keeps its length. The
        // others have nothing left to read, and their length must say so.
        if (source->ownCopy.empty())
            source->dataBytes = 0;
    }
    // The counter of a time source is a Source of its own outside lists_.sources, so it needs the
    // same treatment.
    for (const korr::RCPtr<TimeSource>& time : lists_.timeSources) {
        time->counter->data = nullptr;
        time->counter->value = nullptr;
        time->counter->session = nullptr;
        if (time->counter->ownCopy.empty())
            time->counter->dataBytes = 0;
    }
    lists_.session = nullptr;
    lists_.loggerRoot = Zephrin5::Item();
    notes_.setValue("notes/main/dates/created", korr::String());
    lists_.runTime = 0;
    path_ = korr::String();
}

// ---- Logger type --------------------------------------------------------------------

void File::setLoggerType(std::uint16_t type)
{
    // A live root of another type is itself converted. The fields follow only when the store
    // accepted the change, so an invalid type or a failed call leaves type and root agreeing as
    // before.
    if (session_ && type != loggerType_ && lists_.loggerRoot.handle() &&
        !lists_.loggerRoot.isDetached() &&
        ZP5_getTid(lists_.loggerRoot.handle(), nullptr) != type) {
        if (isLoggerType(type) && ZP5_changeTid(lists_.loggerRoot.handle(), type) == ZP5_OK) {
            loggerType_ = type;
            lists_.loggerType = type;
        }
        return;
    }
    // Reached when no item has to change: there is no live root, or the type is already the
    // current one or the root's.
    loggerType_ = type;
    lists_.loggerType = type;
    beacon_.reset();
    beaconChannel_ = nullptr;
    // The beacon channel has no item in the store and stands in none of the lists. It exists just
    // for the types beaconName knows and reaches the settings through settingsContext.
    if (const char* name = beaconName(type)) {
        beacon_ = LogChannelInfo::create();
        beacon_->name = korr::String(name);
        beaconChannel_ = ChannelPtr(new Source(beacon_));
    }
    updateDerivedNotes();
}

// ---- Writing ----------------------------------------------------------------------------

namespace {

// A math function sensor whose item holds the function's token items while
// the sensor holds no tokens (they are not read): writing it would delete
// the tokens, so its item stays as it was read.
bool holdsUnreadTokens(const LogSensorInfo& sensor, const Zephrin5::Item& item)
{
    // All the conditions must hold. A function sensor with no tokens in memory and none in its
    // item is written as usual, because nothing can be lost.
    return (sensor.flags() & LogSensorInfo::kMathFunction) && sensor.mathTokens().empty() &&
           !(sensor.flags() & LogSensorInfo::kBitString) &&
           item.childCount(vellora::BitString::kEntryItem) > 0;
}

} // namespace

// Brings the store items up to date with the lists but saves no file. Saving, extracting and
// exporting call it first, since they work from the items. After a failed step the later ones
// still run, and the result reports the failure.
bool File::writeSetup()
{
    if (!ensureSession())
        return false;
    const Zephrin5::Item& root = lists_.loggerRoot;
    bool ok = writeExact(root, VID_RUN_TIME, lists_.runTime);
    // A zero in either part makes no usable unit, so the stored one is then left as it is.
    if (lists_.timeUnit.numerator != 0 && lists_.timeUnit.denominator != 0)
        ok = writeTimeUnit(root, lists_.timeUnit) && ok;
    // Each sensor into the item it was read from or made for.
    for (const korr::RCPtr<LogSensorInfo>& sensor : lists_.sensors) {
        // A negative bookmark means the sensor has no item in this store.
        if (sensor->bookmark() < 0)
            continue;
        const Zephrin5::Item item(ZP5_getBookmark(lists_.session, sensor->bookmark()));
        if (item.handle() && !item.isDetached() && !holdsUnreadTokens(*sensor, item))
            ok = sensor->writeToStore(item) && ok;
    }
    writeSources(lists_);
    // Data items are matched to their sources by name when the file is read
    // again: a renamed source takes its data item's name with it.
    for (const korr::RCPtr<Source>& source : lists_.sources) {
        if (source->dataBookmark < 0)
            continue;
        const Zephrin5::Item data(ZP5_getBookmark(lists_.session, source->dataBookmark));
        // Only a differing name is written. A data item without a name reads as an empty one and
        // so receives the source's name.
        if (!data.isDetached() &&
            utf16Or(data, VID_NAME, korr::String()) != source->description()->name)
            ok = writeUtf16(data, VID_NAME, source->description()->name) && ok;
    }
    writeOutputs(lists_);
    writeMathChannels(lists_);
    ok = canTransmit_.write(root) && ok;
    SettingsContext context = settingsContext();
    ok = writeSettings(context, settings_) && ok;
    return writeNotes() && ok;
}

// The schema, the derived values and the modification date must be settled before toText, because
// that text is what goes into the store.
bool File::writeNotes()
{
    notes_.ensureSchema();
    updateDerivedNotes();
    notes_.touchModified();
    notesText_ = notes_.toText();
    NotesTexts texts;
    texts.user = userNotes_;
    texts.document = notesText_;
    return stf::writeNotes(Zephrin5::Item(ZP5_getRoot(lists_.session)), texts);
}

bool File::save(const korr::String& path)
{
    notes_.touchModified();
    // Called for the session rather than its result: afterwards lists_.session is valid for the
    // error text below even when there is no logger root, a case in which writeSetup returns
    // false.
    ensureSession();
    if (!writeSetup()) {
        failWith(korr::String::fromUtf8(ZP5_lastErrorString(lists_.session)));
        return false;
    }
    if (session_->saveAs(path, accessOptions()) != ZP5_OK) {
        failWith(korr::String::fromUtf8(ZP5_lastErrorString(lists_.session)));
        if (lastError_.empty())
            fail(kSaveFailedText);
        return false;
    }
    // Path and flag change only after the file was written, so after a failed save the File keeps
    // its old path and still counts as modified if it did before.
    path_ = path;
    modified_ = false;
    return true;
}

// Writes the notes and saves, without calling writeSetup: channel and setting edits held only in
// the lists do not reach the file. For that reason modified_ and path_ stay as they are. The error
// goes to the caller's string and lastError_ is not touched.
bool File::saveNotes(const korr::String& path, korr::String& error)
{
    if (!session_) {
        error = translatedFileText(kNotOpenText);
        return false;
    }
    notes_.touchModified();
    if (!writeNotes() || session_->saveAs(path, accessOptions()) != ZP5_OK) {
        error = translatedFileText(kSaveFailedText);
        return false;
    }
    return true;
}

// ---- Markers ------------------------------------------------------------------------------

void File::setMarkers(const std::vector<MarkerInput>& markers, std::uint8_t lapMarkerKind)
{
    lapMarkerKind_ = lapMarkerKind;
    if (!ensureSession())
        return;
    writeExact(lists_.loggerRoot, VID_LAP_MARKER_KIND, lapMarkerKind);

    // The old records are set aside so that each input can find its earlier one by identifier and
    // go on using its item.
    std::vector<MarkerRecord> old = std::move(markers_);
    std::vector<bool> matched(old.size(), false);
    markers_.clear();
    for (const MarkerInput& marker : markers) {
        MarkerRecord record;
        std::size_t found = old.size();
        // An old record can be taken once. If two inputs share an identifier and there is one old
        // record, the first input gets it and the second gets an item of its own.
        for (std::size_t i = 0; i < old.size(); ++i)
            if (!matched[i] && old[i].identifier == marker.identifier) {
                found = i;
                break;
            }
        if (found < old.size()) {
            matched[found] = true;
            // Copying the whole record keeps its bookmark and whatever fields the input does not
            // carry; the assignments below replace the rest.
            record = old[found];
        }
        // Whole milliseconds, the remainder dropped: 1,999,999 ns gives 1. Negative times become
        // 0, and times too long for 32 bits, about 49.7 days, stay at the maximum.
        record.timeSinceStart =
            std::uint32_t(std::clamp<TimeValue>(marker.time / kNanosecondsPerMillisecond, 0,
                                                std::numeric_limits<std::uint32_t>::max()));
        record.kind = marker.kind;
        record.kindOverride = marker.kindOverride;
        record.flag1 = marker.flag1;
        record.flag2 = marker.flag2;
        record.flag3 = marker.flag3;
        record.name = marker.name;
        record.description = marker.description;
        record.hour = marker.hour;
        record.minute = marker.minute;
        record.second = marker.second;
        record.milliseconds = marker.milliseconds;
        // An input without a date puts the default values in, so a date from the old record does
        // not survive.
        const MarkerInput::Date date = marker.date.value_or(MarkerInput::Date{});
        record.year = date.year;
        record.month = date.month;
        record.day = date.day;

        Zephrin5::Item item(record.bookmark >= 0 ? ZP5_getBookmark(lists_.session, record.bookmark)
                                                 : nullptr);
        // Covers a new marker and one whose item has gone from the store in the meantime. The
        // bookmark is -1 when no item could be appended.
        if (item.isDetached()) {
            item = lists_.loggerRoot.appendChild(TID_MARKER);
            record.bookmark = item.handle() ? ZP5_createBookmark(item.handle()) : -1;
        }
        writeMarker(item, record);
        markers_.push_back(std::move(record));
    }
    // Old markers that no input claimed leave the store now, not at the next save.
    for (std::size_t i = 0; i < old.size(); ++i)
        if (!matched[i] && old[i].bookmark >= 0)
            if (ZP5_Item* item = ZP5_getBookmark(lists_.session, old[i].bookmark))
                ZP5_deleteItem(item);
    // The inputs may come in any order; sorting restores the order by time that readMarkers
    // establishes.
    std::stable_sort(markers_.begin(), markers_.end(),
                     [](const MarkerRecord& a, const MarkerRecord& b) {
                         return a.timeSinceStart < b.timeSinceStart;
                     });
}

// ---- Channels -----------------------------------------------------------------------------

LogChannelInfoPtr File::source(std::size_t index) const
{
    // An index past the end gives null, here and in the two methods below.
    return index < lists_.sources.size() ? lists_.sources[index]->description() : nullptr;
}

LogChannelInfoPtr File::output(std::size_t index) const
{
    return index < lists_.outputs.size() ? lists_.outputs[index]->description() : nullptr;
}

LogChannelInfoPtr File::mathChannel(std::size_t index) const
{
    return index < lists_.mathLibrary.channelCount() ? lists_.mathLibrary.channelAt(index)
                                                     : nullptr;
}

ChannelPtr File::channelForItem(const Zephrin5::Item& item) const
{
    return lists_.channelForItem(item);
}

// Nothing here makes names unique: with duplicates the first output in the list is found, and with
// none the result is null.
LogChannelInfoPtr File::outputByName(const korr::String& name) const
{
    for (const korr::RCPtr<Output>& output : lists_.outputs)
        if (output->description()->name == name)
            return output->description();
    return nullptr;
}

bool File::addSource(const LogChannelInfoPtr& description)
{
    if (!description || !ensureSession())
        return false;
    // The item is made before anything else changes, so a failed append leaves the description and
    // the list as they were. It stays empty until writeSetup writes the description into it.
    const Zephrin5::Item item = lists_.loggerRoot.appendChild(TID_SOURCE);
    if (!item.handle())
        return false;
    description->cachedItemIndex = std::int32_t(itemIndex(item));
    description->cachedBookmark = ZP5_createBookmark(item.handle());
    korr::RCPtr<Source> source(new Source(description));
    // Writing finds the item through the bookmark and falls back on this path, so both are
    // recorded.
    source->path = itemPath(item);
    source->session = lists_.session;
    lists_.sources.push_back(source);
    modified_ = true;
    channelsChanged();
    return true;
}

bool File::addOutput(const LogChannelInfoPtr& description)
{
    if (!description || !ensureSession())
        return false;
    const Zephrin5::Item item = lists_.loggerRoot.appendChild(TID_OUTPUT);
    if (!item.handle())
        return false;
    description->cachedItemIndex = std::int32_t(itemIndex(item));
    description->cachedBookmark = ZP5_createBookmark(item.handle());
    korr::RCPtr<Output> output(new Output(description));
    // The description knows its source only as another description. The link needs the channel
    // object, so the lists are searched for the one holding that same description.
    if (const LogChannelInfoPtr linked = description->source()) {
        for (const korr::RCPtr<Source>& source : lists_.sources)
            if (source->description() == linked)
                output->setLinked(ChannelPtr(source.get()));
        // An output may take its values from another output. The new one is not in the list yet,
        // so it cannot be linked to itself.
        for (const korr::RCPtr<Output>& other : lists_.outputs)
            if (other->description() == linked)
                output->setLinked(ChannelPtr(other.get()));
    }
    lists_.outputs.push_back(output);
    modified_ = true;
    channelsChanged();
    return true;
}

bool File::addSensor(const korr::RCPtr<LogSensorInfo>& sensor)
{
    // The kind also serves as the type of the item below, so a kind without a flag is refused
    // before a session or item is made for it.
    if (!sensor || LogSensorInfo::kindFlag(sensor->kind()) == 0 || !ensureSession())
        return false;
    const Zephrin5::Item item = lists_.loggerRoot.appendChild(sensor->kind());
    if (!item.handle())
        return false;
    sensor->attachToItem(ZP5_createBookmark(item.handle()), std::int32_t(itemIndex(item)));
    lists_.sensors.push_back(sensor);
    modified_ = true;
    return true;
}

bool File::addMathChannel(const LogChannelInfoPtr& description)
{
    // A description already in the library is refused, as a second item for it would overwrite the
    // bookmark of the first.
    if (!description || !ensureSession() || lists_.mathLibrary.hasChannel(description))
        return false;
    const Zephrin5::Item item = lists_.loggerRoot.appendChild(TID_MATH_CHANNEL);
    if (!item.handle())
        return false;
    description->flags |= LogChannelInfoFields::kMathChannel;
    description->cachedItemIndex = std::int32_t(itemIndex(item));
    // The bookmark is the only way back to the item: writeMathChannels skips a channel that has
    // none.
    description->cachedBookmark = ZP5_createBookmark(item.handle());
    lists_.mathLibrary.addChannel(description);
    modified_ = true;
    channelsChanged();
    return true;
}

namespace {

// Deletes an item that other channels find by path or index; the paths and
// indices of the channels after it change and are taken again.
void deleteAndRenumber(ChannelLists& lists, const Zephrin5::Item& item)
{
    // The items are looked up before the deletion, while the paths still hold. With sources at 0,
    // 1 and 2, deleting the one at 1 moves the last to index 1; its old path no longer fits, but
    // the item held here gives the new one.
    std::vector<std::pair<Source*, Zephrin5::Item>> sources;
    for (const korr::RCPtr<Source>& source : lists.sources)
        sources.emplace_back(source.get(), source->item(lists.session));
    std::vector<std::pair<TimeSource*, Zephrin5::Item>> times;
    for (const korr::RCPtr<TimeSource>& time : lists.timeSources)
        times.emplace_back(time.get(), time->item(lists.session));

    if (!item.isDetached())
        ZP5_deleteItem(item.handle());

    for (auto& [source, at] : sources)
        if (!at.isDetached())
            source->path = itemPath(at);
    for (auto& [time, at] : times)
        if (!at.isDetached()) {
            time->path = itemPath(at);
            // The counter keeps a path of its own, which has to move along with that of its time
            // source.
            time->counter->path = time->path;
        }
    // Outputs and math channels are found again by bookmark, so just their cached index needs
    // refreshing. One without a bookmark or a live item keeps what it has.
    const auto renumber = [&](LogChannelInfo& d) {
        if (d.cachedBookmark < 0)
            return;
        const Zephrin5::Item at(ZP5_getBookmark(lists.session, d.cachedBookmark));
        if (!at.isDetached())
            d.cachedItemIndex = std::int32_t(itemIndex(at));
    };
    for (const korr::RCPtr<Output>& output : lists.outputs)
        renumber(*output->description());
    for (const auto& channel : lists.mathLibrary.channels())
        renumber(*channel);
}

} // namespace

void File::removeSource(const LogChannelInfoPtr& description)
{
    // Descriptions are compared by identity, not by name. One that is not in the list changes
    // nothing.
    auto it = std::find_if(lists_.sources.begin(), lists_.sources.end(),
                           [&](const auto& s) { return s->description() == description; });
    if (it == lists_.sources.end())
        return;
    // This reference keeps the source alive after it leaves the list, since the links to it are
    // still compared and cleared below.
    korr::RCPtr<Source> source = *it;
    const Zephrin5::Item item = lists_.session ? source->item(lists_.session) : Zephrin5::Item();
    // Taken out of the list first, so that deleteAndRenumber handles the remaining sources only.
    lists_.sources.erase(it);
    if (lists_.session) {
        // The data item goes with its source: it would match no source.
        if (source->dataBookmark >= 0)
            if (ZP5_Item* data = ZP5_getBookmark(lists_.session, source->dataBookmark))
                ZP5_deleteItem(data);
        deleteAndRenumber(lists_, item);
    }
    // Outputs fed by the source stay in the list but lose both links, the one to the channel
    // object and the one in their description.
    for (const korr::RCPtr<Output>& output : lists_.outputs)
        if (output->linked().get() == source.get()) {
            output->setLinked(nullptr);
            output->description()->setSource(nullptr);
        }
    // Trigger conditions hold the channel as well and would otherwise go on referring to a source
    // that has left the store.
    for (TriggerCondition* condition : settings_.conditions())
        if (condition->channel.get() == source.get())
            condition->channel = nullptr;
    modified_ = true;
    channelsChanged();
}

void File::removeOutput(const LogChannelInfoPtr& description)
{
    auto it = std::find_if(lists_.outputs.begin(), lists_.outputs.end(),
                           [&](const auto& o) { return o->description() == description; });
    if (it == lists_.outputs.end())
        return;
    // Held for the comparisons below, after the list has given up its own reference.
    korr::RCPtr<Output> output = *it;
    lists_.outputs.erase(it);
    if (lists_.session && description->cachedBookmark >= 0)
        deleteAndRenumber(
            lists_, Zephrin5::Item(ZP5_getBookmark(lists_.session, description->cachedBookmark)));
    // Outputs can feed one another, so the same unlinking is needed here as for a removed source.
    for (const korr::RCPtr<Output>& other : lists_.outputs)
        if (other->linked().get() == output.get()) {
            other->setLinked(nullptr);
            other->description()->setSource(nullptr);
        }
    for (TriggerCondition* condition : settings_.conditions())
        if (condition->channel.get() == output.get())
            condition->channel = nullptr;
    modified_ = true;
    channelsChanged();
}

void File::removeMathChannel(const LogChannelInfoPtr& description)
{
    if (!description || !lists_.mathLibrary.hasChannel(description))
        return;
    lists_.mathLibrary.removeChannel(description);
    if (lists_.session && description->cachedBookmark >= 0)
        deleteAndRenumber(
            lists_, Zephrin5::Item(ZP5_getBookmark(lists_.session, description->cachedBookmark)));
    // An output refers to a math channel through its description's source, so that is the link to
    // clear.
    for (const korr::RCPtr<Output>& output : lists_.outputs)
        if (output->description()->source() == description)
            output->description()->setSource(nullptr);
    modified_ = true;
    channelsChanged();
}

// Supplies the time unit of this store, which the free function needs to express the rate.
void File::writeRate(const Zephrin5::Item& item, const LogRate& rate) const
{
    stf::writeRate(lists_.timeUnit, item, rate);
}

// ---- Resident data and streams ------------------------------------------------------------

bool File::makeResident()
{
    if (!session_ || ZP5_moveToRam(session_->handle()) != ZP5_OK)
        return false;
    // After the move the samples are reached by a direct pointer, so the value handle and any
    // private copy are given up. A source without a data item is left alone.
    const auto refresh = [&](Source& source) {
        if (source.dataBookmark < 0)
            return;
        ZP5_Item* item = ZP5_getBookmark(lists_.session, source.dataBookmark);
        source.ownCopy.clear();
        source.ownCopy.shrink_to_fit();
        source.value = nullptr;
        source.data =
            item ? static_cast<const std::uint8_t*>(ZP5_getValuePtr(item, VID_DATA)) : nullptr;
        // The length must never exceed the memory behind the pointer: 500 expected bytes with 480
        // stored become 480, and no pointer means 0.
        if (!source.data)
            source.dataBytes = 0;
        else
            source.dataBytes =
                std::min<std::uint64_t>(source.dataBytes, ZP5_getValueSize(item, VID_DATA));
    };
    for (const korr::RCPtr<Source>& source : lists_.sources)
        refresh(*source);
    for (const korr::RCPtr<TimeSource>& time : lists_.timeSources)
        refresh(*time->counter);
    return true;
}

// Gives the source bytes that do not depend on the session, which is why close keeps the length of
// such a source. Calling it again does nothing. It returns false when there is no data or the read
// comes up short.
bool File::makeOwnCopy(Source& source)
{
    if (!source.ownCopy.empty())
        return true;
    if (!source.hasData())
        return false;
    if (!source.value || !source.session) {
        // In memory already: nothing to copy.
        return source.data != nullptr;
    }
    // Read into a local buffer, so a short read leaves the source without a partial copy.
    std::vector<std::uint8_t> copy(std::size_t(source.dataBytes));
    if (ZP5_readValue(source.session, source.value, 0, copy.data(), copy.size()) != copy.size())
        return false;
    source.ownCopy = std::move(copy);
    return true;
}

void File::releaseOwnCopy(Source& source)
{
    source.ownCopy.clear();
    // Clearing alone keeps the vector's capacity; this asks for the memory to be given back.
    source.ownCopy.shrink_to_fit();
}

bool File::isStreamed() const
{
    return session_ && ZP5_isStreamed(session_->handle()) != 0;
}

ZP5_Stream* File::createStream()
{
    return session_ ? ZP5_createStream(session_->handle()) : nullptr;
}

// Does nothing once the session is gone, so streams have to be returned before close.
void File::destroyStream(ZP5_Stream* stream)
{
    if (session_ && stream)
        ZP5_destroyStream(stream);
}

void File::setEcuDefinitionFinder(DefinitionFinder finder)
{
    // The finder is kept as given, even when empty, because an export hands it on to its own File.
    // The default is filled in only in lists_, where the loaders find it.
    finder_ = std::move(finder);
    lists_.definitionFinder = finder_ ? finder_ : DefinitionFinder(installedDefinition);
}

void File::setUnitsPreference(UnitsPreference units)
{
    units_ = std::move(units);
    lists_.preferredUnit = nullptr;
    if (units_)
        lists_.preferredUnit = [units = units_](const korr::units::UnitRef& unit) {
            return korr::units::preferredUnit(*units, unit);
        };
    channelsChanged();
}

void File::setMathHooks(MathHooksPtr math)
{
    lists_.math = std::move(math);
    channelsChanged();
}

// Built on first use and kept until mathInfoChanged_ is set, so repeated calls share one object.
// Outputs come before math channels in the list it is given.
MathInfoPtr File::mathInfo() const
{
    if (mathInfoChanged_ || !mathInfo_) {
        std::vector<MathInfoChannel> channels;
        for (const korr::RCPtr<Output>& output : lists_.outputs)
            channels.push_back(MathInfo::channelOf(output->description()));
        for (const auto& channel : lists_.mathLibrary.channels())
            channels.push_back(MathInfo::channelOf(channel));
        mathInfo_ = MathInfoPtr(
            new MathInfo(units_, std::move(channels), &lists_.mathLibrary, lists_.math.get()));
        mathInfoChanged_ = false;
    }
    return mathInfo_;
}

// ---- Setup extraction and export ------------------------------------------------------------

void File::deleteDataItems()
{
    // Removes the samples from the store and from the sources, while sources and descriptions
    // stay. The bookmark of -1 makes writeSetup and makeResident pass these sources over.
    if (lists_.loggerRoot.handle())
        lists_.loggerRoot.deleteChildren(TID_DATA);
    for (const korr::RCPtr<Source>& source : lists_.sources) {
        source->dataBookmark = -1;
        source->data = nullptr;
        source->value = nullptr;
        source->dataBytes = 0;
        source->ownCopy.clear();
    }
}

bool File::extractSetup(File& target)
{
    // The target is closed and refilled, so it cannot be the File being read from. The right is
    // asked of this store's access control; without any it counts as granted.
    if (&target == this || !isGranted(kRightExtractSetup))
        return false;
    // The copy is made from the store's items, so unsaved edits have to be written there first. A
    // failure here leaves the target as it was.
    if (!writeSetup())
        return false;

    target.close();
    target.protectedStore_ = protectedStore_;
    target.newEmptySession(false);
    const bool copied = ZP5_copyContents(ZP5_getRoot(session_->handle()),
                                         ZP5_getRoot(target.lists_.session)) == ZP5_OK;
    if (!copied || !applySetupCopyRules(ZP5_getRoot(target.lists_.session))) {
        // The text is fetched before close, which takes away the session it comes from.
        target.failWith(korr::String::fromUtf8(ZP5_lastErrorString(target.lists_.session)));
        target.close();
        return false;
    }
    if (!target.checkAccess()) {
        target.close();
        return false;
    }
    // The result is kept for the end: even when a value stopped the read, the run time and the
    // data items are still removed from the target.
    const bool read = target.readStructure();
    if (target.lists_.loggerRoot.handle())
        ZP5_deleteValue(target.lists_.loggerRoot.handle(), VID_RUN_TIME);
    target.lists_.runTime = 0;
    target.deleteDataItems();
    target.updateDerivedNotes();
    target.makeResident();
    return read;
}

// Takes the store at the path as this File's setup: it is opened in place of the current one, then
// data items, markers and run time are dropped. The access list is checked during the open, not by
// checkAccess.
bool File::loadSetupFrom(const korr::String& path)
{
    notes_.setValue("notes/main/dates/created", korr::String());
    lists_.runTime = 0;
    if (session_)
        session_->close();
    if (!openSession(path, StoreOpenMode::Update, accessOptions()))
        return false;
    path_ = path;
    if (!readStructure()) {
        // The read fails in two ways. Without a logger root the session is of no use and goes,
        // with a more fitting text; when a value stopped the read, the session and the part
        // already read stay.
        if (!lists_.loggerRoot.handle()) {
            session_->close();
            session_.reset();
            lists_.session = nullptr;
            fail(kNoLoggerRootText);
        }
        return false;
    }
    deleteDataItems();
    lists_.loggerRoot.deleteChildren(TID_MARKER);
    markers_.clear();
    ZP5_moveToRam(session_->handle());
    lists_.runTime = 0;
    updateDerivedNotes();
    return true;
}

// Writes the chosen channels and time range to a new file. All cutting is done in a second File
// filled with a copy, so this one changes only in that its setup is written into its items.
bool File::exportSelection(const LogExportRequest& selection, const ExportProgress& progress,
                           std::atomic<std::uint8_t>* continueFlag)
{
    const auto tell = [&](double fraction) {
        if (progress)
            progress(fraction);
    };
    // A null flag means the export cannot be cancelled; otherwise the value 0 stops it. It is
    // looked at only while channels are being removed, and a cancelled export returns false
    // without setting lastError_.
    const auto cancelled = [&] { return continueFlag && continueFlag->load() == 0; };
    const auto selected = [&](const korr::String& name) {
        return std::find(selection.channelNames.begin(), selection.channelNames.end(), name) !=
               selection.channelNames.end();
    };
    if (!writeSetup())
        return false;

    File out;
    // These are handed over before the structure is read, because readStructure and its loaders
    // take them from the File.
    out.setEcuDefinitionFinder(finder_);
    out.setUnitsPreference(units_);
    out.setMathHooks(lists_.math);
    out.protectedStore_ = protectedStore_;
    out.newEmptySession(false);
    tell(0.1);
    if (ZP5_copyContents(ZP5_getRoot(session_->handle()), ZP5_getRoot(out.lists_.session)) !=
            ZP5_OK ||
        !out.readStructure()) {
        lastError_ = out.lastError_;
        return false;
    }
    // readStructure leaves the run time at zero and loads no samples. The samples must be loaded
    // here, as the cutting below reads them.
    out.lists_.runTime = lists_.runTime;
    loadAllData(out.lists_);

    // Walks a copy, because removeOutput erases from the list itself. The math channels and
    // sources below are copied for the same reason.
    const std::vector<korr::RCPtr<Output>> outputs = out.lists_.outputs;
    for (const korr::RCPtr<Output>& output : outputs) {
        if (cancelled())
            return false;
        if (!selected(output->description()->name))
            out.removeOutput(output->description());
    }
    const std::vector<MathLibrary::Channel> maths = out.lists_.mathLibrary.channels();
    for (const MathLibrary::Channel& channel : maths) {
        if (cancelled())
            return false;
        if (!selected(channel->name))
            out.removeMathChannel(channel);
    }
    tell(0.2);
    const std::vector<korr::RCPtr<Source>> sources = out.lists_.sources;
    for (const korr::RCPtr<Source>& source : sources) {
        if (cancelled())
            return false;
        // Decided after the outputs have been thinned out, so a source stays only if a remaining
        // output draws its data from it.
        const bool used = std::any_of(out.lists_.outputs.begin(), out.lists_.outputs.end(),
                                      [&](const korr::RCPtr<Output>& output) {
                                          return output->dataSource() == source.get();
                                      });
        if (!used)
            out.removeSource(source->description());
    }
    tell(0.3);

    // The range, aligned to the longest fixed period of the remaining
    // sources and ending at the run time at the latest.
    TimeValue step = kNanosecondsPerMillisecond;
    // The longest fixed period becomes the step of the range: sources at 10 ms and 100 ms give 100
    // ms. Without a fixed rate above it, the step stays at one millisecond.
    for (const korr::RCPtr<Source>& source : out.lists_.sources) {
        const LogRate rate = source->description()->rate();
        if (rate.kind == LogRate::Fixed && rate.periodTime() > step)
            step = rate.periodTime();
    }
    const TimeValue runEnd = TimeValue(lists_.runTime) * kNanosecondsPerMillisecond;
    // Limited to the run and rounded down to the step: with a step of 100 ms, a start at 1234 ms
    // becomes 1200 ms.
    const TimeValue start = std::clamp<TimeValue>(selection.start, 0, runEnd) / step * step;
    TimeValue end = std::clamp<TimeValue>(selection.end, start, runEnd);
    // Rounds the end up, but only if the result stays within the run: 1967 ms becomes 2000 ms, yet
    // stays at 1967 ms when the run ends at 1980 ms.
    if (end % step != 0 && end <= runEnd - (step - end % step))
        end += step - end % step;

    bool ok = true;
    for (const korr::RCPtr<Source>& source : out.lists_.sources) {
        const LogRate rate = source->description()->rate();
        const std::int32_t width = source->description()->rawField.byteCount;
        const TimeValue period = rate.periodTime();
        // Cutting by sample number needs a fixed period and a known width. Sources without these,
        // or without data, are passed over unchanged.
        if (rate.kind != LogRate::Fixed || period <= 0 || width <= 0 || !source->hasData() ||
            source->dataBookmark < 0)
            continue;
        const Zephrin5::Item data(ZP5_getBookmark(out.lists_.session, source->dataBookmark));
        if (data.isDetached())
            continue;
        const TimeValue dataStart = nanoseconds(source->dataStart);
        const std::uint64_t count = source->sampleCount();
        // Samples i with start <= dataStart + i x period <= end.
        const TimeValue fromTime = std::max<TimeValue>(start - dataStart, 0);
        // Rounded up to the first sample not before the start. With data starting at 5 ms, a
        // period of 10 ms and a start at 1200 ms, 1195 ms gives sample 120, which lies at 1205 ms.
        const std::uint64_t first = std::uint64_t((fromTime + period - 1) / period);
        // One past the last sample wanted. Continuing the example with an end at 2000 ms, 1995 /
        // 10 gives 199, so last is 200 and 80 samples are kept. Data that begins after the end
        // gives 0, and the count limits the rest.
        const std::uint64_t last =
            end < dataStart
                ? 0
                : std::min<std::uint64_t>(std::uint64_t((end - dataStart) / period) + 1, count);
        std::vector<std::uint8_t> kept;
        // Data wholly outside the range has first at or beyond last. The test also keeps the
        // unsigned difference from wrapping.
        if (first < last) {
            kept.resize(std::size_t((last - first) * std::uint64_t(width)));
            // The samples are copied out before the values holding them are deleted, and the
            // source's pointers into those values are cleared along with them.
            readRaw(*source, first, last - first, kept.data());
        }
        ZP5_deleteValue(data.handle(), VID_DATA);
        ZP5_deleteValue(data.handle(), VID_DATA_SIZE);
        source->data = nullptr;
        source->value = nullptr;
        source->ownCopy.clear();
        if (kept.empty()) {
            source->dataBytes = 0;
            continue;
        }
        ZP5_DataSource block{};
        block.kind = ZP5_DATA_MEMORY;
        block.size = kept.size();
        block.data = kept.data();
        ok = ZP5_insertData(data.handle(), &block, 0, 0) == ZP5_OK && ok;
        // Where the first kept sample lies in the new file: 5 + 120 x 10 - 1200 = 5 ms in the
        // example. It cannot be negative, since that sample is not before the start.
        const TimeValue newStart = dataStart + TimeValue(first) * period - start;
        const korr::RationalU64& unit = out.lists_.timeUnit;
        // A start of zero is written only over an existing one, which would otherwise keep its old
        // value.
        if (newStart > 0 || hasValue(data, VID_DATA_START)) {
            // Nanoseconds to ticks of numerator / denominator seconds: 5 ms with a unit of 1/1000
            // gives 5. The product can outgrow 64 bits, hence the wide type.
            const u128 ticks = u128(std::uint64_t(newStart)) * unit.denominator /
                               (u128(unit.numerator ? unit.numerator : 1) * 1'000'000'000u);
            ok = writeExact(data, VID_DATA_START, std::uint64_t(ticks)) && ok;
        }
        // Reads the rewritten item back into the source, whose pointers were cleared above.
        ok = loadData(out.lists_, *source, data) && ok;
    }
    // Markers keep their place relative to the new start; those outside the
    // range have no place in the new file.
    const TimeValue startMs = start / kNanosecondsPerMillisecond;
    const TimeValue endMs = end / kNanosecondsPerMillisecond;
    std::vector<MarkerRecord> kept;
    for (MarkerRecord& record : out.markers_) {
        Zephrin5::Item item(
            record.bookmark >= 0 ? ZP5_getBookmark(out.lists_.session, record.bookmark) : nullptr);
        // Both ends of the range belong to it, so a marker exactly at the start or the end is
        // kept.
        if (TimeValue(record.timeSinceStart) < startMs ||
            TimeValue(record.timeSinceStart) > endMs) {
            if (!item.isDetached())
                ZP5_deleteItem(item.handle());
            continue;
        }
        record.timeSinceStart = std::uint32_t(record.timeSinceStart - startMs);
        // writeSetup writes no markers, so the shifted time goes into the item here: a marker at
        // 1500 ms with a start at 1200 ms gets 300.
        if (!item.isDetached())
            ok = writeExact(item, VID_RUN_TIME, record.timeSinceStart) && ok;
        kept.push_back(record);
    }
    out.markers_ = std::move(kept);
    // The run holds the last sample of the range with its whole period.
    out.lists_.runTime =
        std::uint32_t((std::min(end + step, runEnd) - start) / kNanosecondsPerMillisecond);
    // Checked once after all sources and markers, and before save, so a failed step leaves no file
    // at the chosen path.
    if (!ok) {
        lastError_ = korr::String::fromUtf8(ZP5_lastErrorString(out.lists_.session));
        return false;
    }
    if (!out.save(selection.path)) {
        lastError_ = out.lastError_;
        return false;
    }
    return true;
}

// ---- Calibration --------------------------------------------------------------------------

bool File::loadCalibrationData(korr::String& error)
{
    if (!session_) {
        error = translatedFileText(kCalibrationNotOpenText);
        return false;
    }
    if (lists_.identities.empty()) {
        error = translatedFileText(kCalibrationNoEcuText);
        return false;
    }
    if (lists_.definitionFinder)
        lists_.definitionFinder(lists_.identities.front());
    error = translatedFileText(kCalibrationFailedText);
    return false;
}

// ---- Access control ------------------------------------------------------------------------

StoreAccessControl* File::storeOf(SetupAclInterface& other)
{
    // A File keeps its access control in its session, so that is what is returned, or null when it
    // has none open. Another implementation must be a store access control itself, else the result
    // is null.
    if (auto* file = dynamic_cast<File*>(&other))
        return file->session_.get();
    return dynamic_cast<StoreAccessControl*>(&other);
}

const StoreAccessControl* File::storeOf(const SetupAclInterface& other)
{
    if (const auto* file = dynamic_cast<const File*>(&other))
        return file->session_.get();
    return dynamic_cast<const StoreAccessControl*>(&other);
}

// False without a session as well as for a store that has no access control. The queries below
// test this first, so they use session_ only when there is one and otherwise answer as if
// everything were granted.
bool File::hasAccessControl() const
{
    return session_ && session_->hasAccessControl();
}

bool File::grantsByDefault(const std::string& right) const
{
    return !hasAccessControl() || session_->grantsByDefault(right);
}

// Without access control the entry is a default one, not an error.
SetupAclGroup File::groupEntry(const korr::String& group) const
{
    return hasAccessControl() ? session_->groupEntry(group) : SetupAclGroup{};
}

bool File::grantsToGroup(const std::string& right, const korr::String& group) const
{
    return !hasAccessControl() || session_->grantsToGroup(right, group);
}

bool File::hasGroup(const korr::String& group) const
{
    return !hasAccessControl() || session_->hasGroup(group);
}

bool File::currentUserListed() const
{
    return !hasAccessControl() || session_->currentUserListed();
}

bool File::isGranted(const std::string& rightName) const
{
    return !hasAccessControl() || session_->isGranted(rightName);
}

SetupCredentials File::makeCredentials(const std::string& password) const
{
    return hasAccessControl() ? session_->makeCredentials(password) : SetupCredentials();
}

bool File::isGrantedWith(const std::string& rightName, const SetupCredentials& credentials) const
{
    return !hasAccessControl() || session_->isGrantedWith(rightName, credentials);
}

bool File::credentialIsAdministrator(const SetupCredentials& credentials) const
{
    return !hasAccessControl() || session_->credentialIsAdministrator(credentials);
}

bool File::isAdministrator() const
{
    return !hasAccessControl() || session_->isAdministrator();
}

void File::removeAccessControl()
{
    if (session_)
        session_->removeAccessControl();
}

// Makes a session if there is none, so a new File can take over an access list before it is saved.
// It fails when the other side has no store or no logger root can be had here.
bool File::copyAccessControlFrom(SetupAclInterface& other)
{
    StoreAccessControl* store = storeOf(other);
    if (!store || !ensureSession())
        return false;
    return session_->copyAccessControlFrom(*store);
}

// Being const it cannot make a session, so without one it returns false.
bool File::copyAccessControlTo(SetupAclInterface& other) const
{
    StoreAccessControl* store = storeOf(other);
    return session_ && store && session_->copyAccessControlTo(*store);
}

// Needs a session on both sides: two Files with no store open do not count as the same.
bool File::sameAccessControl(const SetupAclInterface& other) const
{
    const StoreAccessControl* store = storeOf(other);
    return session_ && store && session_->sameAccessControl(*store);
}

// ---- What the logger setup model edits -----------------------------------------------

void File::setLoggerText(const korr::String& text)
{
    // The field is kept even when there is no live root to hold the text; with one, the text goes
    // into the item at once.
    loggerText_ = text;
    modified_ = true;
    if (session_ && lists_.loggerRoot.handle() && !lists_.loggerRoot.isDetached())
        writeUtf16(lists_.loggerRoot, VID_LOGGER_TEXT, text);
}

} // namespace lumo::stf
