#pragma once
// korr::SimplePropertyPanel: the property list of a preferences page. A
// property grid over a model of its own, above the description box of its
// base (the selected row's name and hint). The grid draws the value column
// with the property cell renderer (a value off its default in bold) and
// asks the model for its editors: editing writes through at once, the
// property's setter changes the settings.
//
// The page fills the model, then calls refresh, which hands the model to the
// grid again (the grid's tree of rows is rebuilt) and shows the rows whose
// property is disabled greyed and without an editor. Main thread only.
#include "core/models/properties/PropertyModel.h"
#include "gui/windows/PropertyGridPanel.h"

#include <memory>

namespace korr {

class SimplePropertyPanel : public gui::wx::PropertyGridPanel
{
public:
    explicit SimplePropertyPanel(wxWindow* parent, long style = wxBORDER_NONE);
    // Detaches the grid before the model goes.
    ~SimplePropertyPanel() override;

    PropertyModel& model() { return *model_; }
    void refresh();

private:
    std::unique_ptr<PropertyModel> model_;
};

} // namespace korr
