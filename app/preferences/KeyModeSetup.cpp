/*
 * Turns key presses into changes of an ECU object's value and keeps the list of these actions in
 * an XML file named after the definition. A new session, or a reset of its definition or
 * calibration, leads to reload, which empties the list, collects the object lists again and loads
 * the file. A triggered action finds its object by type and name, then leaves the change to the
 * host when online or writes it into the calibration when offline. replaceActions takes over an
 * edited list and saves it at once. KeyModeRegistration owns both host and list, and the list must
 * go first because it refers to the host.
 */
#include "app/preferences/KeyModeSetup.h"

#include "app/calmodel/AbstractMetaObjectListModel.h"
#include "app/calmodel/EcuProgramEcuObjectChange.h"
#include "app/calmodel/MetaObjectListModel.h"
#include "app/calmodel/ModelManager.h"
#include "app/frame/AppMainFrame.h"
#include "app/mediator/EcuMediator.h"
#include "app/session/Session.h"
#include "app/views/CommandIds.h"
#include "app/settings/KeyModeConfig.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "ecu/definition/IdentityFileNames.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/transactions/Ecu.h"
#include "gui/windows/AppMessageBox.h"

#include <cmath>
#include <string>
#include <wx/accel.h>

namespace txcore {

namespace {

using korr::String;
namespace gw = korr::gui::wx;

// The state a changed site takes.
constexpr std::uint8_t kChangedState = 2;

// Matches control characters and the punctuation that Windows forbids in file names, path
// separators included, so that a cleaned name stays a single path component.
bool unsafeInFileName(wchar_t c)
{
    return c < 0x20 || c == 0x7f || c == L'/' || c == L'\\' || c == L':' || c == L'*' ||
           c == L'?' || c == L'"' || c == L'<' || c == L'>' || c == L'|';
}

} // namespace

const char* const KeyModeActions::kMapWarning =
    "Can't use Key Mode to program map/table sites\nwhen disconnected from the ECU.";

// ---- The file ----

KeyModeSetupRead readKeyModeSetup(korr::Archive& archive)
{
    KeyModeSetupRead read;
    try {
        korr::ArchiveElement root(L"keymode_setup", archive);
        if (!root)
            return read;
        korr::ArchiveElement actions(L"actions", archive);
        if (!actions)
            return read;
        // Set as soon as the element is found, even if it is empty: load then replaces the list
        // with nothing, whereas a file without the element leaves the list as it was.
        read.hasActions = true;
        for (korr::ArchiveElementIterator it(L"action", archive); it.next();) {
            // Tested before a further record is read, so a file with exactly the limit counts as
            // complete and one more entry makes it partial.
            if (read.records.size() >= kMaxKeyModeActions) {
                read.complete = false;
                break;
            }
            KeyModeRecord record;
            korr::transferAttribute(archive, L"accel", record.accel);
            korr::transferAttribute(archive, L"otype", record.objectType);
            korr::transferAttribute(archive, L"oname", record.objectName);
            korr::transferAttribute(archive, L"change", record.change);
            korr::transferAttribute(archive, L"raw", record.raw);
            // A step that is no number would write no number into the ECU.
            if (!std::isfinite(record.change))
                record.change = 0.0;
            read.records.push_back(std::move(record));
        }
    } catch (const korr::Exception&) {
        // Records stored before the error are kept. The one being read is dropped, because it is
        // added only after its last attribute.
        read.complete = false;
    }
    return read;
}

KeyModeSetupRead parseKeyModeSetup(const String& text)
{
    // load already checks the file's size in bytes before reading it; this limit covers text that
    // is passed in directly.
    if (text.length() > kMaxKeyModeFileBytes)
        return KeyModeSetupRead{{}, false, false};
    try {
        korr::ArchiveXml archive(korr::ArchiveRead);
        archive.readFromString(text);
        return readKeyModeSetup(archive);
    } catch (const korr::Exception&) {
        // Text that is not readable XML yields neither records nor hasActions, so load keeps the
        // current list and marks the file as partly read.
        return KeyModeSetupRead{{}, false, false};
    }
}

void writeKeyModeSetup(korr::Archive& archive, const std::vector<KeyModeRecord>& records)
{
    korr::ArchiveElement root(L"keymode_setup", archive);
    korr::ArchiveElement actions(L"actions", archive);
    for (const KeyModeRecord& r : records) {
        // transferAttribute serves reading and writing alike, depending on the archive's
        // direction, so it works on a copy and not on the caller's constant record.
        KeyModeRecord record = r;
        // The element is closed at the end of each pass, which gives every record its own
        // "action". Element and attribute names must stay the same as in readKeyModeSetup.
        korr::ArchiveElement action(L"action", archive);
        korr::transferAttribute(archive, L"accel", record.accel);
        korr::transferAttribute(archive, L"otype", record.objectType);
        korr::transferAttribute(archive, L"oname", record.objectName);
        korr::transferAttribute(archive, L"change", record.change);
        korr::transferAttribute(archive, L"raw", record.raw);
    }
}

String keyModeSetupFileName(const vellora::Vdf& definition)
{
    std::wstring name = vellora::fileNameFor(definition, String("txkms")).ToStdWstring();
    // Each unsuitable character becomes an underscore, so "a/b:c" turns into "a_b_c" and cannot
    // lead into another folder.
    for (wchar_t& c : name)
        if (unsafeInFileName(c))
            c = L'_';
    return String("keymode_setup.") + String(name);
}

KeyModeShortcut parseKeyModeShortcut(const String& text)
{
    if (text.empty())
        return {};
    // The toolkit's parser asserts on a NUL key ("logic error"); no key name
    // holds a control character.
    for (const wxUniChar c : text)
        if (c.GetValue() < 0x20 || c.GetValue() == 0x7f)
            return {};
    int flags = 0;
    int key = 0;
    wxAcceleratorEntry entry;
    // The toolkit looks for an accelerator only after a tab, as in a menu label, so one is put in
    // front: "Ctrl+F5" is parsed as tab plus "Ctrl+F5". Text that does not parse gives key code 0,
    // which means no shortcut.
    if (!entry.FromString(String("\t") + text))
        return {};
    flags = entry.GetFlags();
    key = entry.GetKeyCode();
    return KeyModeShortcut{flags, key};
}

String keyModeShortcutText(const KeyModeShortcut& shortcut)
{
    // The empty text stands for no shortcut and parses back to key code 0. Other keys are written
    // in the toolkit's untranslated form, so the file does not depend on the display language.
    if (shortcut.keyCode == 0)
        return String();
    return String(wxAcceleratorEntry(shortcut.flags, shortcut.keyCode).ToRawString());
}

// ---- One action ----

KeyModeAction::KeyModeAction(KeyModeActions& owner, wxWindow* window)
    : owner_(owner), action_(std::make_unique<gw::Action>())
{
    // The action has no texts or icon because it serves only as a carrier for the shortcut on the
    // given window.
    action_->set(window, String(), String(), gw::Icon());
    action_->triggered.connect(this, [this](bool, gw::ActionEventArgs&) { run(); });
}

KeyModeAction::~KeyModeAction() = default;

KeyModeShortcut KeyModeAction::shortcut() const
{
    const wxAcceleratorEntry& entry = action_->shortcut();
    // Flags without a key are dropped, so that "no shortcut" has just one form.
    return KeyModeShortcut{entry.GetKeyCode() ? entry.GetFlags() : 0, entry.GetKeyCode()};
}

void KeyModeAction::setShortcut(const KeyModeShortcut& shortcut)
{
    action_->setShortcut(shortcut.flags, shortcut.keyCode);
}

KeyModeRecord KeyModeAction::record() const
{
    return KeyModeRecord{keyModeShortcutText(shortcut()), objectType, objectName, change, raw};
}

void KeyModeAction::run()
{
    // Checked again here so that a trigger has no effect while key mode is off or no key is set.
    if (!action_->isEnabled() || action_->shortcut().GetKeyCode() == 0)
        return;
    // Looked up at each press and not stored, because a definition reset can replace the objects
    // while the names stay usable.
    vellora::MetaObject* object = owner_.findObject(objectType, objectName);
    if (!object)
        return;
    IKeyModeHost& host = owner_.host();
    // Online, the host handles every kind of object, maps and tables included; the restrictions
    // below apply only offline.
    if (host.online()) {
        host.program(*object, raw, change);
        return;
    }
    Session* session = host.session();
    vellora::ICalibration* calibration = session ? session->calibration() : nullptr;
    if (!calibration)
        return;
    // An object with an axis has several sites and a key press does not say which one is meant, so
    // nothing is written. Past this point the default site index addresses the single value.
    if (object->axisCount(calibration) > 0) {
        host.warn(korr::translate(KeyModeActions::kMapWarning));
        return;
    }
    const vellora::SiteIndex site;
    if (raw) {
        const vellora::Var current = object->readRaw(site, calibration);
        // Raw steps are whole, and the fraction is cut towards zero: 1.9 counts as 1, -1.9 as -1
        // and 0.5 as 0.
        object->writeRaw(object->adjustRaw(current, std::trunc(change)), site, kChangedState,
                         calibration);
    } else {
        // Here the amount is in the object's scaled units and keeps its fraction: 14.5 with a
        // change of 0.25 becomes 14.75.
        const vellora::Var value =
            object->readScaled(site, calibration) + vellora::Var::ofDouble(change);
        object->writeScaled(value, site, kChangedState, calibration);
    }
}

// ---- The list ----

KeyModeActions::KeyModeActions(IKeyModeHost& host, korr::KeyModeConfig& config)
    : host_(host), config_(config)
{
    switchConnection_ = config_.enabledChanged.connect(this, [this](bool on) { applyEnabled(on); });
    // The current session is taken up by hand, since a change signal would report only later ones.
    onSession(host_.session());
}

KeyModeActions::~KeyModeActions()
{
    // The session's signals are cut first so that no reset reaches a list being torn down. The
    // actions follow, as each holds a reference to this object.
    sessionConnections_.clear();
    actions_.clear();
}

void KeyModeActions::onSession(Session* session)
{
    sessionConnections_.clear();
    session_ = session;
    if (vellora::Ecu* ecu = session ? session->ecu() : nullptr) {
        // The resets may come from another thread: the reload is posted.
        korr::GuardedPtr<KeyModeActions> self(this);
        // The guard is tested when the posted message runs, because this object may have been
        // destroyed in between.
        const auto later = [self] {
            korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self] {
                if (KeyModeActions* actions = self.get())
                    actions->reload();
            }));
        };
        sessionConnections_.push_back(ecu->definitionReset.connect(this, later));
        sessionConnections_.push_back(ecu->calibrationReset.connect(this, later));
    }
    reload();
}

