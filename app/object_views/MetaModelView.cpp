/*
 * Joins one object model to a view window: binding a model connects the view to its signals, live
 * values and polling, and edits, selection, titles and properties then go through that model. Keys
 * pass from onKeyDown to the keyboard controller, whose delegate methods here move the selection
 * or change values. model_ can become null while the view lives, so it is checked before use.
 * Selections spread to linked views of the same model through propagateSelection. A change of
 * session renews the overlay lists and the ECU notices, which are posted to the main thread and
 * rebind the live data there.
 */
#include "app/object_views/MetaModelView.h"

#include "app/calmodel/AbstractMetaObjectListModel.h"
#include "app/calmodel/CorrectionSettings.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/LogMapHandler.h"
#include "app/calmodel/MetaObjectListModel.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/VdfObjectModel.h"
#include "app/calmodel/WeightGrid.h"
#include "app/docking/DockButton.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowChrome.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/object_views/EditGroup.h"
#include "app/object_views/EditorToolOpeners.h"
#include "app/object_views/MetaClipboardData.h"
#include "app/object_views/SetValuePopupWindow.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "ecu/calibration/CalState.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/VdfItem.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/values/Var.h"
#include "gui/graphics/LoadIcon.h"

#include <algorithm>
#include <cmath>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/wupdlock.h>

