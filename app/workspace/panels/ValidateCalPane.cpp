#include "app/workspace/panels/ValidateCalPane.h"

#include "app/session/Session.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "app/workspace/panels/WorkspaceArea.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/ui/ColourText.h"
#include "core/foundation/ui/SystemColour.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/PropertyFactory.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/proxies/ModelProxyHide.h"
#include "core/models/proxies/ModelProxySort.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/HeaderView.h"
#include "gui/grids/ModelGridAuto.h"

#include <algorithm>
#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;

namespace {

constexpr int kWindowColour = 5;
// Region kinds whose bytes the ECU computes: their values come as live data.
constexpr std::int32_t kLiveRegionKinds[] = {5, 8};

vellora::ComType* limitedObject(vellora::EcuObject* object)
{
    auto* value = object ? object->asComType() : nullptr;
    if (!value || value->baseAddress() == vellora::EcuDataRef::kNoAddress)
        return nullptr;
    if (!value->extendedRawMinimum().isSet && !value->extendedRawMaximum().isSet)
        return nullptr;
    return value;
}

String limitText(vellora::EcuObject* object, bool upper)
{
    vellora::ComType* value = object ? object->asComType() : nullptr;
    if (!value)
        return String();
    const vellora::RangeValue& limit =
        upper ? value->extendedRawMaximum() : value->extendedRawMinimum();
    if (!limit.isSet)
        return String();
    try {
        return value->formatRaw(limit.value, -1, value->calibration());
    } catch (...) {
        return String();
    }
}

} // namespace

ValidateCalNodeTraits::ValidateCalNodeTraits()
{
    const auto tr = [](const char* text) { return korr::translate(String(text)); };
    addField(tr("Name")).displayTextFunction = [](const ValidateCalNode& n) {
        return n.object ? n.object->name() : String();
    };
    addField(tr("Type")).displayTextFunction = [](const ValidateCalNode& n) {
        return n.object ? n.object->text(vellora::MetaObject::TextKind::TypeName) : String();
    };
    addField(tr("Valid?")).displayTextFunction = [tr](const ValidateCalNode& n) {
        return n.valid ? tr("Yes") : tr("No");
    };
    addField(tr("Min")).displayTextFunction = [](const ValidateCalNode& n) {
        return limitText(n.object, false);
    };
    addField(tr("Max")).displayTextFunction = [](const ValidateCalNode& n) {
        return limitText(n.object, true);
    };
    const auto tint = [](const ValidateCalNode& n, korr::RgbaColour& colour) {
        const korr::RgbaColour behind = korr::ui::systemColour(kWindowColour);
        colour = n.valid ? korr::RgbaColour::mix(behind, {0, 255, 0, 255}, 0.1)
                         : korr::RgbaColour::mix(behind, {255, 0, 0, 255}, 0.5);
        return true;
    };
    for (auto& field : fields)
        field.colourFunctions[korr::BackgroundColourRole] = tint;
}

bool valuesWithinExtendedLimits(vellora::ComType& object, vellora::ICalibration* calibration)
{
    if (!calibration)
        return false;
    const vellora::RangeValue& lower = object.extendedRawMinimum();
    const vellora::RangeValue& upper = object.extendedRawMaximum();
    const int count = object.siteCount(calibration);
    for (int element = 0; element < count; ++element) {
        const vellora::Var raw = object.getRaw(element, nullptr, calibration);
        if (lower.isSet && raw < lower.value)
            return false;
        if (upper.isSet && upper.value < raw)
            return false;
    }
    return true;
}

// ---- the pane ---------------------------------------------------------------------------

ValidateCalPane::ValidateCalPane(wxWindow* parent)
    : AppViewPanel(parent, "txpanel", wxBORDER_NONE), model_(std::make_unique<ValidateCalModel>()),
      hideProxy_(std::make_unique<korr::ModelProxyHide>()),
      sortProxy_(std::make_unique<korr::ModelProxySort>())
{
    hideProxy_->setSourceModel(model_.get());
    // A row's state changes only with its own check: it alone moves in or
    // out of the list.
    hideProxy_->setRowLocalChanges(true);
    hideProxy_->setFilter([this](const korr::Model&, int row) {
        return hideValid_ && model_->isValidRow(row) && model_->at(row).valid;
    });
    hideProxy_->refresh();
    sortProxy_->setSourceModel(hideProxy_.get());

    grid_ = new gw::ModelGridAuto(this, wxHSCROLL | wxVSCROLL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND);
    SetSizer(sizer);
    grid_->setModel(sortProxy_.get());
    gw::HeaderView* header = grid_->headerView();
    header->setSortable(true);
    header->sortChanged.connect(this, [this](int column, int order) { sortBy(column, order); });
    setBestSize(wxSize(FromDIP(300), FromDIP(200)));
}

