#pragma once
// ComboBoxView: a drop-down list on a work page whose entries a script
// gives (kind "ComboBoxView", script class "ComboBox"). The script writes
// `items`, an array whose elements with a string "text" become the rows (the
// script side keeps the array and the elements; ComboBoxViewModel holds the
// texts), and listens to "change" (the row and its element).
//
// "change" is raised only once a script has given the items: a view loaded
// from a layout stays silent and empty until then (the entries are not
// saved). A user's choice raises one "change"; so does a write of `index`
// naming another row (the combo's own selection signal is not passed on
// for it), and a write of the row already selected raises none. Main
// thread only.
#include "app/scripting/ViewKindScripting.h"
#include "app/views/AppViewPanel.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/models/model/Model.h"

#include <memory>
#include <vector>

namespace korr::gui::wx {
class ModelComboBox;
}

namespace txcore {

// The rows of a combo box view: one column of texts.
class ComboBoxViewModel : public korr::Model
{
public:
    const std::vector<korr::String>& texts() const { return texts_; }
    // Replaces the rows, then announces the reset.
    void setTexts(std::vector<korr::String> texts);

    int rowCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    int columnCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::String text(const korr::ModelIndex& index, int role) const override;

private:
    std::vector<korr::String> texts_;
};

class ComboBoxView : public AppViewPanel, public IComboBoxScriptView
{
public:
    explicit ComboBoxView(wxWindow* parent);
    ~ComboBoxView() override;

    korr::gui::wx::ModelComboBox* comboBox() const { return comboBox_; }
    ComboBoxViewModel& model() const { return *model_; }
    bool hasScriptItems() const { return itemsGiven_; }

    // AppView
    IViewScriptTemplate* scriptTemplate(IViewScriptContext& context) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    korr::gui::wx::Icon icon() override;
    korr::String defaultTitle() override;

    // IComboBoxScriptView
    int currentRow() override;
    void setCurrentRow(int row) override;
    void setItems(const std::vector<korr::String>& texts) override;
    korr::String itemText(int row) override;

private:
    void onSelectionChanged(int row);
    void fireChange(int row);
    void updateLayoutHints();
    void followTitle();

    korr::gui::wx::ModelComboBox* comboBox_ = nullptr;
    korr::RCPtr<ComboBoxViewModel> model_;
    bool itemsGiven_ = false;
    // Set while setCurrentRow selects, so that the combo's signal raises
    // no second "change".
    bool selecting_ = false;
    korr::SignalConnectionTemporary titleConnection_;
};

} // namespace txcore
