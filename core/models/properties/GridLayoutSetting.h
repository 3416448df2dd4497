#pragma once
// What the settings and deferred column changes need of a grid: its column
// layout as XML text (the element "cols"), restoring the columns from that
// element, and setting a column width. The toolkit's grid implements it.
//
// Main thread.
#include "core/foundation/base/String.h"

#include <memory>

namespace korr {

class Archive;
class GuardedObject;
class SettingsProperty;

class IGridColumnLayout
{
public:
    virtual ~IGridColumnLayout() = default;

    // The layout: an XML text holding the element "cols".
    virtual String columnLayoutText() const = 0;
    // Reads the columns from a loading archive that stands inside "cols".
    // A runtime error for content that does not read.
    virtual void restoreColumns(Archive& archive) = 0;
    // Sets the width of a column at once.
    virtual void applyColWidth(int column, int width) = 0;
    // The object whose end is the grid's end: deferred changes look at it
    // before they touch the grid.
    virtual GuardedObject& lifetime() = 0;
};

// The settings property of the grid's column layout under `key`. The stored
// value is the layout text; applying one reads it as an XML archive and
// restores the element "cols" into the grid. A text that does not read as a
// layout (any runtime error) leaves the grid as it was. The property holds
// the grid: it must not be used once the grid is gone.
std::shared_ptr<SettingsProperty> gridLayoutSetting(IGridColumnLayout& grid, const String& key);

// Sets a column width on a later turn of the main thread, through the
// message delegate server; nothing happens when the grid is gone by then.
void setColWidthLater(IGridColumnLayout& grid, int column, int width);

} // namespace korr
