/*
 * Holds the controllers and their links, carries controller events to calibration objects and
 * sends calibration values back to the controllers. devices_ owns the links, keyed by device and
 * signal; targets_ leads from a target back to its links through weak pointers, and linkedTargets_
 * is a flat copy of its keys. An event finds its link through the device and acts on the link's
 * target, while a calibration change is matched against address ranges stored by resolveTargets.
 * Those ranges have to be rebuilt after links or the definition change. The links are loaded and
 * saved as a whole, one file per definition version.
 */
#include "app/controllers/ControllerManager.h"

#include "app/controllers/ControllerLinkFile.h"
#include "app/session/Session.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/ports/HidDeviceHandle.h"
#include "core/ports/ZSBDevice.h"
#include "core/runtime/files/Files.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/VdfObjectId.h"
#include "ecu/transactions/Ecu.h"
#include "gui/windows/Notification.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace txcore {

namespace {

// The jog wheel, whose arrival changes the lists as a pot box's does.
constexpr std::uint16_t kJogWheelVendorId = 0x0B33;
constexpr std::uint16_t kJogWheelProductId = 0x0020;

// Two ranges that merely touch do not overlap: 16 bytes at 0x100 end at 0x10F, so a change at
// 0x110 misses them. The sums are done in 64 bits, so that a range at the top of a 32-bit space
// does not wrap to 0. An empty range overlaps nothing.
bool overlap(const vellora::ChangeDetail& a, const vellora::ChangeDetail& b)
{
    return a.addressExtension == b.addressExtension && a.size != 0 && b.size != 0 &&
           std::uint64_t(a.address) < std::uint64_t(b.address) + b.size &&
           std::uint64_t(b.address) < std::uint64_t(a.address) + a.size;
}

bool anyOverlap(const std::vector<vellora::ChangeDetail>& a,
                const std::vector<vellora::ChangeDetail>& b)
{
    for (const auto& x : a)
        for (const auto& y : b)
            if (overlap(x, y))
                return true;
    return false;
}

// The memory of an object and, recursively, of its axes.
void collectRanges(vellora::MetaObject& object, std::vector<vellora::ChangeDetail>& ranges,
                   int depth = 0)
{
    // An object without an address adds no range of its own, but its axes are still visited.
    const vellora::EcuDataRef whole = object.wholeDataRef();
    if (whole.hasAddress())
        ranges.push_back({whole.address, whole.size, whole.page});
    // The object and three levels of axes below it are collected. The limit ends the walk when
    // axes refer to each other in a circle; the comparison below catches just an object that is
    // its own axis.
    if (depth > 2)
        return;
    for (int i = 0; i < object.axisCount(); ++i)
        if (vellora::MetaObject* axis = object.axisSource(i))
            if (axis != &object)
                collectRanges(*axis, ranges, depth + 1);
}

// Raises the busy cursor while a link file is read or written, where the
// program runs.
std::optional<wxBusyCursor> busyCursor()
{
    std::optional<wxBusyCursor> busy;
    if (wxTheApp)
        busy.emplace();
    return busy;
}

} // namespace

ControllerManager& ControllerManager::instance()
{
    static ControllerManager manager;
    return manager;
}

ControllerManager::ControllerManager() = default;

// The signal handlers hold `this`, so they are disconnected before the device entries they walk
// are cleared.
ControllerManager::~ControllerManager()
{
    detachCalibration();
    closeAllDevices();
}

// ---- Session ----

void ControllerManager::detachCalibration()
{
    for (const auto& connection : sessionConnections_)
        connection.disconnect();
    sessionConnections_.clear();
}

// The old connections are cut before the pointer changes, so no change of the old calibration is
// matched against the new session's links. A null session is allowed and resolves the targets
// against no definition.
void ControllerManager::setSession(Session* session)
{
    detachCalibration();
    session_ = session;
    if (session) {
        if (vellora::Ecu* ecu = session->ecu()) {
            // A definition reset can replace the objects the targets point at, so all of them are
            // looked up again by resolveTargets.
            sessionConnections_.push_back(
                ecu->definitionReset.connect([this] { resolveTargets(); }));
            const auto changed = [this](const std::vector<vellora::ChangeDetail>& changes) {
                onCalibrationChanged(changes);
            };
            sessionConnections_.push_back(ecu->calChanged.connect(changed));
            sessionConnections_.push_back(ecu->volatileChanged.connect(changed));
        }
    }
    resolveTargets();
}

