#pragma once
// The colour and gradient tables of the user settings document as the store
// sees them: it reads and writes them as "colours" and then "gradients" (of
// the document and of colour scheme files), lists their properties for the
// preferences and resets them, both or one. The tables are
// windows-side (app/settings/windows): that library installs the store's
// factory (UserSettings::ColourTablesFactoryHook), which the store calls on the first
// use of its tables, once the theme mode is known. A store without a factory
// writes both elements empty and reads nothing from them.
//
// Main thread only, as the store.
#include <functional>
#include <memory>

namespace korr {

class Archive;
class PropertyModel;

// One of the two tables.
enum class ColourTable
{
    colours,
    gradients,
};

class IColourTables
{
public:
    virtual ~IColourTables() = default;

    // Reads or writes the content of the element the store opened:
    // "colours", then "gradients". A reference that would close a loop
    // leaves its entry at the default; the rest is read and the first such
    // error is thrown after the read (CircularReferenceError).
    virtual void serializeColours(Archive& archive) = 0;
    virtual void serializeGradients(Archive& archive) = 0;
    // The colour properties, then the gradient properties.
    virtual void defineProperties(PropertyModel& model) = 0;
    // Every entry of both tables back to its default.
    virtual void resetToDefaults() = 0;
    // Every entry of one table back to its default; the other keeps its own.
    virtual void resetTable(ColourTable table) = 0;
};

using ColourTablesFactory = std::function<std::unique_ptr<IColourTables>()>;

} // namespace korr
