/*
 * Turns the pin_config text of an ECU definition into lists of output options, pins, conditions
 * and functions, then answers from them which option holds which pin and builds an HTML summary.
 * parse() has to run first, because usage() and summaryHtml() work on the lists it fills and read
 * the options' present values from the calibration on each call. The lists hold plain pointers
 * obtained from the definition and do not keep it alive, so they must be parsed again when the
 * definition is replaced. Per-output options are found by joining a pin's base text with a suffix,
 * which is why the blank at the end of the base matters.
 */
#include "app/mediator/windows/OutputPinConfig.h"

#include "core/foundation/base/StringToNumber.h"
#include "core/foundation/xml/Dom.h"
#include "core/foundation/xml/XmlText.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Option.h"
#include "ecu/values/Var.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace txcore {

using korr::String;
using vellora::MetaObject;

namespace {

// Bounds the table of usage(): the highest pin number accepted needs index 65535, so the table
// never grows beyond 65536 entries.
constexpr int kMaxPin = 65535;

const char* const kTooMany = "Too many elements in <pin_config>";

// An empty name, as from a missing attribute, gives null without a lookup. Callers treat null as
// "not there" and go on.
MetaObject* findOption(const vellora::Vdf& definition, const String& name)
{
    return name.empty() ? nullptr : definition.findOption(name, true, false);
}

// A missing option reads as 0.0, the same as one that is switched off, so callers need no separate
// case for it.
double scaledOf(MetaObject* option, vellora::ICalibration* calibration)
{
    return option ? option->readScaled(vellora::SiteIndex{}, calibration).toDouble() : 0.0;
}

// The pin an output option's raw value selects, plus one (0: none).
int assignedPinPlusOne(MetaObject* option, vellora::ICalibration* calibration)
{
    // The sign is dropped, so -3 selects the same pin as 3. The test below is written as a negated
    // ">=" so that NaN, which fails every comparison, also ends as "none".
    const double raw = std::fabs(option->readRaw(vellora::SiteIndex{}, calibration).toDouble());
    if (!(raw >= 1.0))
        return 0;
    // The limit comes before the conversion because converting a double that is out of range to an
    // integer is undefined. Fractions are cut: raw 3.7 gives 3, which is pin 2, and raw 70000
    // gives 65535, which is pin 65534.
    return int(std::uint16_t(std::min(raw, 65535.0)));
}

// Used on each name, value and unit as it is added to the summary. Finished pieces already contain
// markup and must not go through here again.
String escaped(const String& text)
{
    return korr::XmlWriterOptions::escape(text, true, false);
}

// The element's child elements called `name`.
template <class Visit>
bool forEachChild(const korr::DomElement& parent, const char* name, Visit visit)
{
    // Counts only elements with the wanted name; text nodes and other elements cost nothing. The
    // limit holds for one call, so each list, and the options of each function, has its own.
    std::size_t count = 0;
    const String wanted(name);
    for (korr::DomNode* node = parent.firstChild(); node; node = node->nextSibling()) {
        korr::DomElement* element = node->asElement();
        if (!element || element->name() != wanted)
            continue;
        // Element 4097 ends the walk with false, but the first 4096 have been visited by then and
        // what they added stays in the lists.
        if (++count > OutputPinConfig::kMaxElements)
            return false;
        visit(*element);
    }
    return true;
}

} // namespace

// Also drops the pins' userName texts, which parse() does not fill in again.
void OutputPinConfig::clear()
{
    outputOptions.clear();
    pins.clear();
    conditions.clear();
    functions.clear();
    watched.clear();
}

