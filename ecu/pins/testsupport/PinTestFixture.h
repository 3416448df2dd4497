#pragma once
// A definition with a few options and channels, a calibration in memory and
// a definition extension read from a small text: what the pin usage and the
// pin model tests share.
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/extensions/EcuDefExtension.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/pins/PinModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace vellora::testing {

// The memory calibration naming its pins with its pin models, as the
// calibrations do.
class ExtendedCalibration : public test::MemoryCalibration
{
public:
    explicit ExtendedCalibration(std::uint32_t base = 0, std::uint32_t size = 0x10000,
                                 Vdf* vdf = nullptr)
        : MemoryCalibration(base, size, vdf)
    {
        attachPinNames(*this);
    }
};

struct PinFixture
{
    Vdf vdf;
    ExtendedCalibration cal{0, 0x1000, &vdf};

    PinFixture() { vdf.attachCalibration(&cal); }

    // A signed 8-bit option at the address holding the value; `kind` is
    // the input-kind attribute ("a2d_in", "pwm_sel", "out_pin", "swt_in")
    // or empty.
    Option* option(const char* name, std::uint32_t address, std::int8_t value,
                   const char* kind = "")
    {
        Option* o = vdf.createOption();
        o->setName(name);
        o->setDataType(10);
        o->setAddress(address, 1);
        if (*kind)
            o->setAttribute(kind, "1");
        setValue(address, value);
        vdf.objectsChanged();
        return o;
    }
    Parameter* channel(const char* name, std::uint32_t address, std::uint32_t bytes = 1)
    {
        Parameter* p = vdf.createParameter();
        p->setName(name);
        p->setDataType(bytes == 2 ? 7 : 11);
        p->setAddress(address, bytes);
        vdf.objectsChanged();
        return p;
    }
    void setValue(std::uint32_t address, std::int8_t value)
    {
        cal.poke(address, {std::uint8_t(value)});
    }
    void extend(std::string_view text)
    {
        cal.extension = EcuDefExtension::create();
        ASSERT_TRUE(cal.extension->parseText("test.korredx", text))
            << (cal.extension->messages().records.empty()
                    ? std::string()
                    : cal.extension->messages().records.front().message);
    }
    // The pin of that id, walking every connector and section.
    const EcuDefExtension::Pin& pin(const std::string& id) const
    {
        for (const auto& connector : cal.extension->connectors())
            for (const auto& section : connector->sections)
                for (const auto& p : section->pins)
                    if (p->id == id)
                        return *p;
        throw std::runtime_error("no pin " + id);
    }
};

} // namespace vellora::testing
