/*
 * Ties a grid's column layout to the settings and to the message queue. The settings property
 * reads and writes the layout through two lambdas, while a width change is posted and checks that
 * the grid still exists when it runs.
 */
#include "core/models/properties/GridLayoutSetting.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/models/properties/SettingsProperty.h"
#include "core/runtime/threads/MessageDelegate.h"

#include <stdexcept>

namespace korr {

std::shared_ptr<SettingsProperty> gridLayoutSetting(IGridColumnLayout& grid, const String& key)
{
    IGridColumnLayout* target = &grid;
    return std::make_shared<SettingsPropertyLambda>(
        key, [target] { return Variant(target->columnLayoutText()); },
        [target](const Variant& value) {
            try {
                ArchiveXml archive(ArchiveRead);
                archive.readFromString(value.toString());
                // The element stays open for the whole if statement, so the grid reads from inside
                // it; without the element nothing is restored.
                if (ArchiveElement cols(L"cols", archive); cols)
                    target->restoreColumns(archive);
            } catch (const std::runtime_error&) {
                // Not a layout: the grid keeps its columns.
            }
        });
}

void setColWidthLater(IGridColumnLayout& grid, int column, int width)
{
    // Taken now but tested when the message runs, since the raw pointer cannot tell that the grid
    // has gone.
    GuardedPtr<GuardedObject> alive(&grid.lifetime());
    IGridColumnLayout* target = &grid;
    MessageDelegateServer::instance().post(makeMessageDelegate([alive, target, column, width] {
        if (alive.get())
            target->applyColWidth(column, width);
    }));
}

} // namespace korr
