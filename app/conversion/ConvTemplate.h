#pragma once
// txcore::ConvTemplate: the conversion template as the template builder
// edits it: the open store, its two definitions, and the assignment of each
// destination option, table and map (see ConversionTemplate.h for the file's
// items and what each assignment does when a template is applied).
//
// `create` writes both definition items (name, five-character version,
// identity JSON, the embedded definition unless it came from an A2L
// description, one item per option, table and map with its name and site
// counts) and pairs objects of one kind by name (spaces and case ignored;
// each source goes to the first destination not yet paired). Every setter
// clears the object's previous assignment first (the raw value's type code
// 6056 stays; it is read only beside 13502) and marks the template
// modified. Texts hold at most 254 characters: longer ones are cut.
//
// `open` answers false, leaving the template closed, when the store cannot
// be opened; definitions that cannot be found stay empty. Saving goes
// through the store's own save (a temporary file renamed over the target).
// Main thread.
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/VdfLookup.h"
#include "ecu/values/Var.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace korr {
class ISettings;
}
namespace vellora {
class Vdf;
}
namespace Zephrin5 {
class LegacySession;
}

namespace txcore {

// What a destination object's item says, read in the order a conversion
// applies it.
struct ConvAssignment
{
    enum class Kind
    {
        None,
        RawCopy,
        ScaledCopy,
        Function,
        RawValue,
        SiteValues,
    };
    Kind kind = Kind::None;
    std::int32_t source = -1;                       // copies and functions
    std::optional<korr::String> function;           // functions: none when 2002 is missing
    vellora::Var value;                             // a raw value
    std::vector<std::optional<vellora::Var>> sites; // values per site, in site order
};

class ConvTemplate
{
public:
    // `installed`: the installed definition of an identity; `search`: the
    // install-and-search flow tried when none is installed (may be empty).
    explicit ConvTemplate(vellora::DefinitionLookup installed,
                          vellora::DefinitionLookup search = {},
                          const korr::ISettings* settings = nullptr);
    ~ConvTemplate();
    ConvTemplate(const ConvTemplate&) = delete;
    ConvTemplate& operator=(const ConvTemplate&) = delete;

    void create(std::shared_ptr<vellora::Vdf> source, std::shared_ptr<vellora::Vdf> destination);
    bool open(const korr::String& path);
    bool saveAs(const korr::String& path);
    void close();

    korr::String description();
    // An empty text is ignored; the modified flag is left as it is.
    void setDescription(const korr::String& text);

    // Makes the destination object's item current; false when there is none.
    bool goToObject(std::uint16_t tid, int index);
    // A text value of the current item; none when it is absent.
    std::optional<korr::String> readText(std::uint16_t vid);

    void clearAssignment(std::uint16_t tid, int index);
    void assignRawCopy(std::uint16_t tid, int index, int source);
    void assignScaledCopy(std::uint16_t tid, int index, int source);
    void assignFunction(std::uint16_t tid, int index, int source, const korr::String& function);
    void assignRawValue(std::uint16_t tid, int index, const vellora::Var& raw);
    // One raw value per site, in site order (tables and maps).
    void assignSiteValues(std::uint16_t tid, int index, const std::vector<vellora::Var>& values);
    ConvAssignment assignment(std::uint16_t tid, int index);

    // The identity of definition item k (0 source, 1 destination); empty
    // when the item is missing.
    vellora::EcuIdentityList definitionIdentity(int k);
    // The embedded definition of item k, else the installed one.
    std::shared_ptr<vellora::Vdf> loadDefinition(int k);

    bool isLoaded() const { return loaded_; }
    bool isModified() const { return modified_; }
    void setModified() { modified_ = true; }
    const std::shared_ptr<vellora::Vdf>& sourceDefinition() const { return source_; }
    const std::shared_ptr<vellora::Vdf>& destinationDefinition() const { return destination_; }
    const korr::String& path() const { return path_; }
    const korr::String& folder() const { return folder_; }
    // The open store (the grid editor writes per-site values through it);
    // null while closed.
    Zephrin5::LegacySession* session() const { return session_.get(); }

private:
    void writeDefinitionItem(const vellora::Vdf& definition, int k);
    void matchByName(std::uint16_t tid);
    bool beginAssignment(std::uint16_t tid, int index);

    vellora::DefinitionLookup installed_;
    vellora::DefinitionLookup search_;
    const korr::ISettings* settings_;
    std::unique_ptr<Zephrin5::LegacySession> session_;
    bool loaded_ = false;
    bool modified_ = false;
    std::shared_ptr<vellora::Vdf> source_;
    std::shared_ptr<vellora::Vdf> destination_;
    korr::String path_;
    korr::String folder_;
};

} // namespace txcore
