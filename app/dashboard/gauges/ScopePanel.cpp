/*
 * Joins a Scope widget to the workspace: session, live values, properties, dialog and archive all
 * meet here. setChannels is the path by which the channel list changes; it stores the list in the
 * widget and rebuilds the parameter rows, whose values come back through onRowValue and putData.
 * Setters for the channel limits edit a copy of the list and hand it back whole. Setters compare
 * with the current value, write, then call propertiesChanged, which refreshes the property values
 * and an open dialog. The comparison also ends the round trip when the dialog writes back what it
 * has just read.
 */
#include "app/dashboard/gauges/ScopePanel.h"

#include "app/calmodel/VdfObjectModel.h"
#include "app/dashboard/gauges/ScopeConfigDialog.h"
#include "app/docking/DockButton.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowChrome.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/session/Session.h"
#include "app/views/CommandIds.h"
#include "app/views/IViewHost.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"

#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;
using korr::translate;
using ParameterId = korr::TMetaObjectID<vellora::Parameter>;

namespace {

// The list offered without a definition: empty, kept for the process.
korr::AbstractMetaObjectListModel* emptyChoices()
{
    // The extra reference is never given back, so the raw pointer handed out stays valid for the
    // rest of the process.
    static korr::VdfObjectModel<vellora::Parameter>* const empty = [] {
        auto* model = new korr::VdfObjectModel<vellora::Parameter>(nullptr);
        model->addRef();
        return model;
    }();
    return empty;
}

} // namespace

ScopePanel::ScopePanel(wxWindow* parent)
    : AppViewPanel(parent, "ScopePanel"),
      model_([this](int row, std::uint64_t micros, const vellora::Var& value) {
          onRowValue(row, micros, value);
      })
{
    scope_ = new Scope(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(scope_, 1, wxEXPAND);
    SetSizer(sizer);
    // Gives the widget the panel's initial amplitude 1 and offset 0, so both agree before any
    // setter runs.
    applyZoom();
    // The title, however it is set, is the widget's tip.
    titleChanged().connect(scope_, [this](const String& text) { scope_->SetToolTip(text); });
}

// The dialog works on this view, so it goes first. The model must be stopped and emptied here in
// the body: rowChannels_ is declared after model_ and therefore destroyed before it, and a value
// arriving in between would look up its channel in a dead vector.
ScopePanel::~ScopePanel()
{
    if (ScopeConfigDialog* dialog = dialog_.get())
        dialog->Destroy();
    model_.setActive(false);
    model_.clearItems();
}

// Null without a session, with a session that is not a korr::ISession, and with one that has no
// definition; callers have to allow for all three.
vellora::Vdf* ScopePanel::definition() const
{
    auto* s = dynamic_cast<korr::ISession*>(session());
    return s ? s->vdf() : nullptr;
}

korr::AbstractMetaObjectListModel* ScopePanel::parameterChoices() const
{
    // Never null: without a definition the shared empty list stands in. The pointer is borrowed,
    // and choices_ may let go of its model at the next setSession.
    return choices_ ? choices_.get() : emptyChoices();
}

// ---- channels and data ---------------------------------------------------------------------

void ScopePanel::setChannels(const std::vector<ScopeChannelInfo>& channels)
{
    // The widget must have the new list first, because rebuildRows reads the channels back from
    // it.
    scope_->setChannels(channels);
    rebuildRows();
}

// Rows exist only for channels with a parameter id, so row and channel numbers can differ. With
// channels A, none, B, rowChannels_ becomes {0, 2} and a value in row 1 belongs to channel 2.
// rowChannels_ and objects must grow together, one entry each per row.
void ScopePanel::rebuildRows()
{
    model_.clearItems();
    rowChannels_.clear();
    const std::vector<ScopeChannelInfo>& list = scope_->channels();
    std::vector<vellora::MetaObject*> objects;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].param.isEmpty())
            continue;
        rowChannels_.push_back(static_cast<unsigned>(i));
        objects.push_back(list[i].parameter());
    }
    if (objects.empty())
        return;
    // The rows have to exist before setItems fills them from row 0. A hidden view gets its rows
    // too but leaves them inactive until Show turns them on.
    model_.insertItems(0, static_cast<int>(objects.size()));
    model_.setItems(objects, 0);
    model_.setActive(IsShown());
}

