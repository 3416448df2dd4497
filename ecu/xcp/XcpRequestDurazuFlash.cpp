#include "ecu/xcp/XcpRequestDurazuFlash.h"

#include "core/foundation/base/Logger.h"
#include "core/runtime/system/LoadedModules.h"
#include "ecu/xcp/XcpCommandSlot.h"
#include "ecu/xcp/XcpMasterCore.h"
#include "ecu/xcp/XcpPacket.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <system_error>

namespace vellora {

namespace {

constexpr std::uint32_t kDurazuIdMask = 0x1FFFFFFF;
constexpr std::uint32_t kDurazuExtendedFlag = 0x20000000;
constexpr std::uint8_t kDurazuDisconnect = 0xFE;
constexpr std::size_t kDurazuMaxData = 8;
constexpr int kDurazuRecoverySeconds = 12;

const wchar_t* const kDurazuStateNames[] = {
    L"None",        L"Initializing", L"Begin",        L"Connecting", L"SoftBoot",  L"Erasing",
    L"Application", L"Verification", L"ShuttingDown", L"Finished",   L"Cancelled", L"Error",
};

// The library's level as the comms message level: 0 and 1 inform.
CommsMsgLevel durazuLevel(std::int32_t level)
{
    return level == 0 || level == 1 ? CommsMsgInfo : CommsMsgError;
}

korr::String durazuText(const wchar_t* text)
{
    return text ? korr::String(text) : korr::String();
}

// A member's text parsed with its base read from the text; none when the
// member is missing, and the text itself through `text`.
std::optional<std::uint32_t> durazuIdMember(const EcuIdentity& identity, const char* key,
                                            std::string* text = nullptr)
{
    const std::optional<std::string> value = identity.stringValue(key);
    if (!value)
        return std::nullopt;
    if (text)
        *text = *value;
    bool ok = false;
    const std::uint32_t id = korr::String::fromUtf8(*value).trimmed().toUInt(&ok, -1);
    if (!ok)
        return std::nullopt;
    return id;
}

std::uint64_t durazuSteadyMs()
{
    using namespace std::chrono;
    return std::uint64_t(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

XcpRequestDurazuFlash::Identifiers
XcpRequestDurazuFlash::chooseIdentifiers(const EcuIdentity& identity, std::uint32_t mode)
{
    Identifiers ids;
    const std::optional<std::string> name = identity.stringValue("Name");
    if (name && name->rfind("RIV275", 0) == 0) {
        if (mode == kModeRecover) {
            ids.toolId = 0x65C;
            ids.ecuId = 0x60C;
            ids.recovery = true;
        } else {
            ids.toolId = 0x653;
            ids.ecuId = 0x603;
        }
    }
    std::string ecuText;
    bool ecuTextTaken = false;
    if (auto id = durazuIdMember(identity, "DurazuToolID"))
        ids.toolId = *id;
    if (identity.has("DurazuEcuID")) {
        ecuTextTaken = true;
        if (auto id = durazuIdMember(identity, "DurazuEcuID", &ecuText))
            ids.ecuId = *id;
    }
    if (mode == kModeRecover) {
        if (auto id = durazuIdMember(identity, "DurazuRecoveryToolID"))
            ids.toolId = *id;
        if (identity.has("DurazuRecoveryEcuID")) {
            ecuTextTaken = true;
            ecuText.clear();
            if (auto id = durazuIdMember(identity, "DurazuRecoveryEcuID", &ecuText))
                ids.ecuId = *id;
        }
        if (ecuTextTaken && !ecuText.empty())
            ids.recovery = true;
    }
    return ids;
}

korr::String XcpRequestDurazuFlash::stateName(std::int32_t state)
{
    if (state < 0 || state >= std::int32_t(std::size(kDurazuStateNames)))
        return korr::String();
    return korr::String(kDurazuStateNames[state]);
}

bool XcpRequestDurazuFlash::isLibraryImage(const korr::String& path)
{
    return path.lower().endsWith(korr::String(".rpg"));
}

XcpRequestDurazuFlash::XcpRequestDurazuFlash(XcpMasterCore& core, XcpTransactionId id,
                                             const korr::String& firmwarePath,
                                             const EcuIdentity& identity, std::uint32_t mode,
                                             const korr::String& libraryFolder)
    : XcpRequest(core, id), firmwarePath_(firmwarePath), identity_(identity), mode_(mode),
      libraryFolder_(libraryFolder)
{
    setExclusive(true);
    setQuiet(true);
}

XcpRequestDurazuFlash::~XcpRequestDurazuFlash()
{
    stopping_.store(true);
    if (thread_.joinable()) {
        // A library still running (the worker is going away) is asked to
        // stop, so the join does not wait for a process nobody serves.
        if (!threadFinished() && flash_)
            flash_->cancel();
        thread_.join();
    }
    if (flash_ && library_.destroyFunction())
        library_.destroyFunction()(flash_);
    flash_ = nullptr;
}

// --- the worker side ---

bool XcpRequestDurazuFlash::start()
{
    started_ = true;
    if (!library_.loadFrom(libraryFolder_)) {
        XcpRequest::log(CommsMsgError, library_.errorText());
        return false;
    }
    flash_ = library_.createFunction()(static_cast<Durazu::IClient*>(this));
    if (!flash_) {
        XcpRequest::log(CommsMsgError,
                        korr::translate("The flash library could not create its flash process"));
        return false;
    }
    try {
        thread_ = std::thread([this] { runFlashThread(); });
    } catch (const std::system_error&) {
        library_.destroyFunction()(flash_);
        flash_ = nullptr;
        return false;
    }
    return true;
}

bool XcpRequestDurazuFlash::issue()
{
    if (!running())
        return false;
    if (!flash_) {
        if (started_ || !start()) {
            if (running())
                setCompletion(kResultFailed);
            return false;
        }
    }
    if (pump() && threadFinished()) {
        if (result() == kResultPending) {
            // The library returned without a final state: its threads may
            // still report one; after the grace time it failed.
            const std::uint32_t now = core().nowMs();
            if (!graceStarted_) {
                graceStarted_ = true;
                graceStartMs_ = now;
            } else if (now - graceStartMs_ >= timing_.graceMs) {
                XcpRequest::log(CommsMsgError,
                                korr::translate("The flash library ended without reporting a "
                                                "final state."));
                result_.store(kResultFailed);
            }
        }
        // A report that came in meanwhile is handled first.
        bool drained = false;
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            drained = queue_.empty();
        }
        if (drained && result() != kResultPending)
            finish();
    }
    return true;
}

bool XcpRequestDurazuFlash::pump()
{
    std::list<ClientItem> taken;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            if (!taken.empty())
                free_.splice(free_.end(), taken);
            if (queue_.empty())
                return true;
            taken.splice(taken.end(), queue_, queue_.begin());
        }
        ClientItem& item = taken.front();
        if (item.kind == ClientItem::Frame) {
            XcpCommandSlot* slot = core().allocateSlot(this);
            if (!slot) {
                std::lock_guard<std::mutex> lock(queueMutex_);
                queue_.splice(queue_.begin(), taken);
                return false;
            }
            const std::size_t length = std::min<std::size_t>(item.frame.length, kDurazuMaxData);
            slot->packet.assign(item.frame.data, length);
            slot->canId = item.frame.id;
            slot->expectsNoReply = true;
        } else {
            handleStatus(item);
        }
    }
}

void XcpRequestDurazuFlash::handleStatus(const ClientItem& item)
{
    if (item.text != lastMessage_) {
        XcpRequest::log(item.level, item.text);
        lastMessage_ = item.text;
    }
    if (item.percent >= 0)
        progress(item.percent / 100.0);
    switch (item.state) {
    case Durazu::StateFinished:
        result_.store(kSuccess);
        break;
    case Durazu::StateCancelled:
        result_.store(kCancelled);
        break;
    case Durazu::StateError:
        result_.store(kResultFailed);
        break;
    default:
        break;
    }
}

void XcpRequestDurazuFlash::finish()
{
    if (XcpCommandSlot* slot = core().allocateSlot(nullptr)) {
        slot->packet.assign(&kDurazuDisconnect, 1);
        slot->expectsNoReply = true;
    }
    core().setLinkState(XcpLinkState::Disconnected);
    setCompletion(result());
}

void XcpRequestDurazuFlash::onSlotDone(XcpCommandSlot& slot)
{
    if (slot.status != 0 || !slot.canId || slot.reply.size() > kDurazuMaxData)
        return;
    const std::uint32_t word = *slot.canId;
    if (recovering()) {
        if ((word & kDurazuExtendedFlag) == 0 && (word & kDurazuIdMask) == responseId() &&
            slot.reply.size() >= 3 && slot.reply[1] == 0x50 && slot.reply[2] == 0x02) {
            XcpRequest::log(CommsMsgInfo,
                            korr::translate("Connected.  Please leave the WakeSwitch on and wait "
                                            "for the flash process to complete."));
            connected_.store(1);
        }
        return;
    }
    if (!flash_)
        return;
    Durazu::CanFrame frame;
    frame.id = word;
    frame.length = static_cast<std::uint8_t>(slot.reply.size());
    std::copy_n(slot.reply.data(), slot.reply.size(), frame.data);
    flash_->receive(frame);
}

void XcpRequestDurazuFlash::cancel()
{
    if (flash_)
        flash_->cancel();
    else
        setCompletion(kCancelled);
}

// --- the client queue (any thread) ---

void XcpRequestDurazuFlash::enqueue(ClientItem item)
{
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (free_.empty()) {
            queue_.push_back(std::move(item));
        } else {
            free_.front() = std::move(item);
            queue_.splice(queue_.end(), free_, free_.begin());
        }
    }
    core().transport().wake();
}

