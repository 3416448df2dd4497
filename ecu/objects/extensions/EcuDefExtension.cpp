/*
 * Reads definition extension texts into one in-memory pinout, resource, option and function model,
 * and answers questions about it. parseText pushes the root name on the include stack and
 * parseSource runs a reader over the text; an include comes back through addInclude and
 * openInclude, which recurse into parseSource with the stack one entry deeper. When the root
 * itself has been read, finishLoad links the pins, shares pull-ups, makes functions from templates
 * and drops the compiled option sets. These steps need the complete lists, so they wait for the
 * root. Later, the option tests compile the name patterns on first use and keep them.
 */
#include "ecu/objects/extensions/EcuDefExtension.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/json/JsonxParser.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/extensions/EcuDefExtensionReader.h"
#include "ecu/objects/extensions/ExtensionFileSource.h"

#include <re2/re2.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <unordered_set>

// The regular-expression engine of function templates is RE2. Template ids
// come from extension files, and a raw "${...}" block puts any expression a
// file likes into the pattern; a backtracking engine (std::regex) takes
// exponential time and unbounded stack on such input. RE2 matches in linear
// time with bounded memory. It reads the part of the ECMAScript grammar that
// wildcardToRegex produces ("(\d+)", "(.*)", "(.+)", escaped characters)
// unchanged; a raw block that RE2 does not accept (back references,
// look-around) is reported like any other pattern that cannot be compiled.
// Patterns work on bytes (Latin-1 mode), as the narrow ECMAScript matcher
// does on UTF-8 text.

