// Untrusted input an automation client hands in, chosen by the first byte:
// an ECU identity in JSON (a new calibration's), a key description
// (Keyboard's accelerator), a port memento, a tab designation (ShowTab's and
// CloseTab's value of any type) or a window id given as text. Reading never
// crashes or hangs; what an identity read writes reads back without an
// error, key strokes come down and up in mirrored order, a memento read
// writes and reads back to the same fields, only the null value means the
// current tab and only numbers an index, and a window id read back from its
// decimal text is the same id.
#include "WxFuzzSetup.h"

#include "app/automation/Designations.h"
#include "app/automation/KeyStrokes.h"
#include "app/ports/PortMemento.h"
#include "ecu/definition/EcuIdentity.h"

#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// The value's type from the first byte, its payload from the rest.
void tab(std::string_view bytes)
{
    using korr::automation::Variant;
    using Kind = korr::automation::TabDesignation::Kind;
    if (bytes.empty())
        return;
    const std::string_view payload = bytes.substr(1);
    const auto number = [&]<class T>(T) {
        T value{};
        std::memcpy(&value, payload.data(), std::min(sizeof value, payload.size()));
        return value;
    };
    Variant value;
    bool numeric = true;
    switch (std::uint8_t(bytes[0]) % 9) {
    case 0:
        value = Variant::ofNull();
        numeric = false;
        break;
    case 1:
        numeric = false; // VT_EMPTY: a text, the empty one
        break;
    case 2:
        value = Variant::ofI4(number(std::int32_t()));
        break;
    case 3:
        value = Variant::ofR8(number(double()));
        break;
    case 4:
        value = Variant::ofBool(number(std::uint8_t()) != 0);
        break;
    case 5:
        value = Variant::ofI8(number(std::int64_t()));
        break;
    case 6:
        value = Variant::ofUI8(number(std::uint64_t()));
        break;
    case 7:
        value = Variant::ofNullBstr();
        numeric = false;
        break;
    default:
        value = Variant::ofBstr(korr::String::FromUTF8(payload.data(), payload.size()));
        numeric = false;
        break;
    }
    const korr::automation::TabDesignation which = korr::automation::tabDesignationOf(value);
    const bool isNull = value.vt == korr::automation::VT_NULL;
    fuzzwx::require((which.kind == Kind::Current) == isNull);
    fuzzwx::require((which.kind == Kind::Index) == numeric);
    if (which.kind != Kind::Text)
        fuzzwx::require(which.text.empty());
}

void windowId(const korr::String& text)
{
    const std::optional<std::int32_t> id = korr::automation::windowIdOfText(text);
    if (!id)
        return;
    const std::optional<std::int32_t> again =
        korr::automation::windowIdOfText(korr::String(std::to_string(*id)));
    fuzzwx::require(again && *again == *id);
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
    switch (selector % 5) {
    case 0:
        identity(rest);
        break;
    case 1:
        keys(text, std::uint8_t(selector / 5));
        break;
    case 2:
        memento(text);
        break;
    case 3:
        tab(rest);
        break;
    default:
        windowId(text);
        break;
    }
    return 0;
}