namespace korr {

namespace {

// The selection's weights as a grid of the model's size.
WeightGrid weightsOf(const IMetaObjectModel& model, const SiteSelection& selection)
{
    // Negative counts are taken as 0 before the cast; -1 as an unsigned 32-bit size would be
    // 4294967295 columns.
    const int rows = std::max(model.rowCount(), 0);
    const int columns = std::max(model.columnCount(), 0);
    WeightGrid grid{static_cast<std::uint32_t>(columns), static_cast<std::uint32_t>(rows)};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            grid.setWeight(r, c, selection.weight(r, c));
    return grid;
}

// Writes value only when the attribute holds an integer. A missing, blank or unparsable text
// leaves the caller's default as it was, which bindModel counts on for both increments.
bool integerAttribute(const vellora::MetaObject& object, const char* key, double& value)
{
    const String text = object.attribute(String(key)).trimmed();
    if (text.empty())
        return false;
    bool ok = false;
    const std::int64_t n = text.toInt64(&ok);
    if (!ok)
        return false;
    value = double(n);
    return true;
}

txcore::Session* sessionOf(txcore::IViewSession* session)
{
    return dynamic_cast<txcore::Session*>(session);
}

} // namespace

MetaModelView::MetaModelView(wxWindow* parent, const wxString& name, long style)
    : txcore::AppViewPanel(parent, name, style | wxWANTS_CHARS), controller_(&embedded_)
{
    embedded_.setDelegate(this);
    overlayResetConnection_ = overlay_.reset.connect([this] { onOverlayProxyReset(); });
    Bind(wxEVT_KEY_DOWN, &MetaModelView::onKeyDown, this);
    Bind(wxEVT_KEY_UP, [](wxKeyEvent& event) { event.Skip(); });
}

MetaModelView::~MetaModelView()
{
    // The ECU notices can come from another thread, so their slots are cut first, before any other
    // part of the view is let go.
    for (SignalConnectionTemporary& connection : ecuConnections_)
        connection.disconnect();
    if (IMetaObjectModel* model = model_.get()) {
        model->detachView(this);
        model->getPreviewSignal().disconnect(previewConnection_);
    }
}

txcore::IViewScriptTemplate* MetaModelView::scriptTemplate(txcore::IViewScriptContext& context)
{
    return context.kindTemplate(txcore::ViewScriptKind::MetaModelView);
}

IMetaObjectModel* MetaModelView::objectModel() const
{
    return model_.get();
}

vellora::MetaObject* MetaModelView::metaObject() const
{
    IMetaObjectModel* model = model_.get();
    return model ? model->getObject() : nullptr;
}

void MetaModelView::bindModel(IMetaObjectModel* model)
{
    // The old model must be released while model_ still names it: previewConnection_ has room for
    // one connection and is overwritten below when there is a new model.
    if (IMetaObjectModel* old = model_.get()) {
        old->detachView(this);
        old->getPreviewSignal().disconnect(previewConnection_);
    }
    model_ = model;
    {
        MetaObjectList parameters;
        if (model)
            model->collectParameters(parameters);
        live_.setParameters(model ? model->getEcu() : nullptr, parameters);
    }
    // A poller already shown registers inside setSource, and setShown then finds nothing changed.
    // One not yet shown only takes the source here and registers in setShown. Either way the
    // entries are added once, which matters because the registry throws on duplicates.
    poller_.setSource(model);
    poller_.setShown(IsShown());
    // Without a new model objectName_ and lastTitle_ keep their values, so the caption and the
    // unavailable notice can still name the last object.
    if (model) {
        if (vellora::MetaObject* object = model->getObject())
            objectName_ = object->text(vellora::MetaObject::TextKind::Name);
        lastTitle_ = composeTitle();
        model->attachView(this);
        model->setLiveView(this, IsShown());
        previewConnection_ =
            model->getPreviewSignal().connect([this](const ModelIndex&) { Refresh(true); });
        defaultLarge_ = 16.0;
        defaultSmall_ = 1.0;
        if (vellora::MetaObject* object = model->getObject()) {
            integerAttribute(*object, "small_inc", defaultSmall_);
            integerAttribute(*object, "large_inc", defaultLarge_);
        }
        controller_->setLargeStep(defaultLarge_);
        controller_->setStep(defaultSmall_);
    }
    if (IMetaModelViewToolBar* bar = viewToolBar()) {
        bar->refreshTools();
        bar->refreshValueModes();
    }
    // Comes last because the property set depends on the bound model: its number of axes, its
    // increments and whether real increments are offered.
    redefineProperties();
}

String MetaModelView::composeTitle() const
{
    IMetaObjectModel* model = model_.get();
    if (!model)
        return lastTitle_;
    String name = model->getTitle();
    if (name.empty())
        name = objectName_;
    return name + titleSuffix();
}

void MetaModelView::updateTitle()
{
    const String title = composeTitle();
    if (!title.empty() && title != this->title()) {
        lastTitle_ = title;
        setTitle(title);
    }
}

// ---- Selection linking ----

bool MetaModelView::isSelectionLinked() const
{
    switch (linkMode_) {
    case SelectionLinkMode::Enabled:
        return true;
    case SelectionLinkMode::Disabled:
        return false;
    default:
        return UserSettings::instance().options().enableLinkSelection;
    }
}

void MetaModelView::propagateSelection()
{
    // A selectionChanged handler that calls back into this method returns here; without the flag
    // the two would call each other without end.
    if (propagating_)
        return;
    propagating_ = true;
    selectionChanged.emit();
    IMetaObjectModel* model = model_.get();
    if (isSelectionLinked() && model) {
        // The views are copied into a local list, so a view that attaches or detaches while
        // selections are being set does not upset the loop.
        const std::vector<IModelView*> views = model->getViews();
        for (IModelView* view : views) {
            auto* other = dynamic_cast<MetaModelView*>(view);
            if (other && other != this && other->isSelectionLinked())
                other->setSiteSelection(siteSelection());
        }
    }
    propagating_ = false;
}

void MetaModelView::setLinkMode(SelectionLinkMode mode)
{
    const bool before = isSelectionLinked();
    linkMode_ = mode;
    IMetaObjectModel* model = model_.get();
    // Only a step from unlinked to linked goes on, and then the view takes over the selection of
    // the linked views instead of imposing its own. Going from Default to Enabled while the user
    // option is on changes nothing.
    if (before || !isSelectionLinked() || !model)
        return;
    for (IModelView* view : model->getViews()) {
        auto* other = dynamic_cast<MetaModelView*>(view);
        if (other && other != this && other->isSelectionLinked())
            setSiteSelection(other->siteSelection());
    }
}

// ---- Increments ----

void MetaModelView::setKeyboardController(KeyboardController* controller)
{
    // Null returns to the embedded controller, so controller_ can be used without a test.
    controller_ = controller ? controller : &embedded_;
}

// Converts a raw step into real units as the difference of two conversions, which cancels the
// scaling's offset. With real = raw * 0.5 + 10, a step of 4 gives 12 - 10 = 2. When the controller
// is scaled, the step is in real units already and comes back unchanged, as it does without an
// object.
double MetaModelView::scaledIncrement(double increment) const
{
    vellora::MetaObject* object = metaObject();
    if (controller_->scaled() || !object)
        return increment;
    vellora::ICalibration* calibration = model_ ? model_->getEcu() : nullptr;
    const std::uint32_t type = object->rawType(calibration);
    vellora::Var zero = vellora::Var::ofDouble(0.0);
    zero.convertTo(type);
    vellora::Var step = vellora::Var::ofDouble(increment);
    step.convertTo(type);
    return object->realFromRaw(step, calibration).toDouble() -
           object->realFromRaw(zero, calibration).toDouble();
}

// The reverse of scaledIncrement: adds the amount to the real value of raw 0 and converts the sum
// back. With real = raw * 0.5 + 10, an amount of 2 is looked up as 12 and gives raw 4. Without an
// object the result is NaN, which the property setter drops.
double MetaModelView::incrementFromScaled(double amount) const
{
    vellora::MetaObject* object = metaObject();
    if (!object)
        return std::nan("");
    vellora::ICalibration* calibration = model_ ? model_->getEcu() : nullptr;
    vellora::Var rawZero = vellora::Var::ofDouble(0.0);
    rawZero.convertTo(object->rawType(calibration));
    const double zero = object->realFromRaw(rawZero, calibration).toDouble();
    double raw = object->rawFromReal(vellora::Var::ofDouble(zero + amount), calibration).toDouble();
    const bool real = (object->rawType(calibration) & vellora::VarType::FloatingBit) != 0;
    // Raw integers cannot move by a fraction, so the step is cut to a whole number and kept at
    // least 1 in size: 4.7 becomes 4, 0.6 becomes 1, and a negative amount that cuts to 0 becomes
    // -1. Otherwise a small real increment would leave the keys without effect.
    if (!real) {
        raw = std::trunc(raw);
        if (std::fabs(raw) < 1.0)
            raw = amount < 0.0 || raw < 0.0 ? -1.0 : 1.0;
    }
    return raw;
}

// ---- Navigation between objects ----

bool MetaModelView::canShowCorrectionsDialog() const
{
    IMetaObjectModel* model = objectModel();
    return model && model->isLogMap() && hasEditorTool(EditorTool::Corrections) &&
           model->getLogMapCorrections().canApply(model);
}

bool MetaModelView::showCorrectionsDialog()
{
    return canShowCorrectionsDialog() && openEditorTool(EditorTool::Corrections, *this);
}

void MetaModelView::resetLogMapCapture()
{
    if (IMetaObjectModel* model = objectModel())
        if (LogMapHandler* handler = model->getLogMapHandler())
            handler->resetCapture();
}

namespace {

// Gives a holder only when its list of defaults has at least one entry; resetToDefaults needs that
// for its index defaults.size() - 1.
const vellora::ComType* defaultsHolder(const vellora::MetaObject* object)
{
    if (!object || !object->asVdfItem())
        return nullptr;
    const vellora::ComType* values = object->asComType();
    return values && !values->defaults().empty() ? values : nullptr;
}

} // namespace

bool MetaModelView::offersDefaultValues() const
{
    const vellora::MetaObject* object = metaObject();
    const vellora::VdfItem* item = object ? object->asVdfItem() : nullptr;
    const vellora::Vdf* definition = item ? item->vdf() : nullptr;
    return definition && !definition->noDefaultValues;
}

bool MetaModelView::hasDefaultData() const
{
    return defaultsHolder(metaObject()) != nullptr;
}

bool MetaModelView::resetToDefaults()
{
    IMetaObjectModel* model = objectModel();
    vellora::MetaObject* object = model ? model->getObject() : nullptr;
    const vellora::ComType* values = defaultsHolder(object);
    // A holder that is not null also proves that the object is a definition item, so asVdfItem can
    // be used without a second test.
    if (!values || !object->asVdfItem()->calibration())
        return false;
    const std::vector<vellora::Var>& defaults = values->defaults();
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    {
        // The model's cells are the object's elements column by column.
        EditGroup group(model, translate("Default Value"));
        for (int column = 0; column < columns; ++column)
            for (int row = 0; row < rows; ++row) {
                // With 3 rows, row 1 of column 1 is element 1 * 3 + 1 = 4.
                const std::size_t element =
                    std::size_t(column) * std::size_t(rows) + std::size_t(row);
                // A list shorter than the object repeats its last default: with 4 defaults for 6
                // cells, elements 4 and 5 take entry 3. A single default fills the whole object.
                model->setScaled(defaults[std::min(element, defaults.size() - 1)],
                                 model->makeIndex(row, column),
                                 std::uint8_t(vellora::CalState::Changed));
            }
    }
    Refresh(false);
    return true;
}

bool MetaModelView::onDefaultsReset(bool, ActionEventArgs&)
{
    return resetToDefaults();
}

bool MetaModelView::canStepObject() const
{
    vellora::MetaObject* object = metaObject();
    if (!object || !session())
        return false;
    // Stepping needs a place in the definition: an item with an index and a known kind, because
    // stepObject looks for neighbours of the same kind.
    vellora::VdfItem* item = object->asVdfItem();
    return item && object->vdfIndex() >= 0 && item->objectId() != vellora::VdfObjectId::Undefined;
}

void MetaModelView::stepObject(int delta)
{
    if (canStepObject()) {
        vellora::MetaObject* object = metaObject();
        vellora::Vdf* vdf = object->vdf();
        const vellora::VdfObjectId kind = object->asVdfItem()->objectId();
        std::vector<vellora::VdfItem*> items;
        if (vdf)
            vdf->forEachItem([&](vellora::VdfItem& item) {
                if (item.objectId() == kind)
                    items.push_back(&item);
            });
        const auto at = std::find(items.begin(), items.end(), object->asVdfItem());
        txcore::Session* session = sessionOf(this->session());
        if (at != items.end() && session && !items.empty()) {
            const long long n = static_cast<long long>(items.size());
            // The remainder of a negative number is negative or zero in C++, hence the correction
            // below. Of 5 items, stepping by -1 from the first gives -1 % 5 = -1, then 4; stepping
            // by 1 from the last gives 5 % 5 = 0. The count is made signed first, as an unsigned
            // one would spoil the negative case.
            long long next = ((at - items.begin()) + delta) % n;
            if (next < 0)
                next += n;
            if (IMetaObjectModel* model = session->metaObjectModel(items[std::size_t(next)])) {
                // Holds back painting until the new model and the caption are both in place.
                wxWindowUpdateLocker freeze(this);
                setModel(model);
                updateTitle();
            }
        }
    }
    refresh();
}

bool MetaModelView::canChangeObject()
{
    return canStepObject();
}

void MetaModelView::changeObject(int step)
{
    stepObject(step);
}

// ---- The unavailable notice ----

String MetaModelView::unavailableText() const
{
    String definition;
    if (txcore::IViewSession* session = this->session())
        definition = session->definitionName();
    return String(translate("%0 is not available for %1")).arg(objectName_).arg(definition);
}

void MetaModelView::showUnavailableNotice(bool show, wxWindow* display)
{
    wxSizer* sizer = GetSizer();
    if (show) {
        if (display)
            display->Hide();
        if (!notice_) {
            notice_ = new wxStaticText(this, wxID_ANY, unavailableText());
            if (sizer)
                sizer->Add(notice_, 1, wxEXPAND);
        }
    } else if (notice_) {
        // The sizer lets go of the notice before it is destroyed. The display is shown again only
        // in this branch, so a call to hide a notice that is not up leaves the display's
        // visibility alone.
        if (sizer)
            sizer->Detach(notice_);
        notice_->Destroy();
        notice_ = nullptr;
        if (display)
            display->Show();
    }
    Layout();
}

// ---- AppView ----

void MetaModelView::copy()
{
    IMetaObjectModel* model = displayModel();
    if (!model_.get() || !model)
        return;
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object with SetData, so it is not deleted
        // here.
        wxTheClipboard->SetData(new MetaClipboardData(*model, siteSelection()));
        wxTheClipboard->Close();
    }
}

