#pragma once
// Options of CAN telemetry tests: comms codes and choices of texts.
#include "app/telemetry/model/tests/TelemetryFixture.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/objects/Enumeration.h"

#include <initializer_list>

namespace korr::test {

// The comms code of `size` bytes at the address in the 24-bit form.
inline std::uint32_t code24(std::uint32_t address, std::uint32_t size)
{
    vellora::EcuComCode code(address, 0);
    code.setSize(size);
    return code.encode24().value_or(0);
}

// A 24-bit comms-code option (little-endian) naming `size` bytes at the address.
inline vellora::Option* codeOption(TelemetryDefinition& d, const char* name, std::uint32_t address,
                                   std::uint32_t size)
{
    return d.option(name, 28, 3, code24(address, size));
}

// A one-byte option choosing among the texts (values 0, 1, ...).
inline vellora::Option* choiceOption(TelemetryDefinition& d, const char* name,
                                     std::initializer_list<const char*> texts, std::uint64_t value)
{
    vellora::Enumeration* names = d.vdf.createEnumeration();
    names->setName(String(name) + " names");
    std::uint32_t i = 0;
    for (const char* text : texts)
        names->addEntry(String(text), vellora::Var::ofUInt32(i++));
    vellora::Option* option = d.add(name, value, 1);
    option->setEnumeration(names->vdfIndex());
    return option;
}

} // namespace korr::test