// Rebuilds everything from empty: each link's target, its own ranges, and feedbackRanges_ as the
// joined list of all links. Two links to one object put its ranges there twice, which costs a
// little time and changes no result.
void ControllerManager::resolveTargets()
{
    Session* session = session_.get();
    vellora::Vdf* vdf = session ? session->vdf() : nullptr;
    feedbackRanges_.clear();
    for (auto& [key, entry] : devices_) {
        for (auto& [id, link] : entry.links) {
            link->target.resolve(vdf);
            link->ranges.clear();
            if (vellora::EcuObject* object = link->target.resolvedObject())
                collectRanges(*object, link->ranges);
            feedbackRanges_.insert(feedbackRanges_.end(), link->ranges.begin(), link->ranges.end());
        }
    }
}

// ---- Device kinds ----

void ControllerManager::setDeviceKind(ControllerDeviceType type, DeviceKind kind)
{
    // A second call for the same type replaces the first. Devices that are already open stay as
    // they are.
    kinds_[type] = std::move(kind);
}

std::vector<ControllerDeviceName> ControllerManager::attachedDevices() const
{
    std::vector<ControllerDeviceName> names;
    // The lists are asked for anew at each call, so a device plugged in since the last one
    // appears. A kind without a list function adds none.
    for (const auto& [type, kind] : kinds_)
        if (kind.attached)
            for (ControllerDeviceName& name : kind.attached())
                names.push_back(std::move(name));
    return names;
}

// ---- Devices ----

std::shared_ptr<ControllerDevice> ControllerManager::openDevice(const ControllerDeviceName& name)
{
    // Three sources are tried in order: the device held in the entry, the last one if somebody
    // still owns it, and a newly created one.
    if (const auto found = devices_.find(name); found != devices_.end()) {
        DeviceEntry& entry = found->second;
        if (entry.device)
            return entry.device;
        // removeLink lets go of a device with its last link, but another owner may still have it.
        // Taking that one back avoids opening the same hardware a second time.
        if (auto last = entry.lastDevice.lock()) {
            entry.device = last;
            return last;
        }
    }
    std::shared_ptr<ControllerDevice> device = createDevice(name);
    // The entry is made even when the device is null. A controller that is not plugged in thus
    // keeps its name and can hold links, which are saved like the others.
    DeviceEntry& entry = devices_[name];
    entry.device = device;
    entry.lastDevice = device;
    entry.name = name;
    return device;
}

std::shared_ptr<ControllerDevice> ControllerManager::createDevice(const ControllerDeviceName& name)
{
    // Three outcomes give null: a type that cannot be created, a create function that made
    // nothing, and a failed open. Only the last one shows the notification from here.
    const auto kind = kinds_.find(name.type);
    if (name.type == ControllerDeviceType::Unknown || name.type == ControllerDeviceType::HID ||
        kind == kinds_.end() || !kind->second.create)
        return nullptr;
    std::shared_ptr<ControllerDevice> device = kind->second.create(name);
    if (!device)
        return nullptr;
    if (device->open()) {
        // The manager starts listening after a successful open, so a device that failed is dropped
        // with no listener to take off.
        device->addListener(this);
        return device;
    }
    showOpenFailure(name);
    return nullptr;
}

void ControllerManager::showOpenFailure(const ControllerDeviceName& name)
{
    // One notification at a time: the weak pointer locks while the last one is alive, so five
    // controllers missing at load give one message, not five.
    if (errorNotification_.lock())
        return;
    // The template is translated before the names go in, since the lookup needs the constant text.
    // The names come from outside and pass through notificationText, as the text around them is
    // markup.
    const korr::String text =
        korr::String(
            korr::translate(korr::String(
                "<b>Controller Error</b><br/>Failed to open controller: %0<br/>This may happen "
                "for USB devices that do not have a serial number and are plugged into a "
                "different port.<br/><i>Unique ID: %1</i>")))
            .arg(korr::gui::wx::notificationText(name.name))
            .arg(korr::gui::wx::notificationText(name.uniqueId));
    postError(text, true, name);
}

