#pragma once
// txcore::OutputPinConfig: what the output configuration reads of an ECU
// definition's "pin_config" text, without any window: the outputs with
// their pins, the alternate-mode conditions and the functions, the options
// that assign outputs, which pin each of those options uses, and the HTML
// summary of all outputs.
//
// The text is outside input (it comes with a definition file): it is read
// with the core DOM reader, every list is bounded (kMaxElements), pin numbers
// outside 0 to 65535 are refused with the invalid-pin message, and every name,
// value and unit put into the summary is escaped. Option names resolve
// through the definition; a name that resolves to nothing is skipped.
// Main thread only.
#include "core/foundation/base/String.h"

#include <cstddef>
#include <vector>

namespace vellora {
class ICalibration;
class MetaObject;
class Vdf;
} // namespace vellora

namespace txcore {

class OutputPinConfig
{
public:
    // The most elements of each kind one text may hold.
    static constexpr std::size_t kMaxElements = 4096;

    struct Pin
    {
        // With the blank appended.
        korr::String base;
        korr::String name;
        int pin = 0;
        vellora::MetaObject* optionOff = nullptr;
        korr::String userName;
    };
    struct Condition
    {
        korr::String base;
        korr::String name;
        // Without a Hi option: true ">=", false "<".
        bool defaultHi = true;
    };
    struct Function
    {
        korr::String name;
        korr::String optionPostfix;
        std::vector<vellora::MetaObject*> options;
    };

    // Reads the text against the definition: the empty text on success,
    // else the first error (the lists keep what was read before it).
    korr::String parse(const korr::String& xml, const vellora::Vdf& definition);

    // Entry n names the option that uses pin n (null: free); at least one
    // entry per output.
    std::vector<vellora::MetaObject*> usage(vellora::ICalibration* calibration) const;
    // The summary page of all outputs; `definition` resolves the per-output
    // options.
    korr::String summaryHtml(const vellora::Vdf& definition,
                             vellora::ICalibration* calibration) const;
    // The display text of an output: "user name (name)", or the name.
    static korr::String displayText(const Pin& pin);
    // "Used by '%0'" for the option, empty for none.
    static korr::String usedByText(const vellora::MetaObject* option);

    std::vector<vellora::MetaObject*> outputOptions;
    std::vector<Pin> pins;
    std::vector<Condition> conditions;
    std::vector<Function> functions;
    // The options whose changes concern the output list.
    std::vector<vellora::MetaObject*> watched;

private:
    void clear();
};

} // namespace txcore