void KeyModeActions::reload()
{
    // Cleared first because load returns early when there is no file, and the actions of the
    // previous definition would otherwise stay active.
    actions_.clear();
    rebuildSources();
    load(setupPath());
}

String KeyModeActions::setupPath() const
{
    Session* session = session_.get();
    vellora::Vdf* definition = session ? session->vdf() : nullptr;
    // An empty path means there is no definition to store for: load and save then return false
    // without touching a file, while replaceActions counts it as success.
    if (!definition)
        return String();
    return korr::userDataFolder() + String("/keymode/") + keyModeSetupFileName(*definition);
}

bool KeyModeActions::load(const String& path)
{
    if (path.empty() || !korr::isRegularFile(path))
        return false;
    KeyModeSetupRead read;
    // The size is tested before reading so that an oversized file is never brought into memory. It
    // gives no records and the list stays unchanged.
    if (korr::fileSize(path) > kMaxKeyModeFileBytes)
        read.complete = false;
    else
        read = parseKeyModeSetup(korr::readUtf8File(path));
    if (!read.complete) {
        korr::logging::logWarning("Key modes: \"", path.toUtf8(),
                                  "\" was read only in part; it is kept aside at the next save");
        // Remembered so that save moves this file aside before writing. What could be read is
        // still used below.
        partlyRead_ = path;
    } else if (partlyRead_ == path) {
        partlyRead_.clear();
    }
    if (read.hasActions) {
        actions_.clear();
        for (const KeyModeRecord& record : read.records) {
            std::unique_ptr<KeyModeAction> action = makeAction();
            action->setShortcut(parseKeyModeShortcut(record.accel));
            action->objectType = record.objectType;
            action->objectName = record.objectName;
            action->change = record.change;
            action->raw = record.raw;
            actions_.push_back(std::move(action));
        }
    }
    // Fresh actions do not know the key mode switch yet, so its state is applied once the list is
    // filled.
    applyEnabled(config_.isEnabled());
    return true;
}

