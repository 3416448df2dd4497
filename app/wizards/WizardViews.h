#pragma once
// The two workspace views of user wizards, both shown with "wizard.png".
//
// WizardListView ("WizardListView") keeps a list of wizard ids and runs
// them. Its rows are the wizards the ids name, sorted by title; the ids
// themselves (`items`) stay as they were given: ids whose wizard is missing,
// or has no title, get no row but are kept (and written back) until an Add
// or a Remove makes `items` again from the rows, in the order the rows were
// added. Its context menu offers, while its page's layout is not locked,
// "Add..." (the view's one wizard selector, modeless, flashed when asked
// again), "Remove Selected" and "Run Selected". Activating a row runs its
// wizard; so does the Enter key (Return or keypad Enter) on its release,
// once, and only after a press the list saw itself. The layout keeps the
// ids in the element "items". Script type WizardListView: "items" and
// "index"; setting "index" to another row fires "change" with it.
//
// WizardView (window name "txpanel") runs one wizard, named by the property
// "wizard_id", inside the page. Each write of the id (the same one
// included) and each change of the session starts the wizard again; an
// empty id shows "No wizard selected", an id that names no wizard
// "\"<id>\" not found in layout file". The channels of the wizard's page
// count as the view's.
//
// Main thread only.
#include "app/scripting/ViewKindScripting.h"
#include "app/views/AppViewPanel.h"
#include "app/wizards/WizardListModel.h"
#include "app/workspace/ViewKinds.h"
#include "app/workspace/ViewPickers.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/models/properties/PropertyPolicy.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <wx/weakref.h>

class wxKeyEvent;

namespace korr {
class ModelProxySort;
class Property;
}

namespace korr::gui::wx {
class AbstractModelGrid;
class IconLabel;
class ModelGridPicker;
} // namespace korr::gui::wx

namespace txcore {

class UserWizardUI;
class WizardSelectorDialog;

class WizardListView : public AppViewPanel, public IWizardListScriptView
{
public:
    explicit WizardListView(wxWindow* parent);
    ~WizardListView() override;

    // Keeps the ids and makes the rows of the wizards they name.
    void setItems(const std::vector<std::string>& ids);
    const std::vector<std::string>& items() const { return items_; }
    // Appends a row for each id not listed yet, then makes `items` from the
    // rows.
    void addIds(const std::vector<std::string>& ids);
    // "Add...": shows the view's selector, a new one when it has none.
    void openSelectorDialog();
    WizardSelectorDialog* selector() const { return selector_.get(); }
    // "Remove Selected".
    void removeSelected();
    // Runs the wizard of the first selected row.
    void runCurrent();
    // The shown position of the first selected row, or -1.
    int currentIndex();
    // Selects the shown row n and fires "change" with it, unless it is the
    // current one.
    void setCurrentIndex(int n);
    // Selection mode 1 while the page's layout is locked, else 4.
    void updateSelectionMode();

    const WizardListViewModel& rows() const { return rows_; }
    korr::gui::wx::AbstractModelGrid* grid() const { return grid_; }

    // AppView
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    korr::String defaultTitle() override;
    korr::gui::wx::Icon icon() override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    IViewScriptTemplate* scriptTemplate(IViewScriptContext& context) override;

    // IWizardListScriptView
    int currentRow() override { return currentIndex(); }
    void setCurrentRow(int row) override { setCurrentIndex(row); }
    std::vector<korr::String> wizardIds() override;
    void setWizardIds(const std::vector<korr::String>& ids) override;

private:
    void rebuildItems();
    void rebuildIdSet();
    void onKeyDown(wxKeyEvent& event);
    void onKeyUp(wxKeyEvent& event);

    WizardListViewModel rows_;
    korr::RCPtr<korr::ModelProxySort> sorted_;
    korr::gui::wx::AbstractModelGrid* grid_ = nullptr;
    std::vector<std::string> items_;
    std::unordered_set<std::string> idSet_;
    wxWeakRef<WizardSelectorDialog> selector_;
    bool enterArmed_ = false;
};

// The editor of "wizard_id": a grid picker over the wizard chooser's tree
// (`tree`; empty without one) with the row of the current id chosen.
// Choosing a wizard writes its id, a folder the empty id.
struct UserWizardIdPropertyPolicy : korr::PropertyPolicy
{
    using ValueType = std::string;

