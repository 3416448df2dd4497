#pragma once
// Log file names from a user's pattern such as
// "%yyyy%-%MM%-%dd%-%hh%-%mm%-%ss%": the fixed table of placeholders (also
// the item model of the pattern editor's component list), the values they
// stand for captured at once (local date and time, the session's ECU name,
// version and serial number, the caller's counter), and the name with its
// extension.
//
// The ECU's texts come from the unit and its definition, so before they go
// into a name that becomes a path, "/", NUL and control characters become
// "_", and so do dots at their start and end, so that no inserted text can
// form a "." or ".." folder; the sub-folders of the user's own pattern stay.
//
// A replacement that throws yields "ERROR" (and an Error line in the trace
// log); a failed time capture yields an empty name. Main thread.
#include "core/foundation/base/String.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"

#include <cstdint>
#include <ctime>
#include <functional>

namespace korr {
class ISession;
} // namespace korr

namespace txcore {

struct FormatComponent
{
    korr::String placeholder;
    korr::String description;
    std::function<korr::String()> replacement; // empty for "%%"
};

struct FormatComponentTraits : korr::FieldTraits<FormatComponent>
{
    FormatComponentTraits();
};

class LogFileNameFormatter : public korr::DequeModel<FormatComponent, FormatComponentTraits>
{
public:
    // Reads the local wall-clock time into the record; false when the
    // platform cannot give it.
    using Clock = std::function<bool(std::tm&)>;

    LogFileNameFormatter();

    // The file name for the pattern; empty when the time cannot be captured.
    // The session may be null; the extension has its leading dot.
    korr::String format(const korr::ISession* session, std::int32_t counter,
                        const korr::String& extension, const korr::String& pattern);
    bool prepare(const korr::ISession* session, std::int32_t counter);
    void captureEcuInfo(const korr::ISession* session);
    bool captureDateTime();
    korr::String applyReplacements(korr::String text) const;
    korr::String getReplacement(const FormatComponent& component) const;

    // The ECU texts as they go into a path (see above).
    static korr::String pathSafe(const korr::String& text);

    // Tests: a clock other than the C library's local time.
    void setClock(Clock clock) { clock_ = std::move(clock); }

    std::int32_t counter() const { return counter_; }
    const korr::String& ecuName() const { return ecuName_; }
    const korr::String& ecuVersion() const { return ecuVersion_; }
    const korr::String& ecuSerial() const { return ecuSerial_; }
    // Microseconds since local midnight of the capture.
    std::int64_t timeOfDay() const { return timeOfDay_; }
    // Days since 1970-01-01 of the captured date; kNotADate before a capture.
    static constexpr std::int32_t kNotADate = INT32_MIN;
    std::int32_t dayNumber() const { return dayNumber_; }
    // Sets the ECU texts without a session (tests, callers with their own).
    void setEcuInfo(const korr::String& name, const korr::String& version,
                    const korr::String& serial);

private:
    void replaceAll(korr::String& text, const FormatComponent& row) const;

    std::int32_t counter_ = 0;
    korr::String ecuName_;
    korr::String ecuVersion_;
    korr::String ecuSerial_;
    std::int64_t timeOfDay_ = 0;
    std::int32_t dayNumber_ = kNotADate;
    int year_ = 0;
    unsigned month_ = 0;
    unsigned day_ = 0;
    Clock clock_;
};

// A formatter made, used once and discarded.
korr::String formatLogFileName(const korr::ISession* session, std::int32_t counter,
                               const korr::String& extension, const korr::String& pattern);

} // namespace txcore
