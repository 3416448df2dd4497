/*
 * Puts an ECU object, or a script in its place, behind a rotary knob with labels, an object
 * selector and a program button. Values from the object or a script reach the knob through
 * moveQuietly, which raises quietMoves_; onKnobChanged reads that count and writes back just the
 * changes made without it. enableScript_ picks the source: while it is set, updateRange and
 * updateFromObject return at once and the range comes from valueScript_. The listener runs only
 * while the view is shown and no script is enabled. loading_ marks archive work, so that a stored
 * script does not switch itself on.
 */
#include "app/dashboard/controls/PotView.h"

#include "app/calmodel/ISession.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/ModifierParameterModel.h"
#include "app/dashboard/controls/ControlScript.h"
#include "app/dashboard/controls/ScriptPropertyPolicy.h"
#include "app/docking/model/DockArchive.h"
#include "app/object_select/MetaObjectSelector.h"
#include "app/script_tools/ScriptEditorFrame.h"
#include "app/views/IViewHost.h"
#include "app/views/IViewSession.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Knob.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Menu.h"

#include <algorithm>
#include <sstream>

namespace txcore {

using korr::String;
using korr::translate;
namespace gw = korr::gui::wx;

// The range of -1 to 1 and the value 0 match what the constructor gives the knob. onProgramButton
// stays commented out, because defining it is what makes the program button appear.
const wchar_t* const PotView::kDefaultScript =
    L"// e.g.\n// var opt = vdf.options.find(\"Test\");\nfunction onGetMin() {\n    // e.g.\n"
    L"    // return opt.minReal();\n    return -1;\n}\nfunction onGetMax() {\n    // e.g.\n"
    L"    // return opt.maxReal();\n    return 1;\n}\nfunction onGetValue() {\n    // e.g.\n"
    L"    // return opt.getReal();\n    return 0;\n}\nfunction onSetValue(value) {\n"
    L"    // e.g.\n    // opt.setReal(value);\n}\n// If defined will enable the program button:\n"
    L"// function onProgramButton() {}\n";

namespace {

// The write flags of a user's change from a control.
constexpr std::uint8_t kDialUserWrite = 2;

double toDouble(const vellora::Var& v)
{
    return v.toDouble();
}

// The real values of a raw range end, or the value range's end.
vellora::Var extendedEnd(vellora::ComType& object, const vellora::RangeValue& end,
                         const vellora::Var& valueEnd, vellora::ICalibration* calibration)
{
    // Each end is judged by itself, so an object with just an extended maximum keeps the ordinary
    // minimum.
    if (!end.isSet)
        return valueEnd;
    return object.rawToScaled(end.value, vellora::SiteIndex(), calibration);
}

// Uses the stream's default of six significant digits: 0.1234567 becomes 0.123457 and 1234567
// becomes 1.23457e+06.
String plainNumber(double value)
{
    std::ostringstream out;
    out << value;
    return String::fromUtf8(out.str());
}

} // namespace

// ---- sizer ----------------------------------------------------------------------------------

wxSize PotViewSizer::CalcMin()
{
    wxSize size = view_.knob_->GetBestSize();
    // A negative extent means that none is set, so the first part replaces it: -1 and 40 give 40,
    // not 39.
    const auto add = [&size](int w, int h) {
        size.x = size.x < 0 ? w : size.x + w;
        size.y = size.y < 0 ? h : size.y + h;
    };
    const bool selector = view_.objectSelector_->IsShown();
    const bool button = view_.programButton_->IsShown();
    if (selector || button) {
        const wxSize s = view_.objectSelector_->GetBestSize();
        const wxSize b = view_.programButton_->GetBestSize();
        int width = 0;
        if (selector && button)
            width = 2 * margin + gap + b.x + s.x;
        else
            width = 2 * margin + (selector ? s.x : b.x);
        // The selector and the button share one row, so the taller of those shown sets its height.
        // A hidden one counts as 0.
        const int height = std::max(selector ? s.y : 0, button ? b.y : 0);
        add(width, height);
    }
    if (view_.nameLabel_->IsShown()) {
        const wxSize n = view_.nameLabel_->GetBestSize();
        add(n.x, n.y);
    }
    return size;
}

// Stacks the knob, the name, the value and the row with selector and button from top to bottom.
// The knob is a square that takes the height the visible parts leave, limited by the width and not
// below 0: a width of 120 with 90 free gives a knob of 90, placed 15 from the left.
void PotViewSizer::RepositionChildren(const wxSize&)
{
    const wxPoint origin = GetPosition();
    const wxSize area = GetSize();
    const int x0 = origin.x;
    const int y0 = origin.y;
    const int W = area.x;
    const bool selector = view_.objectSelector_->IsShown();
    const bool button = view_.programButton_->IsShown();
    const wxSize s = view_.objectSelector_->GetBestSize();
    const wxSize b = view_.programButton_->GetBestSize();
    const int rowHeight = std::max(selector ? s.y : 0, button ? b.y : 0);
    const wxSize nameSize = view_.nameLabel_->GetBestSize();
    const wxSize valueSize = view_.valueLabel_->GetBestSize();
    int available = area.y;
    // Each visible part costs its height and one margin, the same steps that y takes below. With
    // the knob limited by height, the last part therefore ends at the bottom edge of the area.
    if (selector || button)
        available -= margin + rowHeight;
    if (view_.valueLabel_->IsShown())
        available -= margin + valueSize.y;
    if (view_.nameLabel_->IsShown())
        available -= margin + nameSize.y;
    const int side = std::max(std::min(W, available), 0);
    view_.knob_->SetSize(x0 + (W - side) / 2, y0, side, side);
    int y = side + margin;
    for (gw::Label* label : {view_.nameLabel_, view_.valueLabel_}) {
        // A hidden label is skipped without moving y, so the next part closes the gap.
        if (!label->IsShown())
            continue;
        const wxSize best = label->GetBestSize();
        label->SetSize(x0 + (W - best.x) / 2, y0 + y, best.x, best.y);
        y += best.y + margin;
    }
    const int rowTop = y0 + y;
    if (selector && button) {
        // The selector stretches over what the button leaves, while the button keeps its best size
        // at the right edge. The width stops at 0 because wx gives a size of -1 a meaning of its
        // own.
        view_.objectSelector_->SetSize(x0 + margin, rowTop + (rowHeight - s.y) / 2,
                                       std::max(W - gap - 2 * margin - b.x, 0), s.y);
        view_.programButton_->SetSize(x0 + W - margin - b.x, rowTop + (rowHeight - b.y) / 2, b.x,
                                      b.y);
    } else if (selector) {
        view_.objectSelector_->SetSize(x0 + margin, rowTop + (rowHeight - s.y) / 2,
                                       std::max(W - 2 * margin, 0), s.y);
    } else if (button) {
        view_.programButton_->SetSize(x0 + (W - b.x) / 2, rowTop + (rowHeight - b.y) / 2, b.x,
                                      b.y);
    }
}

// ---- construction ---------------------------------------------------------------------------

PotView::PotView(wxWindow* parent) : AppViewPanel(parent, "DialView")
{
    setBestSize(gw::scaleByDpi(this, 120, 170));
    renderer_ = korr::makeRC<korr::gui::gfx::EncoderKnobRenderer>();
    knob_ = new gw::Knob(this, renderer_);
    knob_->SetBackgroundColour(gw::SmartColour(15).toWxColour<wxColour>());
    knob_->SetMinSize(wxSize(64, 64));
    knob_->setRange(-1, 1);
    // The starting value is set without a signal: it is no change by the user, and the labels and
    // the selector that onKnobChanged works with do not exist yet.
    knob_->suppressSignals(true);
    knob_->setValue(0);
    knob_->suppressSignals(false);
    knob_->valueChanged.connect(knob_, [this](double value) { onKnobChanged(value); });
    // A double click programs even when the button is hidden, since program() does not ask whether
    // it is shown.
    knob_->doubleClicked.connect(knob_, [this](int) { program(); });

    programButton_ = new gw::Button(this, gw::loadIconOrNone("store-flash.png"), String());
    programButton_->SetMinSize(wxSize(24, 24));
    programButton_->SetMaxSize(wxSize(24, 24));
    programButton_->SetToolTip(
        translate(String("Double clicking on the pot will also trigger this action.")));
    // Hidden until updateProgramButton finds something that can be programmed.
    programButton_->Hide();

    nameLabel_ = new gw::Label(this, String("-"));
    nameLabel_->SetFont(nameLabel_->GetFont().Bold());
    valueLabel_ = new gw::Label(this, String("-"), wxALIGN_CENTRE_HORIZONTAL);
    valueLabel_->SetFont(valueLabel_->GetFont().Bold());

    objectSelector_ = new korr::MetaObjectSelector(this);
    objectSelector_->setDialogTitle(translate(String("Select Object")));
    try {
        korr::assignHelpId("DialView/dial", knob_);
        korr::assignHelpId("DialView/programButton", programButton_);
        korr::assignHelpId("DialView/label", nameLabel_);
        korr::assignHelpId("DialView/valueLabel", valueLabel_);
        korr::assignHelpId("DialView/objectSelect", objectSelector_);
    } catch (const std::exception&) {
        // Without the help table the children keep their own tooltips.
    }
    // The window owns the sizer. It is set after the children are created, because its layout
    // reaches them through the view.
    SetSizer(new PotViewSizer(*this));

    objectSelector_->objectSelected.connect(objectSelector_,
                                            [this](vellora::MetaObject*) { onObjectSelected(); });
    programButton_->clicked.connect(programButton_, [this] { program(); });
    // A change of the object's value comes in here and moves the knob quietly, so it is not
    // written back to the object it came from.
    listener_.setCallback([this](MetaObjectListener&) {
        updateFromObject();
        return true;
    });
    // Off at first; updateListener turns it on once the view is shown without a script.
    listener_.setEnabled(false);
    titleConnection_ = titleChanged().connect(
        [this](const String& title) { knob_->SetToolTip(title); });
}

// The title callback uses the knob, so its connection is cut first. The listener is disabled
// before its object is taken away, so that this step cannot call back into updateFromObject.
PotView::~PotView()
{
    titleConnection_.disconnect();
    listener_.setEnabled(false);
    listener_.setMetaObject(nullptr);
    valueScript_.reset();
}

// ---- the knob -------------------------------------------------------------------------------

double PotView::knobValue() const
{
    return knob_->value();
}

void PotView::setKnobValue(double value)
{
    // An equal value is dropped, so nothing is written and no event is fired. Called directly, a
    // new value counts as the user's change; moveQuietly wraps this call for values that must not
    // be written.
    if (value == knobValue())
        return;
    knob_->setValue(value);
}

// Breaks the loop between object and knob: the change handler runs inside this call, sees a count
// above 0 and does not write. A counter and not a flag, so that the end of an inner quiet move
// does not make the rest of an outer one loud.
void PotView::moveQuietly(double value)
{
    ++quietMoves_;
    setKnobValue(value);
    --quietMoves_;
}

// Runs for quiet moves too. These skip the script's set function and the write to the object, but
// still refresh the label and the properties and fire the "change" event.
void PotView::onKnobChanged(double value)
{
    const bool own = quietMoves_ > 0;
    if (valueScript_ && enableScript_) {
        if (!own)
            valueScript_->callSetValue();
        // With a script enabled, updateFromObject returns early and leaves the value label alone,
        // so the text is set here from the knob's number.
        if (selectedObject()) {
            valueLabel_->SetLabel(plainNumber(value));
            centreValueLabel();
        }
    }
    // This does not depend on enableScript_: an object that is still selected is written even when
    // the script has been given the value as well.
    if (!own)
        if (vellora::EcuObject* object = selectedEcuObject())
            object->writeScaled(vellora::Var::ofDouble(value), vellora::SiteIndex(), kDialUserWrite,
                                session() ? session()->calibration() : nullptr);
    // The "value" property mirrors the knob, so open property editors have to read it again.
    resetPropertyValues();
    const ViewScriptArgument argument(value);
    fireScriptEvent("change", argument);
}

// ---- the object -----------------------------------------------------------------------------

vellora::MetaObject* PotView::selectedObject() const
{
    return objectSelector_->currentObject();
}

// Null when nothing is selected and also when the selected object is of another kind, so callers
// need one test for both.
vellora::EcuObject* PotView::selectedEcuObject() const
{
    vellora::MetaObject* object = selectedObject();
    return object ? object->asEcuObject() : nullptr;
}

void PotView::selectObject(vellora::MetaObject* object)
{
    objectSelector_->setObject(object);
    onObjectSelected();
}

// Pairs the object with the key of the list it was chosen from. The pointer is guarded, so the
// reference can outlive the object; without a selection the reference is empty.
ModelIdMetaObject PotView::objectReference() const
{
    const korr::AbstractMetaObjectSelector::Keyed keyed = objectSelector_->currentKeyed();
    if (!keyed.second)
        return {};
    return ModelIdMetaObject{keyed.first, korr::GuardedPtr<vellora::MetaObject>(keyed.second)};
}

void PotView::setObjectReference(const ModelIdMetaObject& reference)
{
    if (reference.get()) {
        objectSelector_->selectKeyed(reference.modelId, reference.get());
        // The shared lists may have no key: the object itself then.
        if (objectSelector_->currentObject() != reference.get())
            objectSelector_->setObject(reference.get());
    } else
        objectSelector_->setObject(nullptr);
    // Applied here directly, so the range, button and label follow even when the reference is
    // empty.
    onObjectSelected();
}

void PotView::makeLists()
{
    lists_.clear();
    auto* s = dynamic_cast<korr::ISession*>(session());
    // The lists exist only for a session that has a definition. Without one the selector gets an
    // empty set, not the lists of the last session.
    korr::ModelManager* models = s && s->vdf() ? s->modelManager() : nullptr;
    const std::vector<korr::AbstractMetaObjectListModel*> raw =
        models ? models->adjustableObjectLists() : std::vector<korr::AbstractMetaObjectListModel*>();
    for (korr::AbstractMetaObjectListModel* list : raw)
        lists_.emplace_back(list);
    // The selection is read before the lists are swapped and set again afterwards, so that new
    // lists do not cost the view its object.
    vellora::MetaObject* kept = selectedObject();
    objectSelector_->setLists(raw);
    objectSelector_->setObject(kept);
}

// The common end of all the ways to choose an object. With a script enabled updateRange does
// nothing, but the listener, button and label still follow the choice.
void PotView::onObjectSelected()
{
    listener_.setMetaObject(selectedObject());
    updateRange();
    updateProgramButton();
    updateLabel();
    layoutModified();
}

// Picks the knob's range from one of three sources: the custom limits, the extended limits or the
// object's normal view range. Then it marks the normal range if wanted and shows the object's
// present value again.
void PotView::updateRange()
{
    if (enableScript_)
        return;
    vellora::EcuObject* object = selectedEcuObject();
    vellora::ICalibration* calibration = session() ? session()->calibration() : nullptr;
    vellora::Var lower;
    vellora::Var upper;
    vellora::Var markLow;
    vellora::Var markHigh;
    bool marked = false;
    // Without an object the custom limits apply whether or not they are switched on, so the knob
    // still has a range.
    if (!object || useCustomLimits_) {
        lower = vellora::Var::ofDouble(customMinimum_);
        upper = vellora::Var::ofDouble(customMaximum_);
    } else {
        vellora::Var normalLow;
        vellora::Var normalHigh;
        object->viewRange(normalLow, normalHigh, calibration);
        auto* value = dynamic_cast<vellora::ComType*>(object);
        // Extended limits need a ComType, which has a raw range to convert. Other objects fall
        // through to the normal range even when the option is on.
        if (useExtendedLimits_ && value) {
            vellora::Var rawLow;
            vellora::Var rawHigh;
            value->rawRange(rawLow, rawHigh, calibration);
            const vellora::Var valueLow = value->rawToScaled(rawLow, {}, calibration);
            const vellora::Var valueHigh = value->rawToScaled(rawHigh, {}, calibration);
            lower = extendedEnd(*value, value->extendedRawMinimum(), valueLow, calibration);
            upper = extendedEnd(*value, value->extendedRawMaximum(), valueHigh, calibration);
            // The knob now covers more than the normal range, so the normal part is highlighted
            // for the user to see where it ends.
            if (showExtendedLimits_) {
                marked = true;
                markLow = normalLow;
                markHigh = normalHigh;
            }
        } else {
            lower = normalLow;
            upper = normalHigh;
        }
    }
    // Scaling can reverse the order: raw 0 to 255 with a factor of -1 gives 0 to -255, which
    // becomes -255 to 0 here. The same goes for the marked range below.
    if (upper < lower)
        std::swap(lower, upper);
    knob_->setRange(toDouble(lower), toDouble(upper));
    if (marked) {
        double a = toDouble(markLow);
        double b = toDouble(markHigh);
        if (b < a)
            std::swap(a, b);
        knob_->setHighlightRange(a, b);
    } else {
        // Takes away a mark left from an earlier object or option; 0 to 0 stands for no mark.
        knob_->setHighlightRange(0.0, 0.0);
    }
    // Comes after setRange, so that the value is shown against the new range, and moves quietly,
    // because showing a value must not write it.
    if (object)
        moveQuietly(toDouble(object->readScaled(vellora::SiteIndex(), calibration)));
    knob_->Refresh();
}

// Fills in an end that the script does not give, one unit from the other: a minimum of 5 alone
// gives 5 to 6, a maximum of 5 alone gives 4 to 5, and neither gives -1 to 1.
void PotView::updateScriptRange()
{
    if (!valueScript_ || !enableScript_)
        return;
    bool hasMinimum = false;
    bool hasMaximum = false;
    const double minimum = valueScript_->callGetMin(&hasMinimum);
    const double maximum = valueScript_->callGetMax(&hasMaximum);
    double lower = -1;
    double upper = 1;
    if (hasMinimum && hasMaximum) {
        lower = minimum;
        upper = maximum;
    } else if (hasMinimum) {
        lower = minimum;
        upper = minimum + 1;
    } else if (hasMaximum) {
        lower = maximum - 1;
        upper = maximum;
    }
    knob_->setRange(lower, upper);
    // An object's highlight has no meaning on the script's range.
    knob_->setHighlightRange(0.0, 0.0);
    // The script is evaluated after its range is in place.
    valueScript_->evaluate();
    knob_->Refresh();
}

void PotView::updateFromObject()
{
    if (enableScript_)
        return;
    vellora::MetaObject* object = selectedObject();
    const vellora::Var value = listener_.value();
    // An undefined value leaves the knob where it is; the label is still set, from the object's
    // own text.
    if (value.isDefined())
        moveQuietly(toDouble(value));
    if (object) {
        valueLabel_->SetLabel(
            object->valueText(vellora::SiteIndex(), session() ? session()->calibration() : nullptr));
        centreValueLabel();
    }
}

// The button needs the showProgramButton_ option and a reason: either a modifier parameter is
// selected, or the enabled script defines a program function. The option alone does not show it.
void PotView::updateProgramButton()
{
    vellora::MetaObject* object = selectedObject();
    vellora::Parameter* parameter = object ? object->asParameter() : nullptr;
    bool shown = showProgramButton_ && parameter && parameter->isModifier();
    if (enableScript_ && valueScript_) {
        // Comes before hasProgramButton, so that the script is prepared when it is asked.
        valueScript_->prepare();
        if (!shown && showProgramButton_)
            shown = valueScript_->hasProgramButton();
    }
    programWanted_ = shown;
    programButton_->Show(shown);
    relayout();
}

void PotView::updateLabel()
{
    vellora::MetaObject* object = selectedObject();
    // The user's label goes first, then the object's display name, then a dash. Clearing the
    // user's label therefore brings the object's name back.
    String text = userLabel_;
    if (text.empty() && object)
        text = object->displayName(session() ? session()->calibration() : nullptr);
    if (text.empty())
        text = String("-");
    nameLabel_->SetLabel(text);
    relayout();
}

// The value's text changes with each move, so this fits just that label to its new width and
// spares the panel a full layout. In a width of 120 a label of 50 starts 35 from the left; its
// height position stays as the sizer left it.
void PotView::centreValueLabel()
{
    if (!valueLabel_->IsShown())
        return;
    const wxSize best = valueLabel_->GetBestSize();
    const wxPoint at = valueLabel_->GetPosition();
    const wxSizer* sizer = GetSizer();
    const int left = sizer ? sizer->GetPosition().x : 0;
    const int width = sizer ? sizer->GetSize().x : GetClientSize().x;
    valueLabel_->SetSize(left + (width - best.x) / 2, at.y, best.x, best.y);
}

void PotView::updateListener()
{
    // A hidden view needs no updates, and with a script enabled the object is not the source. A
    // change in either condition must be followed by a call to this method.
    listener_.setEnabled(IsShown() && !enableScript_);
}

bool PotView::Show(bool show)
{
    // The base class goes first, because updateListener asks IsShown.
    const bool changed = AppViewPanel::Show(show);
    updateListener();
    return changed;
}

void PotView::setEnableScript(bool enable)
{
    if (enable == enableScript_)
        return;
    // Stored before the calls below, because they read it: with the old value updateRange and
    // updateScriptRange would return early and leave the range of the other source.
    enableScript_ = enable;
    // The object cannot be changed by hand while the script has control, but it stays selected.
    objectSelector_->Enable(!enable);
    // Going back to the object restores its range, label and listener target. Switching on without
    // a script set leaves the range as it is.
    if (!enable)
        onObjectSelected();
    else
        updateScriptRange();
    updateFromObject();
    updateListener();
    updateProgramButton();
    layoutModified();
}

// Serves the button and the double click. The "program" event is fired first in all cases; then a
// script with a program function takes the action over, and otherwise the selected parameter is
// programmed.
void PotView::program()
{
    const ViewScriptArgument argument(knobValue());
    fireScriptEvent("program", argument);
    if (enableScript_ && valueScript_ && valueScript_->hasProgramButton()) {
        bool handled = false;
        valueScript_->callProgramButton(&handled);
        // The script replaces the object's own action, whatever it reported in handled.
        return;
    }
    vellora::MetaObject* object = selectedObject();
    if (vellora::Parameter* parameter = object ? object->asParameter() : nullptr)
        parameter->programMap();
}

void PotView::editScript()
{
    if (!valueScript_) {
        // The template, neither enabled nor announced: saving it in the
        // editor sets it, which enables it.
        const bool wasLoading = loading_;
        loading_ = true;
        setControlScript(valueScript_, String(kDefaultScript), this, static_cast<gw::Panel*>(this),
                         session());
        // Put back and not simply cleared, so that a load already under way stays marked.
        loading_ = wasLoading;
    }
    ScriptEditorFrame::open(this);
}

void PotView::linkController()
{
    IViewHost* host = viewHost();
    vellora::MetaObject* object = selectedObject();
    // Tested here as well as in the menu, because the call comes later and the object or the
    // host's state may have changed in between.
    if (host && object && host->canLinkController())
        host->linkController(this, object);
}

void PotView::relayout()
{
    // The sizer goes first, since centreValueLabel keeps the height position that Layout has given
    // the label.
    Layout();
    centreValueLabel();
}

// ---- properties -----------------------------------------------------------------------------

void PotView::setShowLabel(bool on)
{
    // An unchanged value causes no layout and no report of a modified view. The setters below,
    // down to the custom limits, keep the same rule.
    if (on == showLabel_)
        return;
    showLabel_ = on;
    nameLabel_->Show(on);
    relayout();
    layoutModified();
}

void PotView::setShowValue(bool on)
{
    if (on == showValue_)
        return;
    showValue_ = on;
    valueLabel_->Show(on);
    relayout();
    layoutModified();
}

void PotView::setShowSelector(bool on)
{
    if (on == showSelector_)
        return;
    showSelector_ = on;
    objectSelector_->Show(on);
    relayout();
    layoutModified();
}

void PotView::setShowProgramButton(bool on)
{
    if (on == showProgramButton_)
        return;
    showProgramButton_ = on;
    // The option is a permission and not the visibility itself, so updateProgramButton decides
    // whether there is something to show.
    updateProgramButton();
    layoutModified();
}

void PotView::setUserLabel(const String& text)
{
    if (text == userLabel_)
        return;
    userLabel_ = text;
    updateLabel();
    layoutModified();
}

void PotView::setUseExtendedLimits(bool on)
{
    if (on == useExtendedLimits_)
        return;
    useExtendedLimits_ = on;
    // Has no effect on the knob while a script is enabled. The stored option takes hold when the
    // script is switched off, since onObjectSelected then runs updateRange again.
    updateRange();
    layoutModified();
}

void PotView::setShowExtendedLimits(bool on)
{
    if (on == showExtendedLimits_)
        return;
    showExtendedLimits_ = on;
    updateRange();
    layoutModified();
}

void PotView::setUseCustomLimits(bool on)
{
    if (on == useCustomLimits_)
        return;
    useCustomLimits_ = on;
    updateRange();
    layoutModified();
}

void PotView::setCustomMinimum(double value)
{
    if (value == customMinimum_)
        return;
    // Kept as entered, even above the maximum. updateRange swaps the ends for the knob alone, so
    // the limits can be set in either order: 5 with a maximum of 1 shows 1 to 5, and a later
    // maximum of 10 gives 5 to 10.
    customMinimum_ = value;
    updateRange();
    layoutModified();
}

void PotView::setCustomMaximum(double value)
{
    if (value == customMaximum_)
        return;
    customMaximum_ = value;
    updateRange();
    layoutModified();
}

void PotView::defineProperties(korr::PropertyModel& model)
{
    using korr::describeProperty;
    AppViewPanel::defineProperties(model);
    korr::PropertyCategory* appearance =
        model.findOrAddCategory(String("appearance"), translate(String("Appearance")));
    korr::PropertyCategory* edit =
        model.findOrAddCategory(String("edit"), translate(String("Edit")));
    korr::GuardedPtr<gw::Panel> self(this);
    // The properties can outlive the view, so the accessors go through this lookup. It gives null
    // once the view is gone: getters then return a fallback and setters do nothing.
    const auto reach = [self] { return dynamic_cast<PotView*>(self.get()); };

    // Builds one yes/no property from a getter and a setter of the view. initial serves twice, as
    // the policy's default and as the value read when the view no longer exists.
    const auto yesNo = [&](korr::PropertyCategory* category, const char* key, const char* name,
                           const char* help, bool initial, bool (PotView::*get)() const,
                           void (PotView::*set)(bool)) {
        korr::YesNoPolicy policy;
        policy.setDefault(initial);
        auto p = korr::makeProperty(
            policy, describeProperty(String(key), translate(String(name)), translate(String(help))),
            [reach, get, initial] {
                PotView* v = reach();
                return v ? (v->*get)() : initial;
            },
            [reach, set](const bool& value) {
                if (PotView* v = reach())
                    (v->*set)(value);
            });
        model.addProperty(p.get(), category);
    };
    // The same for a number; these properties go into the "edit" category.
    const auto real = [&](const char* key, const char* name, const char* help, double initial,
                          double (PotView::*get)() const, void (PotView::*set)(double)) {
        korr::RealPropertyPolicy policy;
        policy.setDefault(initial);
        auto p = korr::makeProperty(
            policy, describeProperty(String(key), translate(String(name)), translate(String(help))),
            [reach, get, initial] {
                PotView* v = reach();
                return v ? (v->*get)() : initial;
            },
            [reach, set](const double& value) {
                if (PotView* v = reach())
                    (v->*set)(value);
            });
        model.addProperty(p.get(), edit);
    };

    yesNo(appearance, "show_label", "Show Label", "Show/hide the label", true, &PotView::showLabel,
          &PotView::setShowLabel);
    yesNo(appearance, "show_value", "Show Value", "Show/hide the value", true, &PotView::showValue,
          &PotView::setShowValue);
    yesNo(appearance, "show_selector", "Show Selector", "Show/hide the object selector", true,
          &PotView::showSelector, &PotView::setShowSelector);
    yesNo(appearance, "show_pgm_button", "Show Program Button",
          "Show/hide the program button for modifier channels.", true,
          &PotView::showProgramButton, &PotView::setShowProgramButton);
    auto label = korr::makeProperty(
        korr::StringPropertyPolicy(),
        describeProperty(String("user_label"), translate(String("Label")),
                         translate(String("Overrides the default label"))),
        [reach] {
            PotView* v = reach();
            return v ? v->userLabel() : String();
        },
        [reach](const String& text) {
            if (PotView* v = reach())
                v->setUserLabel(text);
        });
    model.addProperty(label.get(), appearance);

    // Its setter calls setKnobValue and not moveQuietly, so a new value entered here acts like a
    // turn of the knob and is written to the selected object.
    auto value = korr::makeProperty(
        korr::RealPropertyPolicy(),
        describeProperty(String("value"), translate(String("Value")),
                         translate(String("Sets the value."))),
        [reach] {
            PotView* v = reach();
            return v ? v->knobValue() : 0.0;
        },
        [reach](const double& x) {
            if (PotView* v = reach())
                v->setKnobValue(x);
        });
    model.addProperty(value.get(), edit);
    yesNo(edit, "use_extended_limits", "Use Extended Limits",
          "Allow values to be set for extended limits.", false, &PotView::useExtendedLimits,
          &PotView::setUseExtendedLimits);
    yesNo(edit, "show_extended_limits", "Show Extended Limits",
          "Display extended limit range(s).", true, &PotView::showExtendedLimits,
          &PotView::setShowExtendedLimits);
    yesNo(edit, "use_custom_limits", "Use Custom Limits",
          "Use custom minimum / maximum for this control only.", false, &PotView::useCustomLimits,
          &PotView::setUseCustomLimits);
    real("custom_minimum", "Minimum", "Custom minimum for this control only.", 0.0,
         &PotView::customMinimum, &PotView::setCustomMinimum);
    real("custom_maximum", "Maximum", "Custom maximum for this control only.", 1.0,
         &PotView::customMaximum, &PotView::setCustomMaximum);

    ScriptPropertyPolicy scriptPolicy;
    // The policy asks for its owner when it needs it and must expect null, as reach can find the
    // view gone.
    scriptPolicy.owner = [reach]() -> IScriptable* { return reach(); };
    auto scriptProperty = korr::makeProperty(
        scriptPolicy,
        describeProperty(String("script"), translate(String("Script")),
                         translate(String("Edit the button script."))),
        [reach] {
            PotView* v = reach();
            return v ? v->script() : String();
        },
        [reach](const String& text) {
            if (PotView* v = reach())
                v->setScript(text);
        });
    model.addProperty(scriptProperty.get(), edit);
    yesNo(edit, "enable_script", "Enable Script",
          "Enable the script (prevents script overriding direct object connection).", false,
          &PotView::scriptEnabled, &PotView::setEnableScript);

    MultiMetaObjectPropertyPolicy objectPolicy;
    // The lists are asked for at the time of use, because makeLists replaces them with each new
    // session.
    objectPolicy.listsNow = [reach] {
        PotView* v = reach();
        return v ? v->objectLists() : MultiMetaObjectPropertyPolicy::Lists();
    };
    objectPolicy.editorMaker = objectSelectorEditor();
    auto object = makeObjectReferenceProperty(
        std::move(objectPolicy),
        describeProperty(String("object"), translate(String("Object")),
                         translate(String("Enable the script (prevents script overriding direct "
                                          "object connection)."))),
        [reach] {
            PotView* v = reach();
            return v ? v->objectReference() : ModelIdMetaObject();
        },
        [reach](const ModelIdMetaObject& chosen) {
            if (PotView* v = reach())
                v->setObjectReference(chosen);
        });
    model.addProperty(object.get(), edit);
}

// ---- session, archive, menu -----------------------------------------------------------------

void PotView::setSession(IViewSession* session)
{
    // The base class goes first, because makeLists reads the new session through session().
    AppViewPanel::setSession(session);
    makeLists();
    if (valueScript_) {
        auto* s = dynamic_cast<korr::ISession*>(session);
        // The script object is kept and given the new holder, so its text survives a change of
        // session. A session that is not an ISession supplies no definition.
        valueScript_->setHolder(session ? session->calibration() : nullptr, s ? s->vdf() : nullptr);
    }
    // The listener gets its calibration before the object, and the object is the one that
    // makeLists kept.
    listener_.setHolder(session ? session->calibration() : nullptr);
    listener_.setMetaObject(selectedObject());
}

void PotView::serialize(korr::Archive& archive)
{
    const bool wasLoading = loading_;
    // Set for the whole pass, so that setScript takes over a stored text without enabling the
    // script because of it.
    loading_ = true;
    AppViewPanel::serialize(archive);
    {
        // The script sits in an element inside "pot". If either element is missing, the present
        // script stays as it is.
        DockArchiveElement pot(L"pot", archive);
        if (pot) {
            String text = script();
            DockArchiveElement scriptElement(L"script", archive);
            if (scriptElement) {
                korr::transferContent(archive, text);
                if (archive.loading())
                    setScript(text);
            }
        }
    }
    loading_ = wasLoading;
}

void PotView::collectReferencedObjects(ViewObjectList& list)
{
    // Just parameters are reported here, while collectObjects reports a selected object of any
    // kind.
    if (vellora::MetaObject* object = selectedObject(); object && object->asParameter())
        list.push_back(object->asParameter());
}

void PotView::collectObjects(ViewObjectList& list)
{
    if (vellora::MetaObject* object = selectedObject())
        list.push_back(object);
}

void PotView::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style, wxContextMenuEvent* event)
{
    AppViewPanel::addContextMenuItems(menu, style, event);
    korr::GuardedPtr<gw::Panel> self(this);
    // Posts the action to the message queue, so that it runs after the menu's handler has
    // returned. The view may be gone by then, which is why the pointer is tested inside the posted
    // call.
    const auto later = [self](void (PotView::*what)()) {
        return [self, what] {
            korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self, what] {
                if (auto* view = dynamic_cast<PotView*>(self.get()))
                    (view->*what)();
            }));
        };
    };
    IViewHost* host = viewHost();
    gw::MenuItem* link =
        menu.appendItem(translate(String("&Link to controller...")), later(&PotView::linkController));
    // Stays visible but disabled without an object or a host that can link, the same conditions
    // that linkController tests.
    if (link)
        link->Enable(selectedObject() && host && host->canLinkController());
    menu.appendItemWithIcon(translate(String("Edit Script...")), gw::loadIconOrNone("script.png"),
                            later(&PotView::editScript));
    // The state is captured when the menu is built, so the click does what its label said even if
    // the script was switched in the meantime.
    const bool enabled = enableScript_;
    menu.appendItem(translate(String(enabled ? "Disable Script" : "Enable Script")), [self, enabled] {
        korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self, enabled] {
            if (auto* view = dynamic_cast<PotView*>(self.get()))
                view->setEnableScript(!enabled);
        }));
    });
}