// Shows its message even while another one is up, unlike showOpenFailure, and becomes the
// notification that holds back later open failures. Load and save errors come without buttons, as
// no single device belongs to them; `name` is then empty and unused.
void ControllerManager::postError(const korr::String& html, bool withButtons,
                                  const ControllerDeviceName& name)
{
    std::vector<korr::gui::wx::NotificationButton> buttons;
    if (withButtons) {
        // The manager lives until the program ends; the buttons keep a
        // guarded pointer all the same.
        korr::GuardedPtr<ControllerManager> self(this);
        buttons.resize(2);
        buttons[0].label = korr::translate(korr::String("Unlink"));
        buttons[0].dismiss = true;
        // The name is captured by value, because the click comes long after this call has
        // returned.
        buttons[0].action = [self, name] {
            if (ControllerManager* manager = self.get())
                manager->unlinkDevice(name);
        };
        buttons[1].label = korr::translate(korr::String("Retry"));
        buttons[1].dismiss = true;
        buttons[1].action = [self, name] {
            if (ControllerManager* manager = self.get()) {
                // The notification goes with the click; the retry may post
                // a new one.
                manager->errorNotification_.reset();
                (void)manager->openDevice(name);
            }
        };
    }
    errorNotification_ = korr::gui::wx::showWarningNotification(html, buttons);
}

// Drops the links together with the devices and sends no linkRemoved. linkedTargets_ is not
// touched, so callers that go on working run refreshLinkedTargets afterwards.
void ControllerManager::closeAllDevices()
{
    for (auto& [key, entry] : devices_) {
        if (entry.device) {
            // The listener goes first, so that nothing the device sends while closing reaches the
            // manager in the middle of this loop.
            entry.device->removeListener(this);
            entry.device->close();
        }
    }
    devices_.clear();
    targets_.clear();
    feedbackRanges_.clear();
}

// The links are dropped without a save, so the link file keeps them for the next start.
void ControllerManager::shutdown()
{
    closeAllDevices();
    refreshLinkedTargets();
}

// Returns copies, and also names entries whose device is closed or whose links are gone.
std::vector<ControllerDeviceName> ControllerManager::deviceNames() const
{
    std::vector<ControllerDeviceName> names;
    for (const auto& [key, entry] : devices_)
        names.push_back(entry.name);
    return names;
}

// Gives null both for an unknown name and for an entry whose device is not open, and opens
// nothing.
std::shared_ptr<ControllerDevice>
ControllerManager::heldDevice(const ControllerDeviceName& name) const
{
    const auto found = devices_.find(name);
    return found == devices_.end() ? nullptr : found->second.device;
}

// ---- Links ----

std::shared_ptr<ControllerLink>
ControllerManager::createLink(const std::shared_ptr<ControllerDevice>& device,
                              const ControllerSignalID& id, const ControllerTarget& target)
{
    // An Unknown signal gives no link. link() relies on this when a target has just a value signal
    // or just a button.
    if (!device || id.type == ControllerSignalType::Unknown)
        return nullptr;
    const ControllerDeviceName name = device->name().name;
    DeviceEntry& entry = devices_[name];
    if (entry.name.uniqueId.empty() && entry.name.name.empty())
        entry.name = name;
    // link() first removes the old links of the signals. If one of them was the device's last,
    // removeLink has let go of the device and its listener, and both are put back here.
    if (!entry.device) {
        entry.device = device;
        entry.lastDevice = device;
        device->addListener(this);
    }
    // A signal that is already linked keeps its link object and gets a new target, so pointers to
    // the link held elsewhere stay good.
    std::shared_ptr<ControllerLink>& link = entry.links[id];
    if (!link) {
        link = std::make_shared<ControllerLink>();
        link->id = id;
        link->deviceType = name.type;
        link->deviceId = name.uniqueId;
    }
    // attachLinkToTarget may erase links, and a reference into the map could then be left
    // dangling. The copy also keeps the link alive through the call.
    const std::shared_ptr<ControllerLink> kept = link;
    attachLinkToTarget(target, kept);
    kept->target = target;
    kept->lastEventTime = 0;
    // attachLinkToTarget resolved while the link still had its former target; the ranges are now
    // built for the new one. While a file is read this waits for the end of readLinks.
    if (!reading_)
        resolveTargets();
    return kept;
}

