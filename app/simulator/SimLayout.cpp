// What the simulated ECU takes from its definition at set-up; the steps are
// numbered as EcuSimulation::setup runs them.
#include "app/simulator/SimLayout.h"

#include "ecu/comms/IProtocol.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuLogBuffer.h"
#include "ecu/objects/EcuRegister.h"
#include "ecu/objects/EcuString.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/SecurityChar.h"
#include "ecu/values/FunctionTable.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace sim_layout_detail {

vellora::Parameter* parameterNamed(const vellora::Vdf& definition, const char* name)
{
    return definition.findParameterNoCase(korr::String(name));
}

// The value of a text that is a plain decimal number, or none.
bool decimalValue(const korr::String& text, std::uint32_t& value)
{
    const std::string digits = text.trimmed().toUtf8();
    if (digits.empty() || digits.size() > 10 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const unsigned long long number = std::stoull(digits);
    if (number > 0xFFFFFFFFull)
        return false;
    value = std::uint32_t(number);
    return true;
}

} // namespace sim_layout_detail

void SimLayout::clear()
{
    *this = SimLayout{};
}

void SimLayout::readFrom(vellora::Vdf& definition, const korr::String& portKindName)
{
    using sim_layout_detail::parameterNamed;

    // 3. The security state.
    secstat = SimChannelRef::fromObject(parameterNamed(definition, "secstat"));

    // 4. The request decoder of the port kind's protocol.
    codec = &vellora::protocolOf(definition.protocolSpecForPort(portKindName));
    extendedCodec = vellora::protocolCode(*codec) == vellora::ProtocolKind::KorrExtended;

    // 5. The unlock characters.
    for (int i = 0; i < int(securityTable.size()); ++i)
        securityTable[std::size_t(i)] = SimChannelRef::fromObject(definition.securityCharAt(i));

    // 6. The log table's entry count.
    const vellora::EcuLogBuffer* logTable = definition.logBuffer();
    if (logTable && logTable->baseAddress() != vellora::EcuDataRef::kNoAddress)
        logCodeCount = definition.logBufferSize;

    // 7. Copies of the regions, in order.
    for (int i = 0; i < definition.regionCount(); ++i)
        if (const vellora::Region* region = definition.regionAt(i))
            regions.push_back(*region);

    // 8. The command cell and its target.
    systemObject0 = SimChannelRef::fromObject(definition.registerAt(0));
    systemObject1 = SimChannelRef::fromObject(definition.registerAt(1));

    // 9. The link counter, the programming enable and the run time.
    comok = SimChannelRef::fromObject(parameterNamed(definition, "comok"));
    if (vellora::Parameter* isp = parameterNamed(definition, "ISP Enable Code"))
        ispEnableCode = SimChannelRef::fromObject(isp);
    else
        ispEnableCode = SimChannelRef::fromObject(
            definition.findOption(korr::String("ISP Enable Code"), false));
    if (vellora::Parameter* runTimeObject = parameterNamed(definition, "Run Time")) {
        runTime = SimChannelRef::fromObject(runTimeObject);
        const double scale =
            runTimeObject->scale().isDefined() ? runTimeObject->scale().toDouble() : 1.0;
        runTimeScale = scale == 0.0 || !std::isfinite(scale) ? 1.0 : scale;
        const double offset =
            runTimeObject->offset().isDefined() ? runTimeObject->offset().toDouble() : 0.0;
        runTimeOffset = std::isfinite(offset) ? offset : 0.0;
    }

    // 10. The sixth ECU string (the condition for "FTR_ACK").
    ecuString5 = SimChannelRef::fromObject(definition.ecuStringAt(5));
    // 11.
    ftrAck = SimChannelRef::fromObject(parameterNamed(definition, "FTR_ACK"));

    // 12. (The blob memory is the request handler's.)

    // 13. The baud switch: an enumeration of rates, else the conversion.
    if (vellora::Parameter* baud = parameterNamed(definition, "TxBaudEx")) {
        txBaudEx = SimChannelRef::fromObject(baud);
        if (const vellora::Enumeration* rates = baud->enumeration()) {
            for (const vellora::Enumeration::Entry& entry : rates->entries()) {
                std::uint32_t rate = 0;
                if (sim_layout_detail::decimalValue(entry.name, rate))
                    baudTable[std::uint32_t(
                        entry.value.isFloating()
                            ? std::uint64_t(vellora::truncateToInt64(entry.value.toDouble()))
                            : entry.value.payload())] = rate;
            }
        } else if (const vellora::FunctionTable* table = baud->functionTable()) {
            auto copy = std::make_shared<vellora::FunctionTable>(*table);
            txBaudExConversion = [copy](std::uint64_t raw) {
                return copy->realFromRaw(vellora::Var::ofUInt64(raw)).toDouble();
            };
        } else {
            const double scale = baud->scale().isDefined() ? baud->scale().toDouble() : 1.0;
            const double offset = baud->offset().isDefined() ? baud->offset().toDouble() : 0.0;
            if (scale != 1.0 || offset != 0.0)
                txBaudExConversion = [scale, offset](std::uint64_t raw) {
                    return double(raw) * scale + offset;
                };
        }
    }

    // 14.
    ehlEditEnable = SimChannelRef::fromObject(parameterNamed(definition, "EHL Edit Enable"));

    // 15. The serial number, when the definition has a place for it.
    if (const vellora::EcuObject* serial = definition.serialNumberObject()) {
        serialNumberRef = SimChannelRef::fromObject(serial);
        serialNumberRef.size = std::max<std::uint32_t>(serial->wholeDataRef().size, 1);
    }
}