void ScopePanel::onRowValue(int row, std::uint64_t micros, const vellora::Var& value)
{
    // A row without an entry in rowChannels_ has no channel to go to, and its value is dropped.
    if (row < 0 || static_cast<std::size_t>(row) >= rowChannels_.size())
        return;
    putData(rowChannels_[static_cast<std::size_t>(row)], micros, value);
}

void ScopePanel::putData(unsigned channel, std::uint64_t micros, const vellora::Var& value)
{
    scope_->addSample(channel, micros, value);
}

// Differs from the other putData only in the sign of the channel type: an int argument lands here,
// an unsigned one there. Without the test below, the cast would still turn -2 into a huge channel
// number, but not into one fixed value.
void ScopePanel::putData(std::int32_t channel, std::uint64_t timestamp, const vellora::Var& value)
{
    // A negative channel is none the scope has: the time base moves only.
    scope_->addSample(channel < 0 ? UINT32_MAX : static_cast<unsigned>(channel), timestamp, value);
}

void ScopePanel::clear()
{
    scope_->clear();
}

// ---- the properties' accessors ----------------------------------------------------------------

void ScopePanel::propertiesChanged()
{
    // The values are reset before the dialog is looked at, so the properties panel follows even
    // when no dialog is open.
    resetPropertyValues();
    ScopeConfigDialog* dialog = dialog_.get();
    if (!dialog)
        return;
    // Edits made in the dialog show in the properties panel too.
    for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
        if (w == dialog) {
            redefineProperties();
            break;
        }
    // Reloads the options only; the dialog's channel table is its own copy and is not touched from
    // here.
    dialog->loadOptions();
}

void ScopePanel::configure()
{
    ScopeConfigDialog* dialog = dialog_.get();
    // dialog_ turns null when the dialog is destroyed, so a new one is built only then. A dialog
    // still open is moved back beside the view and raised, and keeps its contents.
    if (!dialog) {
        dialog = new ScopeConfigDialog(this);
        dialog_ = dialog;
    }
    placeNear(dialog, GetScreenRect());
    dialog->Show();
    dialog->Raise();
}

// Amplitude and offset are held by the panel and only copied to the widget, so each change of
// either has to pass through here.
void ScopePanel::applyZoom()
{
    scope_->setAmplitude(amplitude_);
    scope_->setOffset(offset_);
}

ParameterId ScopePanel::parameter() const
{
    const auto& list = channels();
    return list.empty() ? ParameterId() : list.front().param;
}

void ScopePanel::setParameterId(const ParameterId& id)
{
    std::vector<ScopeChannelInfo> list = channels();
    // Comparing the ids alone is not enough: the same parameter may have been unresolved before
    // and have its object now, and that change must go through to fetch the range and fill the
    // row.
    if (list.empty() ||
        (list.front().param == id && id.isResolved() == list.front().param.isResolved()))
        return;
    ScopeChannelInfo& first = list.front();
    first.param = id;
    // Only an id with an object brings a range along; with an empty or missing one the channel
    // keeps the limits it had.
    if (vellora::Parameter* object = id.object()) {
        first.param = ParameterId::fromObject(object);
        ScopeChannelInfo::ownRange(object, first.min, first.max);
    }
    setChannels(list);
    // These follow setChannels because both read the new first channel: the title its name, the
    // redefined "minimum" and "maximum" the range of its parameter.
    updateTitle();
    redefineProperties();
    propertiesChanged();
}

void ScopePanel::setParameter(vellora::Parameter* parameter)
{
    setParameterId(parameter ? ParameterId::fromObject(parameter) : ParameterId());
}

void ScopePanel::setAmplitude(double amplitude)
{
    if (amplitude == amplitude_)
        return;
    amplitude_ = amplitude;
    applyZoom();
    propertiesChanged();
}

void ScopePanel::setOffset(double offset)
{
    if (offset == offset_)
        return;
    offset_ = offset;
    applyZoom();
    propertiesChanged();
}

double ScopePanel::minimum() const
{
    const auto& list = channels();
    return list.empty() ? 0.0 : list.front().min.toDouble();
}

double ScopePanel::maximum() const
{
    const auto& list = channels();
    return list.empty() ? 1.0 : list.front().max.toDouble();
}

