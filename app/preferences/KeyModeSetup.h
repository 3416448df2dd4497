#pragma once
// Key mode actions: keyboard shortcuts that nudge one calibration object's
// value while key modes are on (the switch is korr::KeyModeConfig). Each
// action names the object by its type text and name, the amount one press
// adds and whether the amount counts raw steps; its shortcut is an action
// of the main frame's window, so it works wherever the frame's shortcuts do.
//
// A press on line hands the object, the raw flag and the amount unchanged
// to the site programming of the connected ECU (programSiteChange); off line
// it changes a single value in the open calibration (a raw amount is cut to
// whole steps toward zero first) and refuses maps and tables with a warning.
// An object that cannot be found does nothing. Of two key mode actions with
// one shortcut the first in the list runs, and a shortcut of the frame's own
// commands wins over a key mode action (the frame's accelerator table holds
// its commands first and the toolkit takes the first entry of a key); the
// dialog checks nothing.
//
// The actions of an ECU definition live in a setup file of their own,
// "keymode/keymode_setup.<model>.<version>.txkms" in the user's roaming
// data folder (an empty model or version drops its part and its dot; the
// characters a file name cannot hold are replaced by "_", so that a
// definition cannot name a file outside the folder). The file is an XML
// document, one tab per nesting level:
//
//   <keymode_setup>
//       <actions>
//           <action accel="Ctrl+F5" otype="Option" oname="Idle Target" change="10" raw="0"/>
//
// Reading is bounded (kMaxFileBytes, kMaxActions); a file that cannot be
// read whole keeps the actions read before the fault, and the next save
// first moves it aside to "<file>.bad", so that what it held is not lost.
// An accelerator text that does not parse gives an action without shortcut,
// which never runs. Saving goes through a temporary file renamed over the
// target. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Action.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class wxWindow;

namespace korr {
class AbstractMetaObjectListModel;
class Archive;
class KeyModeConfig;
} // namespace korr

namespace vellora {
class MetaObject;
class Vdf;
} // namespace vellora

namespace txcore {

class AppMainFrame;
class Session;

// One action as the file holds it.
struct KeyModeRecord
{
    korr::String accel;
    korr::String objectType;
    korr::String objectName;
    double change = 0.0;
    bool raw = false;
    bool operator==(const KeyModeRecord&) const = default;
};

struct KeyModeSetupRead
{
    std::vector<KeyModeRecord> records;
    // False when the document ended early, broke a bound or did not parse:
    // `records` holds what came before.
    bool complete = true;
    // The document has its "keymode_setup" and "actions" elements.
    bool hasActions = false;
};

inline constexpr std::uint64_t kMaxKeyModeFileBytes = 1u << 20;
inline constexpr std::size_t kMaxKeyModeActions = 1000;

// The document's actions; a missing "keymode_setup" or "actions" gives none
// and counts as complete.
KeyModeSetupRead readKeyModeSetup(korr::Archive& archive);
// The same from the file's text (a text longer than kMaxKeyModeFileBytes is
// not read and counts as incomplete).
KeyModeSetupRead parseKeyModeSetup(const korr::String& text);
void writeKeyModeSetup(korr::Archive& archive, const std::vector<KeyModeRecord>& records);

// "keymode_setup.<model>.<version>.txkms" of the definition, file-name safe.
korr::String keyModeSetupFileName(const vellora::Vdf& definition);
// The shortcut of an accelerator text ("Ctrl+F5"): flags and key code; 0
// and 0 for an empty or unparsable text.
struct KeyModeShortcut
{
    int flags = 0;
    int keyCode = 0;
    bool operator==(const KeyModeShortcut&) const = default;
};
KeyModeShortcut parseKeyModeShortcut(const korr::String& text);
// The accelerator text of a shortcut; empty for key code 0.
korr::String keyModeShortcutText(const KeyModeShortcut& shortcut);

// What the key mode actions need of the program around them; the main
// frame's form is makeFrameKeyModeHost.
class IKeyModeHost
{
public:
    virtual ~IKeyModeHost() = default;
    // The current session, or null.
    virtual Session* session() const = 0;
    // The window whose shortcuts carry the actions.
    virtual wxWindow* shortcutWindow() const = 0;
    // The ECU reports an open connection.
    virtual bool online() const = 0;
    // Hands a press on line to the ECU's site programming.
    virtual void program(vellora::MetaObject& object, bool raw, double change) = 0;
    // A warning box.
    virtual void warn(const korr::String& text) = 0;
};

class KeyModeActions;

class KeyModeAction : public korr::GuardedObject
{
public:
    // Joins the action handler with an empty label, owned by the window.
    KeyModeAction(KeyModeActions& owner, wxWindow* window);
    ~KeyModeAction() override;

