#pragma once
// vellora::EcuDefExtension: what a definition extension ("*edx" file, the
// extended JSON dialect) adds to an ECU definition: the connector pinout, the
// ECU's input and output resources, the option filters that say which options
// select them, system constants, functions and function templates.
//
// A calibration makes one extension and parses every source of the
// definition and then of the calibration into it (parseText); elements merge
// by id across sources and includes. Every message goes to `messages()`,
// whose ok flag turns false at the first message with a non-zero code; a
// message ends the file it arose in, never the including file. Unknown pin
// directions and wire patterns, and a template id with a bad "$" sequence,
// raise korr::Exception out of parseText.
//
// Includes are loaded through a file-loading hook (from disk by default). An
// include that is already being read (a file including itself or one of its
// includers) is refused with a message instead of being read again. The
// file format itself is read by EcuDefExtensionReader (its own header), one
// reader per file.
//
// Built on one thread, then shared read-only; nothing here locks.
#include "core/foundation/base/String.h"
#include "core/foundation/parsers/ParseError.h"
#include "core/foundation/parsers/ParseSource.h"
#include "ecu/objects/extensions/NamePattern.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace vellora {

class EcuObject;

class EcuDefExtension : public std::enable_shared_from_this<EcuDefExtension>
{
public:
    // ---- Enumerations (their texts compare without regard to case) ----
    enum class PinDirection : int
    {
        Input = 0,       // "I"
        Output = 1,      // "O"
        InputOutput = 2, // "IO"
        Unset = 3,
    };
    enum class WirePattern : int
    {
        Solid = 0,        // "solid", "S"
        Diagonal = 1,     // "diagonal", "D"
        Transverse = 2,   // "transverse", "T"
        Longitudinal = 3, // "longitudinal", "L"
        Line = 4,         // "line"
    };
    enum class PinShape : int
    {
        None = 0,
        Rect = 1,      // "rect"
        RoundRect = 2, // "round_rect"
        Circle = 3,    // "circle"
    };

    // ---- Values ----
    struct Point
    {
        double x = 0.0;
        double y = 0.0;
    };
    struct Size
    {
        double width = 0.0;
        double height = 0.0;
    };
    // An expression text with the location of its value token.
    struct SourceExpression
    {
        std::string text;
        korr::parsers::Location location;
    };

    // ---- Functions, templates, constants, filters ----
    struct SystemConstant // merged by text "id"
    {
        std::string id;    // "id"
        std::string value; // "value"
    };
    struct Exclusions // "exclude"
    {
        std::vector<std::string> options;   // "options"
        std::vector<std::string> tables;    // "tables"
        std::vector<std::string> maps;      // "maps"
        std::vector<std::string> channels;  // "channels"
        std::vector<std::string> objects;   // "objects"
        std::vector<std::string> functions; // "functions"
    };
    struct EnableIf // "enable_if"
    {
        SourceExpression expr; // "expr"
        std::string option;    // "option"
        Exclusions exclude;    // "exclude"
    };
    struct Function // merged by text "id"
    {
        std::string id;                     // "id"
        std::string name;                   // "name"
        std::string comment;                // "comment"
        std::string help;                   // "help"
        EnableIf enableIf;                  // "enable_if"
        std::vector<std::string> options;   // "options"
        std::vector<std::string> tables;    // "tables"
        std::vector<std::string> maps;      // "maps"
        std::vector<std::string> channels;  // "channels"
        std::vector<std::string> objects;   // "objects"
        std::vector<std::string> inputs;    // "inputs"
        std::vector<std::string> outputs;   // "outputs"
        std::vector<std::string> locals;    // "locals"
        std::vector<std::string> functions; // "functions": child function ids
    };
    struct FunctionTemplate // merged by text "id"
    {
        std::string id; // the body's id (a name pattern), copied after reading
        // wildcardToRegex(id) compiled; null when it could not be compiled.
        std::shared_ptr<const re2::RE2> pattern;
        Function body;
    };
    // Which options select one kind of resource, by name pattern.
    class OptionFilter
    {
    public:
        std::vector<korr::String> include; // "<kind>"
        std::vector<korr::String> exclude; // "<kind>_exclude"

        // Excluded names first, then included names, then the names of the
        // other objects at the object's ECU location.
        bool matches(const EcuObject& object) const;
        // Forgets the compiled sets (after every source).
        void discardSets();

    private:
        bool matchesAny(const EcuObject& object, const NamePatternSet& set) const;
        void compile() const;

        mutable std::optional<NamePatternSet> includeSet_;
        mutable std::optional<NamePatternSet> excludeSet_;
    };

    // ---- Pinout ----
    struct Connector;
    struct ConnectorSection;