bool KeyModeActions::save(const String& path)
{
    if (path.empty())
        return false;
    try {
        if (!korr::createDirectories(korr::folderOf(path)))
            return false;
        // A partly read file may hold entries that are not in the list, so it is renamed with
        // ".bad" before the new one is written. If the move fails, the save stops and leaves the
        // file in place.
        if (partlyRead_ == path && korr::isRegularFile(path)) {
            if (!korr::moveFile(path, path + String(".bad"), false))
                return false;
            partlyRead_.clear();
        }
        std::vector<KeyModeRecord> records;
        for (const auto& action : actions_)
            records.push_back(action->record());
        korr::ArchiveXml archive(path, korr::ArchiveWrite);
        archive.setPretty(true);
        archive.setIndentWithTabs(true);
        archive.setIndentStep(1);
        writeKeyModeSetup(archive, records);
        // Finishes the write. An exception here or earlier in the block is logged and returned as
        // false, which the dialog reports to the user.
        archive.commit();
        return true;
    } catch (const korr::Exception& e) {
        korr::logging::logError("Key modes: saving \"", path.toUtf8(), "\": ", e.what());
        return false;
    }
}

bool KeyModeActions::replaceActions(List actions)
{
    // The new actions are in place before the old ones are destroyed by the clear, and they take
    // effect whether or not the save succeeds.
    actions_.swap(actions);
    actions.clear();
    applyEnabled(config_.isEnabled());
    const String path = setupPath();
    return path.empty() || save(path);
}