void ControllerManager::attachLinkToTarget(const ControllerTarget& target,
                                           const std::shared_ptr<ControllerLink>& link)
{
    const ControllerSignalType type = link->id.type;
    if (type == ControllerSignalType::Unknown)
        return;
    TargetEntry& entry = targets_[target];
    // A target has one slot for a button and one for a value signal, so a fader and a button can
    // share it, while a second fader takes over the slot of the first.
    std::weak_ptr<ControllerLink>& slot = isButtonSignal(type) ? entry.button : entry.value;
    if (const auto old = slot.lock(); old && old != link) {
        // The display name is left empty: the entry is found by type and unique id.
        const ControllerDeviceName oldDevice{{}, old->deviceType, old->deviceId};
        if (const auto found = devices_.find(oldDevice); found != devices_.end()) {
            const auto held = found->second.links.find(old->id);
            if (held != found->second.links.end() && held->second != old) {
                const ControllerTarget other = held->second->target;
                found->second.links.erase(held);
                unlinkTarget(other);
            }
        }
    }
    // The old link's target may have been this one: its entry is found anew.
    TargetEntry& now = targets_[target];
    if (isButtonSignal(type))
        now.button = link;
    else
        now.value = link;
    // Sends the target's present value to a newly linked control, so that it shows the right
    // position before the first change. While a file is read nothing is sent.
    if (isValueSignal(type) && !reading_) {
        ControllerTarget resolved = target;
        Session* session = session_.get();
        resolved.resolve(session ? session->vdf() : nullptr);
        const ControllerDeviceName device{{}, link->deviceType, link->deviceId};
        const auto held = devices_.find(device);
        if (resolved.isValid() && held != devices_.end() && held->second.device &&
            held->second.device->isOpen()) {
            // createLink sets the link's target after this call, so the feedback works on a copy
            // that already carries the new, resolved target.
            ControllerLink copy = *link;
            copy.target = resolved;
            sendFeedback(*held->second.device, copy);
        }
    }
    // readLinks does both steps once for the whole file; doing them for each link would walk all
    // links again each time.
    if (reading_)
        return;
    resolveTargets();
    refreshLinkedTargets();
}

// Replaces what both signals were linked to and announces each new link through linkAdded. The
// file is not written here; saving is left to the caller.
void ControllerManager::link(const std::shared_ptr<ControllerDevice>& device,
                             const ControllerSignalID& valueId, const ControllerSignalID& buttonId,
                             const ControllerTarget& target, const ControllerScale& scale)
{
    if (!device)
        return;
    // The info is kept by value and used for all the removals, during which the manager may let go
    // of the device.
    const ControllerDeviceInfo info = device->name();
    removeLink(info.name, valueId);
    removeLink(info.name, buttonId);
    // An encoder below encoderButtons has a push button of its own. Linking encoder 2 of a device
    // with 4 such buttons also clears the old link of button 2, which would otherwise go on acting
    // on the former target. When that button is the one being linked, it was cleared just above.
    if (valueId.type == ControllerSignalType::Encoder && valueId.index < info.encoderButtons) {
        const ControllerSignalID own{ControllerSignalType::EncoderButton, valueId.channel,
                                     valueId.index};
        if (!(own == buttonId))
            removeLink(info.name, own);
    }
    if (const auto value = createLink(device, valueId, target)) {
        value->scale = scale;
        linkAdded(device, valueId, target, scale);
    }
    if (const auto button = createLink(device, buttonId, target))
        linkAdded(device, buttonId, target, button->scale);
}

// removeLink only empties the slots of the target; refreshLinkedTargets then drops the target if
// neither slot has a link left.
void ControllerManager::unlinkSignal(const std::shared_ptr<ControllerDevice>& device,
                                     const ControllerSignalID& id)
{
    if (!device)
        return;
    removeLink(device->name().name, id);
    refreshLinkedTargets();
}

void ControllerManager::removeLink(const ControllerDeviceName& deviceName,
                                   const ControllerSignalID& id)
{
    const auto found = devices_.find(deviceName);
    if (found == devices_.end())
        return;
    DeviceEntry& entry = found->second;
    const auto held = entry.links.find(id);
    if (held == entry.links.end())
        return;
    // The entry may have let go of its device already. The last one is used if it is still alive,
    // so the device handed to linkRemoved can be null.
    std::shared_ptr<ControllerDevice> device =
        entry.device ? entry.device : entry.lastDevice.lock();
    // The copy keeps the link alive after the erase, as its target is still needed for the signal.
    // `id` may also refer into this very link when unlinkTarget calls.
    const std::shared_ptr<ControllerLink> link = held->second;
    if (const auto target = targets_.find(link->target); target != targets_.end()) {
        // A slot is emptied only if it still points to this link; it may have passed to a newer
        // link in the meantime.
        if (target->second.button.lock() == link)
            target->second.button.reset();
        if (target->second.value.lock() == link)
            target->second.value.reset();
    }
    entry.links.erase(held);
    linkRemoved(device, id, link->target);
    // With the last link gone the device is let go but not closed, so another owner, if there is
    // one, can keep using it. The entry stays with its name and the weak pointer for openDevice.
    if (entry.links.empty() && entry.device) {
        entry.device->removeListener(this);
        entry.device.reset();
    }
}

