#pragma once
// lumo::SensorChannelDescription: a sensor item of an STF log as a
// calculated channel. The sensor item holds the name (1002), a reference
// (65) to its calibration item and the name table (children 112: 1052 the
// 1-based index, below 65, and 1002 the name). The calibration item holds
// "limits from data" (1082, one byte; absent or not 0: true), the declared
// range (1005, 1006; both present: a fixed range), the range used otherwise
// (1087, 1088) and the expression tokens (children 110: 1055 a signed 16-bit
// code, else 1056 a double constant).
//
// Token codes: 1 and above are the math parser's own codes; an input token
// (stored code 0 or below) takes -i, i counting the inputs from 0 in order,
// whatever its stored code; a constant takes code 255 with its value. At
// most kMaxTokens tokens are read: the rest of a longer list is ignored.
//
// The channel described is a calculated one (LogChannelInfo): kind 8, raw
// type 72 (double), the math channel flag (bit 1) set and the value-field
// flag (bit 22) cleared, the expression text as its script, automatic range
// (bit 20) from "limits from data" and the declared range ordered. Reading
// never throws; one thread at a time, like the store session it reads.
#include "analysis/logs/LogChannelInfo.h"
#include "analysis/logs/MathHooks.h"
#include "core/foundation/base/String.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <cstdint>
#include <vector>

namespace lumo {

// Where describeChannel registers the channel: the log being read.
class SensorChannelRegistry
{
public:
    // `kind` is the channel's sample kind, `first` and `second` the range
    // values as stored.
    virtual void registerChannel(const LogChannelInfoPtr& description, int kind, double first,
                                 double second) = 0;

protected:
    ~SensorChannelRegistry() = default;
};

class SensorChannelDescription
{
public:
    static constexpr std::size_t kMaxTokens = 4096;
    static constexpr std::size_t kMaxNames = 64;
    static constexpr std::int32_t kConstantCode = 255;
    static constexpr int kChannelKind = 8;
    static constexpr std::int32_t kDoubleRawType = 72; // 'H'

    struct Token
    {
        std::int32_t code = 0;
        double value = 0.0;

        bool operator==(const Token&) const = default;
    };

    // The name, the calibration (when the reference is present and leads to
    // an attached item) and the name table. Returns true.
    bool read(const Zephrin5::Item& sensor);
    // Whether the item has token children.
    bool readCalibration(const Zephrin5::Item& calibration);

    // The expression as math text, with input tokens named from the name
    // table; empty without tokens or without the printer.
    korr::String expressionText(const MathHooks* hooks) const;
    // The tokens in the form the math printer takes.
    std::vector<LoggerToken> loggerTokens() const;

    // Fills the description of the sensor's calculated channel and
    // registers it (when a registry is given).
    void describeChannel(const LogChannelInfoPtr& description, const MathHooks* hooks,
                         SensorChannelRegistry* registry) const;

    const std::vector<Token>& tokens() const { return tokens_; }
    const korr::String& name() const { return name_; }
    bool limitsFromData() const { return limitsFromData_; }
    double rangeFirst() const { return range_[0]; }
    double rangeSecond() const { return range_[1]; }
    // Entry i (1-based) at position i - 1; entries never named are empty.
    const std::vector<korr::String>& names() const { return names_; }

private:
    void readNameTable(const Zephrin5::Item& sensor);

    std::vector<Token> tokens_;
    korr::String name_;
    bool limitsFromData_ = true;
    double range_[2] = {0.0, 65535.0};
    std::vector<korr::String> names_;
};

} // namespace lumo