// All required elements are looked up before any list is filled, so a text with a missing section
// leaves every list empty. After that the order is options, pins, alternates, functions, and an
// error in one list leaves the later ones unread.
String OutputPinConfig::parse(const String& xml, const vellora::Vdf& definition)
{
    // Comes before the XML is read, so a text that cannot be parsed also removes the result of an
    // earlier one.
    clear();
    korr::Dom dom;
    const korr::XmlParseResult read = dom.parse(xml);
    if (!read)
        return String("XML error at line %0, column %1")
            .arg(String(std::to_string(read.line)))
            .arg(String(std::to_string(read.column)));
    korr::DomElement* root = dom.rootElement();
    if (!root || root->name() != String("pin_config"))
        return String("Missing <pin_config> element at root");
    korr::DomElement* outputs = root->findChild(String("outputs"));
    if (!outputs)
        return String("Missing <pin_config><outputs> element");
    korr::DomElement* functionList = root->findChild(String("functions"));
    if (!functionList)
        return String("Missing <pin_config><functions> element");
    korr::DomElement* altList = outputs->findChild(String("alt_func"));
    if (!altList)
        return String("Missing <pin_config><outputs><alt_func> element");
    korr::DomElement* pinList = outputs->findChild(String("pins"));
    if (!pinList)
        return String("Missing <pin_config><outputs><pins> element");
    korr::DomElement* options = outputs->findChild(String("options"));
    if (!options)
        return String("Missing <pin_config><outputs><options> element");

    if (!forEachChild(*options, "option", [&](const korr::DomElement& e) {
            if (MetaObject* found = findOption(definition, e.attribute(String("name")))) {
                outputOptions.push_back(found);
                watched.push_back(found);
            }
        }))
        return String(kTooMany);

    // Besides naming options one by one, the text can name a whole enumeration; each option of the
    // definition that uses it then becomes an output option.
    const String list = options->attribute(String("option_list"));
    if (!list.empty()) {
        vellora::Enumeration* chosen = nullptr;
        for (int i = 0; i < definition.enumerationCount() && !chosen; ++i)
            if (vellora::Enumeration* e = definition.enumerationAt(i); e && e->name() == list)
                chosen = e;
        // The name has priority and a decimal index is only the fallback: "2" picks an enumeration
        // named "2" if there is one, otherwise the one at index 2. If neither fits, no options are
        // added and no error is reported.
        if (!chosen) {
            bool ok = false;
            const int index = list.toInt(&ok, 10);
            if (ok && index >= 0 && index < definition.enumerationCount())
                chosen = definition.enumerationAt(index);
        }
        // An option already listed by name is not added again; a second entry would make the
        // summary count it twice on its pin and report a conflict.
        for (int i = 0; chosen && i < definition.optionCount(); ++i) {
            vellora::Option* option = definition.optionAt(i);
            if (option && option->enumeration() == chosen &&
                std::find(outputOptions.begin(), outputOptions.end(), option) ==
                    outputOptions.end())
                outputOptions.push_back(option);
        }
    }

    // The visitor cannot stop the walk, so it stores the first error here and returns early for
    // the remaining elements. An overlong list is reported as such even if an error was stored
    // before.
    String error;
    if (!forEachChild(*pinList, "pin", [&](const korr::DomElement& e) {
            if (!error.empty())
                return;
            Pin pin;
            pin.base = e.attribute(String("base"));
            if (pin.base.empty()) {
                error = String("pin elemenets must have a 'base' attribute.");
                return;
            }
            pin.name = e.attribute(String("name"));
            if (pin.name.empty())
                pin.name = pin.base;
            // Appended only after the name has taken over the base, so the displayed name has no
            // blank at its end. Base "Out 1" becomes "Out 1 ", and the suffix "Alt" then gives the
            // option name "Out 1 Alt".
            pin.base = pin.base + String(" ");
            bool ok = false;
            pin.pin = e.attribute(String("pin")).toInt(&ok, 10);
            // A number beyond the usage table's 16-bit range is no pin.
            if (!ok || pin.pin > kMaxPin) {
                error = String("Invalid pin attribute for pin '%1'").arg(pin.base);
                return;
            }
            if (MetaObject* off = findOption(definition, e.attribute(String("option_off")))) {
                pin.optionOff = off;
                watched.push_back(off);
            }
            pins.push_back(std::move(pin));
        }))
        return String(kTooMany);
    if (!error.empty())
        return error;

    if (!forEachChild(*altList, "alt", [&](const korr::DomElement& e) {
            if (!error.empty())
                return;
            Condition condition;
            condition.base = e.attribute(String("base"));
            if (condition.base.empty()) {
                error = String("alt elements must have a 'base' attribute.");
                return;
            }
            // The base keeps its blanks because it is used as a suffix in option names; only the
            // name derived from it for display is trimmed.
            condition.name = e.attribute(String("name"));
            if (condition.name.empty())
                condition.name = condition.base.trimmed();
            const String hi = e.attribute(String("hi"));
            bool ok = false;
            const bool value = korr::parseBool(hi, &ok);
            // Only a value that parses as false selects "<". An empty or unreadable attribute
            // counts as true.
            condition.defaultHi = hi.empty() || !ok || value;
            conditions.push_back(std::move(condition));
        }))
        return String(kTooMany);
    if (!error.empty())
        return error;

    if (!forEachChild(*functionList, "function", [&](const korr::DomElement& e) {
            if (!error.empty())
                return;
            Function function;
            function.name = e.attribute(String("name"));
            if (function.name.empty()) {
                error = String("function elements must have a 'name' attribute.");
                return;
            }
            function.optionPostfix = e.attribute(String("option_postfix"));
            if (function.optionPostfix.empty()) {
                error = String("function elements must have an 'option_postfix' attribute.");
                return;
            }
            // An overrun here sets the error, but the function is still added with the options
            // found so far.
            if (!forEachChild(e, "option", [&](const korr::DomElement& o) {
                    if (MetaObject* found = findOption(definition, o.attribute(String("name"))))
                        function.options.push_back(found);
                }))
                error = String(kTooMany);
            functions.push_back(std::move(function));
        }))
        return String(kTooMany);
    return error;
}

