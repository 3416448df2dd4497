/*
 * Builds the HTML body that describes a loaded ECU definition, and the texts that go into it.
 * Facts are gathered first: the definition's own values are copied into the facts structure, which
 * the page builder then only reads. Rows appear only where their value exists, so an optional fact
 * left unset simply drops its line. Cell, heading and paragraph texts are escaped as they are
 * appended, so callers hand over raw text and must not escape it themselves.
 */
#include "app/installation/EcuInfoPage.h"

#include "app/installation/InstalledEcuModels.h"

#include "core/foundation/xml/XmlText.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/EcuString.h"

#include <algorithm>
#include <string>

namespace txcore {

namespace {

korr::String pageText(const std::string& text)
{
    return korr::String::fromUtf8(text);
}

// Identity members shown, with their labels, in this order.
constexpr std::pair<const char*, const char*> kIdentityRows[] = {
    {"Definition Type", "DefinitionType"},
    {"XCP Station ID", "XcpStationID"},
    {"EPK", "EPK"},
    {"URL", "URL"},
    {"ECU", "ECU"},
    {"POD", "POD"},
    {"Project Name", "ProjectName"},
    {"Project Version", "ProjectVersion"},
    {"Project ID", "ProjectLongID"},
    {"Module Name", "ModuleName"},
    {"Module Version", "ModuleVersion"},
    {"Module ID", "ModuleLongID"},
};

constexpr const char* kModelProperties[] = {
    "Simulink Model Version",
    "Simulink Coder Version",
    "Simulink Generated Date",
    "Simulink Validation Result",
};

// An identity member's text: a string as it is, anything else as JSON.
std::optional<korr::String> memberText(const vellora::EcuIdentity& identity, const char* key)
{
    // The first member with the key decides. A null, array or object value there counts as no
    // text, and the search does not go on to a later duplicate.
    for (const auto& member : identity.members()) {
        if (member.key != key)
            continue;
        if (member.value.isString())
            return pageText(member.value.string());
        if (member.value.isNumber() || member.value.isBool()) {
            // Serialising a one-member identity reuses the JSON formatting of numbers and
            // booleans. For {"POD":5} the first colon is at index 6 and the size is 9, so the
            // substring starts at 7 and takes 1 character, "5", leaving out the closing brace.
            const std::string json = vellora::EcuIdentity(vellora::EcuIdentity::Members{member})
                                         .toJson();
            // {"key":value}
            const std::size_t colon = json.find(':');
            if (colon != std::string::npos && json.size() > colon + 2)
                return pageText(json.substr(colon + 1, json.size() - colon - 2));
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// Names left out of the generic string rows. "CoPro Version" has its own row in the page, fed from
// the facts, and would otherwise be able to appear twice.
bool hiddenString(const korr::String& name)
{
    return name == "CoPro Version" || name == "SERIAL_OEM" || name == "UNIQUE_ID";
}

} // namespace

korr::String EcuInfoHtml::escape(const korr::String& text)
{
    return korr::XmlWriterOptions::escape(text, true, false);
}

void EcuInfoHtml::addHeading(const korr::String& text)
{
    text_ += "<h3>";
    text_ += escape(text);
    text_ += "</h3>";
}

void EcuInfoHtml::addRow(const std::vector<korr::String>& cells)
{
    text_ += "<tr>\n";
    for (const korr::String& cell : cells) {
        text_ += "<td>";
        text_ += escape(cell);
        text_ += "</td>";
    }
    text_ += "\n</tr>\n";
}

void EcuInfoHtml::addParagraph(const korr::String& text)
{
    text_ += "<p>";
    text_ += escape(text);
    text_ += "</p>";
}

// Reads up to four bytes with the most significant first and ignores the rest: 00 01 02 03 gives
// "66051". Fewer bytes give a smaller number, and an empty vector gives "0".
korr::String serialNumberText(const std::vector<std::uint8_t>& bytes)
{
    std::uint32_t value = 0;
    const std::size_t n = std::min<std::size_t>(bytes.size(), 4);
    for (std::size_t i = 0; i < n; ++i)
        value = (value << 8) | bytes[i];
    return korr::String(std::to_string(value));
}

void addDefinitionFacts(EcuInfoFacts& facts)
{
    const vellora::Vdf* vdf = facts.definition;
    if (!vdf)
        return;
    // Without a product object the optional stays as it was, and an unset one suppresses the row.
    if (vellora::EcuObject* product = vdf->productIdObject())
        facts.productId = product->getText(0, facts.calibration);
    facts.compilationDate = installedDateText(vdf->compilationTime);
    for (std::vector<korr::String>& row : vdf->properties()) {
        // The name is copied out before the row is moved. The stored row therefore still starts
        // with the name, and its value sits at index 1, where the page builder looks for it.
        korr::String name = row.front();
        facts.properties.emplace_back(std::move(name), std::move(row));
    }
}

// Each byte becomes the character of the same code, with no UTF-8 decoding. The text ends at the
// first zero byte or at the end of the vector, so a name that fills the whole buffer needs no
// terminator.
korr::String calibrationNameText(const std::vector<std::uint8_t>& bytes)
{
    std::wstring text;
    for (std::uint8_t b : bytes) {
        if (b == 0)
            break;
        text += static_cast<wchar_t>(b);
    }
    return korr::String::fromRange(text.data(), text.data() + text.size());
}

korr::String ecuInfoBody(const EcuInfoFacts& facts)
{
    EcuInfoHtml page;
    page.addHeading("ECU Information");
    const vellora::Vdf* vdf = facts.definition;
    // Everything below dereferences the definition, so the page ends here without one.
    if (!vdf) {
        page.addParagraph("No ECU definition file loaded");
        return page.text();
    }
    const vellora::EcuIdentity& identity = vdf->identity();
    page.openTable();
    page.addRow({"ECU Definition:", identity.displayNameOrUnknown()});
    // A known ECU identity that does not match the loaded definition means a base definition is in
    // use; both rows then appear together.
    if (facts.ecuIdentity && !vellora::EcuIdentity::matches(*facts.ecuIdentity, identity)) {
        page.addRow({"ECU Identity:", facts.ecuIdentity->displayNameOrUnknown()});
        page.addRow({"Using Base ECU Definition:", "Yes"});
    }
    if (vdf->serialNumberObject())
        page.addRow({"ECU Serial Number:", facts.serialText});
    if (facts.productId)
        page.addRow({facts.productIdLabel, *facts.productId});
    for (const auto& [label, key] : kIdentityRows)
        if (auto text = memberText(identity, key))
            page.addRow({korr::String(label) + ":", *text});
    if (!vdf->isFromA2l && !facts.compilationDate.empty())
        page.addRow({"ECU Definition Compilation Date:", facts.compilationDate});
    if (!facts.coProVersion.empty())
        page.addRow({"CoPro Version:", facts.coProVersion});
    for (int i = 0; i < vdf->ecuStringCount(); ++i) {
        const vellora::EcuString* string = vdf->ecuStringAt(i);
        if (!string || hiddenString(string->name()))
            continue;
        page.addRow({string->name() + ":", string->value(facts.calibration)});
    }
    if (facts.calibrationName)
        page.addRow({"Calibration Name:", *facts.calibrationName});
    page.closeTable();
    if (!vdf->description.empty())
        page.addParagraph(vdf->description);
    if (auto build = identity.stringValue("ModelBuildID")) {
        page.addHeading("Simulink Model");
        page.openTable();
        page.addRow({"Build ID:", pageText(*build)});
        // The outer loop runs over the wanted names, so the rows keep that table's order whatever
        // the order of the properties. The first property with a value wins; one holding just its
        // name is passed over.
        for (const char* name : kModelProperties) {
            for (const auto& [property, parts] : facts.properties) {
                if (property != name || parts.size() < 2)
                    continue;
                // Drops the nine characters of "Simulink ", so "Simulink Model Version" is
                // labelled "Model Version:".
                page.addRow({korr::String(property.Mid(9)) + ":", parts[1]});
                break;
            }
        }
        std::vector<std::pair<std::string, std::string>> versions;
        for (const auto& member : identity.members()) {
            if (member.key != "ModelVersion" || !member.value.isArray())
                continue;
            for (const auto& element : member.value.elements()) {
                if (!element.isObject())
                    continue;
                // An element counts only when both "n" and "v" are present and are strings; others
                // are skipped without affecting the rest.
                auto n = element.find("n");
                auto v = element.find("v");
                if (n != element.members().end() && v != element.members().end() &&
                    n->value.isString() && v->value.isString())
                    versions.emplace_back(n->value.string(), v->value.string());
            }
            break;
        }
        // Sorted by name alone; the stable sort keeps entries with equal names in their identity
        // order.
        std::stable_sort(versions.begin(), versions.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [n, v] : versions)
            page.addRow({pageText(n), pageText(v)});
        page.closeTable();
    }
    return page.text();
}

} // namespace txcore
