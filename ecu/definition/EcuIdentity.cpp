/*
 * Keeps an identity as an ordered list of keyed members and answers questions by a linear search
 * through it. The setters overwrite the first member with the key or append a new one, so a
 * rewritten member keeps its position. Name, version, display name and build key are worked out
 * anew at each call from fixed lists of fallback keys; nothing is cached. matches() compares these
 * derived texts, so a change to the key order in version() also changes which identities match.
 */
#include "ecu/definition/EcuIdentity.h"

#include <algorithm>

namespace vellora {
namespace {

// Strips spaces, tabs, carriage returns and line feeds at the two ends only; blanks inside the
// text stay, so names that differ in inner spacing remain different.
std::string trimBlanks(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // A text of blanks alone has no character to keep; without this return substr would be given
    // npos as its start and throw.
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

EcuIdentity EcuIdentity::fromJson(std::string_view text, korr::parsers::ParseError* error)
{
    EcuIdentity identity;
    identity.parseJson(text, error);
    return identity;
}

bool EcuIdentity::parseJson(std::string_view text, korr::parsers::ParseError* error)
{
    // Parsed into a local list first, so that a text failing halfway cannot leave members_ partly
    // replaced.
    Members members;
    const korr::parsers::ParseError result = korr::JsonValue::parseObject(text, members);
    // Written on success too, so an error object reused from an earlier call does not keep its old
    // code.
    if (error)
        *error = result;
    if (result.code != korr::parsers::ErrorCode::None)
        return false;
    members_ = std::move(members);
    return true;
}

EcuIdentity EcuIdentity::legacy(const korr::String& name, const korr::String& version)
{
    EcuIdentity identity;
    // The cut comes before the conversion to UTF-8, so the limits count units of the korr::String
    // and not bytes of the result.
    identity.setString("Name", name.mid(0, 8).toUtf8());
    identity.setString("Version", version.mid(0, 5).toUtf8());
    identity.setString("DefinitionType", "vdf");
    return identity;
}

std::string EcuIdentity::listToText(const std::vector<EcuIdentity>& list)
{
    korr::JsonValue array(korr::JsonValue::Array);
    for (const EcuIdentity& identity : list)
        array.elements().push_back(korr::JsonValue(identity.members_));
    std::string text;
    korr::write(text, array, false);
    return text;
}

bool EcuIdentity::parseList(std::string_view text, std::vector<EcuIdentity>& list)
{
    korr::JsonValue value;
    if (value.parse(text).code != korr::parsers::ErrorCode::None)
        return false;
    // New identities go behind those already in the list, so success is measured as growth: an
    // empty array or [1, 2] gives false, while {} adds one empty identity and gives true.
    const std::size_t before = list.size();
    if (value.isObject()) {
        list.emplace_back(value.members());
    } else if (value.isArray()) {
        for (const korr::JsonValue& element : value.elements())
            if (element.isObject())
                list.emplace_back(element.members());
    }
    return list.size() != before;
}

bool EcuIdentity::has(std::string_view key) const
{
    return std::any_of(members_.begin(), members_.end(),
                       [&](const korr::JsonMember& m) { return m.key == key; });
}

std::optional<std::string> EcuIdentity::stringValue(std::string_view key) const
{
    // The first member with the key decides. If its value is not a string the answer is none, even
    // if a later member has the same key.
    for (const korr::JsonMember& m : members_)
        if (m.key == key)
            return m.value.isString() ? std::optional<std::string>(m.value.string()) : std::nullopt;
    return std::nullopt;
}

// Reads flags written as text or as numbers as well as real booleans: " Yes " gives true, "0"
// gives false, and "on", null or an array gives the fallback.
bool EcuIdentity::boolValue(std::string_view key, bool fallback) const
{
    for (const korr::JsonMember& m : members_) {
        if (m.key != key)
            continue;
        if (m.value.isBool())
            return m.value.boolValue();
        if (m.value.isString()) {
            const std::string text = korr::toLower(trimBlanks(m.value.string()));
            if (text == "true" || text == "1" || text == "yes")
                return true;
            if (text == "false" || text == "0" || text == "no")
                return false;
        }
        // A floating number is tested through d, so 0.5 counts as true; the other kinds are tested
        // through u.
        if (m.value.isNumber())
            return m.value.number().kind == korr::JsonNumber::Floating ? m.value.number().d != 0
                                                                       : m.value.number().u != 0;
        return fallback;
    }
    return fallback;
}

void EcuIdentity::setString(std::string_view key, const std::string& value)
{
    for (korr::JsonMember& m : members_)
        if (m.key == key) {
            m.value = korr::JsonValue(value);
            return;
        }
    members_.push_back(korr::JsonMember{std::string(key), korr::JsonValue(value)});
}

void EcuIdentity::setNumber(std::string_view key, std::uint64_t value)
{
    for (korr::JsonMember& m : members_)
        if (m.key == key) {
            m.value = korr::JsonValue(value);
            return;
        }
    members_.push_back(korr::JsonMember{std::string(key), korr::JsonValue(value)});
}

EcuIdentity EcuIdentity::fromA2l(const korr::String& path, const A2lSource& source,
                                 const std::string& fileSha1)
{
    EcuIdentity identity;
    const std::string pathText = path.toUtf8();
    // The file name without folders and without its extension.
    std::string fileName = pathText;
    const auto slash = fileName.find_last_of("/\\");
    if (slash != std::string::npos)
        fileName.erase(0, slash + 1);
    // Only the last extension goes, and a dot at the very start is not taken for one:
    // "maps/ab.v2.a2l" gives "ab.v2", while ".a2l" stays as it is.
    const auto dot = fileName.rfind('.');
    if (dot != std::string::npos && dot > 0)
        fileName.erase(dot);
    identity.setString("Path", pathText);
    identity.setString("FileName", fileName);
    identity.setString("DefinitionType", "A2L");
    identity.setString("FileSha1", fileSha1);
    identity.setString("ProjectName", source.projectName);
    identity.setString("ProjectLongID", source.projectLongId);
    // An absent optional is left out and not stored as an empty text, because version() and
    // buildKey() stop at the first key that is present, even with an empty value.
    if (source.projectVersion)
        identity.setString("ProjectVersion", *source.projectVersion);
    if (source.hasModule) {
        identity.setString("ModuleName", source.moduleName);
        identity.setString("ModuleLongID", source.moduleLongId);
    }
    if (source.epk)
        identity.setString("EPK", *source.epk);
    if (source.ecu)
        identity.setString("ECU", *source.ecu);
    if (source.moduleVersion)
        identity.setString("ModuleVersion", *source.moduleVersion);
    if (source.addrEpk)
        identity.setNumber("ADDR_EPK", *source.addrEpk);
    // matches() refuses an identity without a name, hence the chain of substitutes: an empty
    // module name with the project name "P1" gives "P1".
    if (source.hasModule && !source.moduleName.empty())
        identity.setString("Name", source.moduleName);
    else if (!source.projectName.empty())
        identity.setString("Name", source.projectName);
    else
        identity.setString("Name", fileName);
    return identity;
}

void EcuIdentity::setBool(std::string_view key, bool value)
{
    for (korr::JsonMember& m : members_)
        if (m.key == key) {
            m.value = korr::JsonValue(value);
            return;
        }
    members_.push_back(korr::JsonMember{std::string(key), korr::JsonValue(value)});
}

void EcuIdentity::remove(std::string_view key)
{
    // Takes out every member with the key, where the readers and setters stop at the first, so
    // has(key) is false afterwards even if the list held duplicates.
    members_.erase(std::remove_if(members_.begin(), members_.end(),
                                  [&](const korr::JsonMember& m) { return m.key == key; }),
                   members_.end());
}

void EcuIdentity::merge(const EcuIdentity& other)
{
    for (const korr::JsonMember& m : other.members_) {
        // Members found here change their value in place and the others are appended: {A:1, B:2}
        // merged with {B:3, C:4} becomes {A:1, B:3, C:4}.
        auto it = std::find_if(members_.begin(), members_.end(),
                               [&](const korr::JsonMember& own) { return own.key == m.key; });
        if (it != members_.end())
            it->value = m.value;
        else
            members_.push_back(m);
    }
}

std::string EcuIdentity::name() const
{
    return stringValue("Name").value_or(std::string());
}

std::string EcuIdentity::version() const
{
    // A present string ends the search even when it is empty; a member that is not a string is
    // passed over.
    for (const char* key : {"VirtualVersion", "Version", "ModuleVersion", "ProjectVersion"})
        if (auto value = stringValue(key))
            return *value;
    const auto project = stringValue("ProjectName");
    const auto module = stringValue("ModuleName");
    if (project && module) {
        // With "ModuleName" "ABC" and "ProjectName" "ABC_12" the version is "12"; a project name
        // that does not begin with "ABC_" gives none.
        const std::string prefix = *module + "_";
        if (project->size() > prefix.size() && project->compare(0, prefix.size(), prefix) == 0)
            return project->substr(prefix.size());
    }
    return std::string();
}

// Unlike version(), this passes over empty texts. Name and version are trimmed before they are
// joined, so the padded "AB      " and "12   " show as "AB 12", while "DisplayName" is returned
// untrimmed.
std::string EcuIdentity::displayName() const
{
    if (auto display = stringValue("DisplayName"); display && !display->empty())
        return *display;
    const std::string ecu = trimBlanks(name());
    if (!ecu.empty()) {
        const std::string ver = trimBlanks(version());
        return ver.empty() ? ecu : ecu + " " + ver;
    }
    for (const char* key : {"ModuleName", "ProjectName", "FileName", "EPK", "ECU"})
        if (auto value = stringValue(key); value && !value->empty())
            return *value;
    return std::string();
}

korr::String EcuIdentity::displayNameOrUnknown() const
{
    const std::string text = displayName();
    return text.empty() ? korr::translate("Unknown") : korr::String::fromUtf8(text);
}

std::string EcuIdentity::buildKey() const
{
    // Presence counts here, not content: an empty "Version" is returned as the key and hides "EPK"
    // and "FileSha1".
    for (const char* key : {"ModelBuildID", "Version", "EPK", "FileSha1"})
        if (auto value = stringValue(key))
            return *value;
    return std::string();
}

EcuIdentity EcuIdentity::baseIdentity() const
{
    EcuIdentity base = *this;
    // "ModelVersion" goes only together with "ModelBuildID"; standing alone it is kept.
    if (base.has("ModelBuildID")) {
        base.remove("ModelBuildID");
        base.remove("ModelVersion");
    }
    base.remove("VirtualVersion");
    return base;
}

bool EcuIdentity::isPathIdentity() const
{
    return members_.size() == 1 && members_.front().key == "Path";
}

bool EcuIdentity::isA2lIdentity() const
{
    if (korr::toLower(stringValue("DefinitionType").value_or(std::string())) == "a2l")
        return true;
    const std::string path = korr::toLower(stringValue("Path").value_or(std::string()));
    // The length test must come first: for a shorter path size() - 4 would wrap around and compare
    // would throw.
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".a2l") == 0;
}

std::string EcuIdentity::toJson(bool pretty) const
{
    return korr::toJsonText(members_, pretty);
}

bool EcuIdentity::matches(const EcuIdentity& a, const EcuIdentity& b)
{
    // Tested before the check for empty identities, so a forced identity matches even an empty
    // one.
    if (a.boolValue("ForceMatch") || b.boolValue("ForceMatch"))
        return true;
    if (a.empty() || b.empty())
        return false;
    const std::string nameA = trimBlanks(a.name());
    if (nameA.empty() || nameA != trimBlanks(b.name()))
        return false;
    // Two identities without a version compare as equal empty texts and pass; a version on one
    // side only does not.
    if (trimBlanks(a.version()) != trimBlanks(b.version()))
        return false;
    const auto buildA = a.stringValue("ModelBuildID");
    const auto buildB = b.stringValue("ModelBuildID");
    // A build ID on one side only is no obstacle, so matching is not transitive: identities with
    // builds 1 and 2 can both match one without a build, yet not each other.
    if (buildA && buildB && *buildA != *buildB)
        return false;
    return true;
}

} // namespace vellora
