#pragma once
// The ECU information page without its window: the markup it is written
// in (EcuInfoHtml: headings and table rows, every inserted text escaped as
// XML text) and the page itself from what is known of the definition in
// use and of the connected ECU (EcuInfoFacts). Headless; main thread only
// (the definition's strings are read through the calibration).
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vellora {
class ICalibration;
class Vdf;
} // namespace vellora

namespace txcore {

class EcuInfoHtml
{
public:
    // "<h3>" text "</h3>".
    void addHeading(const korr::String& text);
    // "<tr>\n", "<td>" cell "</td>" for each cell, "\n</tr>\n".
    void addRow(const std::vector<korr::String>& cells);
    void openTable() { text_ += "<table>\n"; }
    void closeTable() { text_ += "</table>"; }
    // "<p>" text "</p>".
    void addParagraph(const korr::String& text);
    // The text as XML element content.
    static korr::String escape(const korr::String& text);

    const korr::String& text() const { return text_; }

private:
    korr::String text_;
};

// What the page shows besides the definition itself.
struct EcuInfoFacts
{
    // The definition in use, or none.
    const vellora::Vdf* definition = nullptr;
    // The image its strings are read from (none: the definition's own).
    vellora::ICalibration* calibration = nullptr;
    // The connected ECU's identity; none when not connected.
    std::optional<vellora::EcuIdentity> ecuIdentity;
    // "{Not Connected}", "{Reading from ECU...}" or the number read.
    korr::String serialText;
    // The co-processor version the ECU reported; empty when none.
    korr::String coProVersion;
    // The product ID object's value text and the calibration name, when the
    // definition has them.
    std::optional<korr::String> productId;
    korr::String productIdLabel = "ECU Product ID:";
    std::optional<korr::String> calibrationName;
    // The compilation date of a definition not made from an A2L file; empty
    // when unknown.
    korr::String compilationDate;
    // Definition properties by name with their parts ("Simulink Model
    // Version" and the like).
    std::vector<std::pair<korr::String, std::vector<korr::String>>> properties;
};

// The serial number of the first four bytes (fewer when fewer were read),
// most significant first, as an unsigned decimal number.
korr::String serialNumberText(const std::vector<std::uint8_t>& bytes);

// Fills the facts the definition gives: the product ID (its object's value
// text, read through the facts' calibration), the compilation date and the
// properties. The calibration name comes from the ECU (the caller's read).
void addDefinitionFacts(EcuInfoFacts& facts);

// The calibration name of the bytes read: Latin-1 up to the first zero byte.
korr::String calibrationNameText(const std::vector<std::uint8_t>& bytes);

// The body of the page (without the html wrapper).
korr::String ecuInfoBody(const EcuInfoFacts& facts);

} // namespace txcore
