#include "app/settings/windows/SimplePropertyPanel.h"

#include "gui/graphics/DcDpi.h"
#include "gui/windows/PropertyGrid.h"

namespace korr {

SimplePropertyPanel::SimplePropertyPanel(wxWindow* parent, long style)
    : PropertyGridPanel(parent, style), model_(std::make_unique<PropertyModel>())
{
    grid()->setCellRenderer(new PropertyGridCellRenderer(model_.get()));
    grid()->setEditorFactory(model_.get());
}

SimplePropertyPanel::~SimplePropertyPanel()
{
    if (gui::wx::PropertyGrid* shown = grid()) {
        shown->setModel(nullptr);
        shown->setEditorFactory(nullptr);
    }
}

void SimplePropertyPanel::refresh()
{
    gui::wx::PropertyGrid* shown = grid();
    shown->setModel(model_.get());
    // The names shown whole, up to 300 scaled pixels: the values keep the rest.
    shown->setNameWidth(shown->fittedNameWidth(*model_, 300 * gui::wx::dpiPercent(shown) / 100));
    // A row without a property (none here: categories are properties too)
    // counts as disabled.
    shown->setRowEnabled([](const Model& model, const ModelIndex& index) {
        const auto* properties = dynamic_cast<const PropertyModel*>(&model);
        const Property* property = properties ? properties->propertyAt(index) : nullptr;
        return property && property->isEnabled();
    });
}

} // namespace korr