void ControllerManager::unlinkTarget(const ControllerTarget& target)
{
    const auto found = targets_.find(target);
    if (found == targets_.end())
        return;
    // Both links are locked before the target's entry goes, as the slots in it are the way to find
    // them. removeLink then meets no entry for the target and just erases the links from their
    // devices.
    const std::shared_ptr<ControllerLink> button = found->second.button.lock();
    const std::shared_ptr<ControllerLink> value = found->second.value.lock();
    targets_.erase(found);
    for (const auto& link : {button, value})
        if (link)
            removeLink(ControllerDeviceName{{}, link->deviceType, link->deviceId}, link->id);
    refreshLinkedTargets();
}

void ControllerManager::unlinkDevice(const ControllerDeviceName& name)
{
    const auto found = devices_.find(name);
    if (found != devices_.end()) {
        DeviceEntry& entry = found->second;
        std::shared_ptr<ControllerDevice> device = entry.device;
        if (device)
            device->removeListener(this);
        entry.device.reset();
        // The links are gathered first and announced after the map is cleared. A handler of
        // linkRemoved therefore sees the device without links, and cannot disturb the loop over
        // the map.
        std::vector<std::shared_ptr<ControllerLink>> removed;
        for (auto& [id, link] : entry.links) {
            removed.push_back(link);
            if (const auto target = targets_.find(link->target); target != targets_.end()) {
                if (target->second.button.lock() == link)
                    target->second.button.reset();
                if (target->second.value.lock() == link)
                    target->second.value.reset();
            }
        }
        entry.links.clear();
        for (const auto& link : removed)
            linkRemoved(device, link->id, link->target);
    }
    // Runs for an unknown name as well. The entry of a known device stays without links, and
    // writeLinks leaves such entries out.
    saveConfiguration();
    refreshLinkedTargets();
}

void ControllerManager::clearAllLinks()
{
    // deviceNames returns a copy, so the loop does not depend on devices_ staying unchanged.
    for (const ControllerDeviceName& name : deviceNames())
        unlinkDevice(name);
    refreshLinkedTargets();
    resolveTargets();
}

bool ControllerManager::hasNoLinks() const
{
    for (const auto& [key, entry] : devices_)
        if (!entry.links.empty())
            return false;
    return true;
}

// True means that the signal has a link, not that its target was found. Either output may be null.
// The scale is filled only for a valid target, so the caller's value stays otherwise.
bool ControllerManager::findLink(const ControllerDeviceName& device, const ControllerSignalID& id,
                                 ControllerTarget* target, ControllerScale* scale) const
{
    const auto found = devices_.find(device);
    if (found == devices_.end())
        return false;
    const auto held = found->second.links.find(id);
    if (held == found->second.links.end())
        return false;
    if (target)
        *target = held->second->target;
    if (scale && held->second->target.isValid())
        *scale = held->second->scale;
    return true;
}

std::vector<std::shared_ptr<ControllerLink>>
ControllerManager::links(const ControllerDeviceName& device) const
{
    std::vector<std::shared_ptr<ControllerLink>> result;
    if (const auto found = devices_.find(device); found != devices_.end())
        for (const auto& [id, link] : found->second.links)
            result.push_back(link);
    // Sorted by the packed signal id, so that the written file and other users get a fixed order
    // that does not hang on the map.
    std::sort(result.begin(), result.end(),
              [](const auto& a, const auto& b) { return a->id.packed() < b->id.packed(); });
    return result;
}

void ControllerManager::refreshLinkedTargets()
{
    // An empty slot counts as expired like one whose link is gone, so this covers both removeLink
    // and links that were freed with their device entry.
    for (auto it = targets_.begin(); it != targets_.end();) {
        if (it->second.button.expired() && it->second.value.expired())
            it = targets_.erase(it);
        else
            ++it;
    }
    linkedTargets_.clear();
    for (const auto& [target, entry] : targets_)
        linkedTargets_.push_back(target);
}

// ---- Events ----

void ControllerManager::onDeviceOpened(ControllerDevice&) {}

