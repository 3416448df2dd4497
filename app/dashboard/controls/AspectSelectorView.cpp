/*
 * Keeps a drop-down and the session's calibration in step in both directions. registerPatterns
 * turns each entry into a matcher pattern, and currentKey_ names the pattern whose row is shown. A
 * choice by the user runs through onItemChosen into the calibration; a change of the calibration
 * comes back through onCalibrationChanged, which updates the row at once and may schedule a full
 * rebuild for the timer. An empty patternKey marks an entry as still to be built, so the keys must
 * be cleared whenever the matcher is cleared.
 */
#include "app/dashboard/controls/AspectSelectorView.h"

#include "app/dashboard/controls/AspectSelectorItemDialog.h"
#include "app/docking/model/DockArchive.h"
#include "app/session/Session.h"
#include "app/views/IViewSession.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationAspect.h"
#include "ecu/calibration/DataMatcher.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/VdfItem.h"
#include "ecu/transactions/Ecu.h"
#include "gui/controls/ModelComboBox.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/AppMessageBox.h"
#include "platform/clock/Clock.h"

#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

namespace txcore {

using korr::String;
using korr::translate;
namespace gw = korr::gui::wx;

// Marks the view's own changes of the drop-down and the calibration, so
// that its handlers pass over their echo; nests.
class AspectSelectorView::Updating
{
public:
    // A count rather than a flag, because onItemChosen holds one guard while showRow may take
    // another: the count goes 1, 2, 1, and the echo is still ignored after the inner guard ends.
    explicit Updating(AspectSelectorView& view) : view_(view) { ++view_.updating_; }
    ~Updating() { --view_.updating_; }
    Updating(const Updating&) = delete;
    Updating& operator=(const Updating&) = delete;

private:
    AspectSelectorView& view_;
};

AspectSelectorView::AspectSelectorView(wxWindow* parent)
    : AppViewPanel(parent, "AspectSelectorView"), items_(new AspectSelectorItemModel),
      requirements_(new AspectRequirementModel)
{
    stamp_ = now();
    setBestSize(gw::scaleByDpi(this, 100, 70));
    comboBox_ = new gw::ModelComboBox(this, wxCB_READONLY);
    comboBox_->setModel(items_.get());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Its own height, across the view; the layout hints add the borders.
    sizer->Add(comboBox_, 0, wxEXPAND | wxALL, gw::dpiPercent(this) * 10 / 100 / 2);
    SetSizer(sizer);
    // Any change of the entry list ends here; entries that already have a key are passed over, so
    // adding one entry builds one pattern.
    itemsConnection_ = items_->changed.connect([this] { registerPatterns(); });
    comboBox_->currentChanged.connect(comboBox_, [this](const korr::ModelIndex& index) {
        onItemChosen(index.isValid() ? index.row() : -1);
    });
    matcher_ = std::make_unique<vellora::DataMatcher>();
    // The timer ticks on the main thread, so the pending flag and the stamp
    // are only ever touched there.
    if (gw::AnimTimer* timer = gw::AnimTimer::shared())
        tickConnection_ = timer->connect([this] { onAnimTimer(); });
    korr::GuardedPtr<gw::Panel> self(this);
    titleConnection_ = titleChanged().connect([self](const String& title) {
        if (auto* view = dynamic_cast<AspectSelectorView*>(self.get()))
            view->comboBox_->SetToolTip(title);
    });
    updateLayoutHints();
}

AspectSelectorView::~AspectSelectorView()
{
    // The connections go first, so that no signal reaches a view that is partly destroyed.
    tickConnection_.disconnect();
    titleConnection_.disconnect();
    itemsConnection_.disconnect();
    calibrationConnection_.disconnect();
    calibrationGone_.disconnect();
    // The dialog's parent is the top-level window, not this view, so it does not go away with the
    // view's children.
    if (AspectSelectorItemDialog* dialog = itemDialog_.get())
        dialog->Destroy();
    // The drop-down is a child window and is destroyed after items_, so it must not keep the
    // model.
    if (comboBox_)
        comboBox_->setModel(nullptr);
}

Session* AspectSelectorView::appSession() const
{
    return dynamic_cast<Session*>(session());
}

vellora::Vdf* AspectSelectorView::definition() const
{
    // With an application session its definition is the answer even when it is null; the live
    // calibration is asked only when there is no such session.
    if (Session* s = appSession())
        return s->calibrationVdf();
    vellora::ICalibration* live = liveCalibration();
    return live ? live->vdf() : nullptr;
}

vellora::ICalibration* AspectSelectorView::liveCalibration() const
{
    IViewSession* s = session();
    return s ? s->calibration() : nullptr;
}

// The ECU's calibration is preferred, and the live one serves when the session has no ECU or the
// ECU has no calibration.
vellora::Calibration* AspectSelectorView::calibrationImage() const
{
    Session* s = appSession();
    vellora::ICalibration* image = s && s->ecu() ? s->ecu()->calibration() : nullptr;
    if (!image)
        image = liveCalibration();
    return image ? vellora::fileCalibration(*image) : nullptr;
}

int AspectSelectorView::selectedRow() const
{
    const korr::ModelIndex index = comboBox_->currentIndex();
    return index.isValid() ? index.row() : -1;
}

// Any row outside the list, such as -1, empties the drop-down. The guard keeps the selection
// change from reaching onItemChosen as a user's choice, which would write the aspect into the
// calibration.
void AspectSelectorView::showRow(int row)
{
    Updating updating(*this);
    comboBox_->setCurrentIndex(items_->isValidRow(row) ? items_->index(row, 0)
                                                       : korr::ModelIndex());
    if (!items_->isValidRow(row))
        comboBox_->SetValue(wxString());
}

// ---- properties and layout ----

double AspectSelectorView::fontSize() const
{
    return comboBox_->GetFont().GetFractionalPointSize();
}

void AspectSelectorView::setFontSize(double points)
{
    wxFont font = comboBox_->GetFont();
    font.SetFractionalPointSize(points);
    comboBox_->SetFont(font);
    // The hints come from the drop-down's best size, which depends on the font, so they are
    // renewed before the layout runs.
    updateLayoutHints();
    Layout();
    Refresh();
    layoutModified();
}

void AspectSelectorView::updateLayoutHints()
{
    gw::StyleSheet& style = defaultStyleSheet();
    const int s = gw::dpiPercent(this);
    // The height taken by the sizer's two borders: 10 at 100 percent, which is 5 above and 5
    // below. At 150 percent it is 15, while each border rounds down to 7.
    const int e = s * 10 / 100;
    const wxSize best = comboBox_->GetBestSize();
    const wxSize minimum = comboBox_->GetMinSize();
    style.set("layout_shrink_y", "0");
    style.set("layout_grow_y", "0");
    style.set("best_height", std::to_string(best.y + e));
    style.set("best_width", std::to_string(best.x));
    // An unset minimum is -1 in wxWidgets; it is raised to 0 first, so that at 100 percent the
    // hint is 10 and not 9.
    style.set("min_height", std::to_string(std::max(minimum.y, 0) + e));
    style.set("min_width", std::to_string(std::max(minimum.x, 0)));
}

void AspectSelectorView::defineProperties(korr::PropertyModel& model)
{
    AppViewPanel::defineProperties(model);
    korr::PropertyCategory* appearance =
        model.findOrAddCategory(String("appearance"), translate(String("Appearance")));
    korr::RealPropertyPolicy policy;
    policy.minimum = 8;
    policy.span = 24;
    korr::GuardedPtr<gw::Panel> self(this);
    auto size = korr::makeProperty(
        policy,
        korr::describeProperty(String("font_size"), translate(String("Font Size")),
                               translate(String("Size of the text."))),
        [self] {
            // The property may outlive the view. Reading it then gives the system's GUI font size,
            // and writing it has no effect.
            auto* view = dynamic_cast<AspectSelectorView*>(self.get());
            return view
                       ? view->fontSize()
                       : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFractionalPointSize();
        },
        [self](const double& points) {
            if (auto* view = dynamic_cast<AspectSelectorView*>(self.get()))
                view->setFontSize(points);
        });
    model.addProperty(size.get(), appearance);
}

// ---- session and layouts ----

void AspectSelectorView::setSession(IViewSession* session)
{
    // The base class goes first because liveCalibration reads the session it stores. The
    // connections to the previous calibration are dropped before the new one is looked up.
    AppViewPanel::setSession(session);
    calibrationConnection_.disconnect();
    calibrationGone_.disconnect();
    vellora::ICalibration* live = liveCalibration();
    matcher_->setSource(live);
    if (!live)
        return;
    calibrationConnection_ =
        live->changed.connect([this](const std::vector<vellora::ChangeDetail>& changes) {
            onCalibrationChanged(changes);
        });
    calibrationGone_ = live->destroyed.connect([this](vellora::ICalibration*) {
        // The matcher must not keep a pointer to a calibration that is being destroyed.
        matcher_->setSource(nullptr);
        calibrationConnection_.disconnect();
    });
    rebuild();
}

void AspectSelectorView::serialize(korr::Archive& archive)
{
    // The session is taken from the archive before the entries are read, since their patterns can
    // only be built with a calibration at hand.
    if (archive.loading())
        if (IViewSession* loading = IViewSession::fromContext(archive))
            if (loading != session())
                setSession(loading);
    AppViewPanel::serialize(archive);
    // These lists serve both directions: saving fills them from the models, loading fills them
    // from the archive. If an element is not there on loading, its list stays empty and replaces
    // the old one.
    std::vector<AspectSelectorItem> items;
    std::vector<AspectRequirement> requirements;
    if (!archive.loading()) {
        items.assign(items_->items().begin(), items_->items().end());
        requirements.assign(requirements_->items().begin(), requirements_->items().end());
    }
    {
        DockArchiveElement element(L"model", archive);
        if (element)
            korr::transferSequence(archive, items);
    }
    {
        DockArchiveElement element(L"requirements", archive);
        if (element)
            korr::transferSequence(archive, requirements);
    }
    if (!archive.loading())
        return;
    for (AspectRequirement& requirement : requirements)
        requirement.updateLabel();
    requirements_->items() = std::move(requirements);
    requirements_->emitReset();
    // The reset registers the new entries' patterns.
    matcher_->clear();
    // All state of the old entries has to go before the reset; clearing the matcher afterwards
    // would throw away the patterns just built.
    watched_.clear();
    currentKey_.clear();
    items_->emitAboutToReset();
    items_->items() = std::move(items);
    items_->emitStructureReset();
    selectMatchingItem();
    updateLayoutHints();
}

gw::Icon AspectSelectorView::icon()
{
    try {
        return gw::loadIcon("aspect.png");
    } catch (const korr::Exception&) {
        return {};
    }
}

String AspectSelectorView::defaultTitle()
{
    return translate(String("Aspect"));
}

void AspectSelectorView::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                             wxContextMenuEvent* event)
{
    AppViewPanel::addContextMenuItems(menu, style, event);
    korr::GuardedPtr<gw::Panel> self(this);
    menu.appendItem(translate(String("Edit Items...")), [self] {
        // Posted so that the dialog opens from the message loop and not inside the menu's handler.
        // The view may be gone by then, hence the guarded pointer.
        korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self] {
            if (auto* view = dynamic_cast<AspectSelectorView*>(self.get()))
                view->editItems();
        }));
    });
}