// The table is indexed by pin number, not by position in the list of pins. When several options
// claim one pin the last one written stays, so this result cannot show conflicts; summaryHtml()
// counts them.
std::vector<MetaObject*> OutputPinConfig::usage(vellora::ICalibration* calibration) const
{
    std::vector<MetaObject*> table(pins.size(), nullptr);
    for (MetaObject* option : outputOptions) {
        const int n = assignedPinPlusOne(option, calibration);
        if (n == 0)
            continue;
        // With two pins and an option of raw value 5, the table grows from 2 to 5 entries and the
        // option goes to index 4.
        if (table.size() < std::size_t(n))
            table.resize(std::size_t(n), nullptr);
        table[std::size_t(n - 1)] = option;
    }
    // Runs after the output options, so a non-zero off option replaces whatever they put on its
    // pin. A negative number is skipped because it would turn into a huge index.
    for (const Pin& pin : pins) {
        if (!pin.optionOff || pin.pin < 0)
            continue;
        if (table.size() < std::size_t(pin.pin) + 1)
            table.resize(std::size_t(pin.pin) + 1, nullptr);
        if (scaledOf(pin.optionOff, calibration) != 0.0)
            table[std::size_t(pin.pin)] = pin.optionOff;
    }
    return table;
}

// Returns plain text, for example "Pump (Out 1)"; a caller that puts it into HTML has to escape
// it.
String OutputPinConfig::displayText(const Pin& pin)
{
    if (pin.userName.empty())
        return pin.name;
    return pin.userName + String(" (") + pin.name + String(")");
}

String OutputPinConfig::usedByText(const MetaObject* option)
{
    return option ? String("Used by '%0'").arg(option->name()) : String();
}

