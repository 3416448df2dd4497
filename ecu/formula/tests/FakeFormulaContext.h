#pragma once
// A formula context for the tests: a definition (or none), system constants
// by name, an object-changed signal and the calibration values are read from.
#include "ecu/formula/FormulaA2L.h"

#include <map>
#include <string>

namespace vellora::testing {

class FakeFormulaContext : public FormulaContext
{
public:
    explicit FakeFormulaContext(Vdf* definition = nullptr) : definition(definition) {}

    Vdf* vdf() const override { return definition; }
    std::optional<korr::String> systemConstant(const korr::String& name) const override
    {
        ++constantLookups;
        const auto it = constants.find(name.toUtf8());
        if (it == constants.end())
            return std::nullopt;
        return korr::String::fromUtf8(it->second);
    }
    ObjectChangedSignal* objectChangedSignal() override { return &changed; }
    ICalibration* valueCalibration() const override { return calibration; }

    Vdf* definition = nullptr;
    ICalibration* calibration = nullptr;
    std::map<std::string, std::string> constants;
    ObjectChangedSignal changed;
    mutable int constantLookups = 0;
};

} // namespace vellora::testing
