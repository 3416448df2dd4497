#pragma once
// txcore::PortSettingsPanelBase: the base of the settings panels that list
// enumerated ports. startEnumeration empties both lists and starts a
// background search; each port found is appended to allPorts and the
// visible ones (the hide filters) rebuilt into visiblePorts. The panel is
// busy until an uncancelled finish; a cancelled finish (a newer search
// runs) empties allPorts again, dropping what the old search sent late.
// Main thread only.
#include "app/ports/PortEnumeration.h"
#include "app/ports/PortInfo.h"
#include "app/ports/PortSettings.h"
#include "app/ports/TypedNumbers.h"
#include "app/ports/windows/PortListModels.h"
#include "core/foundation/signals/Signal.h"
#include "gui/windows/SettingsPanel.h"

#include <memory>
#include <set>

namespace korr {
class ISettings;
class RunnableThread;
} // namespace korr

namespace txcore {

class PortSettingsPanelBase : public korr::gui::wx::SettingsPanel
{
public:
    // `sources` and `thread` replace the drivers and the process-wide
    // runnable thread (tests).
    PortSettingsPanelBase(wxWindow* parent, korr::ISettings& store,
                          std::shared_ptr<const PortEnumSources> sources = nullptr,
                          korr::RunnableThread* thread = nullptr);
    ~PortSettingsPanelBase() override;

    bool isBusy() const override { return busy_; }
    void startEnumeration(const std::set<int>& types);

    virtual void refilterPorts();
    virtual void addPort(korr::RCPtr<PortInfo> port);
    virtual void enumerationFinished(bool cancelled);

    const PortListModel& allPorts() const { return allPorts_; }
    const PortListModel& visiblePorts() const { return visiblePorts_; }
    PortListModel& visiblePorts() { return visiblePorts_; }
    PortSettings& settings() { return settings_; }

protected:
    // The visible port at `index` as the panel's own port class: null for an
    // invalid row or a port of another class.
    template <class Info>
    const Info* visiblePortAt(const korr::ModelIndex& index) const
    {
        if (!index.isValid() || !visiblePorts_.isValidRow(index.row()))
            return nullptr;
        return dynamic_cast<const Info*>(visiblePorts_.at(index.row()).get());
    }
    // The first visible row holding a port of class Info that `match`
    // accepts, or -1.
    template <class Info, class Match>
    int findVisiblePort(Match&& match) const
    {
        for (int i = 0; i < visiblePorts_.count(); ++i) {
            const auto* port = dynamic_cast<const Info*>(visiblePorts_.at(i).get());
            if (port && match(*port))
                return i;
        }
        return -1;
    }
    // After visiblePorts was rebuilt.
    virtual void visiblePortsChanged() {}
    // Rebuilds visiblePorts from allPorts without the re-entry guard.
    void filterVisiblePorts();
    // allPorts itself, for panels that add ports of their own.
    PortListModel& allPortsList() { return allPorts_; }
    // The re-entry guard of the filtering.
    bool filtering_ = false;

    PortSettings settings_;
    korr::String preferredName_;

private:
    PortEnumController enumeration_;
    korr::RunnableThread* thread_;
    korr::SignalConnectionTemporary foundConnection_;
    korr::SignalConnectionTemporary finishedConnection_;
    PortListModel allPorts_;
    PortListModel visiblePorts_;
    bool busy_ = false;
};

} // namespace txcore