    std::function<Views::WizardTree()> tree;

    static korr::String toText(const std::string& value) { return korr::String::fromUtf8(value); }
    static bool fromText(const korr::String& text, std::string& out)
    {
        out = text.toUtf8();
        return true;
    }
    static korr::Variant toVariant(const std::string& value) { return korr::Variant(toText(value)); }
    static bool fromVariant(const korr::Variant& v, std::string& out)
    {
        bool ok = false;
        const korr::String text = v.toString(&ok);
        if (ok)
            out = text.toUtf8();
        return ok;
    }
    static bool isDefault(const std::string&) { return false; }

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int /*style*/) const
    {
        const Views::WizardTree shown = tree ? tree() : Views::WizardTree{};
        korr::gui::wx::ModelGridPicker* picker = createPicker(parent, shown);
        korr::GuardedPtr<P> target(&property);
        connectChosen(picker, shown, [target](const std::string& id) {
            if (P* p = target.get(); p && !p->isReadOnly())
                p->writeValue(id);
        });
        const auto show = [shown](const UserWizardIdPropertyPolicy&,
                                  korr::gui::wx::ModelGridPicker& control, P& p) {
            showId(control, shown, p.typedValue());
        };
        korr::property_detail::followProperty(property, *picker, show, nullptr);
        return windowOf(picker);
    }

    // The first row of the tree whose wizard has the id (depth first), or
    // an invalid index.
    static korr::ModelIndex rowOfId(const Views::WizardTree& tree, const std::string& id);

private:
    static korr::gui::wx::ModelGridPicker* createPicker(wxWindow* parent,
                                                        const Views::WizardTree& tree);
    static void connectChosen(korr::gui::wx::ModelGridPicker* picker,
                              const Views::WizardTree& tree,
                              std::function<void(const std::string&)> chosen);
    static void showId(korr::gui::wx::ModelGridPicker& picker, const Views::WizardTree& tree,
                       const std::string& id);
    static wxWindow* windowOf(korr::gui::wx::ModelGridPicker* picker);
};

class WizardView : public AppViewPanel, public IWizardView
{
public:
    explicit WizardView(wxWindow* parent);
    ~WizardView() override;

    const std::string& wizardId() const { return wizardId_; }
    // Stores the id and starts again.
    void setWizardId(const std::string& id);
    // Drops what the view shows and shows the wizard of the id, or the
    // notice instead.
    void rebuild();
    UserWizardUI* runner() const { return runner_.get(); }
    korr::gui::wx::IconLabel* notice() const { return notice_; }
    // What "wizard_id" is chosen from: the page's wizard chooser, else the
    // one the wizards' host gives (null: none).
    std::function<Views::WizardTree()> wizardChooser();

    // AppView
    void defineProperties(korr::PropertyModel& model) override;
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void collectReferencedObjects(ViewObjectList& list) override;
    void collectObjects(ViewObjectList& list) override;
    void setPageBackground(const wxColour&) override {}
    korr::String defaultTitle() override;
    korr::gui::wx::Icon icon() override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;

    // IWizardView
    void setWizard(const std::string& wizardId) override { setWizardId(wizardId); }

private:
    void teardown();

    std::string wizardId_;
    std::unique_ptr<UserWizardUI> runner_;
    korr::gui::wx::IconLabel* notice_ = nullptr;
    korr::String shownTitle_;
    korr::GuardedPtr<korr::Property> idProperty_;
};

// Gives the pickers' wizard chooser (what "Add Wizard View..." and the
// "Wizard ID" editor choose among) the model's tree (a folder row names no
// wizard); the guard takes the chooser before it back.
std::shared_ptr<void> installWizardTree(const std::shared_ptr<ViewPickers>& pickers,
                                        UserWizardModel& model);

// Enters "WizardListView" and "WizardView" in the view registry.
void registerWizardViews();

} // namespace txcore
