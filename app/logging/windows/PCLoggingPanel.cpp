/*
 * Shows a grid of ECU objects to log, with their live values, and drives a PC log of them through
 * a PCLoggingHandler. Edits to the rows end in onChannelsChanged, which hands the rows to a
 * running handler again and renews the value watches. A start passes the rows and a file path to
 * the handler; the handler reports back through onStarting, onStarted and onStopped, which set the
 * status text and send the state through controls_ to the panel's listeners. Objects are found by
 * name in the session's definition, so a session has to be set before channels can be added by
 * name. Rows hold their objects weakly and may outlive them, so readers test the pointer first.
 */
#include "app/logging/windows/PCLoggingPanel.h"

#include "analysis/logs/QloChannelInfo.h"
#include "app/calmodel/ISession.h"
#include "app/logging/windows/PCLoggingCompleteDialog.h"
#include "app/logging/windows/PCLoggingControls.h"
#include "app/views/IViewSession.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/DataStream.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/values/EcuRaw.h"
#include "ecu/values/Var.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ComponentDragData.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/ScreenMetrics.h"

#include <algorithm>

#include <wx/dnd.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

namespace gw = korr::gui::wx;

namespace txcore {

// Codes 0 to 3 and 7 have a worded label, 4 to 6 show the bare digit, and anything else gives an
// empty string: 5 gives "5", 8 gives "".
korr::String pcLoggingRateText(int code)
{
    switch (code) {
    case 0:
        return korr::translate("0 (Fastest)");
    case 1:
        return korr::translate("1 (Half Speed)");
    case 2:
        return korr::translate("2 (Quarter Speed)");
    case 3:
        return korr::translate("3 (Default)");
    case 7:
        return korr::translate("7 (Slowest)");
    default:
        return code >= 0 && code <= 7 ? korr::String::Format("%d", code) : korr::String();
    }
}

// One row of the grid: the object (it may go with its definition) under
// its name, and its rate code.
struct PCLoggingChannelRow
{
    korr::String name;
    korr::GuardedPtr<vellora::MetaObject> object;
    // Kept within 0 to 7: setChannelRate ignores other codes and serialize replaces them with 3.
    int rate = 3;
    // The newest reading of the object, as it formats it (empty: none yet).
    korr::String value;
};

// The live value of one object for the "Value" column: a data listener of
// its bytes on the ECU (the registry calls it on the main thread); each
// reading that changes the text goes to the panel's rows of the object.
class PCLoggingValueWatch
{
public:
    static constexpr std::uint32_t kRequestClass = 5;

    // Subscribes only for an object with an address and 1 to 8 bytes. Otherwise the watch still
    // exists but stays silent, with an empty last reading, so watchValues does not try the same
    // object again on each change.
    PCLoggingValueWatch(PCLoggingPanel& panel, vellora::Ecu& ecu, vellora::EcuObject& object)
        : panel_(panel), api_(&ecu.commsApi()), object_(&object)
    {
        const vellora::EcuDataRef range = object.address(0);
        if (!range.hasAddress() || range.size == 0 || range.size > 8)
            return;
        // The callback holds this object's address, which is why the class can't be copied and is
        // kept behind a unique_ptr: it must not move while subscribed.
        listener_.callback =
            vellora::DataListenerCallback::of<PCLoggingValueWatch, &PCLoggingValueWatch::onData>(
                this);
        listener_.address = range.address;
        listener_.size = range.size;
        listener_.page = range.page;
        listener_.requestClass = kRequestClass;
        subscribed_ = ecu.addDataListener(listener_);
    }
    PCLoggingValueWatch(const PCLoggingValueWatch&) = delete;
    PCLoggingValueWatch& operator=(const PCLoggingValueWatch&) = delete;
    // The comms API is held weakly, so a watch that outlives it skips the removal instead of
    // calling into a dead object.
    ~PCLoggingValueWatch()
    {
        if (subscribed_ && api_)
            api_->removeDataListener(listener_);
    }