void ScopePanel::setMinimum(double value)
{
    std::vector<ScopeChannelInfo> list = channels();
    // The type is tested as well as the number: a limit held as another type, say an integer 5, is
    // still replaced by the double 5.0. Later calls with 5.0 then change nothing.
    if (list.empty() || (list.front().min.isDouble() && list.front().min.toDouble() == value))
        return;
    list.front().min = vellora::Var::ofDouble(value);
    setChannels(list);
    applyZoom();
    propertiesChanged();
}

void ScopePanel::setMaximum(double value)
{
    std::vector<ScopeChannelInfo> list = channels();
    if (list.empty() || (list.front().max.isDouble() && list.front().max.toDouble() == value))
        return;
    list.front().max = vellora::Var::ofDouble(value);
    setChannels(list);
    applyZoom();
    propertiesChanged();
}

void ScopePanel::setTimePerDivision(double milliseconds)
{
    if (milliseconds == scope_->timePerDivision())
        return;
    scope_->setTimePerDivision(milliseconds);
    propertiesChanged();
}

void ScopePanel::setDrawAxes(bool on)
{
    if (on == scope_->drawAxes())
        return;
    scope_->setDrawAxes(on);
    propertiesChanged();
}

void ScopePanel::setDrawLegend(bool on)
{
    if (on == scope_->drawLegend())
        return;
    scope_->setDrawLegend(on);
    propertiesChanged();
}

unsigned ScopePanel::axisFontSize() const
{
    const int points = scope_->axisFontSize();
    // A size of zero or less reads as 0; cast directly, -1 would become 4294967295.
    return points > 0 ? static_cast<unsigned>(points) : 0u;
}

void ScopePanel::setAxisFontSize(unsigned points)
{
    // 0 is what axisFontSize reports for no usable size, so writing it back must not reach the
    // widget. 1000 is the largest size taken; 1001 leaves the old one.
    if (points == axisFontSize() || points == 0 || points > 1000)
        return;
    scope_->setAxisFontSize(static_cast<int>(points));
    propertiesChanged();
}

void ScopePanel::setScopeType(ScopeType type)
{
    if (type == scope_->scopeType())
        return;
    scope_->setScopeType(type);
    propertiesChanged();
}

void ScopePanel::limitsRange(const std::vector<ScopeChannelInfo>& channels, double& low,
                             double& span)
{
    // The second value is a width, not an upper end: a parameter from -40 to 215 gives low -40 and
    // span 255.
    low = span = 0;
    vellora::Var a, b;
    if (!channels.empty() && ScopeChannelInfo::ownRange(channels.front().parameter(), a, b)) {
        low = a.toDouble();
        span = b.toDouble() - a.toDouble();
    }
}

// ---- AppView ---------------------------------------------------------------------------------

bool ScopePanel::Show(bool show)
{
    // The live values follow the requested state, not IsShown, which still holds the old one until
    // the base class has run.
    model_.setActive(show);
    return AppViewPanel::Show(show);
}