    struct Wire
    {
        // "colour": red in the low byte, then green, blue, alpha.
        std::vector<std::uint32_t> colours;
        std::vector<std::int32_t> widths;         // "widths"
        WirePattern pattern = WirePattern::Solid; // "pattern"
        std::string text;                         // "text"
    };
    struct UsedIf
    {
        std::string func;      // "func"
        SourceExpression expr; // "expr"
        std::string option;    // "option"
    };
    struct DiagramItem // always appended
    {
        std::string id;                  // "id"
        PinShape shape = PinShape::None; // "shape"
        double radius = 0.0;             // "radius"
        double strokeWidth = 0.0;        // "stroke_width"
        bool fill = false;               // "fill"
        Point pos;                       // "pos"
        Size size;                       // "size"
        std::string comment;             // "comment"
    };
    struct Pin // merged by text "id" within its section
    {
        std::weak_ptr<ConnectorSection> section;
        std::string id;                         // "id"
        std::string func;                       // "func"
        PinDirection dir = PinDirection::Unset; // "dir"
        std::optional<std::int32_t> pwm;        // "pwm"
        std::optional<std::int32_t> outPin;     // "out_pin"
        std::optional<std::int32_t> swt;        // "swt"
        std::optional<std::int32_t> a2d;        // "a2d"
        std::optional<std::int32_t> timer;      // "timer"
        std::int32_t pullup = 0;                // "pullup" as a number: ohms, < 0 pull-down
        std::string pullupExpr;                 // "pullup" as a text: a formula
        std::string mux;                        // "mux"
        Point pos;                              // "pos"
        Size size;                              // "size"
        PinShape shape = PinShape::None;        // "shape"
        std::string comment;                    // "comment"
        Wire wire;                              // "wire"
        std::vector<UsedIf> usedIf;             // "used_if"

        // "A2D A05, Switch S2" and "A05, S2"; built once, on first use.
        const korr::String& functionText() const;
        const korr::String& shortFunctionText() const;

    private:
        mutable korr::String shortFunctionText_;
        mutable korr::String functionText_;
    };
    struct ConnectorSection // merged by text "id" within its connector
    {
        std::weak_ptr<Connector> connector;
        std::string id;                         // "id"
        Point pos;                              // "pos"
        Point pinOffset;                        // "pin_offset"
        Size size;                              // "size"
        std::string comment;                    // "comment"
        std::vector<std::shared_ptr<Pin>> pins; // "pins"
        std::vector<DiagramItem> diagram;       // "diagram"
    };
    struct Connector // merged by text "id"
    {
        std::string id;                                          // "id"
        std::string part;                                        // "part"
        std::string comment;                                     // "comment"
        Point pos;                                               // "pos"
        Size size;                                               // "size"
        std::vector<std::shared_ptr<ConnectorSection>> sections; // "sections"
    };
    struct DefaultPin // "default_pin"
    {
        Size size{1.0, 1.0};               // "size"
        PinShape shape = PinShape::Circle; // "shape"
    };

    // ---- Resources ----
    struct Timer // merged by integer "id"
    {
        std::int32_t id = 0;
        std::int32_t tcAlias = 0;          // "tc_alias": another timer number
        bool valid = true;                 // "valid"
        std::string name;                  // "name"
        std::string comment;               // "comment"
        std::vector<std::string> channels; // "channels"
    };
    struct Switch // merged by integer "id"
    {
        std::int32_t id = 0;
        bool valid = true;   // "valid"
        std::string channel; // "channel"
        std::string comment; // "comment"
    };
    struct A2D // merged by integer "id"
    {
        std::int32_t id = 0;
        std::string channel;     // "channel"
        std::string name;        // "name"
        std::int32_t pullup = 0; // "pullup"
        std::string pullupExpr;  // shared from a pin only
        std::string comment;     // "comment"
    };
    struct PWM // merged by integer "id"
    {
        std::int32_t id = 0;
        std::optional<std::int32_t> outPin; // "out_pin"
        std::string comment;                // "comment"
    };

    // Loads an include: fills `bytes` and answers ErrorCode::None, or answers
    // the code of the failure (FailedToOpenFile, FailedToReadFile).
    using FileLoader = std::function<korr::parsers::ErrorCode(const std::string& pathUtf8,
                                                              std::vector<char>& bytes)>;
    // Includes nest at most this deep (the root counts as one).
    static constexpr std::size_t kMaxIncludeDepth = 256;

    static std::shared_ptr<EcuDefExtension> create();
    EcuDefExtension(const EcuDefExtension&) = delete;
    EcuDefExtension& operator=(const EcuDefExtension&) = delete;
    ~EcuDefExtension();

    // Replaces the include loader (tests and fuzzing serve files from memory).
    void setFileLoader(FileLoader loader);
    // Reads one source from memory (UTF-8) under its name (a path or a bare
    // file name); answers the messages' ok flag after the source.
    bool parseText(const korr::String& sourceName, std::string_view text);

    // Enters a named value as a system constant: an equal id gets the new
    // value, another id is appended (the calibration's own constants reach
    // the extension this way).
    void addValue(const std::string& name, const std::string& valueText);

