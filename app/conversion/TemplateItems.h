#pragma once
// The reads and writes of single items of a conversion template, shared by
// the executor (ConversionTemplate) and the builder's document
// (ConvTemplate), so a file means one thing to both: definition identities,
// embedded definitions, fixed raw values and texts.
//
// Texts (names, description, function text) hold at most kTemplateTextLimit
// characters, as the file's readers have always taken them: a longer text is
// cut to that length when it is written and when it is read. Nothing here
// throws on a damaged file; a missing or malformed value reads as absent.
// Main thread, like the session the items belong to.
#include "app/conversion/ConversionTemplate.h"
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/values/Var.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace korr {
class ISettings;
}
namespace vellora {
class Vdf;
}

namespace txcore {

// The text value `vid`, cut to the limit; none when the item lacks it.
std::optional<korr::String> templateText(Zephrin5::Item item, std::uint16_t vid);
// Writes the text (cut to the limit) as UTF-16; false when the library refuses.
bool setTemplateText(Zephrin5::Item item, std::uint16_t vid, const korr::String& text);

// The identity of a definition item: the JSON of 1135 when it reads, else a
// legacy identity of the name (1002) and the five-byte version (1003).
vellora::EcuIdentity templateItemIdentity(Zephrin5::Item item);

// The definition embedded in a definition item (its kind 174 child); null
// when there is none or it does not decipher and read. A stated length never
// reaches past the bytes the item holds.
std::unique_ptr<vellora::Vdf> templateItemDefinition(Zephrin5::Item item,
                                                     const korr::ISettings* settings);

// The fixed raw value of a record or per-site item: 13502 with the type of
// 6056 (unsigned 16-bit when 6056 is missing), else 1089 as unsigned 16-bit;
// none without either or for a type that names no value.
std::optional<vellora::Var> templateRawValue(Zephrin5::Item item);
// Writes 1089 (the value as an integer, floating values truncated toward
// zero, cut to 16 bits), 6056 (its storage type code) and 13502 (the payload).
void setTemplateRawValue(Zephrin5::Item item, const vellora::Var& value);

} // namespace txcore