void ScopePanel::defineProperties(korr::PropertyModel& model)
{
    AppViewPanel::defineProperties(model);
    // The accessors below hold this guarded pointer by value. A property that outlives the view
    // then reads a plain default and ignores writes instead of reaching a dead panel.
    korr::GuardedPtr<ScopePanel> self(this);
    using korr::describeProperty;

    korr::MetaObjectIDPropertyPolicy<vellora::Parameter> parameterPolicy;
    // List and definition are those of this moment; after a change of session the properties need
    // defining again to offer the new ones.
    parameterPolicy.candidates = parameterChoices();
    parameterPolicy.definition = definition();
    model.add(korr::makeMetaObjectIDProperty(
                  std::move(parameterPolicy),
                  describeProperty(
                      String("parameter"), translate(String("Channel")),
                      translate(String("The parameter that will be monitored by the scope."))),
                  [self] { return self ? self->parameter() : ParameterId(); },
                  [self](const ParameterId& id) {
                      if (self)
                          self->setParameterId(id);
                  })
                  .get());

    // The helper itself captures by reference and must not leave this function, but the accessors
    // it builds copy self and the member pointers, because they live on in the model.
    const auto real = [&](const char* key, const char* label, const char* help, double defaultValue,
                          double lowest, double span, double (ScopePanel::*get)() const,
                          void (ScopePanel::*set)(double)) {
        korr::RealPropertyPolicy policy;
        policy.setDefault(defaultValue);
        policy.minimum = lowest;
        policy.span = span;
        model.add(
            korr::makeProperty(
                policy,
                describeProperty(String(key), translate(String(label)), translate(String(help))),
                [self, get] { return self ? (self.get()->*get)() : 0.0; },
                [self, set](double v) {
                    if (self)
                        (self.get()->*set)(v);
                })
                .get());
    };
    real("amplitude", "Amplitude", "Vertical amplitude (multiplier)", 1.0, 0.001, 1000,
         &ScopePanel::amplitude, &ScopePanel::setAmplitude);
    // Lower end and width again, so -1 and 2 let the offset run from -1 to 1.
    real("offset", "Offset", "Vertical offset", 0.0, -1, 2, &ScopePanel::offset,
         &ScopePanel::setOffset);
    // Both limits share one range, taken from the first channel now. This is why setParameterId
    // redefines the properties after changing that channel.
    double low = 0, span = 0;
    limitsRange(channels(), low, span);
    real("minimum", "Minimum", "Minimum value", 0.0, low, span, &ScopePanel::minimum,
         &ScopePanel::setMinimum);
    real("maximum", "Maximum", "Maximum value", 0.0, low, span, &ScopePanel::maximum,
         &ScopePanel::setMaximum);
    real("time_per_division", "Time Per Division (ms)", "Time scaling factor", 100.0, 0.001, 2000,
         &ScopePanel::timePerDivision, &ScopePanel::setTimePerDivision);

    const auto yesNo = [&](const char* key, const char* label, const char* help,
                           bool (ScopePanel::*get)() const, void (ScopePanel::*set)(bool)) {
        korr::YesNoPolicy policy;
        policy.setDefault(true);
        model.add(
            korr::makeProperty(
                policy,
                describeProperty(String(key), translate(String(label)), translate(String(help))),
                [self, get] { return self ? (self.get()->*get)() : false; },
                [self, set](bool v) {
                    if (self)
                        (self.get()->*set)(v);
                })
                .get());
    };
    yesNo("draw_axes", "Draw Axes", "Draw axes on the scope", &ScopePanel::drawAxes,
          &ScopePanel::setDrawAxes);
    yesNo("draw_legend", "Draw Legend", "Draw channels legend", &ScopePanel::drawLegend,
          &ScopePanel::setDrawLegend);

    model.add(korr::makeProperty(
                  korr::UnsignedIntPolicy(),
                  describeProperty(String("axis_font_size"), translate(String("Axis Font Size")),
                                   translate(String("Point size of the axis labels"))),
                  [self] { return self ? self->axisFontSize() : 0u; },
                  [self](unsigned v) {
                      if (self)
                          self->setAxisFontSize(v);
                  })
                  .get());

    ScopeTypePolicy typePolicy;
    typePolicy.setDefault(ScopeType::Normal);
    model.add(korr::makeProperty(
                  typePolicy,
                  describeProperty(String("scope_type"), translate(String("Scope Type")),
                                   translate(String("Scope type"))),
                  [self] { return self ? self->scopeType() : ScopeType::Normal; },
                  [self](ScopeType v) {
                      if (self)
                          self->setScopeType(v);
                  })
                  .get());
}

IViewScriptTemplate* ScopePanel::scriptTemplate(IViewScriptContext& context)
{
    return context.kindTemplate(ViewScriptKind::Scope);
}

void ScopePanel::setSession(IViewSession* session)
{
    // The base class goes first so that session(), and with it definition(), already answers for
    // the new session.
    AppViewPanel::setSession(session);
    // A session of another kind counts as none: the model loses its source and the choices fall
    // back to the empty list.
    auto* calibration = dynamic_cast<korr::ISession*>(session);
    model_.setSource(calibration);
    vellora::Vdf* vdf = calibration ? calibration->vdf() : nullptr;
    choices_ = vdf ? korr::sharedParameterModel(vdf) : nullptr;
}