AspectSelectorItemDialog* AspectSelectorView::itemDialog() const
{
    return itemDialog_.get();
}

AspectSelectorItemDialog* AspectSelectorView::editItems()
{
    // The weak reference turns null when the dialog is destroyed, so the next call creates a new
    // one.
    AspectSelectorItemDialog* dialog = itemDialog_.get();
    if (!dialog) {
        // A window of the frame's, as the frame's other tool windows are.
        dialog = new AspectSelectorItemDialog(wxGetTopLevelParent(this), *this);
        itemDialog_ = dialog;
    }
    dialog->Show();
    dialog->Raise();
    return dialog;
}

// ---- patterns ----

bool AspectSelectorView::buildPattern(AspectSelectorItem& item, vellora::Calibration& scratch)
{
    // Applies the aspect to the scratch calibration and reads back the bytes of each object it
    // sets, so the live calibration is not touched. The key is the entry's name in UTF-8. The
    // result tells whether the live calibration matches already.
    const std::string key = item.name.toUtf8();
    auto pattern = std::make_unique<vellora::Pattern>(key);
    if (item.aspect) {
        item.aspect->applyTo(scratch);
        for (const AspectObject& entry : aspectObjects(*item.aspect, scratch.vdf())) {
            const vellora::EcuDataRef range = entry.object->wholeDataRef(&scratch);
            // An object without an address, or whose bytes cannot be read, is left out; the
            // pattern then rests on the remaining objects.
            if (!range.hasAddress())
                continue;
            std::vector<std::uint8_t> bytes(range.size);
            if (!scratch.readBytes(range, bytes.data()))
                continue;
            pattern->addPartial(vellora::ChangeDetail{range.address, range.size, range.page},
                                std::move(bytes), vellora::bitmaskOf(*entry.object));
            // Objects added before a later one throws stay watched, so a change to them schedules
            // a rebuild, which tries the refused entry again.
            watched_.addObject(*entry.object);
        }
    }
    matcher_->addPattern(std::move(pattern));
    item.patternKey = key;
    return matcher_->isMatched(key);
}

