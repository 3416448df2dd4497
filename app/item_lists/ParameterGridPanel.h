#pragma once
// ParameterGridPanel: the parameter list view ("Channels"), one live ECU
// value per row over a ParameterGridModel, with the lowest and highest value
// seen, optionally as "minimum" and "maximum" rows under each row. Value
// cells show a bar between the object's range (or the entry's view range)
// with ticks at the minimum and maximum when the panel shows bars; child
// rows and values read off line are faded, values outside an entry's alarm
// range drawn on red. Its properties "freezable" and "expandable_minmax"
// set the model's switches; "Set Limits" opens the limits dialog for the
// selected entries. With a selection the properties offer its update rate
// (-1 with the empty text while the rows differ) and decimal places. Lists
// saved before they were called "Channels" are renamed on their first
// attachment to a tab titled "Parameters". Main thread only.
#include "app/calmodel/MetaObjectID.h"
#include "app/item_lists/SimulatedChannels.h"
#include "app/item_lists/SimulationColumnEditors.h"
#include "app/item_lists/VdfItemGrid.h"
#include "core/models/properties/PropertyPolicy.h"
#include "gui/grids/BasicGridCellRenderer.h"
#include "gui/widgets/ComponentDragData.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/IDragHandler.h"
#include "gui/widgets/IDragSource.h"

#include <wx/weakref.h>

#include <functional>

namespace korr {
struct ParamEntry;
struct SimWaveform;
} // namespace korr

namespace vellora {
class MetaObject;
class Parameter;
} // namespace vellora

namespace txcore {

class ParameterGridModel;
class ParameterGridPanel;

// The value of a channel list's "Limits" property: the list itself. Its text
// is always "{limits}"; typed text changes nothing. The editor is a field
// with a "..." button that opens the limits dialog for the selected
// channels (of every list, for the property of several lists). Two values
// are the same when they name the same list. Never stored.
struct ParameterGridLimitsPolicy : korr::PropertyPolicy
{
    using ValueType = korr::GuardedPtr<ParameterGridPanel>;

    ParameterGridLimitsPolicy();

    korr::String displayText;

    korr::String toText(const ValueType&) const { return displayText; }
    static bool fromText(const korr::String&, ValueType&) { return false; }
    korr::Variant toVariant(const ValueType&) const { return korr::Variant(displayText); }
    static bool fromVariant(const korr::Variant&, ValueType&) { return false; }
    static bool isDefault(const ValueType&) { return true; }
    static bool same(const ValueType& a, const ValueType& b) { return a.get() == b.get(); }

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int) const
    {
        korr::GuardedPtr<P> guard(&property);
        return createButtonEdit(parent, displayText, [guard] {
            P* p = guard.get();
            if (!p || p->isReadOnly())
                return;
            std::vector<ParameterGridPanel*> panels;
            // The property of several lists names each of them.
            if (auto* multi = dynamic_cast<korr::MultiProperty<P>*>(p)) {
                for (const auto& member : multi->members())
                    if (member && !member->isExpired())
                        if (ParameterGridPanel* panel = member->typedValue().get())
                            panels.push_back(panel);
            } else if (ParameterGridPanel* panel = p->typedValue().get()) {
                panels.push_back(panel);
            }
            openLimitsDialog(panels);
        });
    }

    static wxWindow* createButtonEdit(wxWindow* parent, const korr::String& text,
                                      std::function<void()> pressed);
    // The limits dialog over the first list for the selected entries of all
    // of them; nothing without a selected entry.
    static void openLimitsDialog(const std::vector<ParameterGridPanel*>& panels);
};

class ParameterCellRenderer : public korr::gui::wx::BasicGridCellRenderer
{
public:
    ~ParameterCellRenderer() override;
    void prepare(korr::ui::GridCellRenderInfo& context) override;
    void draw(korr::ui::GridCellRenderInfo& context) override;
};

// The selected channels are dragged with the toolkit's drag tracking as a
// name list of the channel format ("{010B3E9C-...}"); a channel list under
// the pointer takes them at its end (a channel already listed is added
// again), and so does any window that answers the drag's over and drop
// events for that format. Hidden channels are not dragged; a list does not
// take its own rows.
class ParameterGridPanel : public VdfItemGridPanel
{
public:
    static constexpr const char* kDragFormat = korr::gui::wx::kComponentDragFormat;

    explicit ParameterGridPanel(wxWindow* parent, bool freezable = true);
    ~ParameterGridPanel() override;

