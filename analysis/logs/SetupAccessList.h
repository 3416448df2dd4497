#pragma once
// Access control of logger setups and the logs made from them.
//
// A protected store carries an access-control list under its root (item
// 254: 8031 = 0, 8032 the list's format version, only 0 is understood). Each
// child 110 is a group: its name (1002, UTF-8), its enabled flag (1097,
// absent counts as enabled) and its password record (2012); each child 255
// of a group is a right: its name (1002, UTF-8) and its granted flag (1097).
// The groups "Administrator" (every right) and "Everyone" (the rights every
// user has) always exist; a list without them gets them, without items.
//
// SetupAclInterface is what a protected log or setup answers; without a list
// every check answers true. StoreAccessControl answers it for one store
// session; the STF file object is one.
//
// Passwords: a group's record is "0$" salt "$" and the Base64 text of the
// first 24 bytes of SHA-256(salt ":" password as UTF-8); a record of another
// form matches no password. A login gives credentials bound to the group's
// record and to the current user (setupUserId); proven credentials are
// remembered for the rest of the run and grant their group's rights in every
// store whose group has the same record. Passwords, records and tokens are
// secrets: compared in constant time and never written to the trace log or a
// message.
//
// The list is outside input: missing values take the defaults above and
// nothing here throws for bad store contents (only an edit of a built-in
// group throws, "Invalid operation"). One thread at a time, like the
// session, except the process-wide list of the current user's groups, which
// is guarded.
#include "analysis/logs/SetupCredentials.h"
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumo {

inline constexpr std::uint16_t TID_ACL = 254;
inline constexpr std::uint16_t TID_ACL_GROUP = 110;
inline constexpr std::uint16_t TID_ACL_RIGHT = 255;
inline constexpr std::uint16_t VID_ACL_RESERVED = 8031;
inline constexpr std::uint16_t VID_ACL_VERSION = 8032;
inline constexpr std::uint16_t VID_ACL_NAME = 1002;
inline constexpr std::uint16_t VID_ACL_FLAG = 1097;
inline constexpr std::uint16_t VID_ACL_PASSWORD = 2012;

// The right that guards extracting a setup from a log, and the one asked for
// when a log opens.
inline constexpr const char* kRightExtractSetup = "extract_setup";
inline constexpr const char* kRightViewLog = "view_log";

inline constexpr const char* kAdministratorGroup = "Administrator";
inline constexpr const char* kEveryoneGroup = "Everyone";

// The password record of the salt and the password (UTF-8); empty when the
// salt holds a "$", which no record can carry.
std::string makeSetupPasswordRecord(const std::string& salt, const std::string& password);
// Whether the password rebuilds the record: neither is empty, the record
// splits at "$" into at least three parts, the first "0".
bool setupPasswordMatches(const std::string& record, const std::string& password);

// The text that stands for the current user in credentials. On this system
// it is the effective user id in decimal (the process user's number, as the
// security identifier is elsewhere). When the user cannot be told, the trace
// log gets the warning "Could not access SID" and a random identifier, made
// once per run, stands in.
std::string setupUserId();
// The lookup behind setupUserId while a guard of the hook replaces it (none:
// the system's). For tests of the fallback.
using SetupUserIdLookup = std::optional<std::string> (*)();
struct SetupUserIdLookupTag;
using SetupUserIdLookupHook = korr::GlobalHook<SetupUserIdLookupTag, SetupUserIdLookup>;

// A new nonce: the Base64 text of the first 12 bytes of the SHA-256 digest of
// a new random identifier (16 characters).
std::string newSetupNonce();
// The token of a login: nonce, group name, then the Base64 text of the first
// 24 bytes of SHA-256(nonce ":" group ":" user id ":" record).
std::string makeSetupToken(const std::string& nonce, const std::string& group,
                           const std::string& userId, const std::string& record);

// One group of a list, shared by counted references: the list and its item
// model (SetupAclGroupModel.h) hold the same groups. An empty group (what a
// lookup gives for a name the list lacks) has no name and no item.
class SetupAclGroup : public korr::RCObject
{
public:
    SetupAclGroup() = default;
    SetupAclGroup(const korr::String& groupName, const Zephrin5::Item& groupItem,
                  bool groupEnabled = true)
        : name(groupName), item(groupItem), enabled(groupEnabled)
    {}
    SetupAclGroup(const SetupAclGroup&) = default;
    SetupAclGroup& operator=(const SetupAclGroup&) = default;

    korr::String name;
    Zephrin5::Item item; // none for a built-in group the list lacked
    bool enabled = true;

    bool isEmpty() const { return name.size() == 0; }
    bool isAdministrator() const { return name == korr::String(kAdministratorGroup); }
    bool isEveryone() const { return name == korr::String(kEveryoneGroup); }
    // The Administrator group has every right; a group without item none;
    // another group a right it lists with a granted flag other than 0.
    bool hasRight(const std::string& right) const;
    bool isBuiltIn() const { return isAdministrator() || isEveryone(); }
    // Whether the edits below are open to the group: an ordinary group with
    // an item.
    bool isEditable() const { return !isBuiltIn() && item.handle() && !item.isDetached(); }

    // The stored password record (2012); empty without an item.
    std::string passwordRecord() const;
    // The group has an item and the password matches its record.
    bool checkPassword(const std::string& password) const;
    // The group has an item with a record, and the credentials' token is the
    // one their nonce and group name, the current user and this record give.
    bool matches(const SetupCredentials& credentials) const;

    // Edits: the name is written to 1002, the enabled flag to 1097. A group
    // that is not editable refuses both with korr::Exception "Invalid
    // operation", as does a new name that is empty or one of the built-in
    // names (which would make a second Administrator or Everyone), and a
    // store that refuses the value.
    void rename(const korr::String& newName);
    void setEnabled(bool on);
};

class SetupAclGroupModel;

class SetupAccessList
{
public:
    // The list of the session's root item 254; null without one.
    static std::unique_ptr<SetupAccessList> fromSession(ZP5_Session* session);
    // The list of the session's root item 254, which is made first when the
    // root has none: 8031 and 8032 = 0 and the groups Administrator and
    // Everyone (each with its name and 1097 = 1). Null without a session or
    // when the library refuses.
    static std::unique_ptr<SetupAccessList> createInSession(ZP5_Session* session);
    explicit SetupAccessList(const Zephrin5::Item& listItem);
    ~SetupAccessList();
    SetupAccessList(const SetupAccessList&) = delete;
    SetupAccessList& operator=(const SetupAccessList&) = delete;

    const Zephrin5::Item& item() const { return item_; }
    std::uint16_t formatVersion() const { return version_; }
    // Only version 0 is read; with another every query below answers false.
    bool isReadableVersion() const { return version_ == 0; }

    // The groups in store order, then the built-in groups the store lacked.
    const std::deque<korr::RCPtr<SetupAclGroup>>& groups() const;
    // The same groups as the item model of the group editor, one row each.
    SetupAclGroupModel& groupModel() { return *model_; }
    const SetupAclGroupModel& groupModel() const { return *model_; }
    // The right of the Everyone group.
    bool grantsByDefault(const std::string& right) const;
    bool grantsToGroup(const std::string& right, const korr::String& group) const;
    // A copy of the group of that name, or an empty group.
    SetupAclGroup groupEntry(const korr::String& group) const;
    bool hasGroup(const korr::String& group) const;
    // Whether a group of the current user is listed.
    bool currentUserListed() const;
    // The default grant, or the grant to any group of the current user or of
    // remembered credentials.
    bool isGranted(const std::string& right) const;
    // The same version and groups (names, flags, passwords and rights).
    bool sameContent(const SetupAccessList& other) const;

    // Credentials for the first group whose record the password matches;
    // empty when none does.
    SetupCredentials login(const std::string& password) const;
    // The first group the credentials match, or null.
    const SetupAclGroup* groupOf(const SetupCredentials& credentials) const;
    bool credentialHasRight(const std::string& right, const SetupCredentials& credentials) const;
    bool credentialIsAdministrator(const SetupCredentials& credentials) const;
    // The first remembered credentials that match a group decide: whether
    // that group is Administrator. False when none matches.
    bool isAdministrator() const;

    // Edits of a group by its index in groups() (SetupAclGroup::rename and
    // setEnabled), announced to the views of groupModel(); an index out of
    // range throws korr::Exception "Invalid operation" too.
    void renameGroup(std::size_t index, const korr::String& name);
    void setGroupEnabled(std::size_t index, bool enabled);

    // The groups the current user has proved in this run (process-wide).
    static std::vector<korr::String> currentUserGroups();
    static void addCurrentUserGroup(const korr::String& group);
    static void clearCurrentUserGroups();

private:
    const SetupAclGroup* find(const korr::String& group) const;

    Zephrin5::Item item_;
    std::uint16_t version_ = 0;
    std::unique_ptr<SetupAclGroupModel> model_;
};

// The access-control questions a protected log or setup answers.
class SetupAclInterface
{
public:
    virtual ~SetupAclInterface() = default;

    virtual bool hasAccessControl() const = 0;
    virtual bool grantsByDefault(const std::string& right) const = 0;
    virtual SetupAclGroup groupEntry(const korr::String& group) const = 0;
    virtual bool grantsToGroup(const std::string& right, const korr::String& group) const = 0;
    virtual bool hasGroup(const korr::String& group) const = 0;
    virtual bool currentUserListed() const = 0;
    virtual bool isGranted(const std::string& rightName) const = 0;
    virtual void removeAccessControl() = 0;
    virtual bool copyAccessControlFrom(SetupAclInterface& other) = 0;
    virtual bool copyAccessControlTo(SetupAclInterface& other) const = 0;
    virtual bool sameAccessControl(const SetupAclInterface& other) const = 0;

    // The credentials a typed password gives (none by default), and whether
    // the right is granted with them (not by default).
    virtual SetupCredentials makeCredentials(const std::string& password) const { return {}; }
    virtual bool isGrantedWith(const std::string& rightName,
                               const SetupCredentials& credentials) const
    {
        return false;
    }
    // Whether the credentials' group is Administrator, and whether remembered
    // credentials prove Administrator (not by default).
    virtual bool credentialIsAdministrator(const SetupCredentials& credentials) const
    {
        return false;
    }
    virtual bool isAdministrator() const { return false; }

    // The names the log data engine and the setup code use.
    bool isProtected() const { return hasAccessControl(); }
    bool hasRight(const std::string& right) const { return isGranted(right); }
    bool everyoneHasRight(const std::string& right) const { return grantsByDefault(right); }
    void removeProtection() { removeAccessControl(); }
    bool copyProtectionFrom(SetupAclInterface& other) { return copyAccessControlFrom(other); }
    bool copyProtectionTo(SetupAclInterface& other) const { return copyAccessControlTo(other); }
    bool sameProtection(const SetupAclInterface& other) const { return sameAccessControl(other); }
    SetupCredentials login(const std::string& password) const { return makeCredentials(password); }
    bool credentialHasRight(const std::string& right, const SetupCredentials& credentials) const
    {
        return isGrantedWith(right, credentials);
    }
};

// The access control of one store session: its list object, built from the
// session's item 254.
class StoreAccessControl : public SetupAclInterface
{
public:
    StoreAccessControl() = default;
    explicit StoreAccessControl(ZP5_Session* session) { attachAccessControl(session); }

    // Binds the session (none: unbound) and builds the list object from it.
    void attachAccessControl(ZP5_Session* session);
    // Builds the list object again from the bound session.
    void rebuildAccessControl();
    // Protects the bound store: its item 254 is made when it has none (see
    // SetupAccessList::createInSession) and the list object built; false
    // without a session or when the library refuses.
    bool createAccessControl();
    SetupAccessList* accessList() { return list_.get(); }
    ZP5_Session* accessSession() const { return session_; }
    const SetupAccessList* accessList() const { return list_.get(); }

    bool hasAccessControl() const override { return list_ != nullptr; }
    bool grantsByDefault(const std::string& right) const override;
    SetupAclGroup groupEntry(const korr::String& group) const override;
    bool grantsToGroup(const std::string& right, const korr::String& group) const override;
    bool hasGroup(const korr::String& group) const override;
    bool currentUserListed() const override;
    bool isGranted(const std::string& rightName) const override;
    // Without a list no credentials are made, and the checks below are true.
    SetupCredentials makeCredentials(const std::string& password) const override;
    bool isGrantedWith(const std::string& rightName,
                       const SetupCredentials& credentials) const override;
    bool credentialIsAdministrator(const SetupCredentials& credentials) const override;
    bool isAdministrator() const override;
    // Drops the list object and deletes the root's items 254.
    void removeAccessControl() override;
    // Replaces this store's item 254 by a copy of the other store's and
    // builds the list object anew; false when the other is no store or the
    // library refuses.
    bool copyAccessControlFrom(SetupAclInterface& other) override;
    // Replaces the other store's item 254 by a copy of this one's; the other
    // builds its list object anew.
    bool copyAccessControlTo(SetupAclInterface& other) const override;
    // Both stores have item 254 with equal values, and the lists agree.
    bool sameAccessControl(const SetupAclInterface& other) const override;

private:
    Zephrin5::Item aclItem() const;

    ZP5_Session* session_ = nullptr;
    std::unique_ptr<SetupAccessList> list_;
};

} // namespace lumo