void XcpRequestDurazuFlash::enqueueStatus(CommsMsgLevel level, const korr::String& text,
                                          std::int32_t percent, std::int32_t state)
{
    ClientItem item;
    item.kind = ClientItem::Status;
    item.level = level;
    item.text = text;
    item.percent = percent;
    item.state = state;
    enqueue(std::move(item));
}

void XcpRequestDurazuFlash::send(const Durazu::CanFrame& frame)
{
    ClientItem item;
    item.kind = ClientItem::Frame;
    item.frame = frame;
    enqueue(std::move(item));
    std::this_thread::yield();
}

void XcpRequestDurazuFlash::log(std::int32_t level, const wchar_t* source, const wchar_t* message)
{
    const korr::String text =
        korr::String(L"%0: %1").arg(durazuText(source)).arg(durazuText(message)).str();
    enqueueStatus(durazuLevel(level), text, -1, Durazu::StateNone);
}

void XcpRequestDurazuFlash::status(std::int32_t state, std::int32_t percent, std::int32_t level,
                                   const wchar_t* eventName)
{
    const korr::String name = stateName(state);
    const korr::String event = durazuText(eventName);
    const korr::String text = event == korr::String(L"ReflashEvent")
                                  ? name
                                  : korr::String(L"%0: %1").arg(name).arg(event).str();
    enqueueStatus(durazuLevel(level), text, percent, state);
}