void KeyModeActions::applyEnabled(bool on)
{
    for (const auto& action : actions_)
        action->action().setEnabled(on);
    // Done once after the loop, so that the refresh sees every action in its new state.
    gw::ActionHandler::refreshAll();
}

void KeyModeActions::rebuildSources()
{
    sources_.clear();
    Session* session = session_.get();
    korr::ModelManager* models = session ? session->modelManager() : nullptr;
    if (!models)
        return;
    // The order matters to findObject, which searches the first list whose type matches. Lists the
    // session lacks are left out below.
    const korr::AbstractMetaObjectListModel* lists[] = {
        models->mapModel(), models->tableModel(), models->optionModel(), models->userModel()};
    for (const korr::AbstractMetaObjectListModel* list : lists)
        if (list)
            sources_.emplace_back(const_cast<korr::AbstractMetaObjectListModel*>(list));
}

vellora::MetaObject* KeyModeActions::findObject(const String& type, const String& name) const
{
    using Kind = vellora::MetaObject::TextKind;
    for (const auto& source : sources_) {
        const korr::AbstractMetaObjectListModel* list = source.get();
        vellora::MetaObject* first = list && list->objectCount() > 0 ? list->objectAt(0) : nullptr;
        // The first object's type stands for its whole list, so a list of another type is skipped
        // without looking at its entries.
        if (!first || first->text(Kind::TypeName) != type)
            continue;
        for (int i = 0; i < list->objectCount(); ++i)
            if (vellora::MetaObject* object = list->objectAt(i);
                object && object->text(Kind::Name) == name)
                return object;
        // The type has one list, so a name missing from it ends the search; later lists are not
        // tried.
        return nullptr;
    }
    return nullptr;
}

std::unique_ptr<KeyModeAction> KeyModeActions::makeAction()
{
    // The action is not yet part of the list; the caller owns it until it is added, and dropping
    // it discards its shortcut too.
    return std::make_unique<KeyModeAction>(*this, host_.shortcutWindow());
}

// ---- The main frame's ----

namespace {

// Answers for the main frame through a weak reference. Once the frame is gone there is no session
// and online() is false, so a late key press changes nothing.
class FrameKeyModeHost : public IKeyModeHost
{
public:
    explicit FrameKeyModeHost(AppMainFrame& frame) : frame_(&frame) {}

    Session* session() const override { return frame_ ? frame_->session() : nullptr; }
    wxWindow* shortcutWindow() const override { return frame_.get(); }
    bool online() const override
    {
        Session* s = session();
        return s && s->isConnected();
    }
    void program(vellora::MetaObject& object, bool raw, double change) override
    {
        Session* s = session();
        korr::programSiteChange(s ? s->mediator() : nullptr, s, &object, raw, change);
    }
    void warn(const String& text) override { korr::gui::wx::AppWarningMessageBox(text, wxOK, frame_.get()); }

private:
    wxWeakRef<AppMainFrame> frame_;
};

} // namespace

KeyModeRegistration::KeyModeRegistration() = default;

KeyModeRegistration::~KeyModeRegistration()
{
    // The factory is removed first so that no dialog can be opened on a registration being
    // destroyed. The actions then go before the host they refer to.
    AppMainFrame::registerWindow(cmd::keymode, AppMainFrame::SecondCall::Single, nullptr);
    actions_.reset();
    host_.reset();
}

void KeyModeRegistration::attach(AppMainFrame& frame)
{
    // Attaching again must also drop the old actions first; replacing the host before that would
    // leave them with a reference to a destroyed one.
    actions_.reset();
    host_ = std::make_unique<FrameKeyModeHost>(frame);
    actions_ = std::make_unique<KeyModeActions>(*host_, korr::KeyModeConfig::instance());
    KeyModeActions* actions = actions_.get();
    korr::GuardedPtr<KeyModeActions> alive(actions);
    // Later session changes arrive here, while the constructor above has already taken up the
    // current one. The guard keeps the slot from using a list that a later attach has replaced.
    frame.sessionChanged.connect(actions, [alive](Session* session) {
        if (KeyModeActions* a = alive.get())
            a->onSession(session);
    });
}

} // namespace txcore