    vellora::EcuObject* object() const { return object_.get(); }
    const korr::String& last() const { return last_; }

    void onData(const vellora::DataListenerRecord& record, std::uint32_t, std::uint32_t)
    {
        vellora::EcuObject* object = object_.get();
        // Drops readings that come after the object has gone, carry no data, or differ in size
        // from what was asked for, since decoding relies on the full width.
        if (!object || !record.data || record.size != listener_.size)
            return;
        const vellora::Var raw = object->decodeRaw(vellora::EcuRaw(record.data, record.size));
        if (raw.isUndefined())
            return;
        // The comparison below is on the formatted text, so a raw change too small to alter the
        // displayed digits causes no grid update.
        korr::String text = object->formatReal(object->rawToScaled(raw, vellora::SiteIndex{}));
        if (text == last_)
            return;
        // Stored as well as shown, because watchValues replays it to rows added later for the same
        // object.
        last_ = text;
        panel_.showValue(object, text);
    }

private:
    PCLoggingPanel& panel_;
    korr::GuardedPtr<vellora::CommsApi> api_;
    korr::GuardedPtr<vellora::EcuObject> object_;
    vellora::DataListener listener_;
    bool subscribed_ = false;
    korr::String last_;
};

struct PCLoggingChannelTraits : korr::FieldTraits<PCLoggingChannelRow>
{
    // The order of the addField calls fixes the column numbers. showValue refreshes column 1, so
    // "Value" has to stay second.
    PCLoggingChannelTraits()
    {
        // A row given no object shows nothing.
        addField(korr::translate("Name")).displayTextFunction =
            [](const PCLoggingChannelRow& row) -> korr::String {
            return row.object.get() ? row.name : korr::String();
        };
        addField(korr::translate("Value")).displayTextFunction =
            [](const PCLoggingChannelRow& row) -> korr::String {
            return row.object.get() ? row.value : korr::String();
        };
        addField(korr::translate("Units")).displayTextFunction =
            [](const PCLoggingChannelRow& row) -> korr::String {
            vellora::MetaObject* object = row.object.get();
            return object ? object->units() : korr::String();
        };
        addField(korr::translate("Rate")).displayTextFunction = [](const PCLoggingChannelRow& row) {
            return pcLoggingRateText(row.rate);
        };
        addField(korr::translate("Ref")).displayTextFunction =
            [](const PCLoggingChannelRow& row) -> korr::String {
            vellora::MetaObject* object = row.object.get();
            if (!object)
                return korr::String();
            const vellora::EcuDataRef ref = object->address();
            // Padded to eight hex digits: address 0x1234 shows as 0x00001234. An object without an
            // address leaves the cell empty.
            return ref.hasAddress() ? korr::String::Format("0x%08X", ref.address) : korr::String();
        };
    }
};

class PCLoggingChannelModel : public korr::DequeModel<PCLoggingChannelRow, PCLoggingChannelTraits>
{};

PCLoggingPanel::PCLoggingPanel(wxWindow* parent)
    : AppViewPanel(parent, "PCLoggingPanel"), controls_(new PCLoggingControls(this)),
      model_(std::make_unique<PCLoggingChannelModel>()),
      handler_(std::make_unique<PCLoggingHandler>())
{
    controls_->setTitle(korr::translate("PC Logging"));
    controls_->setHandler(handler_.get());
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, korr::translate("Channels"));
    // The grid is a child of the static box, not of the panel, as wxWidgets advises for windows
    // inside a wxStaticBoxSizer.
    grid_ = new gw::ModelGridAuto(box->GetStaticBox(), wxVSCROLL | wxHSCROLL | wxBORDER_THEME,
                                  model_.get());
    grid_->headerView();
    box->Add(grid_, 1, wxEXPAND);
    const int border = gw::defaultBorder();
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(controls_, 0, wxEXPAND | wxALL, border);
    column->Add(box, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(column);

    // Channels dragged from a channel list join the list.
    const auto takes = [](gw::DragDropEvent& event, std::vector<korr::String>* names) {
        // With a null `names` this only tests the format, which is enough while dragging. On the
        // drop the names must be readable as well.
        auto* data = dynamic_cast<gw::ComponentDragData*>(event.dataObject());
        return data && (!names || data->namesFor(gw::kComponentDragFormat, *names)) &&
               data->IsSupported(wxDataFormat(wxString::FromUTF8(gw::kComponentDragFormat)),
                                 wxDataObject::Get);
    };
    // Both windows get the same handlers, so a drop on the panel around the grid works like one on
    // the grid.
    for (wxWindow* window : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(grid_)}) {
        window->Bind(gw::EVT_DRAG_OVER, [takes](gw::DragDropEvent& event) {
            if (takes(event, nullptr))
                event.setResult(wxDragCopy);
            else
                event.Skip();
        });
        window->Bind(gw::EVT_DRAG_DROP, [this, takes](gw::DragDropEvent& event) {
            std::vector<korr::String> names;
            if (!takes(event, &names)) {
                event.Skip();
                return;
            }
            // A drop that adds nothing, because its names are already listed or unknown, is
            // reported as wxDragNone.
            event.setResult(addChannelNames(names) > 0 ? wxDragCopy : wxDragNone);
        });
    }
    controls_->startButton()->clicked.connect(this, [this] { startLogging(); });
    controls_->stopButton()->clicked.connect(this, [this] { onStopClicked(); });
    controls_->setCanStart([this] { return canStart(); });
    // The path by which state changes leave the panel: emitState fires this signal and announce
    // passes it on.
    controls_->stateSignal.connect(this, [this](PCLoggingState state) { announce(state); });
    // Without a shared timer the controls get no ticks from here. The guard makes a tick that
    // comes after the panel's end do nothing.
    if (gw::AnimTimer* timer = gw::AnimTimer::shared())
        timer_ = timer->connect([guard = korr::GuardedPtr<PCLoggingPanel>(this)] {
            if (PCLoggingPanel* panel = guard.get())
                panel->controls_->onTimer();
        });
    controls_->updateStartEnabled();
}

