// Untrusted texts an automation client hands in, chosen by the first byte:
// an ECU identity in JSON (a new calibration's), a key description
// (Keyboard's accelerator) or a port memento. Reading never crashes or
// hangs; what an identity read writes reads back without an error, key
// strokes come down and up in mirrored order, and a memento read writes and
// reads back to the same fields.
#include "WxFuzzSetup.h"

#include "app/automation/KeyStrokes.h"
#include "app/ports/PortMemento.h"
#include "ecu/definition/EcuIdentity.h"

#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

void identity(std::string_view text)
{
    korr::parsers::ParseError error;
    const vellora::EcuIdentity read = vellora::EcuIdentity::fromJson(text, &error);
    // What is written reads back (numbers may come back in another form).
    const std::string written = read.toJson();
    korr::parsers::ParseError again;
    (void)vellora::EcuIdentity::fromJson(written, &again);
    fuzzwx::require(again.code == korr::parsers::ErrorCode::None);
}

void keys(const korr::String& text, std::uint8_t mode)
{
    const std::optional<bool> pressed =
        mode % 3 == 0 ? std::nullopt : std::optional<bool>(mode % 3 == 1);
    const auto strokes = korr::automation::acceleratorStrokes(text, pressed);
    if (!strokes)
        return;
    fuzzwx::require(!strokes->empty());
    if (pressed)
        return;
    // Down in order, then up in the reverse order.
    const std::size_t half = strokes->size() / 2;
    fuzzwx::require(strokes->size() == 2 * half);
    for (std::size_t i = 0; i < half; ++i) {
        const auto& down = (*strokes)[i];
        const auto& up = (*strokes)[strokes->size() - 1 - i];
        fuzzwx::require(down.down && !up.down && down.code == up.code);
    }
}

void memento(const korr::String& text)
{
    txcore::PortMementoFields fields;
    if (!txcore::readPortMemento(text, fields))
        return;
    txcore::PortMementoFields again;
    fuzzwx::require(
        txcore::readPortMemento(txcore::portMemento(fields.type, fields.name, fields.dev), again) &&
        again.type == fields.type && again.name == fields.name && again.dev == fields.dev);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwx::initialiseGuiLibrary();
    // The accelerator parser reports what it passes over as debug lines.
    wxLog::EnableLogging(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 64 * 1024)
        return 0;
    const std::uint8_t selector = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const korr::String text = korr::String::FromUTF8(rest.data(), rest.size());
    switch (selector % 3) {
    case 0:
        identity(rest);
        break;
    case 1:
        keys(text, std::uint8_t(selector / 3));
        break;
    default:
        memento(text);
        break;
    }
    return 0;
}