    // ---- Read access ----
    const std::set<std::string>& ecuFamilies() const { return ecuFamilies_; }
    const std::vector<std::shared_ptr<Connector>>& connectors() const { return connectors_; }
    const DefaultPin& defaultPin() const { return defaultPin_; }
    const std::vector<std::shared_ptr<Timer>>& timers() const { return timers_; }
    const std::vector<std::shared_ptr<Switch>>& switches() const { return switches_; }
    const std::vector<std::shared_ptr<A2D>>& a2ds() const { return a2ds_; }
    const std::vector<std::shared_ptr<PWM>>& pwms() const { return pwms_; }
    const std::vector<std::shared_ptr<SystemConstant>>& systemConstants() const
    {
        return systemConstants_;
    }
    const OptionFilter& switchInputs() const { return switchInputs_; }
    const OptionFilter& a2dOptions() const { return a2dOptions_; }
    const OptionFilter& pwmOptions() const { return pwmOptions_; }
    const OptionFilter& outPinOptions() const { return outPinOptions_; }
    const OptionFilter& timerOptions() const { return timerOptions_; }
    const std::vector<std::shared_ptr<Function>>& functions() const { return functions_; }
    const std::vector<std::shared_ptr<FunctionTemplate>>& functionTemplates() const
    {
        return functionTemplates_;
    }
    const std::vector<std::shared_ptr<Function>>& allFunctions() const { return allFunctions_; }
    // One registry per file read (the root texts and every include), kept so
    // that message locations stay valid.
    const std::vector<std::shared_ptr<korr::parsers::SourceFiles>>& sourceFiles() const
    {
        return sourceFiles_;
    }
    korr::parsers::ListReporter& messages() { return messages_; }
    const korr::parsers::ListReporter& messages() const { return messages_; }
    const std::vector<korr::String>& includeStack() const { return includeStack_; }
    const std::vector<korr::String>& includedFiles() const { return includedFiles_; }

    // ---- Finders ----
    std::shared_ptr<A2D> findA2D(std::int32_t id) const;
    std::shared_ptr<Pin> findPinByA2D(std::int32_t n) const;
    std::shared_ptr<Pin> findPinBySwitch(std::int32_t n) const;
    std::shared_ptr<Pin> findPinByPwm(std::int32_t n) const;
    std::shared_ptr<Pin> findPinByOutPin(std::int32_t n) const;

    // ---- Option tests (the option filters) ----
    bool isSwitchInputOption(const EcuObject& object) const;
    bool isA2dOption(const EcuObject& object) const;
    bool isPwmOption(const EcuObject& object) const;
    bool isOutPinOption(const EcuObject& object) const;
    bool isTimerOption(const EcuObject& object) const;

    // ---- Templates ----
    // Generates the functions named by child ids that a template matches;
    // runs after every source.
    void instantiateTemplates();
    // The function a template makes for an id, or null when the id does not
    // match the template's regular expression.
    std::shared_ptr<Function> instantiateTemplate(const FunctionTemplate& functionTemplate,
                                                  const std::string& id);
    // The capture groups of the last template match (group 0 the whole id)
    // and whether it matched.
    const std::vector<std::string>& templateMatch() const { return templateMatch_; }
    bool templateMatched() const { return templateMatched_; }

    // The direction a pin without one takes from its resources.
    static void deriveDirection(Pin& pin);
    // Shares the pull-up between a pin and the A2D entry of its input.
    void sharePullup(Pin& pin) const;

    // Texts of the enumerations (without regard to case); the direction and
    // the pattern raise korr::Exception for an unknown text, the shape
    // answers none.
    static PinDirection pinDirectionFromText(std::string_view text);
    static WirePattern wirePatternFromText(std::string_view text);
    static std::optional<PinShape> pinShapeFromText(std::string_view text);

private:
    friend class EcuDefExtensionReader;

    EcuDefExtension();

    bool parseSource(const korr::String& name, std::string_view bytes);
    void addInclude(const std::string& entry, const korr::parsers::Location& location);
    void openInclude(const korr::String& path, const korr::parsers::Location& location);
    void finishLoad();
    void report(korr::parsers::ErrorCode code, const std::string& message,
                const korr::parsers::Location& location);

    std::set<std::string> ecuFamilies_;
    std::vector<std::shared_ptr<Connector>> connectors_;
    DefaultPin defaultPin_;
    std::vector<std::shared_ptr<Timer>> timers_;
    std::vector<std::shared_ptr<Switch>> switches_;
    std::vector<std::shared_ptr<A2D>> a2ds_;
    std::vector<std::shared_ptr<PWM>> pwms_;
    std::vector<std::shared_ptr<SystemConstant>> systemConstants_;
    OptionFilter switchInputs_;
    OptionFilter a2dOptions_;
    OptionFilter pwmOptions_;
    OptionFilter outPinOptions_;
    OptionFilter timerOptions_;
    std::vector<std::shared_ptr<Function>> functions_;
    std::vector<std::shared_ptr<FunctionTemplate>> functionTemplates_;
    std::vector<std::shared_ptr<Function>> allFunctions_;
    std::vector<std::string> templateMatch_;
    bool templateMatched_ = false;
    std::vector<std::shared_ptr<korr::parsers::SourceFiles>> sourceFiles_;
    korr::parsers::ListReporter messages_;
    std::vector<korr::String> includeStack_;
    std::vector<korr::String> includedFiles_;
    FileLoader loader_;
};

} // namespace vellora