namespace vellora {

using korr::parsers::ErrorCode;
using korr::parsers::Location;

namespace ecu_def_extension_detail {

std::string tr(const char* text)
{
    return korr::translate(korr::String(text)).toUtf8();
}

// Includes are named by extension texts, which travel inside calibration
// files: only a regular file up to the extension file bound is read.
korr::parsers::ErrorCode loadFromDisk(const std::string& path, std::vector<char>& bytes)
{
    // Reading goes through a string because the loader interface hands out a byte vector. A
    // failure of any kind becomes FailedToOpenFile, with the caller's vector left as it was.
    std::string content;
    if (!ExtensionFileSource::readBounded(korr::String::fromUtf8(path), content))
        return korr::parsers::ErrorCode::FailedToOpenFile;
    bytes.assign(content.begin(), content.end());
    return korr::parsers::ErrorCode::None;
}

// Only a leading slash makes a path absolute; the empty path is not absolute. addInclude uses this
// both for the entry and for the name of the file that holds it.
bool isAbsolutePath(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

// Works on the text alone and does not touch the disk, so it also suits names that a replaced
// loader serves from memory: "/a/b/../c.edx" becomes "/a/c.edx". Symbolic links are not followed.
std::string normalPath(const std::string& path)
{
    return std::filesystem::path(path).lexically_normal().string();
}

// Template instances made in one run at most, and the longest id a template
// is asked to make: templates may name children that grow with every level
// ("f$*" naming "f$1$1"), which without a bound would never end.
constexpr std::size_t kMaxTemplateInstances = 10000;
// Counted in bytes; an id of exactly 1024 still passes. With "$1" holding what follows the f, "fa"
// leads to "faa", then "faaaa"; the captured part doubles each time, so the eleventh id, 1025
// bytes long, is refused.
constexpr std::size_t kMaxInstanceIdLength = 1024;

} // namespace ecu_def_extension_detail

namespace edx = ecu_def_extension_detail;

EcuDefExtension::EcuDefExtension() : loader_(edx::loadFromDisk) {}
EcuDefExtension::~EcuDefExtension() = default;

// The constructor is private, which rules out make_shared here; the object must still be owned by
// a shared_ptr for enable_shared_from_this to work.
std::shared_ptr<EcuDefExtension> EcuDefExtension::create()
{
    return std::shared_ptr<EcuDefExtension>(new EcuDefExtension());
}

void EcuDefExtension::addValue(const std::string& name, const std::string& valueText)
{
    // The first entry with this id takes the value in place, so its position in the list and
    // pointers to it held elsewhere stay good.
    for (const auto& constant : systemConstants_)
        if (constant && constant->id == name) {
            constant->value = valueText;
            return;
        }
    auto constant = std::make_shared<SystemConstant>();
    constant->id = name;
    constant->value = valueText;
    systemConstants_.push_back(std::move(constant));
}

void EcuDefExtension::setFileLoader(FileLoader loader)
{
    // An empty function restores the disk loader, so openInclude can call loader_ without testing
    // it.
    loader_ = loader ? std::move(loader) : FileLoader(edx::loadFromDisk);
}

// Messages collect in one reporter for the root and its includes. A non-zero code turns the shared
// ok flag false, and that flag is what parseText answers.
void EcuDefExtension::report(ErrorCode code, const std::string& message, const Location& location)
{
    messages_.report({code, location, message});
}

bool EcuDefExtension::parseText(const korr::String& sourceName, std::string_view text)
{
    // The root is the first stack entry. Relative includes resolve against the top of the stack,
    // and a size of 1 is how parseSource recognises the root.
    includeStack_.push_back(sourceName);
    bool ok = false;
    try {
        ok = parseSource(sourceName, text);
    } catch (...) {
        // An exception skips the pops of the includes that were open, so the whole stack is
        // emptied. Otherwise the next root would not be at size 1, and finishLoad would not run
        // for it.
        includeStack_.clear();
        throw;
    }
    includeStack_.pop_back();
    // The flag covers the messages gathered so far, not this source alone: after one failed
    // source, a later faultless one still answers false unless the flag is reset.
    return ok;
}

bool EcuDefExtension::parseSource(const korr::String& name, std::string_view bytes)
{
    if (includeStack_.size() > kMaxIncludeDepth) {
        report(ErrorCode::Internal, edx::tr("EDX include recursion limit reached (255)"), {});
        return messages_.ok;
    }
    korr::parsers::Source source;
    source.addMemory(bytes, name.toUtf8());
    // Kept before parsing starts, because the source object is local while the locations in
    // reported messages outlive it.
    sourceFiles_.push_back(source.files());
    {
        korr::parsers::lang_jsonx::Parser parser(source, &messages_);
        EcuDefExtensionReader reader(*this, parser);
        reader.readRoot();
    }
    // Includes return here with a deeper stack and skip this. Pins, inputs and templates may come
    // from different files, so they are joined once the outermost text is done.
    if (includeStack_.size() == 1)
        finishLoad();
    return messages_.ok;
}

void EcuDefExtension::addInclude(const std::string& entry, const Location& location)
{
    if (includeStack_.empty()) {
        report(ErrorCode::Internal, edx::tr("EDX include without parent file"), location);
        return;
    }
    std::string path;
    if (edx::isAbsolutePath(entry)) {
        path = entry;
    } else {
        // The including file's folder is the base: "../common/pins.edx" named in
        // "/ecu/defs/base.edx" gives "/ecu/defs/../common/pins.edx", which is then normalised to
        // "/ecu/common/pins.edx". A root known by a bare file name has no folder, so it can
        // include by absolute path only.
        const std::string parent = includeStack_.back().toUtf8();
        if (!edx::isAbsolutePath(parent)) {
            report(ErrorCode::Internal, edx::tr("EDX include: parent file is not on disk"),
                   location);
            return;
        }
        path = (std::filesystem::path(parent).parent_path() / entry).string();
    }
    // "." and ".." are resolved in the text, so that every way of naming a
    // file gives one path.
    const std::string normal = edx::normalPath(path);
    const korr::String resolved = korr::String::fromUtf8(normal);
    // Recorded before the checks below, so the list also holds includes that are refused or fail
    // to load, and a file named twice appears twice.
    includedFiles_.push_back(resolved);
    // A file that is being read already (the file itself or one that led to
    // it) would be read again and again; it is refused once instead.
    for (const korr::String& open : includeStack_) {
        // The open names are normalised too, since the root's name is stored just as the caller
        // wrote it. Only files still open count: the same file may be included twice, one after
        // the other.
        if (edx::normalPath(open.toUtf8()) == normal) {
            report(ErrorCode::Internal,
                   korr::String(korr::translate("EDX include of a file that is being read: %0"))
                       .arg(resolved)
                       .str()
                       .toUtf8(),
                   location);
            return;
        }
    }
    openInclude(resolved, location);
}

void EcuDefExtension::openInclude(const korr::String& path, const Location& location)
{
    // Pushed before the depth test so that the size counts this file. The root and 255 includes
    // make 256 and pass; one more makes 257 and is refused.
    includeStack_.push_back(path);
    if (includeStack_.size() > kMaxIncludeDepth) {
        report(ErrorCode::Internal, edx::tr("EDX include recursion limit reached (255)"), location);
    } else {
        std::vector<char> bytes;
        const ErrorCode code = loader_(path.toUtf8(), bytes);
        // A load failure is reported at the place of the include entry in the parent, since the
        // file itself has no text to point into. The parent goes on being read.
        if (code != ErrorCode::None)
            report(code,
                   korr::String(korr::translate("Failed to open file %0")).arg(path).str().toUtf8(),
                   location);
        else
            parseSource(path, std::string_view(bytes.data(), bytes.size()));
    }
    // Reached after success, failure and refusal alike. When an exception passes through,
    // parseText clears the stack instead.
    includeStack_.pop_back();
}

void EcuDefExtension::finishLoad()
{
    for (const auto& connector : connectors_) {
        for (const auto& section : connector->sections) {
            // The upward links are weak pointers, as the connector already owns its sections and a
            // section its pins; strong links would form cycles that are never freed.
            section->connector = connector;
            for (const auto& pin : section->pins)
                pin->section = section;
        }
    }
    // Runs over the pins in list order, and the order matters: a pin with a pull-up writes it to
    // its A2D entry, where a later pin on the same input can pick it up.
    for (const auto& connector : connectors_)
        for (const auto& section : connector->sections)
            for (const auto& pin : section->pins)
                sharePullup(*pin);
    instantiateTemplates();
    // A set compiled between two root sources would lack the patterns of the second, so the next
    // test has to build it afresh.
    for (OptionFilter* f :
         {&switchInputs_, &a2dOptions_, &pwmOptions_, &outPinOptions_, &timerOptions_})
        f->discardSets();
}

// ---- Enumerations ----

EcuDefExtension::PinDirection EcuDefExtension::pinDirectionFromText(std::string_view text)
{
    // The text is lowered once, so "IO", "Io" and "io" are equal. Unset is not an answer here: it
    // stands for a pin whose text gave no direction, which deriveDirection can fill in.
    const std::string t = korr::toLower(std::string(text));
    if (t == "i")
        return PinDirection::Input;
    if (t == "o")
        return PinDirection::Output;
    if (t == "io")
        return PinDirection::InputOutput;
    throw korr::Exception(korr::String(korr::translate("Unknown pin direction %0"))
                              .arg(korr::String::fromUtf8(text)));
}

EcuDefExtension::WirePattern EcuDefExtension::wirePatternFromText(std::string_view text)
{
    // Each name but "line" also has a one-letter form. An unknown text throws, which ends the
    // whole parseText call rather than one file.
    const std::string t = korr::toLower(std::string(text));
    if (t == "solid" || t == "s")
        return WirePattern::Solid;
    if (t == "diagonal" || t == "d")
        return WirePattern::Diagonal;
    if (t == "transverse" || t == "t")
        return WirePattern::Transverse;
    if (t == "longitudinal" || t == "l")
        return WirePattern::Longitudinal;
    if (t == "line")
        return WirePattern::Line;
    throw korr::Exception(
        korr::String(korr::translate("Unknown wire pattern %0")).arg(korr::String::fromUtf8(text)));
}

std::optional<EcuDefExtension::PinShape> EcuDefExtension::pinShapeFromText(std::string_view text)
{
    const std::string t = korr::toLower(std::string(text));
    if (t == "rect")
        return PinShape::Rect;
    if (t == "round_rect")
        return PinShape::RoundRect;
    if (t == "circle")
        return PinShape::Circle;
    // An unknown shape is left to the caller to handle, unlike an unknown direction or wire
    // pattern, which throws. The answer is empty, not PinShape::None.
    return std::nullopt;
}

// ---- Pins ----

void EcuDefExtension::deriveDirection(Pin& pin)
{
    // A direction already set wins. Outputs are tested before inputs, so a pin with PWM 3 and A2D
    // 2 becomes an output. A2D 0 gives an input, while switch 0 or a timer alone leaves the pin
    // unset.
    if (pin.dir != PinDirection::Unset)
        return;
    // A2D numbers start at 0, the other resource numbers at 1.
    if ((pin.pwm && *pin.pwm > 0) || (pin.outPin && *pin.outPin > 0))
        pin.dir = PinDirection::Output;
    else if ((pin.a2d && *pin.a2d >= 0) || (pin.swt && *pin.swt > 0))
        pin.dir = PinDirection::Input;
}

void EcuDefExtension::sharePullup(Pin& pin) const
{
    if (!pin.a2d)
        return;
    const std::shared_ptr<A2D> a2d = findA2D(*pin.a2d);
    if (!a2d)
        return;
    // The pin's own value has priority over the A2D entry's. Number and formula move together, so
    // one side's number is not mixed with the other's formula. A pull-up of 0 with no formula
    // counts as none given: a pin with 2200 sets its entry to 2200, and a later pin with 0 on that
    // input receives 2200.
    if (pin.pullup != 0 || !pin.pullupExpr.empty()) {
        a2d->pullup = pin.pullup;
        a2d->pullupExpr = pin.pullupExpr;
    } else if (a2d->pullup != 0 || !a2d->pullupExpr.empty()) {
        pin.pullup = a2d->pullup;
        pin.pullupExpr = a2d->pullupExpr;
    }
}

namespace ecu_def_extension_detail {

korr::String pinFunctionText(const EcuDefExtension::Pin& pin, bool brief)
{
    korr::String text;
    const auto part = [&](const std::optional<std::int32_t>& value, const char* full,
                          const char* shortForm, int width) {
        // Absent resources leave no trace, not even a separator. PWM 3 with timer 1 gives "PWM P3,
        // Timer T1", or "P3, T1" in the brief form.
        if (!value)
            return;
        if (!text.empty())
            text += ", ";
        // Sixteen bytes hold any 32-bit number with its sign and terminator. Width 2 pads A2D
        // numbers (5 becomes "05", 123 stays "123"); width 0 adds no padding.
        char digits[16];
        std::snprintf(digits, sizeof digits, "%0*d", width, static_cast<int>(*value));
        text += korr::String(korr::translate(brief ? shortForm : full)).arg(digits).str();
    };
    part(pin.a2d, "A2D A%0", "A%0", 2);
    part(pin.pwm, "PWM P%0", "P%0", 0);
    part(pin.outPin, "Out Pin O%0", "O%0", 0);
    part(pin.swt, "Switch S%0", "S%0", 0);
    part(pin.timer, "Timer T%0", "T%0", 0);
    return text;
}

} // namespace ecu_def_extension_detail

const korr::String& EcuDefExtension::Pin::functionText() const
{
    // Empty means not built yet. Once built, the text no longer follows the pin's numbers, so ask
    // for it after the pin is complete.
    if (functionText_.empty())
        functionText_ = edx::pinFunctionText(*this, false);
    return functionText_;
}

const korr::String& EcuDefExtension::Pin::shortFunctionText() const
{
    if (shortFunctionText_.empty())
        shortFunctionText_ = edx::pinFunctionText(*this, true);
    return shortFunctionText_;
}

// ---- Finders ----

std::shared_ptr<EcuDefExtension::A2D> EcuDefExtension::findA2D(std::int32_t id) const
{
    for (const auto& a : a2ds_)
        if (a->id == id)
            return a;
    return nullptr;
}

namespace ecu_def_extension_detail {

// Field is a pointer to one of the pin's optional numbers, which lets one search serve four
// finders. The first match in connector, section and pin order wins; a pin without the resource
// does not match, even when 0 is sought.
template <class Connectors, class Field>
std::shared_ptr<EcuDefExtension::Pin> findPin(const Connectors& connectors, Field field,
                                              std::int32_t n)
{
    for (const auto& connector : connectors)
        for (const auto& section : connector->sections)
            for (const auto& pin : section->pins) {
                const std::optional<std::int32_t>& value = (*pin).*field;
                if (value && *value == n)
                    return pin;
            }
    return nullptr;
}

} // namespace ecu_def_extension_detail

std::shared_ptr<EcuDefExtension::Pin> EcuDefExtension::findPinByA2D(std::int32_t n) const
{
    return edx::findPin(connectors_, &Pin::a2d, n);
}
std::shared_ptr<EcuDefExtension::Pin> EcuDefExtension::findPinBySwitch(std::int32_t n) const
{
    return edx::findPin(connectors_, &Pin::swt, n);
}
std::shared_ptr<EcuDefExtension::Pin> EcuDefExtension::findPinByPwm(std::int32_t n) const
{
    return edx::findPin(connectors_, &Pin::pwm, n);
}
std::shared_ptr<EcuDefExtension::Pin> EcuDefExtension::findPinByOutPin(std::int32_t n) const
{
    return edx::findPin(connectors_, &Pin::outPin, n);
}

// ---- Option filters ----

void EcuDefExtension::OptionFilter::discardSets()
{
    includeSet_.reset();
    excludeSet_.reset();
}

// Patterns the set refuses were reported when they were read; they are left
// out here, so that an input-kind test never fails on a file's mistake.
void EcuDefExtension::OptionFilter::compile() const
{
    const auto build = [](const std::vector<korr::String>& patterns) {
        NamePatternSet set;
        for (const korr::String& pattern : patterns) {
            // The try is inside the loop so that one refused pattern costs only itself and the
            // rest of the list still takes effect.
            try {
                set.add(std::wstring_view(pattern.wc_str(), pattern.length()));
            } catch (const korr::Exception&) {
            }
        }
        return set;
    };
    // An empty pattern list still yields a set, one without patterns, so it is not built again on
    // each test. After this the two sets can be dereferenced.
    if (!includeSet_)
        includeSet_ = build(include);
    if (!excludeSet_)
        excludeSet_ = build(exclude);
}

bool EcuDefExtension::OptionFilter::matchesAny(const EcuObject& object,
                                               const NamePatternSet& set) const
{
    const auto test = [&](const korr::String& name) {
        return set.match(std::wstring_view(name.wc_str(), name.length())).has_value();
    };
    if (test(object.name()))
        return true;
    // Former names count as well, so a pattern written for an option's old name still selects it
    // after a renaming.
    for (const korr::String& old : object.oldNames())
        if (test(old))
            return true;
    return false;
}

bool EcuDefExtension::OptionFilter::matches(const EcuObject& object) const
{
    compile();
    // Exclusion is tested first and is final for the object itself: a name found in both lists is
    // not selected, whatever shares its location.
    if (matchesAny(object, *excludeSet_))
        return false;
    if (matchesAny(object, *includeSet_))
        return true;
    // An object no pattern names can still qualify through another object at the same ECU address.
    // An excluded neighbour is merely skipped, without a veto, and the next one may still match.
    // An object outside any definition has no neighbours to ask.
    if (Vdf* vdf = object.vdf()) {
        for (EcuObject* other : vdf->objectsAt(object.wholeDataRef())) {
            if (other == &object)
                continue;
            if (matchesAny(*other, *excludeSet_))
                continue;
            if (matchesAny(*other, *includeSet_))
                return true;
        }
    }
    return false;
}

// This test and the four after it each ask their own filter. The first call after a load also pays
// for compiling that filter's patterns.
bool EcuDefExtension::isSwitchInputOption(const EcuObject& object) const
{
    return switchInputs_.matches(object);
}
bool EcuDefExtension::isA2dOption(const EcuObject& object) const
{
    return a2dOptions_.matches(object);
}
bool EcuDefExtension::isPwmOption(const EcuObject& object) const
{
    return pwmOptions_.matches(object);
}
bool EcuDefExtension::isOutPinOption(const EcuObject& object) const
{
    return outPinOptions_.matches(object);
}
bool EcuDefExtension::isTimerOption(const EcuObject& object) const
{
    return timerOptions_.matches(object);
}

// ---- Templates ----

void EcuDefExtension::instantiateTemplates()
{
    NarrowNamePatternSet set;
    std::map<NarrowNamePatternSet::State, std::shared_ptr<FunctionTemplate>> byState;
    // The pattern set answers a state number rather than a template; this map leads from that
    // number back to the template.
    for (const auto& t : functionTemplates_)
        byState[set.add(t->id)] = t;

    std::deque<std::shared_ptr<Function>> queue;
    std::unordered_set<std::string> known;
    for (const auto& f : functions_) {
        // The ids read from files are all known before any child is looked at, so a written
        // function takes precedence over a template that would match its id, even when it stands
        // later in the list.
        known.insert(f->id);
        queue.push_back(f);
        allFunctions_.push_back(f);
    }
    std::size_t made = 0;
    while (!queue.empty()) {
        const std::shared_ptr<Function> f = queue.front();
        queue.pop_front();
        for (const std::string& child : f->functions) {
            if (known.count(child) || byState.empty())
                continue;
            // One pass over the combined set picks the template, instead of trying each template's
            // expression in turn. A child that matches none is left alone and makes no message.
            const std::optional<NarrowNamePatternSet::State> state = set.match(child);
            if (!state)
                continue;
            const auto it = byState.find(*state);
            if (it == byState.end())
                continue;
            // Tested before anything is built, so an oversized id does no formatting work. The
            // child is not added to the known ids, so another function naming it brings another
            // message.
            if (made == edx::kMaxTemplateInstances || child.size() > edx::kMaxInstanceIdLength) {
                report(ErrorCode::Internal,
                       korr::String(korr::translate(
                                        "Function template %0 not applied to %1: too many or too "
                                        "long generated functions"))
                           .arg(korr::String::fromUtf8(it->second->id))
                           .arg(korr::String::fromUtf8(child))
                           .str()
                           .toUtf8(),
                       {});
                continue;
            }
            if (std::shared_ptr<Function> instance = instantiateTemplate(*it->second, child)) {
                ++made;
                known.insert(child);
                // Queued so that the children this new function names are expanded in turn. Adding
                // the id to the known set first ends loops: a function that names itself or an
                // ancestor is not made again.
                queue.push_back(instance);
                allFunctions_.push_back(instance);
            }
        }
    }
}

namespace ecu_def_extension_detail {

// The replacement rules of ECMAScript for a whole-text match: "$$", "$&",
// "$`" and "$'" (both empty), "$n" and "$nn" for groups that exist (nothing
// for those that do not), "$0" and "$00" kept, anything else kept as written.
std::string formatMatch(const std::string& text, const std::vector<std::string>& groups)
{
    std::string out;
    out.reserve(text.size());
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A dollar sign at the very end has nothing to introduce and is kept.
        if (c != '$' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const char d = text[i + 1];
        if (d == '$') {
            out += '$';
            ++i;
        } else if (d == '&') {
            out += groups.empty() ? std::string() : groups[0];
            ++i;
        } else if (d == '`' || d == '\'') {
            ++i;
        } else if (isDigit(d)) {
            std::size_t number = static_cast<std::size_t>(d - '0');
            std::size_t length = 1;
            // Two digits are taken whenever they are there. With groups "inj12" and "12", "Cyl $1"
            // gives "Cyl 12" and "$01" also gives "12", but "$10" asks for group 10 and yields
            // nothing.
            if (i + 2 < text.size() && isDigit(text[i + 2])) {
                number = number * 10 + static_cast<std::size_t>(text[i + 2] - '0');
                length = 2;
            }
            if (number == 0) {
                out.append(text, i, length + 1);
            } else if (number < groups.size()) {
                out += groups[number];
            }
            // Skips the digits; the loop's own step skips the dollar sign.
            i += length;
        } else {
            // Only the dollar sign is written; the character after it is handled by the next turn
            // of the loop as ordinary text.
            out += '$';
        }
    }
    return out;
}

} // namespace ecu_def_extension_detail

std::shared_ptr<EcuDefExtension::Function>
EcuDefExtension::instantiateTemplate(const FunctionTemplate& functionTemplate,
                                     const std::string& id)
{
    // Cleared first, so templateMatch and templateMatched describe this call even when it returns
    // early.
    templateMatch_.clear();
    templateMatched_ = false;
    const re2::RE2* re = functionTemplate.pattern.get();
    if (!re)
        return nullptr;
    // One more than the expression's groups, because slot 0 receives the whole id; "$1" then
    // indexes the list directly.
    const int groups = re->NumberOfCapturingGroups() + 1;
    std::vector<re2::StringPiece> found(static_cast<std::size_t>(groups));
    // Anchored at both ends: a template for "inj" followed by digits does not apply to "inj12b".
    templateMatched_ = re->Match(id, 0, id.size(), re2::RE2::ANCHOR_BOTH, found.data(), groups);
    if (!templateMatched_)
        return nullptr;
    // The pieces point into the id, so they are copied to outlast the call. A group that took no
    // part in the match has a null pointer and becomes an empty text.
    for (const re2::StringPiece& g : found)
        templateMatch_.emplace_back(g.data() ? std::string(g.data(), g.size()) : std::string());

    const Function& body = functionTemplate.body;
    const auto format = [&](const std::string& text) {
        return edx::formatMatch(text, templateMatch_);
    };
    const auto formatAll = [&](const std::vector<std::string>& list) {
        std::vector<std::string> out;
        out.reserve(list.size());
        for (const std::string& entry : list)
            out.push_back(format(entry));
        return out;
    };
    auto f = std::make_shared<Function>();
    f->id = id;
    f->name = format(body.name);
    f->comment = format(body.comment);
    f->help = format(body.help);
    // Copied whole first to carry over the expression's location, which goes on pointing at the
    // template's text; the expression and the option are then replaced by their formatted forms.
    f->enableIf = body.enableIf;
    f->enableIf.expr.text = format(body.enableIf.expr.text);
    f->enableIf.option = format(body.enableIf.option);
    f->options = formatAll(body.options);
    f->tables = formatAll(body.tables);
    f->maps = formatAll(body.maps);
    f->channels = formatAll(body.channels);
    f->objects = formatAll(body.objects);
    f->outputs = formatAll(body.outputs);
    // These formatted child ids are what instantiateTemplates looks up next, which is how one
    // template can lead to another.
    f->functions = formatAll(body.functions);
    return f;
}

} // namespace vellora