// The order matters. The timer, watches and ECU connections go first because they call into the
// panel. The delegate is cleared before the abort, so the handler no longer has this
// half-destroyed object to report to. The controls drop their handler pointer before the handler
// itself is freed, and listeners are told last that logging has stopped.
PCLoggingPanel::~PCLoggingPanel()
{
    timer_.disconnect();
    watches_.clear();
    for (korr::SignalConnectionTemporary& c : ecuConnections_)
        c.disconnect();
    handler_->setDelegate(nullptr);
    handler_->abort();
    handler_->setSource(nullptr);
    controls_->setHandler(nullptr);
    announce(PCLoggingStopped);
}

// Tells the panel's own listeners first, then the application-wide hook if one is set. The
// destructor calls it directly, since the handler has no delegate by then.
void PCLoggingPanel::announce(int state)
{
    stateSignal(state);
    // A copy: the receiver may end its guard while it runs.
    if (const std::function<void(int)> application = PCLoggingStateHook::get())
        application(state);
}

// Null without a session, and also when the session given to setSession is not a korr::ISession.
// Callers must test the result.
vellora::Ecu* PCLoggingPanel::sessionEcu() const
{
    return ecuSession_ ? ecuSession_->ecu() : nullptr;
}

// The controls ask this through setCanStart. Code that changes the rows, the session or the comms
// status therefore calls updateStartEnabled afterwards.
bool PCLoggingPanel::canStart() const
{
    vellora::Ecu* ecu = sessionEcu();
    return ecu && ecu->isLive() && model_->count() > 0;
}

