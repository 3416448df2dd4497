#include "ecu/pins/PinUsage.h"

#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/formula/FormulaA2L.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/values/Var.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <utility>

namespace vellora {

namespace pin_usage_detail {

// The key of the user set: an object's ECU address (page, then address).
using AddressKey = std::pair<std::uint16_t, std::uint32_t>;

AddressKey addressKey(const MetaObject& object)
{
    const EcuDataRef ref = object.address();
    return {ref.page, ref.address};
}

// The magnitude of a resource number, in 64 bits so that INT32_MIN has one.
std::int64_t magnitude(std::int32_t value)
{
    return std::llabs(std::int64_t(value));
}

bool equals(const std::optional<std::int32_t>& resource, std::int64_t value)
{
    return resource && std::int64_t(*resource) == value;
}

// A formula's result as a resistance in ohms: truncated toward zero; NaN
// (no resistor worked out) gives 0; a value beyond the signed 32-bit range
// gives that range's nearest end, so a huge resistance keeps its sign.
std::int32_t ohmsOf(double value)
{
    if (std::isnan(value))
        return 0;
    const double truncated = std::trunc(value);
    if (truncated >= 2147483647.0)
        return 2147483647;
    if (truncated <= -2147483648.0)
        return std::int32_t(-2147483647 - 1);
    return std::int32_t(truncated);
}

// The calibration as the context of the pin's formulas: its definition,
// its system constants and its values.
class CalibrationFormulaContext final : public FormulaContext
{
public:
    explicit CalibrationFormulaContext(ICalibration& calibration) : calibration_(calibration) {}