    korr::gui::wx::Action& action() { return *action_; }
    KeyModeShortcut shortcut() const;
    void setShortcut(const KeyModeShortcut& shortcut);

    double change = 0.0;
    bool raw = false;
    korr::String objectType;
    korr::String objectName;

    KeyModeRecord record() const;
    // A press: see the file comment. Nothing while disabled.
    void run();

private:
    KeyModeActions& owner_;
    std::unique_ptr<korr::gui::wx::Action> action_;
};

// The actions of the current definition, following the host's session.
class KeyModeActions : public korr::GuardedObject
{
public:
    using List = std::vector<std::unique_ptr<KeyModeAction>>;

    // Takes the switch's state and follows its signal; both outlive this.
    KeyModeActions(IKeyModeHost& host, korr::KeyModeConfig& config);
    ~KeyModeActions() override;
    KeyModeActions(const KeyModeActions&) = delete;
    KeyModeActions& operator=(const KeyModeActions&) = delete;

    // A new current session (or none): follows its ECU's definition and
    // calibration resets (each reloads, on the main thread), then reloads.
    void onSession(Session* session);
    // Drops the actions, rebuilds the sources and loads the current file.
    void reload();
    // The setup file of the session's definition; empty without either.
    korr::String setupPath() const;
    // False for an empty path or a missing file; else reads it (what was
    // read before a fault stays) and answers true.
    bool load(const korr::String& path);
    // False for an empty path or when the file cannot be written (the
    // folder is made when missing). A file that was read only in part is
    // moved aside first.
    bool save(const korr::String& path);
    // The dialog's OK: the list replaces the actions, the switch's state
    // applies, and the current file is saved; answers the save's result
    // (true without a file to save).
    bool replaceActions(List actions);
    // Sets every action's enabled state and refreshes the handler.
    void applyEnabled(bool on);

    const List& actions() const { return actions_; }
    // The session's map, table and option lists and its user objects.
    void rebuildSources();
    const std::vector<korr::GuardedPtr<korr::AbstractMetaObjectListModel>>& sources() const
    {
        return sources_;
    }
    // The first object of the first source whose objects have that type
    // text, with that name; null when none.
    vellora::MetaObject* findObject(const korr::String& type, const korr::String& name) const;
    // A new action of this list (not yet in it).
    std::unique_ptr<KeyModeAction> makeAction();

    IKeyModeHost& host() { return host_; }
    // The text of a press off line on a map or table.
    static const char* const kMapWarning;

private:
    IKeyModeHost& host_;
    korr::KeyModeConfig& config_;
    List actions_;
    std::vector<korr::GuardedPtr<korr::AbstractMetaObjectListModel>> sources_;
    korr::GuardedPtr<Session> session_;
    std::vector<korr::SignalConnectionTemporary> sessionConnections_;
    korr::SignalConnectionTemporary switchConnection_;
    // The file last read in part, kept aside before it is written again.
    korr::String partlyRead_;
};

// The key mode actions of the main frame and their "Key Mode Configuration"
// window, entered as the frame's "actions/keymode" window (one at a time,
// shown and raised when open) for as long as the registration lives.
// Start-up registers it before the frame is made and attaches the frame
// once it is: the actions then follow the frame's sessions.
class KeyModeRegistration
{
public:
    KeyModeRegistration();
    ~KeyModeRegistration();
    KeyModeRegistration(const KeyModeRegistration&) = delete;
    KeyModeRegistration& operator=(const KeyModeRegistration&) = delete;

    // Makes the frame's actions (again, for another frame).
    void attach(AppMainFrame& frame);
    // Null until attached.
    KeyModeActions* actions() const { return actions_.get(); }

private:
    std::unique_ptr<IKeyModeHost> host_;
    std::unique_ptr<KeyModeActions> actions_;
};

[[nodiscard]] std::shared_ptr<KeyModeRegistration> registerKeyModes();

} // namespace txcore
