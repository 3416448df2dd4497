#include "app/item_lists/ItemListViews.h"

#include "app/item_lists/OptionGridPanels.h"
#include "app/item_lists/ParameterGridPanel.h"
#include "app/views/ViewRegistry.h"

namespace korr {

void registerItemLists()
{
    ViewRegistry& registry = ViewRegistry::instance();
    registry.registerView<txcore::OptionSelectGridPanel>(String("OptionSelectGridPanel"));
    // The list of all options is stored as "OptionsGridPanel"; the name of
    // its class still reads (the work page's add-view menus use it).
    registry.registerView<txcore::OptionsFullGridPanel>(String("OptionsFullGridPanel"));
    registry.registerView<txcore::OptionsFullGridPanel>(String("OptionsGridPanel"));
    registry.registerView<txcore::ParameterGridPanel>(String("ParameterGridPanel"));
}

} // namespace korr