ValidateCalPane::~ValidateCalPane()
{
    removeListeners();
    for (auto& connection : ecuConnections_)
        connection.disconnect();
    grid_->detachModel();
}

bool ValidateCalPane::hideValid() const
{
    return hideValid_;
}

void ValidateCalPane::setHideValid(bool on)
{
    if (on == hideValid_)
        return;
    hideValid_ = on;
    hideProxy_->refresh();
}

void ValidateCalPane::setSession(IViewSession* session)
{
    AppViewPanel::setSession(session);
    auto* main = dynamic_cast<Session*>(session);
    setEcu(main ? main->ecu() : nullptr);
}

void ValidateCalPane::setEcu(vellora::Ecu* ecu)
{
    const bool following = ecu_ && ecuConnections_[0].signal();
    if (following && ecu == ecu_)
        return;
    removeListeners();
    for (auto& connection : ecuConnections_) {
        connection.disconnect();
        connection = {};
    }
    ecu_ = ecu;
    if (!ecu_)
        return;
    ecuConnections_[0] = ecu_->changed.connect(
        this, [this](const std::vector<vellora::ChangeDetail>& ranges) { revalidateRanges(ranges); });
    ecuConnections_[1] = ecu_->calibrationReset.connect(this, [this] { rebuild(); });
    // The rows point into the definition: they go before it does.
    ecuConnections_[2] = ecu_->definitionAboutToReset.connect(this, [this] { clearRows(); });
    ecuConnections_[3] = ecu_->definitionReset.connect(this, [this] { rebuild(); });
    rebuild();
}

void ValidateCalPane::removeListeners()
{
    if (ecu_ && ecuConnections_[0].signal())
        for (const vellora::DataListener& listener : listeners_)
            ecu_->removeDataListener(listener);
    const bool had = !listeners_.empty();
    listeners_.clear();
    if (had && ecu_ && ecuConnections_[0].signal())
        ecu_->commsApi().dataListenersChanged();
}

void ValidateCalPane::clearRows()
{
    removeListeners();
    spans_.clear();
    byStart_.clear();
    model_->clear();
    hideProxy_->refresh();
}

void ValidateCalPane::rebuild()
{
    removeListeners();
    model_->items().clear();
    vellora::Vdf* definition = ecu_ ? ecu_->definition() : nullptr;
    if (definition) {
        bool listenersAdded = false;
        definition->forEachItem([&](vellora::VdfItem& item) {
            try {
                vellora::EcuObject* object = item.asEcuObject();
                vellora::ComType* value = limitedObject(object);
                if (!value)
                    return;
                const vellora::Region* region = definition->regionContaining(value->baseAddress());
                const bool live =
                    !region || std::find(std::begin(kLiveRegionKinds), std::end(kLiveRegionKinds),
                                         region->kind()) != std::end(kLiveRegionKinds);
                ValidateCalNode node{object, false};
                node.valid = valuesWithinExtendedLimits(*value, ecu_->calibration());
                ++checksRun_;
                if (live) {
                    const vellora::EcuDataRef whole = value->wholeDataRef();
                    vellora::DataListener listener;
                    listener.callback =
                        vellora::DataListenerCallback::of<ValidateCalPane, &ValidateCalPane::onData>(
                            this);
                    listener.address = whole.address;
                    listener.size = whole.size;
                    listener.page = whole.page;
                    listener.serial = static_cast<std::uint32_t>(model_->count());
                    if (ecu_->addDataListener(listener)) {
                        listeners_.push_back(listener);
                        listenersAdded = true;
                    }
                }
                model_->items().push_back(node);
            } catch (...) {
                // An object that cannot be checked is left out.
            }
        });
        if (listenersAdded)
            ecu_->commsApi().dataListenersChanged();
    }
    indexRows();
    model_->emitReset();
    hideProxy_->refresh();
}

bool ValidateCalPane::check(int row)
{
    ValidateCalNode& node = model_->at(row);
    vellora::ComType* value = node.object ? node.object->asComType() : nullptr;
    ++checksRun_;
    const bool valid =
        value && ecu_ ? valuesWithinExtendedLimits(*value, ecu_->calibration()) : false;
    if (valid == node.valid)
        return false;
    node.valid = valid;
    return true;
}

void ValidateCalPane::onData(const vellora::DataListenerRecord& record, std::uint32_t,
                             std::uint32_t)
{
    revalidateRange(vellora::ChangeDetail{record.address, record.size, record.page});
}

void ValidateCalPane::revalidateRange(const vellora::ChangeDetail& changed)
{
    revalidate(&changed, 1);
}

void ValidateCalPane::revalidateRanges(const std::vector<vellora::ChangeDetail>& changed)
{
    revalidate(changed.data(), changed.size());
}