void ControllerManager::onControllerEvent(ControllerDevice& device, const ControllerEvent& event)
{
    // An event from a device without an entry, or of a signal without a link, is ignored.
    const auto found = devices_.find(device.name().name);
    if (found == devices_.end())
        return;
    const auto held = found->second.links.find(event.id);
    if (held == found->second.links.end())
        return;
    // Setting a value can run other code that removes this link. The copy keeps it alive, and with
    // it the `target` reference below.
    const std::shared_ptr<ControllerLink> link = held->second;
    // The time is noted before the target is checked, so a link shows activity even when its
    // object is not in the definition.
    link->lastEventTime = event.time;
    const ControllerTarget& target = link->target;
    if (!target.isValid())
        return;
    Session* session = session_.get();
    vellora::ICalibration* calibration = session ? session->calibration() : nullptr;
    const double multiplier = link->scale.multiplier;
    // The signal type decides first, then a relative movement, and an absolute position comes
    // last. A position is therefore used only when the delta is 0.
    if (isButtonSignal(event.id.type)) {
        target.press(event.pressed);
    } else if (event.delta != 0) {
        // The scaled delta is cut to whole steps: a delta of 3 with multiplier 0.5 gives 1.5 and
        // so 1 step, and a delta of 1 gives none.
        target.stepBy(double(truncateToInt32(double(event.delta) * multiplier)), calibration);
    } else if (event.value.isDefined()) {
        // Integer positions by their low 32 bits, floating ones truncated.
        const auto position = [](const vellora::Var& v) -> double {
            if (v.isUndefined())
                return 0.0;
            // The payload is read as signed, so low bits of 0xFFFFFFFF mean -1.
            return v.isFloating() ? double(truncateToInt32(v.toDouble()))
                                  : double(std::int32_t(std::uint32_t(v.payload())));
        };
        const double v = position(event.value);
        // With zeroCenter the position counts from the reference: value 100, reference 64 and
        // multiplier 2 set 72, where the plain position would set 200.
        const double x = link->scale.zeroCenter ? v - position(event.reference) : v;
        target.setAbsolute(double(truncateToInt32(x * multiplier)), calibration);
    }
}

// Reads the object's scaled value and its view range, and hands the device the position that
// controllerFeedback works out from them.
void ControllerManager::sendFeedback(ControllerDevice& device, const ControllerLink& link)
{
    vellora::EcuObject* object = link.target.resolvedObject();
    if (!object)
        return;
    Session* session = session_.get();
    vellora::ICalibration* calibration = session ? session->calibration() : nullptr;
    const vellora::Var value = object->readScaled(vellora::SiteIndex(), calibration);
    vellora::Var minimum, maximum;
    object->viewRange(minimum, maximum, calibration);
    // Without a value or one end of the range no position can be worked out, so the control is
    // left where it is.
    if (value.isUndefined() || minimum.isUndefined() || maximum.isUndefined())
        return;
    device.sendFeedback(link.id, controllerFeedback(value.toDouble(), minimum.toDouble(),
                                                    maximum.toDouble(), link.scale));
}

void ControllerManager::onCalibrationChanged(const std::vector<vellora::ChangeDetail>& changes)
{
    // A quick test against the joined list of all links. Most useful for frequent volatile
    // changes: when nothing linked is touched, the loop over devices and links is skipped.
    if (!anyOverlap(changes, feedbackRanges_))
        return;
    for (auto& [key, entry] : devices_) {
        // The copy keeps the device open for the inner loop, even if the entry lets go of it
        // meanwhile.
        const std::shared_ptr<ControllerDevice> device = entry.device;
        if (!device)
            continue;
        for (const auto& [id, link] : entry.links)
            if (link->target.isValid() && anyOverlap(link->ranges, changes))
                sendFeedback(*device, *link);
    }
}

// Handles arrival and removal alike. It only announces that the lists changed and opens nothing;
// other USB devices are ignored.
void ControllerManager::onUsbDeviceChange(std::uint16_t vendorId, std::uint16_t productId)
{
    if ((vendorId == korr::kOwnUsbVendorId && productId == korr::kPotBoxProductId) ||
        (vendorId == kJogWheelVendorId && productId == kJogWheelProductId))
        configurationChanged();
}

void ControllerManager::onAudioDeviceChange()
{
    reopenMidiDevices();
}

// The order matters: all MIDI devices are closed, then the MIDI system is restarted, then the
// devices are opened again. PortMidi builds its device list when it is initialised, and no stream
// should be open across that. The entries stay in place, so the links survive.
void ControllerManager::reopenMidiDevices()
{
    std::vector<ControllerDeviceName> midi;
    for (auto& [key, entry] : devices_) {
        if (key.type != ControllerDeviceType::Midi)
            continue;
        midi.push_back(entry.name);
        if (entry.device) {
            entry.device->removeListener(this);
            entry.device->close();
        }
        entry.device.reset();
        // Without this, openDevice would find the closed device through the weak pointer if
        // somebody still owned it, and would not open a new one.
        entry.lastDevice.reset();
    }
    // An old message would hold back new ones in showOpenFailure, so it is closed and forgotten
    // before the devices are tried again.
    if (const auto shown = errorNotification_.lock())
        korr::gui::wx::closeNotification(shown);
    errorNotification_.reset();
    if (midiRestarter_)
        midiRestarter_();
    for (const ControllerDeviceName& name : midi)
        (void)openDevice(name);
    configurationChanged();
}

