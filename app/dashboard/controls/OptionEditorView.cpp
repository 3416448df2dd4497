/*
 * Shows one ECU object through a child editor and an optional units label, both held in a
 * horizontal sizer. Only rebuild() creates and destroys these children; object, setting, session
 * and unit changes all lead to it. The session supplies the definition for the object lists, the
 * calibration for reading values and the ECU for live data, so setSession() renews whatever
 * depends on them. suspended_ holds rebuilding back while serialize() loads, and the property
 * callbacks reach the view through a guarded pointer.
 */
#include "app/dashboard/controls/OptionEditorView.h"

#include "app/calmodel/ISession.h"
#include "app/calmodel/VdfObjectModel.h"
#include "app/dashboard/controls/ComTypeCheckBox.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockComponent.h"
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/value_editors/ComTypeEditor.h"
#include "app/views/IViewPage.h"
#include "app/views/IViewSession.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Label.h"

#include <algorithm>
#include <cmath>

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace txcore {

using korr::String;
using korr::translate;
namespace gw = korr::gui::wx;

namespace {

// wxBORDER_NONE
constexpr int kNoBorder = 0x200000;
// The write flags of a user's edit.
constexpr std::uint8_t kOptionUserWrite = 2;

// A null session, or one that does not also implement korr::ISession, gives null, so callers have
// one pointer to test.
korr::ISession* optionEditorSession(IViewSession* session)
{
    return dynamic_cast<korr::ISession*>(session);
}

// Fractional points are kept. applyFont() and the default of the "Font Size" property both start
// from this value, so the two stay in step.
double optionEditorGuiFontSize()
{
    return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFractionalPointSize();
}

// A bit object qualifies at once; any other needs a raw range of exactly 0 to 1. A range of 0 to 3
// fails, and so does one with an undefined end.
bool isOnOffValue(vellora::ComType& object, vellora::ICalibration* calibration)
{
    if (object.isBit(calibration))
        return true;
    vellora::Var low;
    vellora::Var high;
    object.rawRange(low, high, calibration);
    return !low.isUndefined() && !high.isUndefined() && low.toDouble() == 0.0 &&
           high.toDouble() == 1.0;
}

} // namespace

// The sizer starts empty, so the hints are set for a view without an editor; rebuild() replaces
// them once there is something to measure.
OptionEditorView::OptionEditorView(wxWindow* parent) : AppViewPanel(parent, "OptionEditorView")
{
    setBestSize(gw::scaleByDpi(this, 150, 24));
    sizer_ = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(sizer_);
    updateLayoutHints(true);
}

OptionEditorView::~OptionEditorView()
{
    // Live data is dropped here, while object_ and the other members still exist; they are
    // destroyed only after this body.
    liveData_.clear();
}

// ---- the object ------------------------------------------------------------------------------

void OptionEditorView::makeLists()
{
    // Both vectors are emptied before the definition is looked up, so a view without one offers no
    // lists rather than those of its previous session.
    lists_.clear();
    ownedLists_.clear();
    korr::ISession* s = optionEditorSession(session());
    vellora::Vdf* vdf = s ? s->vdf() : nullptr;
    if (!vdf)
        return;
    // The key becomes ModelIdMetaObject::modelId through setObject() and is the name stored with
    // the layout. Changing a key would keep saved references from finding their list.
    const auto add = [this](korr::AbstractMetaObjectListModel* list, const char* key,
                            const char* title) {
        list->setKey(String(key));
        list->setTitle(translate(String(title)));
        list->setNoneRow(false);
        // ownedLists_ holds the reference that keeps the list alive; lists_ holds guarded
        // pointers, the form that the selector and findObjectReference() take.
        ownedLists_.emplace_back(list);
        lists_.emplace_back(list);
    };
    // Order counts: setObject() stops at the first list that contains the object, so "options" is
    // tried before "parameters".
    add(new korr::VdfObjectModel<vellora::Option>(vdf), "options", "Options");
    add(new korr::VdfObjectModel<vellora::Parameter>(vdf), "parameters", "Parameters");
}

// An object that is null or in none of the lists leaves the reference empty, so the call then
// clears the view's object.
void OptionEditorView::setObject(vellora::MetaObject* object)
{
    ModelIdMetaObject reference;
    for (const auto& guarded : lists_)
        if (korr::AbstractMetaObjectListModel* list = guarded.get();
            list && object && list->indexOf(object) >= 0) {
            reference =
                ModelIdMetaObject{list->key(), korr::GuardedPtr<vellora::MetaObject>(object)};
            break;
        }
    setObject(reference);
}

// An equal reference, meaning the same model id and the same object, returns early, so the editor
// window is not replaced for nothing.
void OptionEditorView::setObject(const ModelIdMetaObject& object)
{
    if (object == object_)
        return;
    object_ = object;
    // Clearing comes first because registerLiveData() only adds; otherwise the previous object
    // would stay registered.
    liveData_.clear();
    registerLiveData();
    if (!suspended_) {
        rebuild();
        Refresh();
    }
    // Reported even while suspended, when the rebuild itself is left to the end of serialize().
    layoutModified();
}

void OptionEditorView::registerLiveData()
{
    vellora::MetaObject* object = object_.get();
    vellora::EcuObject* ecuObject = object ? object->asEcuObject() : nullptr;
    // Registered only once a session has given an ECU.
    if (!ecuObject || ecuObject->isInRegionA() || !liveData_.ecu())
        return;
    // Reached only for a live ECU object outside region A and with an ECU set. In the other cases
    // the view simply works without live data.
    liveData_.registerObject(ecuObject);
}

String OptionEditorView::displayUnits() const
{
    vellora::MetaObject* object = object_.get();
    korr::ISession* s = optionEditorSession(session());
    vellora::Vdf* vdf = s ? s->vdf() : nullptr;
    if (!object || !vdf)
        return String();
    // session() needs no test of its own here: vdf was obtained through it, so a null session has
    // already returned an empty text.
    return vdf->unitsText(object->unitsRecord(session()->calibration()));
}

// The flags take parts away, so the defaults, with dial and spin buttons both shown, give 0.
// Hiding only the dial gives kKnobTextOnlyFlag alone, and hiding both sets both bits.
unsigned OptionEditorView::editorFlags() const
{
    unsigned flags = 0;
    if (!showSpinButtons_)
        flags |= korr::kKnobWithoutSpinFlag;
    if (!showDial_)
        flags |= korr::kKnobTextOnlyFlag;
    return flags;
}

void OptionEditorView::rebuild()
{
    // Both children are removed before anything is decided, so each path below starts with an
    // empty sizer and null pointers. A pointer to the editor or label obtained earlier must not be
    // used after a rebuild.
    if (unitsLabel_) {
        sizer_->Detach(unitsLabel_);
        unitsLabel_->Destroy();
        unitsLabel_ = nullptr;
    }
    if (editor_) {
        sizer_->Detach(editor_);
        editor_->Destroy();
        editor_ = nullptr;
    }
    shownUnits_ = String();
    vellora::MetaObject* object = object_.get();
    vellora::ComType* value = object ? object->asComType() : nullptr;
    // Without an object, or with one that is no ComType, the view stays empty: it takes the
    // no-editor size and only the caption can still name the object.
    if (!value) {
        updateLayoutHints(true);
        caption_ = object ? object->name() : String();
        Layout();
        return;
    }
    vellora::ICalibration* calibration = session() ? session()->calibration() : nullptr;
    // Both conditions must hold. With "Show Checkbox" on, a 0 to 1 option becomes a check box,
    // while a 0 to 3 option still gets the editor from CreateComTypeEditor().
    if (showCheckbox_ && isOnOffValue(*value, calibration)) {
        const String label = checkboxLabel_.empty() ? value->name() : checkboxLabel_;
        // A read-only object, or one without a definition, leaves editor_ null here and so ends as
        // the label below.
        if (value->vdf() && !value->isReadOnly(calibration))
            editor_ = new ComTypeCheckBox(this, value, calibration, label);
    } else {
        editor_ = korr::CreateComTypeEditor(value, this, vellora::SiteIndex(), nullptr,
                                            editorFlags(), String(), kNoBorder, calibration);
    }
    // Catches both branches: the check box that was not made and a null result from
    // CreateComTypeEditor(). From here on editor_ is set.
    if (!editor_)
        editor_ = new gw::Label(this, translate(String("{ Read Only }")));
    applyFont(editor_);
    // Proportion 1 gives the editor the spare width in both cases; in a horizontal sizer wxEXPAND
    // adds the full height, otherwise the editor is centred vertically.
    if (stretch_)
        sizer_->Add(editor_, 1, wxEXPAND);
    else
        sizer_->Add(editor_, 1, wxALIGN_CENTER_VERTICAL);
    const String units = displayUnits();
    // Recorded even when the label is hidden or the text is empty, because refresh() compares
    // against it and would otherwise rebuild again and again.
    shownUnits_ = units;
    if (showUnits_ && !units.empty()) {
        unitsLabel_ = new gw::Label(this, units);
        applyFont(unitsLabel_);
        // Proportion 0 keeps the label at its own width, so resizing the view changes only the
        // editor.
        sizer_->Add(unitsLabel_, 0, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL,
                    gw::scaleByDpiValue(this, 5));
    }
    // Must follow the Add calls, since the hints are read from the sizer's minimum size.
    updateLayoutHints(false);
    if (!suspended_) {
        caption_ = value->name();
        Layout();
        // The docked window follows the new editor's size, and grows to
        // show it whole (a check box's label is wider than a drop-down).
        if (DockComponent* host = findHost()) {
            refreshBestSize(*host, this);
            const wxSize best = GetBestSize();
            const DockRect decoration = host->decorationSize();
            const DockRect r = host->rect();
            // The window only grows. With a width of 100, a best width of 130 and a decoration of
            // 6 it becomes 136; with a width of 200 it stays 200.
            const int width = std::max(r.width, best.x + decoration.width);
            const int height = std::max(r.height, best.y + decoration.height);
            // A rectangle without area is left alone, and an unchanged one causes no new layout.
            if (r.width > 0 && r.height > 0 && (width != r.width || height != r.height)) {
                host->setRect(r.x, r.y, width, height, DockLayoutMode::RecordFractions);
                if (DockArea* area = dockArea())
                    area->layout();
            }
        }
        layoutModified();
    }
}

// The larger value wins in each direction: content of 90 by 30 against a best size of 150 by 24
// gives 150 by 30. sizer_ is null until the constructor has made it, and then counts as no
// content.
wxSize OptionEditorView::DoGetBestSize() const
{
    const wxSize content = sizer_ ? sizer_->GetMinSize() : wxSize();
    return wxSize(std::max(content.x, bestWidth()), std::max(content.y, bestHeight()));
}

// Publishes the view's size to the layout as style texts such as "120px". An empty sizer has
// nothing to measure, so without an editor the size comes from a sample text in the view's font
// plus 8 pixels each way. With an editor, best and minimum size are the same.
void OptionEditorView::updateLayoutHints(bool noEditor)
{
    gw::StyleSheet& style = defaultStyleSheet();
    const auto pixels = [](int n) { return std::to_string(n) + "px"; };
    style.set("layout_shrink_y", "0");
    style.set("layout_grow_y", "0");
    wxSize best;
    wxSize minimum;
    if (noEditor) {
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        const wxSize extent = dc.GetTextExtent(wxString("AAAAAAAAA"));
        best = minimum = wxSize(extent.x + 8, dc.GetCharHeight() + 8);
    } else {
        best = sizer_->GetMinSize();
        minimum = best;
    }
    style.set("best_width", pixels(best.x));
    style.set("best_height", pixels(best.y));
    style.set("min_width", pixels(minimum.x));
    style.set("min_height", pixels(minimum.y));
}

// Face and style come from the view's font and only the size is replaced. A fontSize_ of 0 or less
// selects the GUI font's size.
void OptionEditorView::applyFont(wxWindow* window)
{
    if (!window)
        return;
    wxFont font = GetFont();
    // An invalid font cannot take a point size, so the system's GUI font stands in for it.
    if (!font.IsOk())
        font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetFractionalPointSize(fontSize_ > 0.0 ? fontSize_ : optionEditorGuiFontSize());
    window->SetFont(font);
}

// ---- the settings ----------------------------------------------------------------------------

void OptionEditorView::changedSetting()
{
    // While loading, the new value is only stored, so a layout that sets several options does not
    // create an editor for each one.
    if (!suspended_)
        rebuild();
    layoutModified();
}

// Defines one on/off setter. The comparison comes first because changedSetting() replaces the
// child windows and reports the layout as modified, which an unchanged value must not do.
#define KORR_OPTION_EDITOR_FLAG(setter, field)                                                     \
    void OptionEditorView::setter(bool on)                                                         \
    {                                                                                              \
        if (on == field)                                                                           \
            return;                                                                                \
        field = on;                                                                                \
        changedSetting();                                                                          \
    }
KORR_OPTION_EDITOR_FLAG(setStretch, stretch_)
KORR_OPTION_EDITOR_FLAG(setShowDial, showDial_)
KORR_OPTION_EDITOR_FLAG(setShowSpinButtons, showSpinButtons_)
KORR_OPTION_EDITOR_FLAG(setShowCheckbox, showCheckbox_)
KORR_OPTION_EDITOR_FLAG(setShowUnits, showUnits_)
#undef KORR_OPTION_EDITOR_FLAG

void OptionEditorView::setCheckboxLabel(const String& label)
{
    // An empty label is a valid value: rebuild() then uses the object's name.
    if (label == checkboxLabel_)
        return;
    checkboxLabel_ = label;
    changedSetting();
}

void OptionEditorView::setFontSize(double points)
{
    // NaN and infinity become 0, the GUI font's size. NaN never equals itself, so if stored it
    // would pass the test below on every call and rebuild each time. Negative sizes are stored as
    // given and treated like 0 by applyFont().
    const double size = std::isfinite(points) ? points : 0.0;
    if (size == fontSize_)
        return;
    fontSize_ = size;
    changedSetting();
}

// ---- the view --------------------------------------------------------------------------------

void OptionEditorView::chooseObject()
{
    korr::ISession* s = optionEditorSession(session());
    vellora::Vdf* vdf = s ? s->vdf() : nullptr;
    if (!vdf)
        return;
    // Normally setSession() has made the lists; they are made here only if there are none.
    if (lists_.empty())
        makeLists();
    std::vector<korr::AbstractMetaObjectListModel*> lists;
    for (const auto& guarded : lists_)
        if (guarded.get())
            lists.push_back(guarded.get());
    // Over the page, as the other views' pickers open.
    IViewPage* page = workPage();
    wxWindow* parent = page && page->pageWindow() ? page->pageWindow() : this;
    korr::VdfObjectSelectDialog dialog(parent, translate(String("Select Object")), vdf);
    dialog.setLists(lists);
    dialog.Fit();
    if (dialog.run() != wxID_OK)
        return;
    vellora::MetaObject* chosen = dialog.selectedObject();
    // The dialog's result counts only if one of the offered lists contains it. A null selection
    // fails the same test, so chosen is not null below.
    const bool offered = std::any_of(lists.begin(), lists.end(), [chosen](auto* list) {
        return chosen && list->indexOf(chosen) >= 0;
    });
    if (!offered)
        return;
    setObject(chosen);
    // Only this path names the view. Setting the object through its property or by loading keeps
    // the script id. A name whose identifier is idleMode gives "edit_idleMode".
    setScriptId("edit_" + makeIdentifier(chosen->name()));
}

void OptionEditorView::setSession(IViewSession* session)
{
    // The base class comes first, because makeLists() and rebuild() read the session back through
    // session().
    AppViewPanel::setSession(session);
    korr::ISession* s = optionEditorSession(session);
    makeLists();
    // The ECU must be set before registerLiveData(), which does nothing without one.
    liveData_.setEcu(s ? s->ecu() : nullptr);
    // The same object in the new session's lists, by model id and name.
    if (vellora::MetaObject* object = object_.get()) {
        const ModelIdMetaObject again =
            findObjectReference(lists_, object_.modelId, object->name());
        // Assigned directly rather than through setObject(), so that a change of session does not
        // report the layout as modified. If the new lists have no such object, the reference
        // becomes empty.
        object_ = again;
    }
    liveData_.clear();
    registerLiveData();
    if (!suspended_)
        rebuild();
}

void OptionEditorView::refresh()
{
    AppViewPanel::refresh();
    // Units can change without any setter being called, since they are read with the current
    // calibration. Rebuilding only on a difference keeps the user's editor window in place on
    // ordinary refreshes.
    if (object_.get() && displayUnits() != shownUnits_)
        rebuild();
}

void OptionEditorView::serialize(korr::Archive& archive)
{
    if (archive.loading()) {
        // The session must be in place before the base class reads the properties, because a
        // stored object is looked up in the lists that setSession() makes.
        if (IViewSession* loading = IViewSession::fromContext(archive))
            setSession(loading);
        suspended_ = true;
    }
    try {
        AppViewPanel::serialize(archive);
    } catch (...) {
        // Without this reset a failed load would leave the view suspended, and later setters would
        // no longer rebuild it.
        suspended_ = false;
        throw;
    }
    if (archive.loading()) {
        // Cleared before the rebuild, which skips the caption, the layout and the docked window's
        // size while suspended.
        suspended_ = false;
        rebuild();
    }
}

void OptionEditorView::collectObjects(ViewObjectList& list)
{
    if (vellora::MetaObject* object = object_.get())
        list.push_back(object);
}

void OptionEditorView::collectReferencedObjects(ViewObjectList& list)
{
    // Narrower than collectObjects(): only a parameter is passed on, an option is not.
    if (vellora::MetaObject* object = object_.get(); object && object->asParameter())
        list.push_back(object);
}

gw::Icon OptionEditorView::icon()
{
    return gw::loadIconOrNone("option.png");
}

String OptionEditorView::defaultTitle()
{
    return translate(String("Option Editor"));
}

IViewScriptTemplate* OptionEditorView::scriptTemplate(IViewScriptContext& context)
{
    return context.kindTemplate(ViewScriptKind::OptionEditor);
}

// False means that there is no object or that it has no ComType; value is then left untouched.
bool OptionEditorView::optionValue(vellora::Var& value)
{
    vellora::MetaObject* object = object_.get();
    if (!object || !object->asComType())
        return false;
    value =
        object->readScaled(vellora::SiteIndex(), session() ? session()->calibration() : nullptr);
    return true;
}

void OptionEditorView::setOptionValue(const vellora::Var& value)
{
    vellora::MetaObject* object = object_.get();
    if (!object || !object->asComType())
        return;
    object->writeScaled(value, vellora::SiteIndex(), kOptionUserWrite,
                        session() ? session()->calibration() : nullptr);
    // The check box is told to reread the value after the write. With another editor, or none, the
    // cast gives null and nothing more is done.
    if (auto* box = dynamic_cast<ComTypeCheckBox*>(editor_))
        box->refresh();
}

// ---- properties ------------------------------------------------------------------------------

void OptionEditorView::defineProperties(korr::PropertyModel& model)
{
    using korr::describeProperty;
    korr::PropertyCategory* edit =
        model.findOrAddCategory(String("edit"), translate(String("Edit")));
    AppViewPanel::defineProperties(model);
    korr::PropertyCategory* appearance =
        model.findOrAddCategory(String("appearance"), translate(String("Appearance")));

    // The callbacks below may be called after the view is gone. Each resolves this pointer anew: a
    // dead view reads as a default value and ignores writes. The guard is on the panel, hence the
    // cast.
    korr::GuardedPtr<gw::Panel> self(this);
    const auto view = [self]() { return dynamic_cast<OptionEditorView*>(self.get()); };

    MultiMetaObjectPropertyPolicy objectPolicy;
    // Asked for at each use rather than copied, since setSession() replaces the lists.
    objectPolicy.listsNow = [view] {
        OptionEditorView* v = view();
        return v ? v->objectLists() : MultiMetaObjectPropertyPolicy::Lists();
    };
    objectPolicy.editorMaker = objectSelectorEditor();
    auto object = makeObjectReferenceProperty(
        std::move(objectPolicy),
        describeProperty(String("object"), translate(String("Object")),
                         translate(String("Enable the script (prevents script overriding direct "
                                          "object connection)."))),
        [view] {
            OptionEditorView* v = view();
            return v ? v->object() : ModelIdMetaObject();
        },
        [view](const ModelIdMetaObject& value) {
            if (OptionEditorView* v = view())
                v->setObject(value);
        });
    model.addProperty(object.get(), edit);

    korr::RealPropertyPolicy sizePolicy;
    sizePolicy.minimum = 8.0;
    sizePolicy.span = 24.0;
    sizePolicy.decimals = 2;
    // The default is the GUI font's size at the time the properties are defined, rounded by this
    // policy.
    sizePolicy.setDefault(sizePolicy.round(optionEditorGuiFontSize()));
    auto size = korr::makeProperty(
        sizePolicy,
        describeProperty(String("font_size"), translate(String("Font Size")),
                         translate(String("Size of the text."))),
        [view, sizePolicy] {
            OptionEditorView* v = view();
            // A stored 0 is shown as the default size, so the user sees a real point size instead
            // of 0.
            return v && v->fontSize() > 0.0 ? v->fontSize() : sizePolicy.defaultValue;
        },
        [view](const double& value) {
            if (OptionEditorView* v = view())
                v->setFontSize(value);
        });
    model.addProperty(size.get(), appearance);

    // initial must match the member's initializer in the class, or a new view would not show its
    // own default. The inner callbacks copy get, set and initial because they outlive this call;
    // model is used only during it.
    const auto yesNo = [&](const char* id, const char* name, const char* help, bool initial,
                           bool (OptionEditorView::*get)() const,
                           void (OptionEditorView::*set)(bool)) {
        korr::YesNoPolicy policy;
        policy.setDefault(initial);
        auto p = korr::makeProperty(
            policy, describeProperty(String(id), translate(String(name)), translate(String(help))),
            [view, get, initial] {
                OptionEditorView* v = view();
                return v ? (v->*get)() : initial;
            },
            [view, set](const bool& value) {
                if (OptionEditorView* v = view())
                    (v->*set)(value);
            });
        model.addProperty(p.get(), appearance);
    };
    yesNo("stretch", "Stretch", "Stretch to fill view", false, &OptionEditorView::stretch,
          &OptionEditorView::setStretch);
    yesNo("show_dial", "Show Dial", "Show dial control on applicable views", true,
          &OptionEditorView::showDial, &OptionEditorView::setShowDial);
    yesNo("show_spin_buttons", "Show Spin Buttons", "Show spin buttons on applicable views", true,
          &OptionEditorView::showSpinButtons, &OptionEditorView::setShowSpinButtons);
    yesNo("show_checkbox", "Show Checkbox",
          "Makes the control a checkbox instead of a drop-down for appropriate objects", false,
          &OptionEditorView::showCheckbox, &OptionEditorView::setShowCheckbox);

    korr::StringPropertyPolicy labelPolicy;
    auto label = korr::makeProperty(
        labelPolicy,
        describeProperty(String("checkbox_label"), translate(String("Checkbox Label")),
                         translate(String("Override the checkbox label.  Uses the object name if "
                                          "blank."))),
        [view] {
            OptionEditorView* v = view();
            return v ? v->checkboxLabel() : String();
        },
        [view](const String& value) {
            if (OptionEditorView* v = view())
                v->setCheckboxLabel(value);
        });
    model.addProperty(label.get(), appearance);

    yesNo("show_units", "Show Units", "Display units next to the editor", true,
          &OptionEditorView::showUnits, &OptionEditorView::setShowUnits);
}

} // namespace txcore
