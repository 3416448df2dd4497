#pragma once
// Conversion templates (".cvt" files): how the values of a calibration made
// for one ECU definition (the source) are carried over to a calibration of
// another definition (the destination).
//
// A template is a zephrin5 store. Under its root: two definition items
// (kind 110, [0] the source, [1] the destination: name 1002, version 1003,
// identity JSON 1135, optionally an embedded definition as a kind 174 child
// holding its length in 1066 and its enciphered bytes in 1063, and one item
// per option (kind 179), table (128) and map (129) in the definition's
// order) and a description item (kind 170, text 1007). The object items of
// the destination are its conversion records. A record takes its value
// from a source object (10000 raw, 10009 physical, 10010 physical through
// the expression of 2002), from a fixed raw value (13502 with the data type
// of 6056, 7 when absent; else 1089, unsigned 16-bit), or, for tables and
// maps, from child items of kind 110 holding one fixed value per element;
// the first of these that the record holds, with a source index inside the
// source definition, applies.
//
// Reading never trusts the file: a definition item whose length (1066)
// exceeds the data it holds (1063) has no embedded definition; record
// indices outside the source definition are skipped; element counts are
// clipped to the smaller side; an empty or failing expression writes 0.
//
// Embedded definitions are enciphered under a key text that the setting
// "conv/definition_key" may replace (a 38-character GUID in braces; the
// built-in one otherwise). The key is never logged.
//
// Finding and choosing templates asks the user through ConversionPrompts
// (the picker and the messages live with the windows). Main thread only.
#include "app/conversion/ConversionTemplateEntry.h"
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/VdfLookup.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace korr {
class ISettings;
}
namespace vellora {
class Calibration;
class Vdf;
} // namespace vellora
namespace Zephrin5 {
class Session;
}

namespace txcore {

// Item kinds and value tags of a template file.
namespace cvt {
inline constexpr std::uint16_t kDefinitionItem = 110;
inline constexpr std::uint16_t kEmbeddedDefinition = 174;
inline constexpr std::uint16_t kDescriptionItem = 170;
inline constexpr std::uint16_t kOptionRecord = 179;
inline constexpr std::uint16_t kTableRecord = 128;
inline constexpr std::uint16_t kMapRecord = 129;
inline constexpr std::uint16_t kElementItem = 110;

inline constexpr std::uint16_t kName = 1002;
inline constexpr std::uint16_t kVersion = 1003;
inline constexpr std::uint16_t kIdentity = 1135;
inline constexpr std::uint16_t kDescription = 1007;
inline constexpr std::uint16_t kDataLength = 1066;
inline constexpr std::uint16_t kData = 1063;
inline constexpr std::uint16_t kCopyRaw = 10000;
inline constexpr std::uint16_t kCopyPhysical = 10009;
inline constexpr std::uint16_t kCopyThroughExpression = 10010;
inline constexpr std::uint16_t kExpression = 2002;
inline constexpr std::uint16_t kFixedValue = 13502;
inline constexpr std::uint16_t kFixedValueType = 6056;
inline constexpr std::uint16_t kFixedUInt16 = 1089;
// The data type of a fixed value without kFixedValueType: unsigned 16-bit.
inline constexpr std::uint8_t kDefaultFixedType = 7;
} // namespace cvt

// The most characters a text of a template (a name, the description, a
// function) holds; longer texts are cut to it when written and when read.
inline constexpr std::size_t kTemplateTextLimit = 254;

// What finding and choosing templates asks of the user and the application.
class ConversionPrompts
{
public:
    virtual ~ConversionPrompts() = default;
    // The application settings' last folder stored under the key ("conv");
    // empty when none is stored.
    virtual korr::String lastFolder(const korr::String& key) = 0;
    // A message (the list of unreadable templates).
    virtual void showMessage(const korr::String& text) = 0;
    // An error met while scanning a folder.
    virtual void showError(const korr::String& text) = 0;
    // The picker over two or more candidates, parented to the application's
    // top window: the index of the chosen one, or none on Cancel.
    virtual std::optional<std::size_t> pickTemplate(const ConversionTemplateList& candidates) = 0;
};

// The setting that replaces the key of embedded definitions.
extern const wchar_t* const kTemplateKeySetting;
// The key text in force: the setting's when it is a 38-character GUID in
// braces, else the built-in one (a malformed setting is logged by name only).
korr::String templateDefinitionKey(const korr::ISettings* settings);

// The definition enciphered as a template embeds it: a copy without its
// descriptions and pin configuration (stripDefinitionForTemplate), in its
// own file version (the latest when that has no file form); false for a
// definition imported from an A2L description and on any failure.
bool writeTemplateDefinition(const vellora::Vdf& definition, std::vector<std::uint8_t>& bytes,
                             const korr::ISettings* settings = nullptr);
// The definition of embedded bytes; null when they do not decipher and read.
std::unique_ptr<vellora::Vdf> readTemplateDefinition(const std::vector<std::uint8_t>& bytes,
                                                     const korr::ISettings* settings = nullptr);

// An expression of a record (2002) applied to x: none for an empty or blank
// text and for one that does not evaluate.
std::optional<double> evaluateTemplateFunction(const korr::String& text, double x);

class ConversionTemplate
{
public:
    static const korr::String kNotesSentence;