void ScopePanel::serialize(korr::Archive& archive)
{
    // The session must be in place before anything is read, since the parameter names further down
    // are resolved in its definition.
    if (archive.loading())
        setSession(IViewSession::fromContext(archive));
    AppViewPanel::serialize(archive);
    if (archive.binary())
        return;
    if (archive.loading()) {
        // Read into a separate list, so a failed read returns with the view's present channels
        // unchanged.
        std::vector<ScopeChannelInfo> list;
        if (!serializeScopeChannels(archive, list, kMaxChannels))
            return;
        // A name the definition lacks stays as a missing reference: the
        // channel keeps its place and draws nothing.
        vellora::Vdf* vdf = definition();
        for (ScopeChannelInfo& channel : list)
            channel.param.resolve(vdf);
        // Resolving comes before this call, because rebuildRows takes each channel's object as it
        // stands now. The title follows, as it needs the new first channel.
        setChannels(list);
        updateTitle();
        return;
    }
    std::vector<ScopeChannelInfo> list = channels();
    serializeScopeChannels(archive, list, kMaxChannels);
}

// Lists the parameters themselves, skipping channels without an object; two channels on one
// parameter list it twice. collectReferencedObjects below adds what lies behind them instead.
void ScopePanel::collectObjects(ViewObjectList& list)
{
    for (const ScopeChannelInfo& channel : channels())
        if (vellora::Parameter* p = channel.parameter())
            list.push_back(p);
}

void ScopePanel::collectReferencedObjects(ViewObjectList& list)
{
    for (const ScopeChannelInfo& channel : channels())
        appendChannelsBehind(channel.parameter(), list);
}

void ScopePanel::refresh()
{
    AppViewPanel::refresh();
    applyZoom();
}

void ScopePanel::setDockedWindow(DockedWindow* window, DockedWindowInfo* tab)
{
    AppViewPanel::setDockedWindow(window, tab);
    // Without a tab there is nothing to put a button on, so leaving a dock ends here.
    if (!tab)
        return;
    // Cleared first, or docking the view again would add a second configure button.
    tab->buttons.clear();
    // The button belongs to the tab and can outlive the view, hence the guarded pointer.
    korr::GuardedPtr<ScopePanel> self(this);
    auto button = korr::makeRC<DockButton>(gw::loadIconOrNone("dock_config.png"), [self] {
        if (self)
            self->configure();
    });
    button->setTooltip(translate(String("Configure...")));
    tab->buttons.emplace_back(button.get());
    // The caption is shared by the window's tabs, so its buttons are set only when the tab is this
    // view's and the view is shown. Otherwise they just stay in the tab's list.
    if (window && window->tabForView(this) == tab && IsShown())
        if (IDockCaption* caption = window->caption()) {
            caption->setExtraButtons(tab->buttons);
            caption->updateButtons();
        }
}

gw::Icon ScopePanel::icon()
{
    return gw::loadIconOrNone("scope.png");
}

void ScopePanel::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                     wxContextMenuEvent* event)
{
    korr::GuardedPtr<ScopePanel> self(this);
    // The main frame's configure command lends the entry its shortcut.
    String label = translate(String("Configure Scope..."));
    // The suffix is added after translation, so it is not part of the text looked up. Without a
    // host or without the command the entry simply shows no shortcut.
    if (IViewHost* host = viewHost())
        if (gw::Action* command = host->command(cmd::context::configure))
            label += command->menuShortcutSuffix();
    menu.appendItemWithHelp(label, translate(String("Configure the scope channels.")),
                            gw::loadIconOrNone("settings.png"), [self] {
                                if (self)
                                    self->configure();
                            });
    addCopyMenu(menu);
    menu.appendSeparator();
    // The base class adds its entries last, which keeps the scope's own ones above the separator.
    AppViewPanel::addContextMenuItems(menu, style, event);
}

String ScopePanel::defaultTitle()
{
    const auto& list = channels();
    if (list.empty())
        return String("Scope");
    const String name = list.front().displayName();
    if (name.empty())
        return String("Scope");
    // The whole pattern is translated before the name goes in, so a translation may place %1
    // elsewhere and the name itself is never looked up. A channel named RPM gives "RPM : Scope".
    String text = korr::translate(String("%1 : Scope"));
    text.Replace(String("%1"), name);
    return text;
}

// ---- registration ------------------------------------------------------------------------------

void registerScopePanel()
{
    korr::ViewRegistry& registry = korr::ViewRegistry::instance();
    // A repeated call finds the name taken and changes nothing. The string is the same one the
    // constructor passes to the base class.
    if (!registry.isRegistered(String("ScopePanel")))
        registry.registerView<ScopePanel>(String("ScopePanel"));
}

} // namespace txcore