// Follows the button's enabled state, so a caller in code is held to the same conditions as a
// click.
bool PCLoggingPanel::tryStart()
{
    if (!controls_->startButton()->IsEnabled())
        return false;
    return startLogging();
}

// True means that a stop was requested, not that the log has ended; the end arrives in onStopped.
// No completion dialog is shown on this path.
bool PCLoggingPanel::tryStop()
{
    if (!controls_->stopButton()->IsEnabled())
        return false;
    stop(false);
    return true;
}

// The dialog choice is stored first because onStopped reads it later, once the handler has ended.
void PCLoggingPanel::stop(bool showCompleteDialog)
{
    controls_->setShowCompleteDialog(showCompleteDialog);
    // No further samples arrive; the worker writes what is queued.
    handler_->setSource(nullptr);
    handler_->requestStop();
}

void PCLoggingPanel::addMarker()
{
    controls_->addMarker();
}

// Only adds, so both callers run unsubscribeAll first; otherwise the channels would be registered
// twice. Rows without a live object or an address are left out.
void PCLoggingPanel::addRowsToHandler()
{
    vellora::Ecu* ecu = sessionEcu();
    for (const PCLoggingChannelRow& row : model_->items()) {
        vellora::MetaObject* object = row.object.get();
        if (!object)
            continue;
        const vellora::EcuDataRef ref = object->address();
        if (!ref.hasAddress())
            continue;
        handler_->addChannel({ref.address, ref.size, ref.page}, row.rate,
                             static_cast<int>(object->rawType()), channelDescription(*object, ecu));
    }
}

// The ECU, delegate and channels are in place before start, so the handler's first callbacks find
// a complete setup. An empty path from prepareLogFile ends the attempt before the handler is
// started.
bool PCLoggingPanel::startLogging()
{
    vellora::Ecu* ecu = sessionEcu();
    if (!ecu)
        return false;
    handler_->unsubscribeAll();
    handler_->setEcu(ecu);
    handler_->setDelegate(this);
    addRowsToHandler();
    const korr::String path = controls_->prepareLogFile();
    if (path.empty())
        return false;
    return handler_->start(path);
}

// The common end of the row edits. During a log the whole channel set is registered again, not
// just the changed row, so a new rate or object takes effect without a restart.
void PCLoggingPanel::onChannelsChanged()
{
    if (handler_->isRunning()) {
        handler_->unsubscribeAll();
        addRowsToHandler();
    }
    watchValues();
    controls_->updateStartEnabled();
}

void PCLoggingPanel::watchValues()
{
    // One watch per object, whatever the rows that show it; an object that
    // stays keeps its watch (and its last reading).
    vellora::Ecu* ecu = sessionEcu();
    std::vector<std::unique_ptr<PCLoggingValueWatch>> kept;
    std::vector<vellora::MetaObject*> objects;
    for (const PCLoggingChannelRow& row : model_->items()) {
        vellora::MetaObject* object = row.object.get();
        // Without an ECU no row passes this test, so `kept` stays empty and the assignment below
        // ends all watches.
        if (!ecu || !object || std::find(objects.begin(), objects.end(), object) != objects.end())
            continue;
        auto* ecuObject = dynamic_cast<vellora::EcuObject*>(object);
        if (!ecuObject)
            continue;
        objects.push_back(object);
        // The null test is needed because watches already moved into `kept` leave empty pointers
        // behind in watches_.
        auto found = std::find_if(watches_.begin(), watches_.end(),
                                  [&](const auto& w) { return w && w->object() == ecuObject; });
        // A watch is reused only on the same ECU, as its listener is registered with that ECU's
        // comms API. After a change of ECU a new one is made even for the same object.
        if (found != watches_.end() && watchedEcu_.get() == ecu)
            kept.push_back(std::move(*found));
        else
            kept.push_back(std::make_unique<PCLoggingValueWatch>(*this, *ecu, *ecuObject));
    }
    // Destroys the watches that were not carried over, and their destructors remove the listeners.
    watches_ = std::move(kept);
    watchedEcu_ = ecu;
    // New rows of an object already watched show its last reading.
    for (const auto& w : watches_)
        if (!w->last().empty())
            showValue(w->object(), w->last());
}