void MetaModelView::paste()
{
    IMetaObjectModel* model = displayModel();
    if (!model_.get() || !model)
        return;
    // The data is read into a local object and the clipboard closed before the model is changed,
    // so other programs are not kept from the clipboard while the edit runs.
    MetaClipboardData data;
    bool got = false;
    if (wxTheClipboard->Open()) {
        got = wxTheClipboard->GetData(data);
        wxTheClipboard->Close();
    }
    // No proxy is passed because the target is the display model itself; the block lands in that
    // model's own rows and columns.
    if (got)
        data.paste(*model, siteSelection(), nullptr);
    Refresh();
}

void MetaModelView::selectNone()
{
    siteSelection().clear();
    propagateSelection();
    Refresh();
}

void MetaModelView::refresh()
{
    // Goes further than the window's own Refresh: the model's reset is emitted too, so whatever
    // listens to the model is told as well.
    Refresh(true);
    if (IMetaObjectModel* model = model_.get())
        model->emitReset();
}

void MetaModelView::collectReferencedObjects(txcore::ViewObjectList& list)
{
    txcore::ViewObjectList shown;
    collectObjects(shown);
    for (vellora::MetaObject* object : shown)
        appendChannelsBehind(object, list);
}

void MetaModelView::collectObjects(txcore::ViewObjectList& list)
{
    if (IMetaObjectModel* model = model_.get())
        model->collectObjects(list);
}