// ---- The link dialog ----

void ControllerManager::showLinkDialog(const ControllerTarget& target, wxWindow* parent)
{
    // The dialog is supplied from outside as a function; until one is set the call does nothing.
    if (linkDialogOpener_)
        linkDialogOpener_(*this, target, parent);
}

// ---- Link files ----

korr::String ControllerManager::baseFolder() const
{
    if (!baseFolder_.empty())
        return baseFolder_;
    return korr::String(
        (std::filesystem::path(korr::specialFolderPath(1).toStdWString()) / L"controllers")
            .wstring()
            .c_str());
}

// Empty when there is no session or no definition; saveConfiguration takes that as nothing to
// save. Name and version pass through controllerPathComponent on the way, so each adds at most one
// level to the path.
korr::String ControllerManager::configurationPath() const
{
    Session* session = session_.get();
    vellora::Vdf* vdf = session ? session->vdf() : nullptr;
    if (!vdf)
        return {};
    const std::filesystem::path folder = std::filesystem::path(baseFolder().toStdWString()) /
                                         controllerPathComponent(vdf->name()).toStdWString();
    return korr::String(
        (folder / controllerFileName(vdf->version()).toStdWString()).wstring().c_str());
}

// Throws when the text cannot be read, and loadConfiguration turns that into a notification. The
// present links are replaced inside readLinks, so a file without the expected elements leaves them
// as they are.
void ControllerManager::readFile(const korr::String& path)
{
    const auto busy = busyCursor();
    const std::optional<korr::String> text = readLinkFileText(path);
    if (!text)
        throw korr::Exception(korr::String("Cannot read \"%0\"").arg(path));
    korr::ArchiveXml archive(korr::ArchiveRead);
    // Connected before the text is parsed, so that messages from parsing reach the status line as
    // well.
    const auto sink = archive.reportSignal().connect(
        [this](const korr::String& message) { reportArchiveMessage(message); });
    archive.readFromString(*text);
    const korr::ArchiveSessionScope scope(archive, session_.get());
    korr::ArchiveElement root(L"ctrl", archive);
    if (root) {
        korr::ArchiveElement manager(L"cm", archive);
        if (manager)
            serialize(archive);
    }
    sink.disconnect();
}

void ControllerManager::loadConfiguration()
{
    Session* session = session_.get();
    vellora::Vdf* vdf = session ? session->vdf() : nullptr;
    if (!vdf)
        return;
    const korr::String path = configurationPath();
    const std::filesystem::path file(path.toStdWString());
    std::error_code error;
    korr::String source = path;
    bool fallback = false;
    // The calls with an error code do not throw for a missing folder. The loop below then has
    // nothing to visit and the list stays empty.
    if (!std::filesystem::is_regular_file(file, error)) {
        std::vector<korr::String> files;
        for (const auto& item : std::filesystem::directory_iterator(file.parent_path(), error)) {
            if (item.path().extension() == L".xml" && item.is_regular_file(error))
                files.push_back(korr::String(item.path().filename().wstring().c_str()));
        }
        const std::optional<korr::String> best = findBestControllerFile(files, vdf->version());
        if (!best) {
            // No file of any version exists for this definition, so the links still held are
            // dropped and not carried over to it.
            clearAllLinks();
            return;
        }
        source = korr::String((file.parent_path() / best->toStdWString()).wstring().c_str());
        fallback = true;
    }
    try {
        readFile(source);
    } catch (const std::exception& failure) {
        postError(korr::String(korr::translate(korr::String(
                                   "<b>Controller Error</b><br/>An error occurred whilst "
                                   "loading controllers:<br/>%0")))
                      .arg(korr::gui::wx::notificationText(korr::String(failure.what()))),
                  false, {});
    }
    // Links taken from another version's file are written under this version's own name. The next
    // load then finds the exact file, and the other file stays as it was.
    if (fallback)
        saveConfiguration();
}