    ParameterGridModel* parameterModel() const;
    // Value cells as bars (on) or texts.
    bool showsBars() const { return grid()->displayMode() == 2; }
    void setShowsBars(bool on);
    bool valueBars() const { return showsBars(); }
    // Both mark the layout modified when the value changes.
    void setValueBars(bool on);
    bool minMaxTicks() const { return minMaxTicks_; }
    void setMinMaxTicks(bool on);
    bool needsNameUpgrade() const { return needNameUpgrade_; }
    // The distinct entries of the selected rows, in selection order.
    std::vector<korr::ParamEntry*> selectedEntries();

    // The rate the selected rows agree on; -1 when they differ or none has
    // an entry. A negative rate sets nothing.
    int commonUpdateRate();
    void setUpdateRate(int rate);
    // The same for the decimal places (-1 "Auto"); the setter takes -1 too.
    int commonDecimalPlaces();
    void setDecimalPlaces(int places);
    // With exactly one selected row, its channel; else the empty id. The
    // setter rebinds that one row (an id naming no object changes nothing).
    korr::TMetaObjectID<vellora::Parameter> selectedChannel();
    void setSelectedChannel(const korr::TMetaObjectID<vellora::Parameter>& id);
    // The limits dialog for the selected entries; nothing without one.
    void openLimitsDialog();
    // Appends the names of every row to the PC logging page (names listed
    // there already are skipped).
    void addToPcLogging();
    // Appends an entry for the object at the given rate; when the raw
    // numbers differ, both become the entry's view and alarm range (the
    // minimum from `second`, the maximum from `first`), enabled.
    void addChannel(vellora::MetaObject* object, double first, double second, int rate);
    int entryCount() const;
    // 0 for a row without an entry.
    int updateRateAt(int index) const;
    void setUpdateRateAt(int index, int rate);
    void addObject(vellora::MetaObject* object);
    void setObjectAt(int index, vellora::MetaObject* object);
    vellora::MetaObject* channelObjectAt(int index) const;
    korr::ParamEntry* entryAtRow(int index) const;
    void clearEntries();
    // Closes any editor, then expands (or collapses) every row.
    void expandAll(bool expand);

    // ---- drag and drop ----
    const char* dragFormat() const override { return kDragFormat; }
    // The selected rows' channels that are not hidden.
    std::vector<korr::String> draggedNames() override;
    // A drag over the list: accepted (copy) when it offers the channel format
    // and is not of the list's own rows; otherwise left unchanged.
    void onDragOver(korr::gui::wx::DragDropEvent& event);
    // The dragged names appended (unknown names skipped, listed ones added
    // again); data of another class is ignored, another format skipped on.
    void onDrop(korr::gui::wx::DragDropEvent& event);
    // The names appended at the end; the number of rows added.
    int dropNames(const std::vector<korr::String>& names);

    // Channels dropped on free space of the list's own work page (where no
    // window takes them) open a new channel list there, under the pointer,
    // titled as this one ("Channels" without a title), with the dragged
    // channels the unit knows; not on a locked page or without an ECU.
    // The new list, or null.
    ParameterGridPanel* dropOnFreeSpace(const std::vector<korr::String>& names,
                                        const korr::gui::wx::DragInfo* info);
    bool dropNotTaken(const std::vector<korr::String>& names,
                      const korr::gui::wx::DragInfo* info) override;

    korr::gui::wx::Icon icon() override;
    void defineProperties(korr::PropertyModel& model) override;
    void serialize(korr::Archive& archive) override;
    bool onSetLimits(bool checked, ActionEventArgs& args) override;
    void setDockedWindow(DockedWindow* window, DockedWindowInfo* tab) override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    bool Show(bool show = true) override;

    // The simulator's tick: the rows' waveforms and scripts go into the
    // installed simulator (SimulatedChannels.h) with the milliseconds since
    // the previous tick; the number of values written.
    int simulatorTick();
    // A list of a simulator window drives that window's simulator instead of
    // the program's target; once set (null: a target that drives nothing)
    // the installed one is no longer asked.
    void setOwnSimulatedChannelTarget(ISimulatedChannelTarget* target)
    {
        ownTarget_ = target;
        hasOwnTarget_ = true;
    }
    // The waveform of a row's entry, or null.
    korr::SimWaveform* waveformAt(int index) const;

private:
    std::unique_ptr<SimulationColumnEditors> simulationEditors_;
    SimTickInterval simInterval_;
    korr::RCPtr<korr::gui::wx::AnimTimer> simTimer_;
    korr::SignalConnectionTemporary simTick_;
    ISimulatedChannelTarget* ownTarget_ = nullptr;
    bool hasOwnTarget_ = false;
    bool initialFreezable_ = true;
    bool minMaxTicks_ = true;
    bool needNameUpgrade_ = false;
};

} // namespace txcore
