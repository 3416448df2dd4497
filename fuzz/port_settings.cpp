// The port settings come from the user settings file, which anyone may have
// edited: any JSON object of settings reads through every handle of the key
// table, gives its composite reads, and builds every comms factory of every
// selected type without opening a port. Values of the wrong kind read as
// defaults; the only error allowed is the narrowing error of a CAN channel
// that does not fit its adapter, raised by the CAN device maker.
#include "app/ports/CommsFactories.h"
#include "app/ports/PortSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void readEveryHandle(const txcore::PortSettings& s)
{
    using K = txcore::PortKeyKind;
    for (const txcore::PortKeyInfo& info : txcore::portKeyTable()) {
        switch (info.kind) {
        case K::Integer:
            (void)s.integer(info.key).value();
            break;
        case K::Boolean:
            (void)s.boolean(info.key).value();
            break;
        case K::Real:
            (void)s.real(info.key).value();
            break;
        case K::Text:
            (void)s.text(info.key).value();
            break;
        case K::CanIdentifier:
            (void)s.canId(info.key).value();
            break;
        case K::PortType:
            if (s.portType(info.key).value() < -1 || s.portType(info.key).value() > 15)
                __builtin_trap();
            break;
        }
    }
    (void)s.portSetup();
    (void)s.currentCanPort();
    (void)s.currentXcpCanPort();
    (void)s.canSetup();
    (void)s.hideFlags();
}

void makeCanPort(const txcore::CanPortMaker& maker)
{
    try {
        (void)maker();
    } catch (const korr::narrow_cast_error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bool ok = false;
    const korr::Variant::Map parsed = korr::Variant::fromJsonObject(
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size)), &ok);
    if (!ok)
        return 0;
    korr::MemorySettings store;
    for (const auto& [key, value] : parsed)
        store.setValue(key, value);
    const txcore::PortSettings settings(store);
    readEveryHandle(settings);
    makeCanPort(settings.canPortFactory());
    makeCanPort(txcore::PortSettings::canPortMaker(settings.currentXcpCanPort()));

    for (int type = -1; type <= 16; ++type) {
        korr::MemorySettings copy = store;
        const txcore::PortSettings selected(copy);
        selected.selectedType().setValue(type);
        (void)txcore::korrCommsFactory(selected);
        (void)txcore::xcpCommsFactory(selected);
        (void)txcore::connectFactory(selected);
    }
    return 0;
}