bool MetaModelView::Show(bool show)
{
    // The result of the base call does not decide the rest: the poller, and with a bound model its
    // live state too, are told what was asked for each time. The poller ignores a state it already
    // has.
    const bool result = txcore::AppViewPanel::Show(show);
    if (IMetaObjectModel* model = model_.get()) {
        model->setLiveView(this, show);
        live_.setActive(show);
    }
    poller_.setShown(show);
    return result;
}

// ---- IKbdDelegate ----

bool MetaModelView::extendSelection(int dx, int dy)
{
    expandSelectionBy(dx, dy);
    return true;
}

bool MetaModelView::moveSelection(int dx, int dy)
{
    moveSelectionBy(dx, dy);
    return true;
}

bool MetaModelView::moveCursor(int dx, int dy)
{
    collapseSelection();
    moveSelectionBy(dx, dy);
    return true;
}

bool MetaModelView::extendSelectionToEdge(int dx, int dy)
{
    expandSelectionToEdge(dx, dy);
    return true;
}

bool MetaModelView::moveCursorToEdge(int dx, int dy)
{
    selectToEdge(dx, dy);
    return true;
}

bool MetaModelView::stepValue(int direction, int kind, bool scaled)
{
    IMetaObjectModel* model = model_.get();
    if (!model)
        return true;
    // Kind 0 takes the small step, 1 the large one and any other kind a plain 1. With a large step
    // of 16 and direction -1 the amount is -16.
    const double step = kind == 0   ? controller_->step()
                        : kind == 1 ? controller_->largeStep()
                                    : 1.0;
    const double amount = direction * step;
    {
        EditGroup group(model, translate("Step Value"));
        const WeightGrid weights = weightsOf(*model, siteSelection());
        // A scaled step offsets by the amount as it is; otherwise the values move by whole steps,
        // so 2.7 counts as 2 and -2.7 as -2.
        if (scaled)
            model->offsetByWeights(weights, float(amount));
        else
            model->stepByWeights(weights, int(std::trunc(amount)));
    }
    // Refresh only marks the window for painting; Update paints it at once, so each step shows
    // while a key is held down.
    Refresh();
    Update();
    return true;
}

