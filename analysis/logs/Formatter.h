#pragma once
// Formatters turn a channel's sample values into the texts that views,
// cursors and tables show in place of the plain number. A channel
// description can hold one: the time channels have the time formatter, the
// lap channels the lap formatter, and a channel with a user format text
// (UserFormatEngine.h), from the user or a logger setup, a user formatter.
//
// The time and lap formatters read a double (type code 72) as it is, a float
// (68) widened, and any other code as a 64-bit integer, signed when bit 7 of
// the code is set.
//
// Formatters are shared by counted pointers and never change once built:
// any thread may format with one.
#include "analysis/logs/UserFormatEngine.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/TypedNumber.h"

namespace lumo {

class Formatter : public korr::RCObject
{
public:
    // Writes the text of the value into `out` and returns it.
    virtual korr::String& format(korr::String& out, const korr::TypedNumber& value) const = 0;

protected:
    Formatter() = default;
    ~Formatter() override = default;
};

using FormatterPtr = korr::RCPtr<Formatter>;

// A value in seconds as a log time with 3 decimals (TimeValueText.h): the
// seconds times 1e9, truncated to whole nanoseconds. Values beyond the range
// of a time give its nearest end; NaN gives 0.
class TimeFormatter final : public Formatter
{
public:
    korr::String& format(korr::String& out, const korr::TypedNumber& value) const override;
};

// A lap number: "Lap ?" below 0, "Out Lap" for 0, else "Lap N" (translated).
// Reals are truncated; NaN and values beyond a 32-bit lap number are "Lap ?".
class LapFormatter final : public Formatter
{
public:
    korr::String& format(korr::String& out, const korr::TypedNumber& value) const override;
};

class UserFormatter final : public Formatter
{
public:
    // Compiles the format text; a text that does not compile still gives a
    // formatter, which shows values in the general form (see the engine).
    explicit UserFormatter(const korr::String& formatText);

    korr::String& format(korr::String& out, const korr::TypedNumber& value) const override;

    const UserFormatEngine& engine() const { return engine_; }

private:
    UserFormatEngine engine_;
};

} // namespace lumo
