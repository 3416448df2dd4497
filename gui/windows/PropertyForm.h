#pragma once
// korr::gui::wx::PropertyForm: the properties of a property model as a
// vertical form: a bold heading per category, a row per property with its
// label on the left and the property's own editor on the right, and a thin
// rule under each group. Plain properties at the top level of the model form
// the group "General", which comes first; categories nested in categories,
// and categories without children, are not shown. With nothing to show the
// form says "No properties" beside the information icon.
//
// The form follows its model: when the set of properties changes (the rows
// the form would show are no longer the rows it shows) it builds itself
// again; a change of values alone leaves the editors in place, since each
// editor shows its property's value itself. At every UI update a row's label
// turns grey while its property is disabled, and the editor's text turns
// grey while the property is disabled, read-only or locked; the editor is
// disabled with the property.
//
// The form scrolls only vertically: when it is given less width than its
// rows want, the editor column gives up the difference (the editors'
// minimum width goes down to kNarrowestEditor pixels, scaled by the DPI and
// never above the ordinary kEditorMinWidth), so that the editors stay
// within the visible width, clear of the scroll bar, rather than running on
// beneath it.
//
// Building and tearing down do not nest: a call of either while one runs
// throws korr::InternalException ("PropertyForm::buildControls() guard",
// "PropertyForm::destroyControls() guard"). Any other failure while building
// leaves an empty form. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/ScrolledWindow.h"

#include <memory>
#include <vector>

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/weakref.h>

class wxBoxSizer;
class wxSizer;
class wxGridBagSizer;
class wxSizeEvent;
class wxUpdateUIEvent;

namespace korr {
class Model;
class ModelSelection;
class Property;
class PropertyModel;
} // namespace korr

namespace korr::gui::wx {

class CategorySeparator;
class IconLabel;
class Label;

class PropertyForm : public ScrolledWindow
{
public:
    // One property's row.
    struct Row
    {
        GuardedPtr<Property> property;
        wxWeakRef<Label> label;
        wxWeakRef<wxWindow> editor;
        wxColour labelColour;
        wxColour editorColour;
        bool labelDisabledLook = false;
        bool editorReadOnlyLook = false;
        // The form gave the editor its minimum width (and narrows it).
        bool editorWidthByForm = false;
    };
    // One category's group; the category is null for "General".
    struct Group
    {
        GuardedPtr<Property> category;
        bool general = false;
        wxWeakRef<Label> heading;
        wxWeakRef<CategorySeparator> separator;
        std::vector<Row> rows;
    };
    // What a build shows of a model: the groups in order with their rows.
    struct Plan
    {
        Property* category = nullptr;
        std::vector<Property*> rows;
        bool operator==(const Plan&) const = default;
    };

    PropertyForm(wxWindow* parent, wxWindowID id = wxID_ANY,
                 const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~PropertyForm() override;
    PropertyForm(const PropertyForm&) = delete;
    PropertyForm& operator=(const PropertyForm&) = delete;

    // Null shows the empty message.
    void setModel(PropertyModel* model);
    PropertyModel* model() const { return model_.get(); }
    // Tears the controls down and builds them again.
    void rebuild();

    // The groups a build of this model shows (a "General" group has a null
    // category).
    static std::vector<Plan> planFor(const PropertyModel& model);

    const std::vector<std::unique_ptr<Group>>& groups() const { return groups_; }
    // The "No properties" message (icon and text); shown only without groups.
    IconLabel* emptyMessage() const { return emptyMessage_; }
    const wxFont& labelFont() const { return labelFont_; }
    const wxFont& headingFont() const { return headingFont_; }
    // The widest label text the label column always has room for.
    static const wchar_t* const kLabelWidthText;
    // The editors' minimum width with room to spare, and the least one
    // they are given when the form is narrow (at 100 %).
    static constexpr int kEditorMinWidth = 100;
    static constexpr int kNarrowestEditor = 80;
    // The minimum width the editors have now.
    int editorMinWidth() const { return editorMinWidth_; }

protected:
    void buildControls();
    void destroyControls();
    // Applies the property's state to its row's label and editor.
    void updateState(Row& row);

private:
    void onUpdateUI(wxUpdateUIEvent& event);
    void onSize(wxSizeEvent& event);
    // Gives the editors the minimum width that lets the rows fit the client
    // width; true when it changed.
    bool fitEditorsToClient();
    void onModelChanged(const ModelSelection& selection, const Model* model);
    std::unique_ptr<Group> makeGroup(Property* category);
    void addRow(Group& group, Property* property);
    void layoutGroups();
    void fitWidth(wxSizer* sizer);
    std::vector<Plan> shownPlan() const;

    GuardedPtr<PropertyModel> model_;
    std::vector<std::unique_ptr<Group>> groups_;
    IconLabel* emptyMessage_ = nullptr;
    wxBoxSizer* emptySizer_ = nullptr;
    wxGridBagSizer* gridSizer_ = nullptr;
    wxFont labelFont_;
    wxFont headingFont_;
    bool busy_ = false;
    bool fitting_ = false;
    int editorMinWidth_ = kEditorMinWidth;
    SignalConnectionTemporary modelConnection_;
};

} // namespace korr::gui::wx
