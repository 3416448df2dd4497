#pragma once
// OptionEditorView: the editor of one ECU object on a work page (kind
// "OptionEditorView", script class "OptionEditor"): an option as its
// drop-down or, with "Show Checkbox", an on/off option as a check box
// (ComTypeCheckBox); a parameter as its number editor, with or without
// dial and spin buttons; the object's display units beside it.
//
// The editor comes from CreateComTypeEditor (no border; flags 2 without
// spin buttons, 4 without dial). An object that cannot be edited shows
// "{ Read Only }". While online the object's memory is kept read
// (EcuObjectDAQ), unless it lies in the regions the definition marks.
// A new view asks for its object in "Select Object" and takes the script
// id "edit_" and the object's name made an identifier.
//
// Every setter that changes a value rebuilds the editor, except while the
// layout loads (it rebuilds once afterwards). A change of the units the
// object shows rebuilds it on the view's refresh. Main thread only.
#include "app/dashboard/controls/ObjectReference.h"
#include "app/scripting/ViewKindScripting.h"
#include "app/value_editors/EcuObjectDAQ.h"
#include "app/views/AppViewPanel.h"
#include "app/workspace/ViewKinds.h"
#include "core/foundation/base/String.h"

#include <vector>

class wxBoxSizer;

namespace korr {
class AbstractMetaObjectListModel;
}

namespace korr::gui::wx {
class Label;
}

namespace txcore {

class OptionEditorView : public AppViewPanel,
                         public IOptionEditorScriptView,
                         public IObjectChoosingView
{
public:
    explicit OptionEditorView(wxWindow* parent);
    ~OptionEditorView() override;

    const ModelIdMetaObject& object() const { return object_; }
    void setObject(const ModelIdMetaObject& object);
    // The object as the lists offer it (its model id found among them).
    void setObject(vellora::MetaObject* object);

    bool stretch() const { return stretch_; }
    bool showDial() const { return showDial_; }
    bool showSpinButtons() const { return showSpinButtons_; }
    bool showCheckbox() const { return showCheckbox_; }
    bool showUnits() const { return showUnits_; }
    const korr::String& checkboxLabel() const { return checkboxLabel_; }
    void setStretch(bool on);
    void setShowDial(bool on);
    void setShowSpinButtons(bool on);
    void setShowCheckbox(bool on);
    void setShowUnits(bool on);
    void setCheckboxLabel(const korr::String& label);
    // 0 or less: the GUI font's size.
    double fontSize() const { return fontSize_; }
    void setFontSize(double points);

    // The flags CreateComTypeEditor is given.
    unsigned editorFlags() const;
    wxWindow* editor() const { return editor_; }
    korr::gui::wx::Label* unitsLabel() const { return unitsLabel_; }
    const korr::EcuObjectDAQ& liveData() const { return liveData_; }
    // The lists "Object" offers, made for the session's definition.
    const std::vector<korr::GuardedPtr<korr::AbstractMetaObjectListModel>>& objectLists() const
    {
        return lists_;
    }

    // Rebuilds the editor and the units label (see the header).
    void rebuild();

    // IObjectChoosingView: "Select Object" over the lists; OK with one of
    // their objects sets it and names the view after it.
    void chooseObject() override;

    // AppView
    void defineProperties(korr::PropertyModel& model) override;
    IViewScriptTemplate* scriptTemplate(IViewScriptContext& context) override;
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList& list) override;
    void collectReferencedObjects(ViewObjectList& list) override;
    void setPageBackground(const wxColour&) override {}
    void refresh() override;
    korr::gui::wx::Icon icon() override;
    const korr::String& labelText() override { return caption_; }
    korr::String defaultTitle() override;

    // IOptionEditorScriptView
    bool optionValue(vellora::Var& value) override;
    void setOptionValue(const vellora::Var& value) override;

protected:
    // At least the view's best size, also while it has no editor.
    wxSize DoGetBestSize() const override;

private:
    void makeLists();
    void registerLiveData();
    korr::String displayUnits() const;
    void updateLayoutHints(bool noEditor);
    void applyFont(wxWindow* window);
    void changedSetting();

    wxBoxSizer* sizer_ = nullptr;
    wxWindow* editor_ = nullptr;
    korr::gui::wx::Label* unitsLabel_ = nullptr;
    ModelIdMetaObject object_;
    bool stretch_ = false;
    bool showDial_ = true;
    bool showSpinButtons_ = true;
    bool showCheckbox_ = false;
    bool showUnits_ = true;
    korr::String checkboxLabel_;
    double fontSize_ = 0.0;
    bool suspended_ = false;
    korr::String shownUnits_;
    korr::String caption_;
    std::vector<korr::RCPtr<korr::AbstractMetaObjectListModel>> ownedLists_;
    std::vector<korr::GuardedPtr<korr::AbstractMetaObjectListModel>> lists_;
    korr::EcuObjectDAQ liveData_;
};

} // namespace txcore
