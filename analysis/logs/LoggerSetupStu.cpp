/*
 * Holds a logger setup as a store, file_, and mirrors it in item-model lists sorted by kind of
 * input. Additions go to the store first and reach the lists once it accepts them, while
 * rebuildLists() derives the lists anew from the store. A new setup passes through reset(),
 * fillContent() and rebuildLists() in that order. Changes mark the math information stale and post
 * setupChanged, and the next mathInfo() call builds a fresh copy. While a WB10 setup object is
 * held, file names and saving go to it instead of the store. Separately, bind() keeps a log file's
 * logger data in a memory session.
 */
#include "analysis/logs/LoggerSetupStu.h"

#include "analysis/logs/LogFileKind.h"
#include "analysis/logs/LogNotes.h"
#include "analysis/logs/SetupAccessList.h"
#include "analysis/logs/StfFile.h"
#include "analysis/logs/StfFormat.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "core/units/UnitRef.h"
#include "ecu/definition/EcuIdentity.h"

#include <unordered_set>
#include <wx/filename.h>

namespace lumo {
namespace {

// The types whose new setups get content from the layers above.
bool hasContent(std::uint16_t type)
{
    // WB10B has no case here because newSetup() turns it into WB10 before it asks.
    switch (type) {
    case setuptype::RQ99:
    case setuptype::RQ39:
    case setuptype::RQ99L2:
    case setuptype::RQ99P:
    case setuptype::WB10:
    case setuptype::RQ1:
    case setuptype::RQ2:
    case setuptype::HB90:
    case setuptype::RQ3:
    case setuptype::BUNOX3:
    case setuptype::EcuLogger:
        return true;
    default:
        return false;
    }
}

// Where the kind sends an input that is neither an ECU log code nor a CAN,
// XCP or CCP input.
enum class InputList
{
    None,
    Can,
    Analogue,
    Frequency,
    Internal,
    Serial,
};

// The same kind number leads to different lists depending on the type: kind 3 is Internal for RQ2,
// Can for WB10 and Serial for RQ1. The type must therefore be set before inputs are sorted.
InputList listByKind(std::uint16_t type, bool imported, std::uint32_t k)
{
    switch (type) {
    case setuptype::RQ1:
        return k == 0 ? InputList::Can : InputList::Serial;
    case setuptype::RQ2:
        return k == 0 ? InputList::Can : k == 3 ? InputList::Internal : InputList::Serial;
    case setuptype::RQ3:
    case setuptype::BUNOX3:
        return k == 0             ? InputList::Can
               : k == 3 || k == 6 ? InputList::Internal
               : k == 1           ? InputList::Serial
                                  : InputList::None;
    case setuptype::RQ60:
        return k == 0 || k == 1 ? InputList::Can
               : k == 2         ? InputList::Analogue
               : k == 3         ? InputList::Internal
                                : InputList::None;
    case setuptype::WB10:
    case setuptype::WB10B:
        return k == 3   ? InputList::Can
               : k == 1 ? InputList::Analogue
               : k == 2 ? InputList::Frequency
               : k == 5 ? InputList::Serial
                        : InputList::None;
    case setuptype::HB90:
        return k == 3 ? InputList::Internal : InputList::None;
    default:
        // Imported data matters only for types without a case of their own. There any kind goes to
        // Internal, before the ranges below are looked at.
        if (imported)
            return InputList::Internal;
        return k == 0 || k == 1   ? InputList::Can
               : k == 2           ? InputList::Analogue
               : k >= 6 && k <= 9 ? InputList::Frequency
               : k == 3           ? InputList::Internal
               : k == 4 || k == 5 ? InputList::Serial
                                  : InputList::None;
    }
}

// canBuses_ holds two entries and is indexed with this number, so callers check it before they
// index.
bool validBus(std::uint8_t bus)
{
    return bus == 0 || bus == 1;
}

} // namespace

// A setup without an access list counts as unprotected.
bool LoggerSetup::isProtected() const
{
    const SetupAclInterface* acl = aclInterface();
    return acl && acl->isProtected();
}

LoggerSetupStu::CanBusLists::CanBusLists(const korr::ISettings* settings, int busIndex)
    : xcpGroups(settings, XcpGroupList::kXcp, busIndex),
      ccpGroups(settings, XcpGroupList::kCcp, busIndex)
{}

LoggerSetupStu::LoggerSetupStu(MathHooksPtr math) : math_(std::move(math))
{
    for (auto& list : sensorLists_)
        list = std::make_unique<LogSensorList>();
    // These lists live as long as the setup and are emptied rather than replaced, so connecting
    // them once is enough. The bus lists are different: rebuildCanBuses() makes new ones and
    // connects them itself.
    for (korr::Model* list :
         {static_cast<korr::Model*>(&allInputs_), static_cast<korr::Model*>(&canInputs_),
          static_cast<korr::Model*>(&xcpInputs_), static_cast<korr::Model*>(&ccpInputs_),
          static_cast<korr::Model*>(&serialInputs_), static_cast<korr::Model*>(&analogueInputs_),
          static_cast<korr::Model*>(&frequencyInputs_), static_cast<korr::Model*>(&internalInputs_),
          static_cast<korr::Model*>(&ecuLogCodeChannels_),
          static_cast<korr::Model*>(&kind253Channels_), static_cast<korr::Model*>(&loggedChannels_),
          static_cast<korr::Model*>(&beaconChannel_), static_cast<korr::Model*>(&mathChannels_),
          static_cast<korr::Model*>(&allSensors_)})
        connectList(*list);
    for (auto& list : sensorLists_)
        connectList(*list);
    rebuildCanBuses();
    setupChanged.connect([this] { onSetupChanged(); });
}

LoggerSetupStu::~LoggerSetupStu() = default;

void LoggerSetupStu::connectList(korr::Model& list)
{
    list.reset.connect([this] { emitListsChanged(); });
    list.changed.connect([this] { emitListsChanged(); });
}

// Replaces both buses' lists with new, empty ones instead of clearing the old ones, so a reference
// to a bus's lists must not be kept across this call. The group lists take settings_ at
// construction, which means settings_ has to be in place beforehand.
void LoggerSetupStu::rebuildCanBuses()
{
    for (int bus = 0; bus < 2; ++bus) {
        auto lists = std::make_unique<CanBusLists>(settings_, bus);
        connectList(lists->channels);
        connectList(lists->xcpGroups.groups());
        connectList(lists->ccpGroups.groups());
        // The group list has a changed signal of its own beside those of its groups() model, so
        // both are connected.
        lists->xcpGroups.changed.connect([this] { emitListsChanged(); });
        lists->ccpGroups.changed.connect([this] { emitListsChanged(); });
        canBuses_[static_cast<std::size_t>(bus)] = std::move(lists);
    }
}

// Leaves the store and the per-bus lists alone. reset() and rebuildLists() pair it with
// rebuildCanBuses() to empty the latter.
void LoggerSetupStu::clearLists()
{
    for (LogChannelList* list :
         {&allInputs_, &canInputs_, &xcpInputs_, &ccpInputs_, &serialInputs_, &analogueInputs_,
          &frequencyInputs_, &internalInputs_, &ecuLogCodeChannels_, &kind253Channels_,
          &loggedChannels_, &beaconChannel_, &mathChannels_})
        list->clear();
    allSensors_.clear();
    for (auto& list : sensorLists_)
        list->clear();
}

// ---- LoggerSetup ------------------------------------------------------------------------

SetupAclInterface* LoggerSetupStu::aclInterface() const
{
    // The store itself is the access list, so this is null until there is a store.
    return file_.get();
}

korr::String LoggerSetupStu::fileName() const
{
    if (wb10Setup_)
        return wb10Setup_->fileName();
    return file_ ? file_->path() : korr::String();
}

std::uint16_t LoggerSetupStu::setupType() const
{
    return file_ ? file_->loggerType() : 0;
}

korr::String LoggerSetupStu::description() const
{
    if (!file_)
        return korr::String();
    const vellora::EcuIdentity* identity = ecuIdentity();
    // The order of the tests decides which text wins when several hold: ECU log, then display
    // logger, then imported data, and last the name of the type.
    if (file_->isEcuLog())
        return korr::String(
            korr::String(wxT("ECU: %0"))
                .arg(identity ? identity->displayNameOrUnknown() : korr::String(wxT("Unknown"))));
    if (file_->isDisplayLogger()) {
        if (!identity)
            return korr::String(wxT("Display Logger"));
        return korr::String(
            korr::String(wxT("Display Logger\n%0")).arg(identity->displayNameOrUnknown()));
    }
    if (file_->isImportedData()) {
        if (file_->importPath().empty())
            return korr::String(wxT("Imported Data"));
        // Only the last path component is shown: an import path of /logs/run1.csv gives "Imported
        // Data" with run1.csv on the second line.
        const wxFileName path(file_->importPath());
        return korr::String(
            korr::String(wxT("Imported Data\n%0")).arg(korr::String(path.GetFullName())));
    }
    return loggerTypeName(setupType());
}

// With a WB10 setup the new file name is taken over only after a successful save, so a failed one
// keeps the old name. save() writes the same way but leaves the WB10 setup's name unchanged.
bool LoggerSetupStu::saveAs(const korr::String& path)
{
    if (wb10Setup_) {
        if (!wb10Setup_->save(path))
            return false;
        wb10Setup_->setFileName(path);
        return true;
    }
    return file_ && file_->save(path);
}

bool LoggerSetupStu::save(const korr::String& path)
{
    if (wb10Setup_)
        return wb10Setup_->save(path);
    return file_ && file_->save(path);
}

korr::String LoggerSetupStu::setupText() const
{
    return file_ ? file_->loggerText() : korr::String();
}

void LoggerSetupStu::setSetupText(const korr::String& text)
{
    // Unlike saving, the text goes to both objects, because setupText() reads it back from the
    // store even when a WB10 setup is held.
    if (wb10Setup_)
        wb10Setup_->setSetupText(text);
    if (file_)
        file_->setLoggerText(text);
}

korr::String LoggerSetupStu::notesXml() const
{
    return file_ ? file_->notesDocument().toText() : korr::String();
}

bool LoggerSetupStu::setNotesXml(const korr::String& text)
{
    if (!file_)
        return false;
    // Parsing into a local object first keeps the stored notes as they were when the text is
    // refused.
    LogNotes notes;
    if (!notes.fromText(text))
        return false;
    file_->notesDocument() = notes;
    file_->setModified();
    return true;
}

// Copies the present protection state into the store and returns it; without a store the answer is
// false.
bool LoggerSetupStu::refreshProtected()
{
    const bool protectedSetup = isProtected();
    if (file_)
        file_->setProtectedStore(protectedSetup);
    return protectedSetup;
}

korr::RCPtr<LoggerSetup> LoggerSetupStu::clone() const
{
    korr::RCPtr<LoggerSetupStu> copy(new LoggerSetupStu(math_));
    // These come before reset(), which builds the bus lists from settings_. The copy starts as an
    // empty RQ1 setup and then receives the store's content through extractSetup(); its lists are
    // derived from that, not copied.
    copy->settings_ = settings_;
    copy->content_ = content_;
    copy->ecuCalibration_ = ecuCalibration_;
    copy->reset();
    if (file_)
        file_->extractSetup(*copy->file_);
    if (rateModel_)
        copy->rateModel_ = rateModel_->clone();
    copy->rebuildLists();
    // Both pointers are made from the same raw pointer, which relies on the reference count living
    // in the object.
    return korr::RCPtr<LoggerSetup>(copy.get());
}

// Adds up, for each input, its fastest derived output's frequency times the size of a value. A
// two-byte input logged at fixed rates of 10 and 50 counts once, as 50 * 2 = 100. A single-byte
// input gives 50, or 100 on the four types below, where a byte also takes two.
double LoggerSetupStu::dataRate() const
{
    if (!file_)
        return 0.0;
    const std::uint16_t type = setupType();
    const bool bytesAreWords = type == setuptype::RQ1 || type == setuptype::RQ2 ||
                               type == setuptype::RQ3 || type == setuptype::BUNOX3;
    double total = 0.0;
    const std::size_t inputs = file_->sourceCount();
    const std::size_t outputs = file_->outputCount();
    for (std::size_t i = 0; i < inputs; ++i) {
        const LogChannelInfoPtr in = file_->source(i);
        if (!in)
            continue;
        std::optional<LogRate> fastest;
        for (std::size_t o = 0; o < outputs; ++o) {
            const LogChannelInfoPtr out = file_->output(o);
            if (!out)
                continue;
            // Along the source chain; a chain that comes back stops there.
            std::unordered_set<const LogChannelInfo*> visited{out.get()};
            bool derived = false;
            // The walk starts at the output's source with the output already marked as visited, so
            // a loop back to it ends the search. Entries are compared by pointer, not by name.
            for (LogChannelInfoPtr at = out->source(); at && visited.insert(at.get()).second;
                 at = at->source())
                if (at == in) {
                    derived = true;
                    break;
                }
            if (!derived)
                continue;
            const LogRate& rate = out->ownRate();
            fastest = fastest ? LogRate::faster(*fastest, rate) : rate;
        }
        // An input without a derived output adds nothing, nor does one whose fastest rate is not a
        // fixed one.
        if (fastest && fastest->kind == LogRate::Fixed)
            total += fastest->frequency() * (in->singleByte && !bytesAreWords ? 1.0 : 2.0);
    }
    return total;
}

std::uint32_t LoggerSetupStu::reservedSize() const
{
    const std::uint16_t type = setupType();
    return type == setuptype::RQ3 || type == setuptype::BUNOX3 ? 4096 : 0;
}

std::int32_t LoggerSetupStu::fileKind() const
{
    // The kind is detected from the file on disk, so a store without an open session or a path
    // gives 0.
    if (!file_ || !file_->session() || file_->path().empty())
        return 0;
    return detectLogFileKind(file_->path());
}

// ---- Math information -------------------------------------------------------------------

LogChannelInfoPtr LoggerSetupStu::distanceChannel() const
{
    // Made on first use and then kept, so each rebuilt math information holds the same channel
    // object and pointers to it stay comparable.
    if (!cachedDistanceChannel_) {
        LogChannelInfoPtr channel = LogChannelInfo::create();
        channel->name = korr::String(wxT("Calculated Distance"));
        channel->flags |= LogChannelInfoFields::kMathChannel | 0x20;
        channel->setNativeUnit(
            korr::units::UnitRef(korr::String(wxT("m")), korr::String(wxT("distance"))));
        cachedDistanceChannel_ = channel;
    }
    return cachedDistanceChannel_;
}

// Works on a copy because the distance channel is added to it, which must not alter the store's
// own information. A pointer handed out earlier keeps its content; after a change the next call
// builds a new object.
MathInfoPtr LoggerSetupStu::mathInfo() const
{
    if (mathInfoStale_) {
        mathInfoStale_ = false;
        const MathInfoPtr stored = file_ ? file_->mathInfo() : MathInfoPtr();
        korr::RCPtr<MathInfo> info(stored ? new MathInfo(*stored) : new MathInfo(math_.get()));
        info->addChannel(distanceChannel());
        cachedMathInfo_ = MathInfoPtr(info.get());
    }
    return cachedMathInfo_;
}

// The stale flag also marks a notification as already posted, so a run of edits posts setupChanged
// once. Adding 28 inputs in a row gives one signal, provided nobody calls mathInfo() in between,
// as that clears the flag and lets the next edit post again.
void LoggerSetupStu::notifyChanged()
{
    if (mathInfoStale_)
        return;
    mathInfoStale_ = true;
    korr::postSignalToMainThread(setupChanged);
}

void LoggerSetupStu::onSetupChanged()
{
    // Set again because mathInfo() may have been read between posting and delivery; listeners of
    // mathInfoChanged then get a fresh object.
    mathInfoStale_ = true;
    mathInfoChanged.emit();
}

// ---- Setting up -------------------------------------------------------------------------

std::shared_ptr<LoggerSetupContent> LoggerSetupStu::defaultContent()
{
    return DefaultContentHook::get();
}

// Leaves an empty setup of type RQ1 with no WB10 setup object. The rate model is not touched here;
// newSetup() chooses it and clone() copies it.
void LoggerSetupStu::reset()
{
    auxFlag_ = false;
    notifyChanged();
    auto file = std::make_unique<stf::File>();
    file->setMathHooks(math_);
    file->setLoggerType(setuptype::RQ1);
    // Connected after the hooks and the type are set, so signals raised by those two calls do not
    // reach onSetupChanged().
    file->mathInfoChanged.connect([this] { onSetupChanged(); });
    file_ = std::move(file);
    wb10Setup_.reset();
    rebuildCanBuses();
    clearLists();
}

void LoggerSetupStu::fillContent(std::uint16_t type)
{
    // These three types get their number and no content. A type that is neither one of them nor in
    // hasContent() returns below and keeps the RQ1 that reset() has set.
    if (type == setuptype::RQ97 || type == setuptype::RQ98 || type == setuptype::RQ99L1) {
        setSetupType(type);
        return;
    }
    if (!hasContent(type))
        return;
    // Content set on this setup goes before the process' default. The local shared pointer keeps
    // it alive while fill() runs, and with neither present the setup just takes the type.
    const std::shared_ptr<LoggerSetupContent> content = content_ ? content_ : defaultContent();
    if (content)
        content->fill(*this, type);
    else
        setSetupType(type);
}

// The reset comes first because fill() expects a new, empty store. An exception from fill() passes
// through to the caller and skips the final rebuild.
void LoggerSetupStu::newSetup(std::uint16_t type)
{
    reset();
    if (type == setuptype::WB10B)
        type = setuptype::WB10;
    if (type == setuptype::EcuLogger)
        rateModel_ = std::make_unique<LogRateModelZR80>();
    else
        rateModel_ = std::make_unique<LogRateModelRQ1>();
    fillContent(type);
    notifyChanged();
    // Inputs are sorted by the type in force when they are added, so the lists are built again
    // once the content has settled it.
    rebuildLists();
}

// Runs through newSetup() first, so the store already holds default content when the source is
// extracted into it. The result tells whether the extraction worked, not whether a setup exists.
bool LoggerSetupStu::createFrom(stf::File& source)
{
    newSetup(source.loggerType());
    if (!file_)
        throw korr::Exception(
            korr::String(korr::String(wxT("Could not create new setup of type %0"))
                             .arg(unsigned(source.loggerType()))));
    const bool extracted = source.extractSetup(*file_);
    // The lists show what the store now holds, the extracted setup or,
    // without the right, the default content.
    rebuildLists();
    notifyChanged();
    return extracted;
}

bool LoggerSetupStu::extractTo(stf::File& target) const
{
    return file_ && file_->extractSetup(target);
}

// Does not sort the lists again. Since sorting depends on the type, changing it on a filled setup
// calls for a rebuildLists() afterwards.
void LoggerSetupStu::setSetupType(std::uint16_t type)
{
    if (file_)
        file_->setLoggerType(type);
}

// Null entries in the store are skipped, so a row in a list need not equal the index in the store.
void LoggerSetupStu::rebuildLists()
{
    if (!file_) {
        clearLists();
        return;
    }
    const std::size_t inputs = file_->sourceCount();
    const std::size_t outputs = file_->outputCount();
    const std::size_t sensorCount = file_->channels().sensors.size();
    const std::size_t maths = file_->mathChannelCount();
    clearLists();
    rebuildCanBuses();
    for (std::size_t i = 0; i < inputs; ++i)
        if (const LogChannelInfoPtr channel = file_->source(i))
            classify(channel);
    for (std::size_t i = 0; i < outputs; ++i)
        if (const LogChannelInfoPtr channel = file_->output(i))
            loggedChannels_.append(channel);
    if (const LogChannelInfoPtr beacon = file_->beaconChannel())
        beaconChannel_.append(beacon);
    for (std::size_t i = 0; i < sensorCount && i < file_->channels().sensors.size(); ++i)
        addSensorToLists(file_->channels().sensors[i]);
    for (std::size_t i = 0; i < maths; ++i)
        if (const LogChannelInfoPtr channel = file_->mathChannel(i))
            mathChannels_.append(channel);
    const std::uint16_t type = setupType();
    // These two types are given an internal input of kind 6. It is added only when none is there,
    // so repeated rebuilds do not pile them up, and it goes through addInput(), so a rebuild can
    // change the store too.
    if (type == setuptype::RQ3 || type == setuptype::BUNOX3) {
        bool hasStatus = false;
        for (const LogChannelInfoPtr& channel : internalInputs_.items())
            hasStatus = hasStatus || channel->sourceKind == 6;
        if (!hasStatus) {
            LogChannelInfoPtr status = LogChannelInfo::create();
            status->name = korr::String(wxT("Status"));
            status->sourceKind = 6;
            addInput(status);
        }
    }
}

// Null for a bus other than 0 or 1 and for a channel with neither flag. With both flags set XCP
// wins, the same choice classify() makes, so addInput() checks the group list that will later
// receive the channel.
XcpGroupList* LoggerSetupStu::groupListFor(const LogChannelInfo& channel)
{
    if (!validBus(channel.busIndex))
        return nullptr;
    CanBusLists& bus = *canBuses_[channel.busIndex];
    if (channel.flags & LogChannelInfoFields::kXcpInput)
        return &bus.xcpGroups;
    if (channel.flags & LogChannelInfoFields::kCcpInput)
        return &bus.ccpGroups;
    return nullptr;
}

// The first match decides: the two special kinds, then the XCP and CCP flags, then the CAN flag,
// and last the kind under the present type. An XCP input that also carries the CAN flag thus stays
// out of canInputs_. Nothing here looks for duplicates, so a channel must be passed once per
// rebuild or addition.
void LoggerSetupStu::classify(const LogChannelInfoPtr& channel)
{
    allInputs_.append(channel);
    const std::uint32_t k = channel->sourceKind;
    if (k == inputkind::EcuLogCode) {
        ecuLogCodeChannels_.append(channel);
        return;
    }
    if (k == inputkind::Kind253) {
        kind253Channels_.append(channel);
        return;
    }
    const bool xcp = channel->flags & LogChannelInfoFields::kXcpInput;
    if (xcp || (channel->flags & LogChannelInfoFields::kCcpInput)) {
        (xcp ? xcpInputs_ : ccpInputs_).append(channel);
        if (XcpGroupList* groups = groupListFor(*channel)) {
            // A stored setup may mix master identifiers: such an input stays
            // out of the groups instead of failing the whole setup.
            try {
                groups->addChannel(channel);
            } catch (const korr::Exception&) {
            }
        }
        return;
    }
    const auto toCan = [&] {
        canInputs_.append(channel);
        // A CAN input with a bus number of 2 or more still appears in canInputs_ but in neither
        // bus's own list.
        if (validBus(channel->busIndex))
            canBuses_[channel->busIndex]->channels.append(channel);
    };
    if (channel->flags & LogChannelInfoFields::kCanInput) {
        toCan();
        return;
    }
    switch (listByKind(setupType(), file_ && file_->isImportedData(), k)) {
    case InputList::Can:
        toCan();
        break;
    case InputList::Analogue:
        analogueInputs_.append(channel);
        break;
    case InputList::Frequency:
        frequencyInputs_.append(channel);
        break;
    case InputList::Internal:
        internalInputs_.append(channel);
        break;
    case InputList::Serial:
        serialInputs_.append(channel);
        break;
    // The input then appears in allInputs_ alone.
    case InputList::None:
        break;
    }
}

void LoggerSetupStu::addSensorToLists(const korr::RCPtr<LogSensorInfo>& sensor)
{
    if (!sensor)
        return;
    allSensors_.append(sensor);
    // A sensor goes to the list of the first flag it matches, even if it has several. Without a
    // match it stays in allSensors_ alone.
    for (std::size_t i = 0; i < kSensorListFlags.size(); ++i)
        if (sensor->flags() & kSensorListFlags[i]) {
            sensorLists_[i]->append(sensor);
            return;
        }
}

// ---- Editing ----------------------------------------------------------------------------

void LoggerSetupStu::addInput(const LogChannelInfoPtr& channel)
{
    if (!channel || !file_)
        return;
    // A refused master identifier must leave the store and the lists as
    // they were, so it is checked before anything changes.
    if (const XcpGroupList* groups = groupListFor(*channel))
        groups->checkMaster(*channel);
    // When the store refuses the channel the lists stay as they are and no change is posted.
    if (!file_->addSource(channel))
        return;
    notifyChanged();
    classify(channel);
}

void LoggerSetupStu::addLoggedChannel(const LogChannelInfoPtr& channel)
{
    if (!channel || !file_ || !file_->addOutput(channel))
        return;
    loggedChannels_.append(channel);
    notifyChanged();
}

void LoggerSetupStu::addSensor(const korr::RCPtr<LogSensorInfo>& sensor)
{
    if (!sensor || !file_ || !file_->addSensor(sensor))
        return;
    addSensorToLists(sensor);
    notifyChanged();
}

// Looks through every input list instead of working out where classify() put the channel, since
// its flags or the type may have changed since then. The logged, beacon and math lists are left
// alone.
void LoggerSetupStu::removeInput(const LogChannelInfoPtr& channel)
{
    if (!channel || !file_)
        return;
    file_->removeSource(channel);
    for (LogChannelList* list :
         {&allInputs_, &canInputs_, &xcpInputs_, &ccpInputs_, &serialInputs_, &analogueInputs_,
          &frequencyInputs_, &internalInputs_, &ecuLogCodeChannels_, &kind253Channels_})
        removeFromList(*list, channel.get());
    for (auto& bus : canBuses_) {
        removeFromList(bus->channels, channel.get());
        bus->xcpGroups.removeChannel(channel.get());
        bus->ccpGroups.removeChannel(channel.get());
    }
    notifyChanged();
}

// A changed serial protocol replaces the serial inputs; with the same protocol the record is
// stored and the inputs stay.
void LoggerSetupStu::setSerialConfig(const LoggerSettingsRecord& config)
{
    if (!file_)
        return;
    // Read before the record is overwritten, as the comparison below needs the old protocol.
    const std::uint8_t before = file_->recordingSettings().serialProtocol;
    file_->recordingSettings() = config;
    file_->setModified();
    if (config.serialProtocol == before)
        return;
    // A copy, because removeInput() takes entries out of serialInputs_ while the loop runs.
    const std::deque<LogChannelInfoPtr> serial = serialInputs_.items();
    for (const LogChannelInfoPtr& channel : serial)
        removeInput(channel);
    // Protocol 10 gives "Serial 1" to "Serial 100", any other "Serial 1" to "Serial 28".
    const int count = config.serialProtocol == 10 ? 100 : 28;
    for (int n = 1; n <= count; ++n) {
        LogChannelInfoPtr channel = LogChannelInfo::create();
        channel->name = korr::String(korr::String(wxT("Serial %0")).arg(n));
        channel->sourceKind = 1;
        addInput(channel);
    }
}

// Compares with the logged channels only, with regard to case. If "Speed" and "Speed.1" are taken,
// "Speed" becomes "Speed.2"; a free name comes back unchanged.
korr::String LoggerSetupStu::uniqueLoggedName(const korr::String& name) const
{
    const auto taken = [&](const korr::String& candidate) {
        for (const LogChannelInfoPtr& channel : loggedChannels_.items())
            if (channel->name == candidate)
                return true;
        return false;
    };
    if (!taken(name))
        return name;
    for (unsigned n = 1;; ++n) {
        const korr::String candidate = name + korr::String::Format(wxT(".%u"), n);
        if (!taken(candidate))
            return candidate;
    }
}

// ---- Store accessors --------------------------------------------------------------------

LoggerSettingsRecord LoggerSetupStu::loggerConfig() const
{
    return file_ ? file_->recordingSettings() : LoggerSettingsRecord();
}

korr::String LoggerSetupStu::importPath() const
{
    return file_ ? file_->importPath() : korr::String();
}

// Gives the first identity if there are several. The pointer leads into the store, so it must not
// be kept across reset() or newSetup().
const vellora::EcuIdentity* LoggerSetupStu::ecuIdentity() const
{
    if (!file_ || file_->ecuIdentities().empty())
        return nullptr;
    return &file_->ecuIdentities().front();
}

bool LoggerSetupStu::isEcuSource() const
{
    return file_ && file_->isEcuLog();
}

bool LoggerSetupStu::isImportedData() const
{
    return file_ && file_->isImportedData();
}

bool LoggerSetupStu::isDisplayLogger() const
{
    return file_ && file_->isDisplayLogger();
}

std::size_t LoggerSetupStu::inputCount() const
{
    return file_ ? file_->sourceCount() : 0;
}

// An index past the end gives a null channel, as does a setup without a store.
LogChannelInfoPtr LoggerSetupStu::input(std::size_t i) const
{
    return file_ && i < file_->sourceCount() ? file_->source(i) : LogChannelInfoPtr();
}

std::size_t LoggerSetupStu::loggedCount() const
{
    return file_ ? file_->outputCount() : 0;
}

LogChannelInfoPtr LoggerSetupStu::logged(std::size_t i) const
{
    return file_ && i < file_->outputCount() ? file_->output(i) : LogChannelInfoPtr();
}

// ---- The store copy of the log data sources ---------------------------------------------

void LoggerSetupStu::clear()
{
    canTransmit_.clear();
    session_.reset();
    loggerRoot_ = Zephrin5::Item();
    loggerType_ = 0;
}

// Copies the file into memory and opens a second session on it, so loggerRoot_ belongs to a
// session held here and not to the caller's. Old data goes first and the members are set only once
// a root is found, so a failure leaves everything empty.
bool LoggerSetupStu::bind(Zephrin5::Session& file)
{
    clear();
    std::vector<std::uint8_t> image;
    if (!file.saveToMemory(image))
        return false;
    auto session = std::make_unique<Zephrin5::Session>();
    if (session->open(Zephrin5::Location::memory(static_cast<const void*>(image.data()),
                                                 image.size())) != ZP5_OK)
        return false;
    const Zephrin5::Item root = stf::findLoggerRoot(Zephrin5::Item(ZP5_getRoot(session->handle())));
    if (!root.handle())
        return false;
    loggerType_ = ZP5_getTid(root.handle(), nullptr);
    loggerRoot_ = root;
    canTransmit_.read(root);
    session_ = std::move(session);
    return true;
}

} // namespace lumo
