#pragma once
// korr::sdlm::Source and korr::sdlm::Param: the live values of the serial
// data logger. A source is one run of stream data bytes (its setup says
// which); each frame hands it its bytes (onData, a listener of the
// logger's dispatcher) and every parameter decoded from it keeps them as its
// raw value.
//
// A raw value is the sample's bytes, first byte most significant (the
// frames' order, as the logger's PC logging source says), typed unsigned of
// the sample's width (1 to 8 bytes; 5 to 7 held in 64 bits); a parameter
// whose setup has the swap flag (bigEndian: the unit sent the value least
// significant byte first) reverses the sample's bytes. A parameter's
// value is its raw masked with the bit mask (the type kept), then either the
// function table's value of it or, read as signed of its width for a signed
// parameter, the scaling's value.
//
// text: the formatter's text when the parameter has a format; the value in
// fixed notation with the decimal places for a real-valued one (a negative
// count: up to 10 decimals, trailing zeros dropped); else the value rounded
// half away from zero as a whole number. A value that is not finite (a
// scaling dividing by zero), or beyond 64 bits, is written as the number it
// is ("inf", "nan", "1e+30") and never read as an integer.
//
// Decimal places: the setup's count when it is 0 or more, else found from
// the step between the values of raws 0 and 1 (-1, up to 10 decimals, when
// there is no finite step). Main thread only.
#include "app/telemetry/model/TelemetryParameters.h"
#include "analysis/logs/Formatter.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/values/Var.h"

#include <memory>
#include <vector>

namespace korr::sdlm {

struct SourceSetup;

class Param
{
public:
    explicit Param(std::shared_ptr<const ParamSetup> setup);

    const ParamSetup& setup() const { return *setup_; }
    vellora::Var value(const vellora::Var& raw) const;
    const vellora::Var& raw() const { return raw_; }
    // Keeps the raw value of `width` sample bytes, reversed for a
    // big-endian parameter.
    void receive(const vellora::Var& raw, unsigned width);
    String text() const;
    int decimals() const { return decimals_; }

private:
    std::shared_ptr<const ParamSetup> setup_;
    vellora::Var raw_;
    int decimals_ = -1;
    lumo::FormatterPtr formatter_;
};

class Source
{
public:
    explicit Source(std::shared_ptr<const SourceSetup> setup);

    const SourceSetup& setup() const { return *setup_; }
    const vellora::Var& raw() const { return raw_; }
    const std::vector<std::shared_ptr<Param>>& params() const { return params_; }

    // The listener function; korr::InternalException "SDLM: Source::onData:
    // Unexpected size" for a sample without bytes.
    void onData(const vellora::DataListenerRecord& record, std::uint32_t timeLow,
                std::uint32_t timeHigh);

private:
    std::shared_ptr<const SourceSetup> setup_;
    vellora::Var raw_;
    std::vector<std::shared_ptr<Param>> params_;
};

// The raw value of `size` sample bytes, the first most significant; sizes
// beyond 8 take the first 8.
vellora::Var rawOfBytes(const std::uint8_t* bytes, std::uint32_t size);
// The low `width` bytes of a raw value reversed, its type kept.
vellora::Var swappedRaw(const vellora::Var& raw, unsigned width);

} // namespace korr::sdlm