// Several rows may show one object, so the search doesn't stop at the first match. Only the
// changed "Value" cell is announced, which spares the grid a full reset on live readings.
void PCLoggingPanel::showValue(vellora::MetaObject* object, const korr::String& text)
{
    for (int i = 0; i < model_->count(); ++i) {
        PCLoggingChannelRow& row = model_->at(i);
        if (row.object.get() != object || row.value == text)
            continue;
        row.value = text;
        model_->emitChanged(korr::ModelSelection(model_->index(i, 1)));
    }
}

// Builds the XML that addRowsToHandler passes along with a channel. A temporary stream over the
// object's bytes supplies the general fields; the source name and signedness are then set from the
// object, after fromDataStream, because that call fills the whole structure.
korr::String PCLoggingPanel::channelDescription(vellora::MetaObject& object, vellora::Ecu* ecu)
{
    const vellora::EcuDataRef ref = object.address();
    vellora::Vdf* vdf = ecu ? ecu->vdf() : nullptr;
    // The stream of the object's bytes: the definition's objects there are
    // its outputs.
    vellora::DataStream stream(object.text(vellora::MetaObject::TextKind::Name), vdf);
    stream.setAddress(ref.address, ref.size);
    stream.setPage(ref.page);
    lumo::QloChannelInfo info = lumo::QloChannelInfo::fromDataStream(stream);
    info.sourceName = object.text(vellora::MetaObject::TextKind::Name);
    info.isSigned = object.isSigned();
    return info.toXml();
}

void PCLoggingPanel::setStatusMessages(StatusMessageModel* messages)
{
    controls_->setStatusMessages(messages);
}

// The field is set before the signal, so a listener that reads controls_->state already sees the
// new value.
void PCLoggingPanel::emitState(int state)
{
    controls_->state = static_cast<PCLoggingState>(state);
    controls_->stateSignal(static_cast<PCLoggingState>(state));
}

void PCLoggingPanel::onStarting()
{
    controls_->onStarting();
    controls_->setStatus(korr::translate("Starting..."));
    emitState(PCLoggingStarting);
}

void PCLoggingPanel::onStarted()
{
    controls_->onStarted();
    controls_->setStatus(korr::translate("Started."));
    emitState(PCLoggingStarted);
}

// Takes the writer from the handler and gives it either to the completion dialog or back to this
// method to close. If something throws on the way, the handler is aborted and the exception goes
// on to the caller.
void PCLoggingPanel::onStopped(const korr::String& error)
{
    try {
        emitState(PCLoggingStopped);
        controls_->setStatus(error.empty()
                                 ? korr::String(korr::translate("Stopped."))
                                 : korr::String(korr::translate("Stopped with error: ")) + error);
        std::unique_ptr<PCLogWriter> writer = handler_->finish();
        // Moving the writer into the dialog leaves the pointer null, so the close further down
        // applies only when no dialog took it.
        if (writer && controls_->showCompleteDialog()) {
            auto* dialog = new PCLoggingCompleteDialog(controls_, std::move(writer));
            complete_ = dialog;
            dialog->Show();
        }
        controls_->onStopped();
        // A writer not handed on closes its file here.
        if (writer)
            writer->close();
    } catch (...) {
        handler_->abort();
        throw;
    }
}

PCLoggingCompleteDialog* PCLoggingPanel::completeDialog() const
{
    return complete_.get();
}

// Null for a missing session or definition, an empty name or a name the definition lacks. The
// empty case does occur: serialize stores an empty name for a row without an object.
vellora::MetaObject* PCLoggingPanel::lookUp(const korr::String& name) const
{
    vellora::Vdf* vdf = ecuSession_ ? ecuSession_->vdf() : nullptr;
    if (!vdf || name.empty())
        return nullptr;
    return vdf->findItem(name);
}