    Vdf* vdf() const override { return calibration_.vdf(); }
    std::optional<korr::String> systemConstant(const korr::String& name) const override
    {
        return calibration_.systemConstant(name);
    }
    ICalibration* valueCalibration() const override { return &calibration_; }

private:
    ICalibration& calibration_;
};

} // namespace pin_usage_detail

std::optional<std::int32_t> pinNumberOf(const Var& value)
{
    if (value.isUndefined())
        return std::nullopt;
    if (value.isDouble() || value.isFloat()) {
        const double real = value.isDouble() ? value.asDouble() : double(value.asFloat());
        if (!std::isfinite(real))
            return std::nullopt;
        const double truncated = std::trunc(real);
        if (truncated < -2147483648.0 || truncated > 2147483647.0)
            return std::nullopt;
        return std::int32_t(truncated);
    }
    return std::int32_t(std::uint32_t(value.payload()));
}

korr::String PinUsage::pullupTextOf(std::int32_t value, bool fromFormula)
{
    if (value == 0)
        return fromFormula ? korr::String("Disabled") : korr::String();
    const std::int64_t m = pin_usage_detail::magnitude(value);
    if (m < 1000)
        return {};
    const korr::String mark = value > 0 ? korr::String(L"\u2191PU") : korr::String(L"\u2193PD");
    if (m % 1000 == 0)
        return korr::String(L"%0k\u03A9 ").arg(static_cast<long long>(m / 1000)) + mark;
    char number[64];
    std::snprintf(number, sizeof number, "%g", double(m) / 1000.0);
    korr::String digits(number);
    digits.Replace(".", "k");
    return korr::String(L"%0\u03A9").arg(digits) + " " + mark;
}

void PinUsage::reset()
{
    computed = false;
    conflict = false;
    pullupValue = 0;
    pullupText.clear();
    usersText.clear();
    errorText.clear();
    colour = 0;
}

void PinUsage::appendError(const korr::String& message, const korr::String& script)
{
    if (errorText.empty())
        errorText = korr::translate("ERROR: ");
    else
        errorText += "\n";
    errorText += message;
    errorText += korr::translate(" in script: ");
    errorText += script;
}

void PinUsage::compute(ICalibration& calibration, const EcuDefExtension::Pin& pin)
{
    using namespace pin_usage_detail;
    if (computed)
        return;
    Vdf* vdf = calibration.vdf();
    const std::shared_ptr<EcuDefExtension> extension = calibration.ecuDefExtension();
    if (!vdf || !extension)
        return;

    usersText.clear();
    errorText.clear();
    CalibrationFormulaContext context(calibration);
    std::map<AddressKey, MetaObject*> users;
    const auto addUser = [&users](MetaObject& object) { users[addressKey(object)] = &object; };

    // 1. Options selecting the pin's resources.
    for (int i = 0; i < vdf->optionCount(); ++i) {
        Option* option = vdf->optionAt(i);
        if (!option)
            continue;
        const std::optional<std::int32_t> v = pinNumberOf(option->getReal(0, &calibration));
        if (v) {
            const std::int64_t size = magnitude(*v);
            if (pin.a2d && option->isAnalogInput() && *v == *pin.a2d)
                addUser(*option);
            if (pin.pwm && option->isPwmSelector() && equals(pin.pwm, size))
                addUser(*option);
            if (pin.outPin && option->isOutputPin() && equals(pin.outPin, size))
                addUser(*option);
            if (pin.swt && option->isSwitchInput() && equals(pin.swt, size))
                addUser(*option);
            if (pin.timer && extension->isTimerOption(*option)) {
                if (*v == *pin.timer) {
                    addUser(*option);
                } else {
                    for (const auto& timer : extension->timers()) {
                        if (timer->id != *v)
                            continue;
                        if (timer->tcAlias == *pin.timer)
                            addUser(*option);
                        break;
                    }
                }
            }
        }
        if (option->isCommCode(&calibration) && (pin.a2d || pin.timer)) {
            const Var raw = option->getRaw(0, nullptr, &calibration);
            if (raw.isUndefined() || raw.isFloating())
                continue;
            const EcuComCode code = raw.toComCode();
            if (!code.isValid() || code.isEmpty())
                continue;
            const auto atLocation = [&](const std::string& channelName) {
                const Parameter* channel = vdf->findParameter(korr::String::fromUtf8(channelName));
                return channel && channel->address().address == code.address();
            };
            bool uses = false;
            if (pin.a2d) {
                for (const auto& a2d : extension->a2ds())
                    uses = uses || (a2d->id == *pin.a2d && atLocation(a2d->channel));
            }
            if (pin.timer) {
                for (const auto& timer : extension->timers()) {
                    if (timer->id != *pin.timer)
                        continue;
                    for (const auto& channel : timer->channels)
                        uses = uses || atLocation(channel);
                }
            }
            if (uses)
                addUser(*option);
        }
    }

    // 2. The pull-up, given or worked out by a formula.
    pullupValue = pin.pullup;
    const korr::String pullupScript = korr::String::fromUtf8(pin.pullupExpr);
    if (!pin.pullupExpr.empty()) {
        try {
            FormulaA2L formula;
            korr::parsers::ThrowingReporter reporter;
            if (formula.compile(pullupScript, &context, &reporter))
                pullupValue = ohmsOf(formula.evaluate());
        } catch (const std::exception& error) {
            appendError(korr::messageOf(error), pullupScript);
        }
    }
    pullupText = pullupTextOf(pullupValue, !pin.pullupExpr.empty());

    // 3. The used_if entries.
    int count = 0;
    const auto appendUser = [this, &count](const korr::String& text) {
        if (!usersText.empty())
            usersText += ", ";
        usersText += text;
        ++count;
    };
    for (const auto& usedIf : pin.usedIf) {
        const korr::String script = korr::String::fromUtf8(usedIf.expr.text);
        try {
            if (!usedIf.option.empty()) {
                Option* option = vdf->findOption(korr::String::fromUtf8(usedIf.option));
                if (!option || option->getReal(0, &calibration).toDouble() == 0.0)
                    continue;
                if (usedIf.func.empty())
                    addUser(*option);
                else
                    appendUser(korr::String::fromUtf8(usedIf.func));
            } else {
                FormulaA2L formula;
                korr::parsers::ThrowingReporter reporter;
                formula.compile(script, &context, &reporter);
                if (formula.evaluate() == 0.0)
                    continue;
                appendUser(usedIf.func.empty() ? script : korr::String::fromUtf8(usedIf.func));
            }
        } catch (const std::exception& error) {
            appendError(korr::messageOf(error), script);
        }
    }

    // 4. The users in order of their ECU addresses.
    for (const auto& [key, object] : users)
        appendUser(object->displayName(&calibration));

    conflict = count > 1;
    computed = true;
    if (!errorText.empty())
        colour = kErrorColour;
    else if (count <= 1)
        colour = 0;
    else if (pin.dir == EcuDefExtension::PinDirection::Output ||
             pin.dir == EcuDefExtension::PinDirection::InputOutput)
        colour = kOutputConflictColour;
    else
        colour = kInputConflictColour;
}

bool PinUsage::computeForA2D(ICalibration& calibration, std::int32_t number)
{
    const std::shared_ptr<EcuDefExtension> extension = calibration.ecuDefExtension();
    if (!extension)
        return false;
    const std::shared_ptr<EcuDefExtension::Pin> pin = extension->findPinByA2D(number);
    if (!pin)
        return false;
    compute(calibration, *pin);
    return computed;
}

bool PinUsage::computeForChannel(MetaObject& object)
{
    ICalibration* calibration = object.calibration();
    if (!calibration)
        return false;
    const std::shared_ptr<EcuDefExtension> extension = calibration->ecuDefExtension();
    if (!extension)
        return false;
    const std::string name = object.name().toUtf8();
    for (const auto& a2d : extension->a2ds()) {
        if (a2d->channel == name)
            return computeForA2D(*calibration, a2d->id);
    }
    return false;
}

} // namespace vellora
