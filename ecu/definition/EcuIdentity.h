#pragma once
// vellora::EcuIdentity: the identity of an ECU or of an ECU definition, a
// JSON object of named members ("Name", "Version", "DefinitionType",
// "ModelBuildID", "LegacyIdentity", "HasCalBlockTransfer", ...) kept in the
// order they were set. Texts are UTF-8.
//
// Reading JSON never throws: a text that does not parse, or whose root is
// not an object, leaves the identity as it was and reports the error (code
// 3010 "JSON does not specify an object at the document root." for another
// root).
//
// Matching (matches): two identities denote the same definition when
// - either has the member "ForceMatch" set to true: always;
// - otherwise neither may be empty, and the names and the version texts
//   must be equal after trimming blanks on both sides (so the blank-padded
//   8-character name and 5-character version of a legacy identity match
//   their trimmed forms), names compared exactly; an identity without a
//   name matches nothing;
// - and, when both carry "ModelBuildID", those must be equal too.
// Plain value type; any thread.
#include "core/foundation/json/JsonValue.h"
#include "core/foundation/parsers/ParseError.h"
#include "core/foundation/base/String.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellora {

class EcuIdentity
{
public:
    using Members = korr::JsonValue::Members;

    EcuIdentity() = default;
    explicit EcuIdentity(Members members) : members_(std::move(members)) {}

    // The identity of a JSON text; an empty identity when it does not parse
    // or its root is not an object, with the error in `error` when given.
    static EcuIdentity fromJson(std::string_view text, korr::parsers::ParseError* error = nullptr);
    // Takes the members of a JSON object text; false, leaving the identity,
    // otherwise.
    bool parseJson(std::string_view text, korr::parsers::ParseError* error = nullptr);
    // The identity of a definition file without one: "Name" (at most 8
    // characters), "Version" (at most 5) and "DefinitionType" "vdf".
    static EcuIdentity legacy(const korr::String& name, const korr::String& version);

    // What an A2L description says of itself, as the A2L import reads it
    // (UTF-8 texts; a missing keyword stays empty).
    struct A2lSource
    {
        std::string projectName;
        std::string projectLongId;
        std::optional<std::string> projectVersion; // HEADER VERSION
        bool hasModule = false;
        std::string moduleName;
        std::string moduleLongId;
        std::optional<std::string> epk;
        std::optional<std::string> ecu;
        std::optional<std::string> moduleVersion; // MOD_PAR VERSION
        std::optional<std::uint32_t> addrEpk;     // the first ADDR_EPK
    };
    // The identity of an imported A2L file: "Path", "FileName" (the file
    // name without its extension), "DefinitionType" "A2L", "FileSha1",
    // "ProjectName", "ProjectLongID", "ProjectVersion", "ModuleName",
    // "ModuleLongID", "EPK", "ECU", "ModuleVersion" (each when given),
    // "ADDR_EPK" (a number) and "Name": the module name when not empty, else
    // the project name when not empty, else "FileName".
    static EcuIdentity fromA2l(const korr::String& path, const A2lSource& source,
                               const std::string& fileSha1);

    // A list's text form: a JSON array of the identities' objects.
    static std::string listToText(const std::vector<EcuIdentity>& list);
    // Reads a JSON array of objects (members that are not objects are
    // skipped) or a single object into `list`; false when nothing was read.
    static bool parseList(std::string_view text, std::vector<EcuIdentity>& list);

    bool empty() const { return members_.empty(); }
    const Members& members() const { return members_; }
    bool has(std::string_view key) const;
    // A member's text, or none when it is missing or not a string.
    std::optional<std::string> stringValue(std::string_view key) const;
    bool boolValue(std::string_view key, bool fallback = false) const;
    void setString(std::string_view key, const std::string& value);
    void setBool(std::string_view key, bool value);
    void setNumber(std::string_view key, std::uint64_t value);
    void remove(std::string_view key);
    // Sets every member of the other identity into this one.
    void merge(const EcuIdentity& other);

    // "Name", or empty.
    std::string name() const;
    // The first present of "VirtualVersion", "Version", "ModuleVersion",
    // "ProjectVersion"; else the part of "ProjectName" after the
    // "ModuleName" and "_"; else empty.
    std::string version() const;
    // "DisplayName"; else the name with the version after a blank; else
    // "ModuleName"; else "ProjectName"; else what an XCP slave reports that
    // can name its description file: "FileName", "EPK", "ECU"; else empty.
    std::string displayName() const;
    // The display name, or "Unknown".
    korr::String displayNameOrUnknown() const;
    // The first present of "ModelBuildID", "Version", "EPK", "FileSha1".
    std::string buildKey() const;
    // A copy without "ModelBuildID" and "ModelVersion" when "ModelBuildID"
    // is present, and without "VirtualVersion".
    EcuIdentity baseIdentity() const;
    // Exactly one member, "Path".
    bool isPathIdentity() const;
    // "DefinitionType" is "a2l", or "Path" ends in ".a2l" (any case).
    bool isA2lIdentity() const;

    std::string toJson(bool pretty = false) const;

    static bool matches(const EcuIdentity& a, const EcuIdentity& b);
    bool matches(const EcuIdentity& other) const { return matches(*this, other); }

    bool operator==(const EcuIdentity& other) const { return members_ == other.members_; }

private:
    Members members_;
};

using EcuIdentityList = std::vector<EcuIdentity>;

} // namespace vellora
