#pragma once
// NumberEditView: one number on a work page (kind "NumberEditView", script
// class "NumberEdit"). The number is the user's, or the one its value
// script's onGetValue gives; the script's onSetValue hears what the user
// types.
//
// Setting the number the edit shows does nothing; any other number is
// shown, marks the layout changed and raises the view's script event
// "change" with the number. A number the user commits goes to onSetValue
// first, then raises "change". Layouts keep the properties and the element
// "edit" with the value script as "script". Main thread only.
#include "app/scripting/ValueScript.h"
#include "app/scripting/ViewKindScripting.h"
#include "app/views/AppViewPanel.h"
#include "core/foundation/base/String.h"

#include <memory>

namespace korr::gui::wx {
class DoubleEdit;
}

namespace txcore {

class NumberEditView : public AppViewPanel, public IValueScript, public INumberEditScriptView
{
public:
    // The text a new value script starts with.
    static const wchar_t* const kDefaultScript;

    explicit NumberEditView(wxWindow* parent);
    ~NumberEditView() override;

    double value() const;
    void setValue(double value);
    korr::gui::wx::DoubleEdit* edit() const { return edit_; }
    ValueScript* valueScript() const { return valueScript_.get(); }

    // Makes the value script (the default one) when there is none and opens
    // its editor.
    void editScript();

    // AppView
    void defineProperties(korr::PropertyModel& model) override;
    IViewScriptTemplate* scriptTemplate(IViewScriptContext& context) override;
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    korr::gui::wx::Icon icon() override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    korr::String defaultTitle() override;

    // IScriptable
    korr::String scriptSourceName() const override;
    korr::String script() const override;
    void setScript(const korr::String& text) override;
    korr::String defaultScript() const override;
    korr::String scriptTitle() const override;
    JScriptContext* scriptContext() const override;

    // IValueScript
    korr::Variant scriptValue(JScriptContext& context) override;
    void setScriptValue(JScriptContext& context, const korr::Variant& value) override;

    // INumberEditScriptView
    double number() override { return value(); }
    void setNumber(double value) override { setValue(value); }

private:
    void onEdited(double value);
    void fireChange(double value);
    void updateLayoutHints();

    korr::gui::wx::DoubleEdit* edit_ = nullptr;
    std::unique_ptr<ValueScript> valueScript_;
};

} // namespace txcore