void AspectSelectorView::registerPatterns()
{
    Session* s = appSession();
    vellora::ICalibration* live = liveCalibration();
    if (!s || !live) {
        // The entries may have changed even without a calibration, so the size hints are still
        // renewed.
        updateLayoutHints();
        return;
    }
    std::vector<String> refusals;
    for (int row = 0; row < items_->count(); ++row) {
        AspectSelectorItem& item = items_->at(row);
        if (!item.patternKey.empty())
            continue;
        // Reset for each entry; otherwise the values of one aspect would remain and leak into the
        // pattern of the next.
        vellora::Calibration* scratch = s->resetScratchCalibration();
        if (!scratch)
            break;
        // A pattern that cannot be built is refused for this entry alone.
        try {
            if (buildPattern(item, *scratch)) {
                // The last match wins in this loop. If rows 1 and 3 both match, row 3 is shown
                // here; rebuild then calls selectMatchingItem, which settles on row 1.
                currentKey_ = item.patternKey;
                showRow(row);
            }
        } catch (const std::exception& error) {
            // With its key empty the entry is tried again at every later change of the list;
            // refused_ keeps the same name from being reported each time.
            item.patternKey.clear();
            if (refused_.insert(item.name.toUtf8()).second)
                refusals.push_back(item.name + String(": ") + korr::messageOf(error));
        }
    }
    updateLayoutHints();
    reportRefusals(std::move(refusals));
}