bool MetaModelView::clearSelection()
{
    selectNone();
    return true;
}

bool MetaModelView::startEdit(const String& text, wxWindow** popup)
{
    IMetaObjectModel* model = model_.get();
    if (!model || !model->isWritable())
        return false;
    // An empty selection counts as handled, but no window is opened and the caller's popup pointer
    // is left as it was. False is kept for a missing or read-only model.
    if (siteSelection().isEmpty())
        return true;
    auto* window = new SetValuePopupWindow(this, this, model, siteSelection(), text,
                                           translate("Set site value(s)"));
    window->placeNear(wxRect(ClientToScreen(wxPoint(0, 0)), wxSize(1, 1)));
    window->popup();
    if (popup)
        *popup = window;
    return true;
}

void MetaModelView::navigate(wxNavigationKeyEvent& event)
{
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

wxWindow* MetaModelView::currentCellPosition(wxRect&)
{
    return this;
}

void MetaModelView::onKeyDown(wxKeyEvent& event)
{
    // Without a model there is nothing to step or select, so the key is left to the default
    // processing.
    if (!model_.get()) {
        event.Skip();
        return;
    }
    controller_->onKey(event);
}

// ---- IModelView ----

void MetaModelView::setObjectAvailable(bool available)
{
    showUnavailableNotice(!available, nullptr);
}

void MetaModelView::closeView()
{
    // The model is going: forget it without calling it back.
    model_ = nullptr;
    // With model_ null, the destructor and a later bindModel skip their calls on the old model.
    // The live values must drop their parameters here, since bindModel is not run.
    live_.setParameters(nullptr, {});
    closeWindow();
}

void registerEnum(EnumRegistry<SelectionLinkMode>& registry)
{
    registry.setDefault(SelectionLinkMode::Default);
    registry.add(SelectionLinkMode::Default, "Default");
    registry.add(SelectionLinkMode::Enabled, "Enabled");
    registry.add(SelectionLinkMode::Disabled, "Disabled");
}

String MetaModelView::selectedText() const
{
    auto& self = const_cast<MetaModelView&>(*this);
    return String::fromUtf8(self.siteSelection().toText(nullptr));
}

void MetaModelView::setSelectedText(const String& text)
{
    // The text is parsed into a selection of its own, so text that does not parse leaves the
    // view's selection untouched.
    ModelSelection parsed;
    if (!parsed.fromText(nullptr, text).ok)
        return;
    setSiteSelection(parsed);
    propagateSelection();
    Refresh();
}

void MetaModelView::setObjectByName(const String& name)
{
    txcore::Session* session = sessionOf(this->session());
    if (!session)
        return;
    if (IMetaObjectModel* model = session->metaObjectModelByName(name)) {
        setModel(model);
        updateTitle();
    }
}

// Follows the scaling from object to object and answers true only when each one on the way is
// convertible to real and has an integer raw type; a single floating-point one ends it with false.
// The limit of 16 objects makes a chain that leads back to itself end with false too, instead of
// running forever.
bool MetaModelView::offersRealIncrements() const
{
    vellora::MetaObject* object = metaObject();
    vellora::ICalibration* calibration = model_ ? model_->getEcu() : nullptr;
    for (int depth = 0; object && depth < 16; ++depth) {
        if (!object->isConvertibleToReal(calibration) ||
            (object->rawType(calibration) & vellora::VarType::FloatingBit) != 0)
            return false;
        vellora::MetaObject* next = object->scalingSource(calibration);
        if (!next)
            return true;
        object = next;
    }
    return false;
}

void MetaModelView::defineProperties(PropertyModel& model)
{
    defineObjectProperty(model, translate(String("Name of the object displayed by this view.")));
    defineViewProperties(model);
}

void MetaModelView::defineObjectProperty(PropertyModel& model, const String& description)
{
    // The property can outlive the view. Its functions therefore test this guard before they touch
    // the view; once the view is gone, the name reads as empty and writes are ignored.
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    auto object = makeProperty(
        StringPropertyPolicy(),
        describeProperty(String("object"), translate(String("Object")), description),
        [this, alive] { return alive ? objectName_ : String(); },
        [this, alive](const String& name) {
            if (alive)
                setObjectByName(name);
        });
    model.addProperty(object.get());
}

void MetaModelView::defineViewProperties(PropertyModel& model)
{
    const auto text = [](const char* t) { return translate(String(t)); };
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    txcore::AppViewPanel::defineProperties(model);

    PropertyCategory* selection = model.findOrAddCategory(String("selection"), text("Selection"));
    auto link = makeProperty(
        EnumPolicy<SelectionLinkMode>(),
        describeProperty(String("link_selection"), text("Link Selection"),
                         text("Links the selection with views of the same object (e.g. links "
                              "the selection on map grid and graph views).")),
        [this, alive] { return alive ? linkMode_ : SelectionLinkMode::Default; },
        [this, alive](SelectionLinkMode mode) {
            if (alive)
                setLinkMode(mode);
        });
    model.addProperty(link.get(), selection);
    auto selected = makeProperty(
        StringPropertyPolicy(),
        describeProperty(String("selected"), text("Selected"), text("Selected sites.")),
        [this, alive] { return alive ? selectedText() : String(); },
        [this, alive](const String& value) {
            if (alive)
                setSelectedText(value);
        });
    model.addProperty(selected.get(), selection);
    // The display model is asked only while a model is bound. Two dimensions give the properties
    // selected0 and selected1; no model, or a negative count, gives none.
    IMetaObjectModel* shown = model_.get() ? displayModel() : nullptr;
    const int axes = shown ? std::max(shown->getDimensionCount(), 0) : 0;
    for (int axis = 0; axis < axes; ++axis) {
        auto axisSelected = makeProperty(
            StringPropertyPolicy(),
            describeProperty(String("selected%0").arg(axis),
                             String(text("Selected (Axis %0)")).arg(axis), text("Selected sites.")),
            [this, alive, axis] { return alive ? selectedAxisText(axis) : String(); },
            [this, alive, axis](const String& value) {
                if (alive)
                    setSelectedAxisText(value, axis);
            });
        model.addProperty(axisSelected.get(), selection);
    }

    PropertyCategory* control = model.findOrAddCategory(String("control"), text("Control"));
    // Builds one increment property. This outer function captures by reference, which holds only
    // because it is called before the method returns; the getter and setter live on in the
    // property and so copy what they need.
    const auto increment = [&](const char* key, const char* label, const char* hint, bool large,
                               bool real) {
        RealPropertyPolicy policy;
        if (!real)
            policy.setDefault(large ? defaultLarge_ : defaultSmall_);
        auto property = makeProperty(
            policy, describeProperty(String(key), text(label), text(hint)),
            [this, alive, large, real] {
                if (!alive)
                    return 0.0;
                const double stored = large ? controller_->largeStep() : controller_->step();
                return real ? scaledIncrement(stored) : stored;
            },
            [this, alive, large, real](double value) {
                if (!alive)
                    return;
                // A real value has to become a raw step before it is stored, unless the controller
                // is scaled and keeps real steps anyway. This mirrors the getter, where
                // scaledIncrement passes the number through in that case. NaN means there is no
                // object, and the stored step stays.
                if (real && !controller_->scaled()) {
                    value = incrementFromScaled(value);
                    if (std::isnan(value))
                        return;
                }
                if (large)
                    controller_->setLargeStep(value);
                else
                    controller_->setStep(value);
            });
        model.addProperty(property.get(), control);
    };
    const char* smallHint = "Sets the small increment / decrement value for keyboard control "
                            "with '[' and ']' keys.";
    const char* largeHint = "Sets the large increment / decrement value for keyboard control "
                            "with Shift-'[' and Shift-']' keys.";
    increment("increment_small", "Small Increment", smallHint, false, false);
    increment("increment_large", "Large Increment", largeHint, true, false);
    if (offersRealIncrements()) {
        increment("increment_small_real", "Small Real Increment", smallHint, false, true);
        increment("increment_large_real", "Large Real Increment", largeHint, true, true);
    }
    auto scaled = makeProperty(
        BoolPropertyPolicy(),
        describeProperty(String("increment_real"), text("Is Scaled Increment"),
                         text("If set to 'Yes', uses the small/large increment to increment the "
                              "scaled (real) value rather than the raw integer value.")),
        [this, alive] { return alive && controller_->scaled(); },
        [this, alive](bool on) {
            if (alive)
                controller_->setScaled(on);
        });
    model.addProperty(scaled.get(), control);
}

// ---- Display defaults ----

void MetaModelView::redraw()
{
    Refresh(true);
}

void MetaModelView::interpolate(int mode)
{
    IMetaObjectModel* model = model_.get();
    if (!model)
        return;
    // An odd orientation swaps modes 1 and 2, since 3 - 1 = 2 and 3 - 2 = 1; other modes pass as
    // they are.
    if ((orientation() & 1) && (mode == 1 || mode == 2))
        mode = 3 - mode;
    EditGroup group(model, translate("Interpolate"));
    model->interpolate(siteSelection(), mode);
}

// ---- Colour overlay ----

void MetaModelView::setOverlayModel(IMetaObjectModel* model)
{
    vellora::MetaObject* before = overlayObject_.get();
    overlay_.setSource(model, std::uint32_t(orientation()));
    vellora::MetaObject* object = model ? model->getObject() : nullptr;
    if (!model || object != overlayObject_.get()) {
        overlayName_ = object ? object->text(vellora::MetaObject::TextKind::Name) : String();
        overlayObject_ = object;
    }
    attachOverlay(model ? &overlay_ : nullptr);
    // The tool bar and the overlayChanged listeners hear only of a different object; another model
    // of the same object does not reach them.
    if (overlayObject_.get() != before) {
        if (IMetaModelViewToolBar* bar = viewToolBar())
            bar->refreshTools();
        overlayChanged.emit();
    }
    updateTitle();
}

void MetaModelView::showOverlayObject(vellora::MetaObject* object)
{
    txcore::Session* session = sessionOf(this->session());
    setOverlayModel(object && session ? session->metaObjectModel(object) : nullptr);
}

String MetaModelView::overlayChoice() const
{
    return overlayObject() ? overlayObjectName() : String();
}

void MetaModelView::setOverlayChoice(const String& name)
{
    if (name.empty()) {
        setOverlayModel(nullptr);
        return;
    }
    // The lists are searched in the order setSession added them and the first match wins. A name
    // found in none of them leaves the current overlay in place.
    for (const GuardedPtr<AbstractMetaObjectListModel>& list : overlayLists()) {
        AbstractMetaObjectListModel* objects = list.get();
        const int index = objects ? objects->indexOfName(name) : -1;
        if (index >= 0) {
            showOverlayObject(objects->objectAt(index));
            return;
        }
    }
}

void MetaModelView::defineOverlayProperty(PropertyModel& model, PropertyCategory* category)
{
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    // The objects of the overlay lists by name, after "None".
    ChoicePolicy<String> policy;
    policy.saveMode = SaveNever;
    policy.choices.emplace_back(translate(String("None")), String());
    // The choices are collected once, when the property is defined; an object that joins a list
    // later appears only after the properties are defined again.
    for (const GuardedPtr<AbstractMetaObjectListModel>& list : overlayLists())
        if (AbstractMetaObjectListModel* objects = list.get())
            for (int i = 0; i < objects->objectCount(); ++i)
                if (vellora::MetaObject* object = objects->objectAt(i)) {
                    const String name = object->text(vellora::MetaObject::TextKind::Name);
                    policy.choices.emplace_back(name, name);
                }
    auto property = makeProperty(
        policy,
        describeProperty(String("overlay"), translate(String("Overlay")),
                         translate(String("Selects an object to overlay colour on "
                                          "the grid."))),
        [this, alive] { return alive ? overlayChoice() : String(); },
        [this, alive](const String& name) {
            if (alive)
                setOverlayChoice(name);
        });
    model.addProperty(property.get(), category);
}

void MetaModelView::onOverlayProxyReset()
{
    // Colours taken from the overlay are part of what this view shows, so a reset of the proxy is
    // passed on as a reset of the bound model.
    if (IMetaObjectModel* model = model_.get())
        model->emitReset();
}

void MetaModelView::setValueMode(ValueMode mode)
{
    overlay_.setValueMode(mode);
    if (IMetaModelViewToolBar* bar = viewToolBar())
        bar->refreshValueModes();
}

// ---- Tool bar ----

void MetaModelView::setToolBar(IMetaModelViewToolBar* toolBar)
{
    toolBar_ = toolBar;
    toolBarWindow_ = dynamic_cast<wxWindow*>(toolBar);
    if (toolBar_)
        toolBar_->setSession(session());
}

IMetaModelViewToolBar* MetaModelView::viewToolBar() const
{
    // A tool bar that is no window, or whose window is gone, is not used.
    return toolBarWindow_ ? toolBar_ : nullptr;
}

// ---- Session, caption, focus ----

void MetaModelView::setSession(txcore::IViewSession* session)
{
    txcore::AppViewPanel::setSession(session);
    modelRemovedConnection_ = SignalConnectionTemporary();
    // Cleared before the new session is looked at, so a null session or one without a model
    // manager leaves no overlay choices from the old one.
    overlayLists_.clear();
    txcore::Session* real = sessionOf(session);
    if (ModelManager* manager = real ? real->modelManager() : nullptr) {
        modelRemovedConnection_ = manager->modelRemoved.connect([this](IMetaObjectModel* gone) {
            // The overlay must not stay attached to a model that is being removed; the removal of
            // other models does not concern it.
            if (gone && gone == overlay_.source()) {
                setOverlayModel(nullptr);
                if (IMetaModelViewToolBar* bar = viewToolBar())
                    bar->refreshTools();
            }
        });
        const auto add = [this](AbstractMetaObjectListModel* list) {
            if (list)
                overlayLists_.emplace_back(list);
        };
        // A table view offers tables only; other views get four lists, and their order here
        // decides which object setOverlayChoice finds when a name occurs twice.
        if (isTableView()) {
            add(manager->tableModel());
        } else {
            add(manager->mapModel());
            add(manager->logMapModel());
            add(manager->logMapTargetModel());
            add(manager->userModel());
        }
    }
    if (IMetaModelViewToolBar* bar = viewToolBar())
        bar->setSession(session);
    followEcuChanges(session);
}

void MetaModelView::followEcuChanges(txcore::IViewSession* session)
{
    for (SignalConnectionTemporary& connection : ecuConnections_)
        connection.disconnect();
    txcore::Session* real = sessionOf(session);
    vellora::Ecu* ecu = real && hearsEcuChanges() ? real->ecu() : nullptr;
    if (!ecu)
        return;
    // The calibration notice may come from a worker thread: the slot only
    // posts. The posted call runs after the other listeners of the change
    // (the models and lookups mark themselves stale first) and only while
    // the view lives; notices before it runs share it.
    const std::weak_ptr<RebindState> state = rebindState_;
    const auto post = [this, state] {
        const std::shared_ptr<RebindState> flag = state.lock();
        // exchange returns the earlier value, so of three notices in a row the first posts the
        // call and the other two return. lock fails once the view has dropped its state, and then
        // the view is not touched.
        if (!flag || flag->pending.exchange(true) || !wxTheApp)
            return;
        wxTheApp->CallAfter([this, state] {
            const std::shared_ptr<RebindState> alive = state.lock();
            if (!alive)
                return;
            // Cleared before the rebind, not after it: a notice that arrives while rebindLiveData
            // runs then posts a new call instead of being lost.
            alive->pending.store(false);
            rebindLiveData();
        });
    };
    // Both signals share one slot and one pending flag, so an ECU change that also resets the
    // calibration leads to a single rebind when both arrive before the posted call.
    ecuConnections_[0] = ecu->ecuChanged.connect(post);
    ecuConnections_[1] = ecu->calibrationReset.connect(post);
}

void MetaModelView::setDockedWindow(txcore::DockedWindow* window, txcore::DockedWindowInfo* tab)
{
    txcore::AppViewPanel::setDockedWindow(window, tab);
    if (!tab)
        return;
    gui::wx::Icon icon;
    try {
        icon = gui::wx::loadIcon("dock_dotdotdot.png");
    } catch (const Exception&) {
        // A program without the image still gets a working button.
    }
    // The button is held by the tab and can outlast the view, so it checks the guard before
    // calling chooseObject.
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    auto button = makeRC<txcore::DockButton>(icon, [this, alive] {
        if (alive)
            chooseObject();
    });
    button->setTooltip(translate("Select new object to display in this view"));
    tab->buttons.clear();
    tab->buttons.emplace_back(button.get());
    // The caption shows the active tab's buttons: this tab's while its view
    // is the one shown.
    if (window && window->tabForView(this) == tab && IsShown())
        if (txcore::IDockCaption* caption = window->caption()) {
            caption->setExtraButtons(tab->buttons);
            caption->updateButtons();
        }
}

void MetaModelView::onViewFocused()
{
    txcore::AppViewPanel::onViewFocused();
    // A view without an object, or under another kind of session, leaves the current object as it
    // was.
    vellora::MetaObject* object = metaObject();
    txcore::Session* session = sessionOf(this->session());
    if (object && session)
        session->setCurrentObject(object);
}

} // namespace korr
