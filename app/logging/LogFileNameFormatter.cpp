/*
 * Turns a user's pattern into a log file name. The constructor fills a table of placeholders whose
 * lambdas read the formatter's fields when they are called; prepare fills those fields from the
 * session, the caller's counter and the clock, so it has to run before applyReplacements for the
 * text to show current values. format does both and then sees to the extension. ECU texts are made
 * fit for a path when they are stored, not when they are inserted.
 */
#include "app/logging/LogFileNameFormatter.h"

#include "app/calmodel/ISession.h"
#include "core/foundation/base/Logger.h"
#include "ecu/definition/Vdf.h"
#include "ecu/transactions/Ecu.h"

#include <chrono>
#include <exception>
#include <stdexcept>

namespace txcore {

namespace {

// Fixed English names, so a file name does not change with the user's locale. Index 0 is January.
const wchar_t* const kShortMonths[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                       L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
const wchar_t* const kLongMonths[] = {L"January",   L"February", L"March",    L"April",
                                      L"May",       L"June",     L"July",     L"August",
                                      L"September", L"October",  L"November", L"December"};

korr::String plain(std::int64_t value)
{
    return korr::String("%1").arg(static_cast<long long>(value));
}

// Pads on the left with a zero to two characters: 7 gives "07", 12 stays "12".
korr::String twoDigits(std::int64_t value)
{
    return korr::String("%1").arg(static_cast<long long>(value), 2, 10, '0');
}

bool localNow(std::tm& out)
{
    const std::time_t now = std::time(nullptr);
    if (now == static_cast<std::time_t>(-1))
        return false;
    if (!localtime_r(&now, &out))
        throw std::runtime_error("could not convert calendar time to local time");
    return true;
}

// The last path component's extension: from its last "." on; none for a
// component without a dot and for "." and "..".
korr::String extensionOf(const korr::String& name)
{
    const std::wstring text = name.ToStdWstring();
    const std::size_t slash = text.find_last_of(L'/');
    // Dots in folder names do not count: "v1.2/run" has no extension, while "v1/run.2" has ".2".
    const std::wstring last = slash == std::wstring::npos ? text : text.substr(slash + 1);
    if (last == L"." || last == L"..")
        return {};
    const std::size_t dot = last.rfind(L'.');
    if (dot == std::wstring::npos)
        return {};
    return korr::String(last.substr(dot));
}

} // namespace

// The Value field shows the placeholder itself, not the text it currently stands for.
FormatComponentTraits::FormatComponentTraits()
{
    addField(korr::String("Value")).displayTextFunction = [](const FormatComponent& c) {
        return c.placeholder;
    };
    addField(korr::String("Description")).displayTextFunction = [](const FormatComponent& c) {
        return c.description;
    };
}

// The lambdas hold this and read the fields at the moment of the call, so one table serves every
// later prepare. They are tied to this object and must not outlive it.
LogFileNameFormatter::LogFileNameFormatter() : clock_(localNow)
{
    auto add = [this](const char* placeholder, const char* description,
                      std::function<korr::String()> replacement) {
        items().push_back(
            {korr::String(placeholder), korr::translate(description), std::move(replacement)});
    };
    // Without a replacement function the row is passed over in the loop of applyReplacements,
    // which turns "%%" into "%" as its last step.
    add("%%", "% symbol", nullptr);
    add("%yyyy%", "Current Year", [this] { return plain(year_); });
    add("%d%", "Current Day (variable digits)", [this] { return plain(day_); });
    add("%dd%", "Current Day (fixed to 2 digits)", [this] { return twoDigits(day_); });
    add("%M%", "Current Month (variable digits)", [this] { return plain(month_); });
    add("%MM%", "Current Month (fixed to 2 digits)", [this] { return twoDigits(month_); });
    // Month 1 maps to index 0 and month 12 to 11. The remainder also keeps the index in range for
    // month 0, the value before any capture.
    add("%MMM%", "Current Month (short name)",
        [this] { return korr::String(kShortMonths[(month_ + 11) % 12]); });
    add("%MMMM%", "Current Month (long name)",
        [this] { return korr::String(kLongMonths[(month_ + 11) % 12]); });
    // The clock fields are all cut from the microseconds since midnight. 13:05:09 is 47109000000:
    // divided by 3600000000 it gives 13; by 60000000 it gives 785, whose remainder by 60 is 5; by
    // 1000000 it gives 47109, whose remainder is 9.
    add("%h%", "Current Hour (variable digits)", [this] { return plain(timeOfDay_ / 3600000000); });
    add("%hh%", "Current Hour (fixed to 2 digits)",
        [this] { return twoDigits(timeOfDay_ / 3600000000); });
    add("%m%", "Current Minute (variable digits)",
        [this] { return plain((timeOfDay_ / 60000000) % 60); });
    add("%mm%", "Current Minute (fixed to 2 digits)",
        [this] { return twoDigits((timeOfDay_ / 60000000) % 60); });
    add("%s%", "Current Second (variable digits)",
        [this] { return plain((timeOfDay_ / 1000000) % 60); });
    add("%ss%", "Current Second (fixed to 2 digits)",
        [this] { return twoDigits((timeOfDay_ / 1000000) % 60); });
    // The combined forms run the table again on a pattern of simple placeholders. Such a pattern
    // must not contain a combined form that leads back to itself, or the calls would never end.
    add("%date%", "Current Date", [this] { return applyReplacements("%yyyy%-%MM%-%dd%"); });
    add("%time%", "Current Time", [this] { return applyReplacements("%hh%-%mm%-%ss%"); });
    add("%datetime%", "Current Date and Time",
        [this] { return applyReplacements("%yyyy%-%MM%-%dd%-%hh%-%mm%-%ss%"); });
    add("%name%", "ECU Name", [this] { return ecuName_; });
    add("%version%", "ECU Version", [this] { return ecuVersion_; });
    add("%serial%", "ECU Serial Number", [this] { return ecuSerial_; });
    add("%counter%", "4 Digit Incrementing Counter (since program start)",
        [this]() -> korr::String { return korr::String("%1").arg(counter_, 4, 10, '0'); });
}

korr::String LogFileNameFormatter::format(const korr::ISession* session, std::int32_t counter,
                                          const korr::String& extension,
                                          const korr::String& pattern)
{
    if (!prepare(session, counter))
        return {};
    korr::String name = applyReplacements(pattern);
    // An empty pattern, or one whose placeholders all came out empty, still needs a usable name.
    if (name.empty())
        return korr::String("log") + extension;
    // The comparison ignores case, so with ".bin" the name "run.BIN" is kept, while "run.2"
    // becomes "run.2.bin".
    if (!extensionOf(name).IsSameAs(extension, false))
        name += extension;
    return name;
}

// The result speaks for the time alone; a missing session just leaves the ECU texts empty.
bool LogFileNameFormatter::prepare(const korr::ISession* session, std::int32_t counter)
{
    counter_ = counter;
    captureEcuInfo(session);
    return captureDateTime();
}

// Both ways of setting the ECU texts end here, so the stored fields have been through pathSafe
// whatever their source.
void LogFileNameFormatter::setEcuInfo(const korr::String& name, const korr::String& version,
                                      const korr::String& serial)
{
    ecuName_ = pathSafe(name);
    ecuVersion_ = pathSafe(version);
    ecuSerial_ = pathSafe(serial);
}

void LogFileNameFormatter::captureEcuInfo(const korr::ISession* session)
{
    // Cleared first so that a call without a session does not keep the texts of the previous one.
    ecuName_.clear();
    ecuVersion_.clear();
    ecuSerial_.clear();
    if (!session)
        return;
    korr::String name, version, serial;
    if (vellora::Vdf* vdf = session->vdf()) {
        name = vdf->name();
        version = vdf->version();
    }
    if (vellora::Ecu* ecu = session->ecu()) {
        // The decimal value of the last four serial-number bytes, most
        // significant first.
        const std::vector<std::uint8_t>& bytes = ecu->serialNumber();
        // Shorter serial numbers use all their bytes: 01 02 gives 258. Of 01 02 03 04 05 the first
        // byte is dropped, which gives 33752069. No bytes at all give "0", whereas a session
        // without an ECU gives an empty text.
        std::uint32_t value = 0;
        const std::size_t from = bytes.size() > 4 ? bytes.size() - 4 : 0;
        for (std::size_t i = from; i < bytes.size(); ++i)
            value = (value << 8) | bytes[i];
        serial = korr::String("%1").arg(static_cast<unsigned long>(value));
    }
    setEcuInfo(name, version, serial);
}

bool LogFileNameFormatter::captureDateTime()
{
    try {
        std::tm tm{};
        // Thrown to the handler below, so a clock that reports failure and one that throws are
        // logged and answered alike.
        if (!clock_ || !clock_(tm))
            throw std::runtime_error("could not read the local time");
        using namespace std::chrono;
        // std::tm counts years from 1900 and months from 0, while the chrono types take the
        // calendar numbers.
        const year_month_day date{year(tm.tm_year + 1900), month(unsigned(tm.tm_mon + 1)),
                                  std::chrono::day(unsigned(tm.tm_mday))};
        if (!date.ok() || tm.tm_year + 1900 <= 0) {
            korr::logging::log(korr::logging::Level::Error,
                               "LogFileNameFormatter::captureDateTime error: ts.julian_day == 0");
            return false;
        }
        // The fields are written after the checks have passed, so a refused time leaves the
        // previous capture whole. 1970-01-02 gives day number 1.
        dayNumber_ = static_cast<std::int32_t>(sys_days(date).time_since_epoch().count());
        year_ = tm.tm_year + 1900;
        month_ = static_cast<unsigned>(tm.tm_mon + 1);
        day_ = static_cast<unsigned>(tm.tm_mday);
        // The first factor is widened to 64 bits because a day has 86400000000 microseconds, more
        // than 32 bits can hold.
        timeOfDay_ = (std::int64_t(tm.tm_hour) * 3600 + tm.tm_min * 60 + tm.tm_sec) * 1000000;
        return true;
    } catch (const std::exception& e) {
        korr::logging::log(korr::logging::Level::Error,
                           "LogFileNameFormatter::captureDateTime error: ", e.what());
        return false;
    }
}

// Rows are applied in table order over the whole text. "%%" has to come last: collapsing it
// earlier could leave a single "%" that completes a placeholder with the text after it.
korr::String LogFileNameFormatter::applyReplacements(korr::String text) const
{
    for (const FormatComponent& row : items())
        if (row.replacement)
            replaceAll(text, row);
    text.Replace(L"%%", L"%");
    return text;
}

void LogFileNameFormatter::replaceAll(korr::String& text, const FormatComponent& row) const
{
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(row.placeholder, from);
        if (at == korr::String::npos)
            return;
        const korr::String value = getReplacement(row);
        text.replace(at, row.placeholder.length(), value);
        // Continues behind the inserted value, so a value that contains its own placeholder, such
        // as an ECU named "%name%", cannot make the loop endless.
        from = at + value.length();
    }
}

korr::String LogFileNameFormatter::getReplacement(const FormatComponent& component) const
{
    try {
        return component.replacement ? component.replacement() : korr::String();
    } catch (const std::exception& e) {
        korr::logging::log(korr::logging::Level::Error, "LogFileNameFormatter::getReplacement ",
                           component.placeholder, " error: ", e.what());
        return korr::String("ERROR");
    } catch (...) {
        return korr::String("ERROR");
    }
}

// Replaces character for character, so the length is unchanged: "a/b" gives "a_b", "." gives "_"
// and ".." gives "__". Dots inside the text stay, as in "1.2".
korr::String LogFileNameFormatter::pathSafe(const korr::String& text)
{
    std::wstring out = text.ToStdWstring();
    for (wchar_t& c : out)
        if (c == L'/' || c < 0x20 || c == 0x7F)
            c = L'_';
    if (!out.empty() && out.front() == L'.')
        out.front() = L'_';
    if (!out.empty() && out.back() == L'.')
        out.back() = L'_';
    return korr::String(out);
}

korr::String formatLogFileName(const korr::ISession* session, std::int32_t counter,
                               const korr::String& extension, const korr::String& pattern)
{
    LogFileNameFormatter formatter;
    return formatter.format(session, counter, extension, pattern);
}

} // namespace txcore