void AspectSelectorView::reportRefusals(std::vector<String> messages)
{
    if (messages.empty())
        return;
    String text(translate("The following aspects could not be matched:\n\n"));
    for (const String& message : messages) {
        korr::logging::logError(message.toUtf8());
        text = text + message + String("\n");
    }
    // Shown from the main loop, once the change that found them is over.
    korr::GuardedPtr<gw::Panel> self(this);
    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self, text] {
        if (self)
            gw::showError(text, wxOK, self.get());
    }));
}

// Works from the name and key the entry holds now, which is why it has to run before they change.
// Forgetting the refusal lets a new failure under that name be reported again.
void AspectSelectorView::dropPattern(int row)
{
    if (!items_->isValidRow(row))
        return;
    AspectSelectorItem& item = items_->at(row);
    refused_.erase(item.name.toUtf8());
    if (item.patternKey.empty())
        return;
    if (item.patternKey == currentKey_) {
        currentKey_.clear();
        showRow(-1);
    }
    matcher_->removePattern(item.patternKey);
    item.patternKey.clear();
}

void AspectSelectorView::selectMatchingItem()
{
    for (int row = 0; row < items_->count(); ++row) {
        const AspectSelectorItem& item = items_->at(row);
        if (!item.patternKey.empty() && matcher_->isMatched(item.patternKey)) {
            currentKey_ = item.patternKey;
            showRow(row);
            return;
        }
    }
    currentKey_.clear();
    showRow(-1);
}

// ---- the calibration and the drop-down ----

