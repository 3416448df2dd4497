#pragma once
// Formatters turn a channel's sample values into the texts that views,
// cursors and tables show in place of the plain number. A channel
// description can hold one; the user formatter is built from a user format
// text (UserFormatEngine.h) that the user or a logger setup gives.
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