void ControllerManager::saveConfiguration()
{
    const korr::String path = configurationPath();
    if (path.empty())
        return;
    const std::filesystem::path file(path.toStdWString());
    std::error_code error;
    // No file is created just to hold no links. An existing one is written again even then, as it
    // would otherwise bring removed links back.
    if (hasNoLinks() && !std::filesystem::exists(file, error))
        return;
    try {
        const auto busy = busyCursor();
        std::filesystem::create_directories(file.parent_path());
        korr::ArchiveXml archive(path, korr::ArchiveWrite);
        const auto sink = archive.reportSignal().connect(
            [this](const korr::String& message) { reportArchiveMessage(message); });
        {
            // The block ends the elements and the session scope before commit, which needs the
            // finished document.
            const korr::ArchiveSessionScope scope(archive, session_.get());
            korr::ArchiveElement root(L"ctrl", archive);
            korr::ArchiveElement manager(L"cm", archive);
            serialize(archive);
        }
        // An exception while the links are written jumps past this line, so a half-written
        // document is not committed.
        archive.commit();
        sink.disconnect();
    } catch (const std::exception& failure) {
        postError(korr::String(korr::translate(korr::String(
                                   "<b>Controller Error</b><br/>An error occurred whilst "
                                   "saving controllers:<br/>%0")))
                      .arg(korr::gui::wx::notificationText(korr::String(failure.what()))),
                  false, {});
    }
}

void ControllerManager::serialize(korr::Archive& archive)
{
    if (archive.loading())
        readLinks(archive);
    else
        writeLinks(archive);
}

void ControllerManager::readLinks(korr::Archive& archive)
{
    // Used below to give saved devices the display names under which they are attached now.
    const std::vector<ControllerDeviceName> attached = attachedDevices();
    closeAllDevices();
    // The targets are resolved once, after the last link.
    reading_ = true;
    // Clears the flag on every way out, exceptions included. If it stayed set, later links would
    // be neither resolved nor listed.
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{reading_};
    for (ControllerDeviceRecord& record : readControllerDevices(archive)) {
        ControllerDeviceName name = record.name;
        // Equal means the same type and unique id here, so the names can differ. The current one
        // replaces the one in the file.
        for (const ControllerDeviceName& present : attached)
            if (present == name)
                name.name = present.name;
        DeviceEntry& entry = devices_[name];
        entry.name = name;
        (void)openDevice(name);
        // openDevice works on the same map, so the entry is looked up again after it. It exists
        // even when the open failed, and the links are kept for when the controller returns.
        DeviceEntry& opened = devices_[name];
        for (const ControllerLinkRecord& item : record.links) {
            auto link = std::make_shared<ControllerLink>();
            link->id = item.id;
            link->deviceType = name.type;
            link->deviceId = name.uniqueId;
            if (item.hasScale)
                link->scale = item.scale;
            // The link is stored in its device first, because the slots in targets_ are weak and
            // do not keep it alive. A second link of the same signal in the file replaces the
            // first.
            opened.links[item.id] = link;
            if (item.hasTarget) {
                link->target = item.target;
                attachLinkToTarget(link->target, link);
            }
        }
    }
    // Now that all links are in place, the work that attachLinkToTarget left out is done once, and
    // listeners hear of one change.
    resolveTargets();
    refreshLinkedTargets();
    configurationChanged();
}

void ControllerManager::writeLinks(korr::Archive& archive)
{
    // Every entry with links, open or not: a device unplugged while the
    // links are saved keeps them.
    std::vector<ControllerDeviceRecord> records;
    for (const auto& [key, entry] : devices_) {
        if (entry.links.empty())
            continue;
        ControllerDeviceRecord record;
        record.name = entry.name;
        for (const auto& link : links(key)) {
            ControllerLinkRecord item;
            item.id = link->id;
            item.hasTarget = true;
            // The target is written by name and kind whether or not it was resolved, so a link to
            // an object this definition lacks is not lost on saving.
            item.target = link->target;
            item.hasScale = true;
            item.scale = link->scale;
            record.links.push_back(std::move(item));
        }
        records.push_back(std::move(record));
    }
    writeControllerDevices(archive, records);
}

void ControllerManager::reportArchiveMessage(const korr::String& text)
{
    // Without a session there is no status line, and the message is dropped.
    if (Session* session = session_.get())
        session->showStatusMessage(text);
}

void ControllerManager::report(const korr::String& text)
{
    if (Session* session = session_.get())
        session->showStatusMessage(text);
}

// Only writes: the links are added to the archive under "controllers", while a loading archive
// returns at once and leaves the manager's links alone.
void serializeControllers(korr::Archive& archive, ControllerManager& manager)
{
    if (archive.loading())
        return;
    korr::ArchiveElement element(L"controllers", archive);
    if (element)
        manager.serialize(archive);
}

} // namespace txcore