void AspectSelectorView::onCalibrationChanged(const std::vector<vellora::ChangeDetail>& changes)
{
    std::vector<vellora::ChangeDetail> watchedChanges;
    const std::vector<vellora::ChangeDetail>* list = &changes;
    if (changes.empty()) {
        // No ranges given: any watched byte may have changed.
        for (const vellora::DataRange& range : watched_.ranges())
            watchedChanges.push_back({range.start, range.length, range.extension});
        list = &watchedChanges;
    }
    // The patterns hold bytes worked out earlier, which a change in a watched range can make
    // outdated.
    if (!list->empty() && watched_.touches(*list))
        scheduleRebuild();
    // The matcher is told at once, so the drop-down follows the change without waiting for the
    // rebuild.
    matcher_->notifyChanged(*list);
    const auto stateChanges = matcher_->stateChanges();
    bool changed = false;
    // The order of the reports does not matter when the shown A gives way to B. "A lost, B
    // matched" clears the key and then sets B; "B matched, A lost" sets B, and A's loss is passed
    // over because A is no longer current.
    for (const vellora::DataMatcher::StateChange& change : *stateChanges) {
        if (change.matched) {
            currentKey_ = *change.name;
            changed = true;
        } else if (*change.name == currentKey_) {
            currentKey_.clear();
            changed = true;
        }
    }
    if (!changed)
        return;
    for (int row = 0; row < items_->count(); ++row)
        if (!currentKey_.empty() && items_->at(row).patternKey == currentKey_) {
            showRow(row);
            return;
        }
    showRow(-1);
}

void AspectSelectorView::onItemChosen(int row)
{
    if (updating_ || !items_->isValidRow(row))
        return;
    vellora::ICalibration* live = liveCalibration();
    if (!live)
        return;
    // Held while the aspect is applied, so that changes the calibration reports meanwhile can move
    // the drop-down without applying an aspect again.
    Updating updating(*this);
    const AspectSelectorItem& item = items_->at(row);
    // Copied because a rebuild clears the entry's own key.
    const std::string key = item.patternKey;
    try {
        if (item.aspect) {
            // Each retain has one release on either path: a failing apply releases first and then
            // rethrows to the outer handler, which shows the message.
            live->retain();
            try {
                item.aspect->applyTo(*live);
            } catch (...) {
                live->release();
                throw;
            }
            live->release();
        }
    } catch (const std::exception& error) {
        gw::showError(korr::messageOf(error), wxOK, this);
    }
    // Several entries can match at once. If rows 0 and 2 hold equal values and the user picks row
    // 2, its key is kept; selectMatchingItem would go to row 0. It is used only when the chosen
    // entry does not match, for instance after a failed apply.
    if (!key.empty() && matcher_->isMatched(key))
        currentKey_ = key;
    else
        selectMatchingItem();
}

// ---- the debounced rebuild ----

std::uint64_t AspectSelectorView::now() const
{
    // The stamp of the system's millisecond clock, in microseconds.
    return clock_ ? clock_() : std::uint64_t(korr::platform::timeGetTime()) * 1000;
}

void AspectSelectorView::scheduleRebuild()
{
    pending_ = true;
    // Each change restarts the wait. With changes at 0 and 6,000 us, a tick at 12,000 finds 6,000
    // us passed and does nothing; a tick at 17,000 finds 11,000 and rebuilds.
    stamp_ = now();
}

void AspectSelectorView::onAnimTimer()
{
    // A gap of exactly 10,000 us still waits for the next tick.
    if (!pending_ || now() - stamp_ <= kRebuildDelayUs)
        return;
    rebuild();
}

// Starts again from nothing: keys, watched ranges, refusals and patterns are all cleared before
// registration, so entries refused earlier are tried and, if need be, reported again.
void AspectSelectorView::rebuild()
{
    pending_ = false;
    ++rebuilds_;
    for (AspectSelectorItem& item : items_->items())
        item.patternKey.clear();
    watched_.clear();
    refused_.clear();
    matcher_->clear();
    // Called directly, because clearing the keys in place does not announce a change of the list.
    registerPatterns();
    selectMatchingItem();
}

} // namespace txcore