int PCLoggingPanel::channelCount() const
{
    return model_->count();
}

korr::String PCLoggingPanel::channelValue(int index) const
{
    if (!model_->isValidRow(index))
        return korr::String();
    return model_->at(index).object.get() ? model_->at(index).value : korr::String();
}

korr::String PCLoggingPanel::channelName(int index) const
{
    if (!model_->isValidRow(index))
        return korr::String();
    vellora::MetaObject* object = model_->at(index).object.get();
    return object ? model_->at(index).name : korr::String();
}

// The name is looked up first, so an unknown one changes nothing. An index outside the list
// appends: with three rows, index 7 adds a fourth at index 3 with the default rate. Replacing a
// row keeps its rate.
bool PCLoggingPanel::setChannel(int index, const korr::String& name)
{
    vellora::MetaObject* object = lookUp(name);
    if (!object)
        return false;
    if (!model_->isValidRow(index))
        return appendChannel(name);
    PCLoggingChannelRow row = model_->at(index);
    row.name = name;
    row.object = object;
    model_->at(index) = row;
    model_->emitReset();
    onChannelsChanged();
    return true;
}

// Does not look for duplicates; addChannelNames does that before calling it.
bool PCLoggingPanel::appendChannel(const korr::String& name)
{
    vellora::MetaObject* object = lookUp(name);
    if (!object)
        return false;
    model_->append({name, object, 3});
    onChannelsChanged();
    return true;
}

// Names are checked against the list as it grows, so repeats within `names` count once. With B
// listed and A known, {"A", "A", "B"} adds one row and returns 1.
int PCLoggingPanel::addChannelNames(const std::vector<korr::String>& names)
{
    int added = 0;
    for (const korr::String& name : names) {
        bool listed = false;
        for (int i = 0; i < channelCount() && !listed; ++i)
            listed = channelName(i) == name;
        if (!listed && appendChannel(name))
            ++added;
    }
    return added;
}

// Keeping the row means the indexes of later rows don't shift. The emptied row reads as an empty
// name, so the same channel can be added again by name, and setChannel can refill the row.
bool PCLoggingPanel::removeChannel(int index)
{
    if (!model_->isValidRow(index))
        return false;
    // The row stays, without its object.
    PCLoggingChannelRow row = model_->at(index);
    row.object = nullptr;
    model_->at(index) = row;
    model_->emitReset();
    onChannelsChanged();
    return true;
}

void PCLoggingPanel::clearChannels()
{
    model_->clear();
    onChannelsChanged();
}

// An invalid index gives 0, which is also the code for the fastest rate, so a caller that must
// tell them apart checks the index first.
int PCLoggingPanel::channelRate(int index) const
{
    return model_->isValidRow(index) ? model_->at(index).rate : 0;
}

void PCLoggingPanel::setChannelRate(int index, int code)
{
    if (!model_->isValidRow(index) || code < 0 || code > 7)
        return;
    PCLoggingChannelRow row = model_->at(index);
    row.rate = code;
    model_->at(index) = row;
    model_->emitReset();
    onChannelsChanged();
}

// Null entries are skipped and duplicates are kept. The watches and a running handler are renewed
// once for the whole batch, not per object.
bool PCLoggingPanel::addObjects(const std::vector<vellora::MetaObject*>& objects)
{
    if (objects.empty())
        return false;
    for (vellora::MetaObject* object : objects)
        if (object)
            model_->append({object->text(vellora::MetaObject::TextKind::Name), object, 3});
    onChannelsChanged();
    return true;
}

korr::String PCLoggingPanel::folder() const
{
    return controls_->folder();
}
bool PCLoggingPanel::setFolder(const korr::String& folder)
{
    return controls_->setFolder(folder);
}
korr::String PCLoggingPanel::fileNameFormat() const
{
    return controls_->fileNameFormat();
}