void ValidateCalPane::indexRows()
{
    spans_.clear();
    byStart_.clear();
    widest_ = 0;
    const int rows = model_->count();
    spans_.reserve(std::size_t(rows));
    for (int row = 0; row < rows; ++row) {
        const ValidateCalNode& node = model_->at(row);
        const vellora::EcuDataRef whole =
            node.object ? node.object->wholeDataRef() : vellora::EcuDataRef{};
        spans_.push_back({whole.hasAddress() ? whole.address : 0,
                          whole.hasAddress() ? whole.end() : 0});
        widest_ = std::max<std::uint64_t>(widest_, spans_.back().end - spans_.back().start);
        if (whole.hasAddress())
            byStart_.push_back(row);
    }
    std::sort(byStart_.begin(), byStart_.end(),
              [this](int a, int b) { return spans_[std::size_t(a)].start < spans_[std::size_t(b)].start; });
}

void ValidateCalPane::revalidate(const vellora::ChangeDetail* ranges, std::size_t count)
{
    if (count == 0 || byStart_.empty())
        return;
    // The rows whose objects overlap a changed range: those that start
    // before its end and no further before its start than the widest object.
    std::vector<int> rows;
    for (std::size_t i = 0; i < count; ++i) {
        if (ranges[i].size == 0)
            continue;
        const std::uint64_t start = ranges[i].address;
        const std::uint64_t end = start + ranges[i].size;
        const std::uint64_t from = start > widest_ ? start - widest_ : 0;
        auto it = std::lower_bound(byStart_.begin(), byStart_.end(), from, [this](int row, std::uint64_t at) {
            return spans_[std::size_t(row)].start < at;
        });
        for (; it != byStart_.end() && spans_[std::size_t(*it)].start < end; ++it)
            if (spans_[std::size_t(*it)].end > start)
                rows.push_back(*it);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    korr::ModelSelection changed;
    bool becameInvalid = false;
    for (int row : rows) {
        const bool wasValid = model_->at(row).valid;
        try {
            if (check(row)) {
                changed.add(korr::ModelIndex(row, 2));
                becameInvalid = becameInvalid || wasValid;
            }
        } catch (...) {
        }
    }
    if (changed.isEmpty())
        return;
    // One announcement for all changed rows: the hide proxy filters again.
    model_->emitChanged(changed);
    if (becameInvalid && popupInvalid_ && isAutoHiddenInWorkspace(this))
        (void)revealInWorkspace(this);
}

void ValidateCalPane::sortBy(int column, int direction)
{
    const korr::ModelSelection selected = grid_->rootSelection();
    grid_->endEdit();
    const auto mode = direction == 1   ? korr::ModelSortMode::Ascending
                      : direction == 2 ? korr::ModelSortMode::Descending
                                       : korr::ModelSortMode::None;
    sortProxy_->setSort(column, mode);
    if (!selected.isEmpty())
        grid_->setRootSelection(selected);
}

// ---- AppView ----------------------------------------------------------------------------

void ValidateCalPane::defineProperties(korr::PropertyModel& model)
{
    using korr::translate;
    AppViewPanel::defineProperties(model);
    korr::PropertyCategory* general =
        model.findOrAddCategory(String("general"), translate(String("General")));
    korr::GuardedPtr<korr::GuardedObject> alive(static_cast<korr::GuardedObject*>(this));
    korr::BoolPropertyPolicy policy;
    policy.setDefault(true);
    auto hide = korr::makeProperty(
        policy,
        korr::describeProperty(String("hide_valid"), translate(String("Hide Valid Items")),
                               translate(String("Hides items that are within their valid range."))),
        [this, alive] { return alive && hideValid(); },
        [this, alive](bool on) {
            if (alive)
                setHideValid(on);
        });
    model.addProperty(hide.get(), general);
    auto popup = korr::makeProperty(
        policy,
        korr::describeProperty(String("popup_invalid"), translate(String("Popup Invalid")),
                               translate(String("Causes window to be popped up in auto-hidden and "
                                                "a value becomes invalid."))),
        [this, alive] { return alive && popupInvalid(); },
        [this, alive](bool on) {
            if (alive)
                setPopupInvalid(on);
        });
    model.addProperty(popup.get(), general);
}

void ValidateCalPane::serialize(korr::Archive& archive)
{
    if (archive.loading())
        setSession(IViewSession::fromContext(archive));
    AppViewPanel::serialize(archive);
    grid_->serializeColumnWidths(archive, L"columns");
}

void ValidateCalPane::collectObjects(ViewObjectList& list)
{
    for (const ValidateCalNode& node : model_->items())
        if (node.object)
            list.push_back(node.object);
}

void ValidateCalPane::collectReferencedObjects(ViewObjectList& list)
{
    for (const ValidateCalNode& node : model_->items())
        if (node.object && node.object->asParameter())
            list.push_back(node.object);
}

gw::Icon ValidateCalPane::icon()
{
    return gw::loadIcon("tick.png");
}

} // namespace txcore