void XcpRequestDurazuFlash::trace(const wchar_t* text)
{
    korr::logging::logInfo("Assembly: ", durazuText(text));
}

// --- the flash thread ---

void XcpRequestDurazuFlash::runFlashThread()
{
    const Identifiers ids = chooseIdentifiers(identity_, mode_);
    if (ids.recovery)
        recover(ids);
    const std::wstring path = firmwarePath_.toStdWString();
    if (!stopping_.load())
        flash_->run(ids.toolId, ids.ecuId, path.c_str());
    korr::logLoadedModules();
    flash_->finished();
    korr::logging::flushLog();
    threadFinished_.store(1);
    core().transport().wake();
}

void XcpRequestDurazuFlash::recover(const Identifiers& ids)
{
    responseId_.store(ids.toolId);
    connected_.store(0);
    recovery_.store(1);
    Durazu::CanFrame wake;
    wake.id = ids.ecuId;
    wake.length = 8;
    const std::uint8_t request[8] = {0x02, 0x10, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::copy(std::begin(request), std::end(request), wake.data);
    for (int counter = kDurazuRecoverySeconds; counter > 0 && !connected() && !stopping_.load();
         counter -= 2) {
        enqueueStatus(CommsMsgInfo,
                      korr::String(korr::translate("Sending the recovery command for %0 seconds, "
                                                   "please turn on the WakeSwitch and wait for "
                                                   "the VCU to connect."))
                          .arg(counter)
                          .str(),
                      -1, Durazu::StateNone);
        const std::uint64_t start = durazuSteadyMs();
        while (!connected() && !stopping_.load() && durazuSteadyMs() - start < timing_.burstMs) {
            send(wake);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    recovery_.store(0);
}

} // namespace vellora