String OutputPinConfig::summaryHtml(const vellora::Vdf& definition,
                                    vellora::ICalibration* calibration) const
{
    String html(
        "<html><head><style type=\"text/css\">*{font-family:sans-serif;}</style></head><body>"
        "<h2>Output Pin Configuration</h2>"
        "<table border=\"0\" cellspacing=\"5\" width=\"100%\">"
        "<thead><tr bgcolor=\"#EEEEEE\"><td>Pin</td><td>Name</td><td>Function</td>"
        "<td>Conditions</td></tr></thead>");
    const auto nonZero = [calibration](MetaObject* option) {
        return option && scaledOf(option, calibration) != 0.0;
    };
    int rows = 0;
    for (const Pin& pin : pins) {
        // The base already ends in a blank, so suffixes are given without a leading one.
        const auto find = [&](const String& suffix) {
            return findOption(definition, pin.base + suffix);
        };
        String function;
        // Counts the uses of this pin: the off option, each output option that selects it, and an
        // active alternate mode. Zero leaves the pin out of the table, and more than one marks a
        // conflict.
        int count = 0;
        if (nonZero(pin.optionOff)) {
            function = escaped(pin.optionOff->name());
            count = 1;
        }
        for (MetaObject* option : outputOptions) {
            // Both sides are pin plus one. The test for negative numbers is needed because pin -1
            // would give 0 and so match every option that selects no pin.
            if (assignedPinPlusOne(option, calibration) != pin.pin + 1 || pin.pin < 0)
                continue;
            if (count > 0)
                function = function + String("<br />");
            function = function + escaped(option->name());
            ++count;
        }
        // An active alternate mode counts as one use, however many functions are listed for it. An
        // output option on the same pin therefore makes two, and the row is marked as a conflict.
        const bool active = nonZero(find(String("Alt")));
        if (active) {
            ++count;
            function = function + String("<br />Active. ");
            MetaObject* sw = find(String("Switch"));
            if (sw && nonZero(find(String("AltSwt"))))
                function = function + String("Switch: ") +
                           escaped(sw->valueText(vellora::SiteIndex{}, calibration)) + String(" ");
            if (nonZero(find(String("Func Status")))) {
                String names;
                for (const Function& f : functions)
                    if (MetaObject* status = find(f.optionPostfix); nonZero(status))
                        names = names + (names.empty() ? String() : String(", ")) +
                                escaped(status->name());
                function = function + String("Function: ") + names;
            }
        }
        if (count == 0)
            continue;
        // Depends on the rows written, not on the pin's position, so the shading still alternates
        // when unused pins are left out.
        const bool odd = rows % 2 == 0;
        ++rows;
        if (count > 1) {
            function = function + String("<br />[Multiple Functions Conflict]");
            html = html +
                   String(odd ? "<tr bgcolor=\"#FFAAAA\"><td>" : "<tr bgcolor=\"#FFA2A2\"><td>");
        } else {
            html = html + String(odd ? "<tr><td>" : "<tr bgcolor=\"#F6F6F6\"><td>");
        }
        String conditionsText;
        if (active) {
            for (const Condition& c : conditions) {
                // The condition's base is the suffix here: pin base "Out 1 " and condition base
                // "RPM" give the threshold "Out 1 RPM" and the direction option "Out 1 RPM Hi".
                MetaObject* threshold = find(c.base);
                if (!threshold)
                    continue;
                MetaObject* hiOption = find(c.base + String(" Hi"));
                const bool hi = hiOption ? nonZero(hiOption) : c.defaultHi;
                // A lower bound at the threshold's own minimum excludes nothing, so it is not
                // listed: with minimum 0, ">= 0" is dropped while "< 0" stays.
                if (hi &&
                    scaledOf(threshold, calibration) == threshold->minimum(calibration).toDouble())
                    continue;
                if (!conditionsText.empty())
                    conditionsText = conditionsText + String("<br />");
                conditionsText = conditionsText + escaped(c.name) + String(" ") +
                                 String(hi ? "&gt;= " : "&lt; ") +
                                 escaped(threshold->valueText(vellora::SiteIndex{}, calibration)) +
                                 String(" ") + escaped(threshold->units(calibration));
            }
        }
        // The function and condition texts go in as they are because their parts were escaped when
        // they were added; the display text is still plain and is escaped here.
        html = html + String(std::to_string(pin.pin)) + String("</td><td>") +
               escaped(displayText(pin)) + String("</td><td>") + function + String("</td><td>") +
               conditionsText + String("</td></tr>");
    }
    html = html + String("</table>");
    if (rows == 0)
        html = html + String("No outputs have been configured.<br />");
    return html + String("</body></html>");
}

} // namespace txcore
