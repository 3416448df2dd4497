#include "app/scripting/ScriptObjectRules.h"

#include "app/scripting/AsyncScriptMonitor.h"
#include "core/runtime/threads/MainThreadQueue.h"

#include <wx/app.h>
#include <wx/evtloop.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <thread>

namespace txcore {

bool isValidSettingKey(const korr::String& key)
{
    bool segmentStart = true;
    for (const wchar_t c : key.toStdWString()) {
        if (c >= 128)
            return false;
        const bool letter = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_';
        const bool digit = c >= L'0' && c <= L'9';
        if (segmentStart) {
            if (!letter)
                return false;
            segmentStart = false;
        } else if (c == L'/') {
            segmentStart = true;
        } else if (!letter && !digit) {
            return false;
        }
    }
    return !segmentStart;
}

std::int32_t saturatedInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::int64_t playbackPositionNs(double seconds)
{
    return std::int64_t(saturatedInt32(seconds * 1000.0)) * 1000000;
}

korr::String analogChannelName(std::int32_t index)
{
    std::string digits = std::to_string(static_cast<std::uint32_t>(index));
    if (digits.size() < 2)
        digits.insert(0, 2 - digits.size(), '0');
    return korr::String("Analog " + digits.substr(0, 2));
}

std::optional<std::vector<std::uint8_t>> decodeHexBytes(const std::string& text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = nibble(text[i]);
        const int low = nibble(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(std::uint8_t(high << 4 | low));
    }
    return bytes;
}

std::string notificationIdText(const std::string& uuid)
{
    std::string id;
    for (const char c : uuid)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            id += char(std::toupper(static_cast<unsigned char>(c)));
    return id;
}

namespace {

// Serves the application's events other than user input for the pause.
bool serveEventsFor(unsigned milliseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do {
        if (wxTheApp) {
            wxEventLoopGuarantor ensureLoop;
            if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
                loop->YieldFor(wxEVT_CATEGORY_ALL & ~wxEVT_CATEGORY_USER_INPUT);
        }
        korr::MainThreadQueue::instance().emitQueuedSignals();
        if (std::chrono::steady_clock::now() >= until)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(milliseconds, 5u)));
    } while (std::chrono::steady_clock::now() < until);
    return true;
}

} // namespace

ScriptWaitClock ScriptWaitClock::standard()
{
    ScriptWaitClock clock;
    clock.now = [] {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    };
    clock.pause = [](unsigned milliseconds) {
        AsyncScriptMonitorScope* scope = AsyncScriptMonitorScope::current();
        if (scope && scope->script())
            return scope->sleep(milliseconds);
        return serveEventsFor(milliseconds);
    };
    return clock;
}

ScriptWaitResult scriptWaitUntil(std::uint32_t limitMs, const std::function<bool()>& condition,
                                 const ScriptWaitClock& clock)
{
    const std::uint64_t start = clock.now();
    for (;;) {
        if (condition())
            return ScriptWaitResult::Done;
        const std::uint64_t elapsed = clock.now() - start;
        if (elapsed >= limitMs)
            return ScriptWaitResult::TimedOut;
        const std::uint64_t remaining = limitMs - elapsed;
        if (!clock.pause(unsigned(std::min<std::uint64_t>(remaining, 100))))
            return ScriptWaitResult::Cancelled;
    }
}

} // namespace txcore