gw::Icon PotView::icon()
{
    return gw::loadIconOrNone("potbox.png");
}

String PotView::defaultTitle()
{
    return translate(String("Dial"));
}

// ---- scripting ------------------------------------------------------------------------------

IViewScriptTemplate* PotView::scriptTemplate(IViewScriptContext& context)
{
    return context.kindTemplate(ViewScriptKind::Dial);
}

String PotView::scriptSourceName() const
{
    // title() cannot be called on a const object, but this interface method is const.
    return const_cast<PotView*>(this)->title();
}

String PotView::script() const
{
    return valueScript_ ? valueScript_->source() : String();
}

void PotView::setScript(const String& text)
{
    // The same text is not set up again. Saving it outside a load still enables the script, which
    // is how an unchanged template from editScript comes into use.
    if (valueScript_ && text == script()) {
        if (!loading_ && !text.empty())
            setEnableScript(true);
        return;
    }
    setControlScript(valueScript_, text, this, static_cast<gw::Panel*>(this), session());
    // Outside a load the text decides: some text enables the script and an empty one disables it.
    // During a load enableScript_ stays as it is.
    if (!loading_)
        setEnableScript(!text.empty());
    // These run again after setEnableScript, which returns early when the state is unchanged and
    // would then leave the old script's button and range in place.
    updateProgramButton();
    updateScriptRange();
    layoutModified();
    changed();
}

String PotView::scriptTitle() const
{
    return const_cast<PotView*>(this)->title() + translate(String(" - Script"));
}

JScriptContext* PotView::scriptContext() const
{
    return valueScript_ ? valueScript_->context() : nullptr;
}

korr::Variant PotView::scriptValue(JScriptContext&)
{
    return korr::Variant(knobValue());
}

// A value that is not a number is ignored. The move is quiet, so a script that sets the value
// neither writes to the object nor sets off its own set function again.
void PotView::setScriptValue(JScriptContext&, const korr::Variant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (ok)
        moveQuietly(number);
}

} // namespace txcore