    // `installed`: the installed definition for identities (the store's
    // lookup in the program); `settings`: where the embedded definitions'
    // key may be replaced (null: the built-in key).
    explicit ConversionTemplate(vellora::DefinitionLookup installed,
                                const korr::ISettings* settings = nullptr);
    ~ConversionTemplate();
    ConversionTemplate(const ConversionTemplate&) = delete;
    ConversionTemplate& operator=(const ConversionTemplate&) = delete;

    // Reads one template's header into an entry appended to `list`; false,
    // appending nothing, when the file does not open or lacks either
    // definition item.
    static bool readEntry(const korr::String& path, ConversionTemplateList& list);
    // Opens a template for execution: both definitions are loaded (the
    // embedded one when it reads, else the installed one of the item's
    // identity; a cleared or customer definition counts as missing). False
    // unless both are there.
    bool loadTemplate(const korr::String& path);
    // The converted calibration (of the installed destination definition),
    // or null when a definition or the installed destination is missing.
    // `destination`: the calibration to convert into; null for a new one.
    std::shared_ptr<vellora::Calibration>
    execute(vellora::Calibration& source,
            std::shared_ptr<vellora::Calibration> destination = nullptr);

    const std::shared_ptr<vellora::Vdf>& sourceDefinition() const { return source_; }
    const std::shared_ptr<vellora::Vdf>& destinationDefinition() const { return destination_; }
    const std::shared_ptr<vellora::Vdf>& installedDefinition() const { return installed_; }
    const korr::String& path() const { return path_; }

private:
    std::shared_ptr<vellora::Vdf> loadItemDefinition(std::uint16_t index,
                                                     vellora::EcuIdentity& identity);

    vellora::DefinitionLookup lookup_;
    const korr::ISettings* settings_;
    std::unique_ptr<Zephrin5::Session> session_;
    std::shared_ptr<vellora::Vdf> source_;
    std::shared_ptr<vellora::Vdf> destination_;
    std::shared_ptr<vellora::Vdf> installed_;
    korr::String path_;
};

// The folders searched for templates, in order: "conversion templates"
// below the common data folder, below the user data folder; the documents
// folder; "conversion templates" below it (created); the last folder stored
// under "conv" when there is one.
std::vector<korr::String> templateFolders(ConversionPrompts& prompts);
// Every readable "*.cvt" file directly in the folders (empty and missing
// folders skipped). Unreadable files are reported once, together; an error
// while scanning a folder is shown and the next folder scanned.
ConversionTemplateList findTemplates(ConversionPrompts& prompts,
                                     const std::vector<korr::String>& folders);
ConversionTemplateList findTemplates(ConversionPrompts& prompts);

// Chooses a template for the calibration and the target identity (alone
// when one fits, by the picker when several do), loads it and runs it; null
// when none fits, the user cancels or it does not load.
std::shared_ptr<vellora::Calibration>
convertAutomatically(vellora::Calibration& calibration, const vellora::EcuIdentity& target,
                     ConversionPrompts& prompts, const ConversionTemplateList& candidates,
                     vellora::DefinitionLookup installed,
                     const korr::ISettings* settings = nullptr);
std::shared_ptr<vellora::Calibration>
convertAutomatically(vellora::Calibration& calibration, const vellora::EcuIdentity& target,
                     ConversionPrompts& prompts, vellora::DefinitionLookup installed,
                     const korr::ISettings* settings = nullptr);

} // namespace txcore
