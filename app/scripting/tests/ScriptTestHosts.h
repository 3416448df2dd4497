#pragma once
// Fakes of the scripting host's upward interfaces: the script host of the
// contexts (trace, top window, actions, user wizards, settings, the
// application's script object, the session, the script editors) and
// the application script object's host (connect, verify, close, command
// history), recording what they are asked.
#include "app/scripting/IAppScriptHost.h"
#include "app/scripting/IScriptHost.h"
#include "core/models/model/CommandHistory.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "gui/widgets/Action.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace txcore::testing {

class FakeScriptHost : public IScriptHost
{
public:
    struct Trace
    {
        korr::String message;
        int level;
        bool showPanel;
    };

    void trace(const korr::String& message, int level, bool showPanel) override
    {
        traces.push_back({message, level, showPanel});
    }
    wxWindow* topWindow() override { return top; }
    korr::gui::wx::Action* findAction(const korr::String& id) override
    {
        const auto found = actions.find(id);
        return found == actions.end() ? nullptr : found->second.get();
    }
    bool runUserWizard(const korr::String& id) override
    {
        if (!hasWizardModel)
            return false;
        wizardsRun.push_back(id);
        return true;
    }
    korr::ISettings* settings() override { return &store; }
    std::vector<korr::String> contextTexts() override { return texts; }
    AppScript* appScript() override { return app; }
    AsyncScriptSession scriptSession() override { return session; }
    bool openScriptEditor(IScriptable* script) override
    {
        if (!opensEditors)
            return false;
        editorsOpened.push_back(script);
        return true;
    }

    korr::gui::wx::Action& addAction(const korr::String& id)
    {
        auto& slot = actions[id];
        slot = std::make_unique<korr::gui::wx::Action>();
        return *slot;
    }

    std::vector<Trace> traces;
    wxWindow* top = nullptr;
    std::map<korr::String, std::unique_ptr<korr::gui::wx::Action>> actions;
    bool hasWizardModel = true;
    std::vector<korr::String> wizardsRun;
    korr::MemorySettings store;
    std::vector<korr::String> texts;
    AppScript* app = nullptr;
    AsyncScriptSession session;
    bool opensEditors = true;
    std::vector<IScriptable*> editorsOpened;
};

class FakeAppScriptHost : public IAppScriptHost
{
public:
    void connectEcu() override { ++connects; }
    void verifyCalibration() override { ++verifies; }
    void closeConnection() override { ++closes; }
    korr::UndoHandler& commandHistory() override { return history; }
    vellora::Ecu* scriptEcu() override { return ecu; }
    bool commitCalibration(vellora::Ecu& target) override
    {
        if (&target != mediatorEcu)
            return false;
        ++commits;
        return true;
    }
    void markCalibrationModified() override { ++modifiedMarks; }
    void setFullScreen(bool on) override { fullScreen = on; }
    bool isFullScreen() override { return fullScreen; }
    void seekLogPlayback(std::int64_t positionNs) override { seeks.push_back(positionNs); }
    // As the frame: a change of the flag emits once.
    void setFreezeChannels(bool on) override
    {
        if (frozen != on) {
            frozen = on;
            ++freezeSignals;
        }
    }
    bool isFreezeChannels() override { return frozen; }

    int connects = 0;
    int verifies = 0;
    int closes = 0;
    korr::CommandHistory history;
    vellora::Ecu* ecu = nullptr;
    // The ECU whose store goes through the mediator.
    vellora::Ecu* mediatorEcu = nullptr;
    int commits = 0;
    int modifiedMarks = 0;
    bool fullScreen = false;
    std::vector<std::int64_t> seeks;
    bool frozen = false;
    int freezeSignals = 0;
};

// An undoable write of an int: the state it was written in is already done.
class WriteInt : public korr::Command
{
public:
    WriteInt(int& target, int value) : target_(target), before_(target), after_(value)
    {
        target_ = value;
    }
    void redo() override { target_ = after_; }
    void undo() override { target_ = before_; }
    korr::String description() const override { return "write"; }

private:
    int& target_;
    int before_;
    int after_;
};

} // namespace txcore::testing