bool PCLoggingPanel::setFileNameFormat(const korr::String& pattern)
{
    controls_->setFileNameFormat(pattern);
    return true;
}

// Connections to the old ECU are dropped before the new session is stored, so its signals can't
// act on the new state. ecuSession_ is set early because sessionEcu, used right after, reads it.
void PCLoggingPanel::setSession(IViewSession* session)
{
    for (korr::SignalConnectionTemporary& c : ecuConnections_)
        c.disconnect();
    ecuConnections_.clear();
    settingSession_ = true;
    ecuSession_ = dynamic_cast<korr::ISession*>(session);
    vellora::Ecu* ecu = sessionEcu();
    ecu_ = ecu;
    handler_->setEcu(ecu);
    AppView::setSession(session);
    controls_->setSession(ecuSession_);
    settingSession_ = false;
    if (ecu) {
        // A new definition: the rows find their objects again by name.
        ecuConnections_.push_back(ecu->definitionReset.connect(this, [this] {
            for (std::size_t i = 0; i < model_->items().size(); ++i) {
                PCLoggingChannelRow row = model_->at(int(i));
                if (row.object.get())
                    row.object = lookUp(row.name);
                model_->at(int(i)) = row;
            }
            model_->emitReset();
            watchValues();
            controls_->updateStartEnabled();
        }));
        // canStart depends on the ECU being live, so the start button is re-evaluated when the
        // comms status changes.
        ecuConnections_.push_back(ecu->commsStatusChanged.connect(
            this, [this](std::uint32_t) { controls_->updateStartEnabled(); }));
    }
    watchValues();
    controls_->updateStartEnabled();
}

// One routine for both directions. When loading, the session is set first, since the channel names
// can only be resolved against its definition.
void PCLoggingPanel::serialize(korr::Archive& archive)
{
    if (archive.loading())
        if (IViewSession* session = IViewSession::fromContext(archive))
            setSession(session);
    AppView::serialize(archive);
    struct Entry
    {
        korr::String entry;
        std::int32_t rate = 3;
    };
    // Filled here only when saving; when loading, transferElementList fills it and the rows are
    // built from it below.
    std::vector<Entry> entries;
    if (!archive.loading())
        for (const PCLoggingChannelRow& row : model_->items())
            entries.push_back({row.object.get() ? row.name : korr::String(), row.rate});
    korr::transferElementList(archive, L"channel", entries, [](korr::Archive& a, Entry& e) {
        korr::transferElement(a, L"entry", e.entry);
        korr::transferElement(a, L"rate", e.rate);
    });
    korr::String pattern = fileNameFormat();
    korr::String base = folder();
    korr::transferElement(archive, L"filename_format", pattern);
    korr::transferElement(archive, L"folder", base);
    if (!archive.loading())
        return;
    model_->clear();
    // A name that isn't found still gets its row, so the positions stay as saved. A stored rate
    // outside 0 to 7 becomes 3, so 9 loads as 3.
    for (const Entry& e : entries)
        model_->append({e.entry, lookUp(e.entry), e.rate >= 0 && e.rate <= 7 ? int(e.rate) : 3});
    // An empty pattern or folder in the archive leaves the controls' current setting alone.
    if (!pattern.empty())
        setFileNameFormat(pattern);
    if (!base.empty())
        setFolder(base);
    onChannelsChanged();
}

// Lists the live objects in row order; an object shown by two rows appears twice.
void PCLoggingPanel::collectObjects(ViewObjectList& list)
{
    for (const PCLoggingChannelRow& row : model_->items())
        if (vellora::MetaObject* object = row.object.get())
            list.push_back(object);
}

// The grid is switched along with the panel, while the result is the base class's, telling whether
// the panel's own visibility changed.
bool PCLoggingPanel::Show(bool show)
{
    const bool result = AppViewPanel::Show(show);
    grid_->Show(show);
    return result;
}

} // namespace txcore
