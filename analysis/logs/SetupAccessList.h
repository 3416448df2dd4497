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
// The list is outside input: missing values take the defaults above and
// nothing here throws for bad store contents. One thread at a time, like the
// session, except the process-wide list of the current user's groups, which
// is guarded.
#include "analysis/logs/SetupCredentials.h"
#include "core/foundation/base/String.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <cstdint>
#include <memory>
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

// One group of a list; an empty record has no name and no item.
struct SetupAclGroup
{
    korr::String name;
    Zephrin5::Item item; // none for a built-in group the list lacked
    bool enabled = true;

    bool isEmpty() const { return name.size() == 0; }
    bool isAdministrator() const { return name == korr::String(kAdministratorGroup); }
    bool isEveryone() const { return name == korr::String(kEveryoneGroup); }
    // The Administrator group has every right; a group without item none;
    // another group a right it lists with a granted flag other than 0.
    bool hasRight(const std::string& right) const;
};

class SetupAccessList
{
public:
    // The list of the session's root item 254; null without one.
    static std::unique_ptr<SetupAccessList> fromSession(ZP5_Session* session);
    explicit SetupAccessList(const Zephrin5::Item& listItem);

    const Zephrin5::Item& item() const { return item_; }
    std::uint16_t formatVersion() const { return version_; }
    // Only version 0 is read; with another every query below answers false.
    bool isReadableVersion() const { return version_ == 0; }

    const std::vector<SetupAclGroup>& groups() const { return groups_; }
    // The right of the Everyone group.
    bool grantsByDefault(const std::string& right) const;
    bool grantsToGroup(const std::string& right, const korr::String& group) const;
    // The group of that name, or an empty record.
    SetupAclGroup groupEntry(const korr::String& group) const;
    bool hasGroup(const korr::String& group) const;
    // Whether a group of the current user is listed.
    bool currentUserListed() const;
    // The default grant, or the grant to any group of the current user.
    bool isGranted(const std::string& right) const;
    // The same version and groups (names, flags, passwords and rights).
    bool sameContent(const SetupAccessList& other) const;

    // The groups the current user has proved in this run (process-wide).
    static std::vector<korr::String> currentUserGroups();
    static void addCurrentUserGroup(const korr::String& group);
    static void clearCurrentUserGroups();

private:
    const SetupAclGroup* find(const korr::String& group) const;

    Zephrin5::Item item_;
    std::uint16_t version_ = 0;
    std::vector<SetupAclGroup> groups_;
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

    // The names the log data engine and the setup code use.
    bool isProtected() const { return hasAccessControl(); }
    bool hasRight(const std::string& right) const { return isGranted(right); }
    bool everyoneHasRight(const std::string& right) const { return grantsByDefault(right); }
    void removeProtection() { removeAccessControl(); }
    bool copyProtectionFrom(SetupAclInterface& other) { return copyAccessControlFrom(other); }
    bool copyProtectionTo(SetupAclInterface& other) const { return copyAccessControlTo(other); }
    bool sameProtection(const SetupAclInterface& other) const { return sameAccessControl(other); }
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
    ZP5_Session* accessSession() const { return session_; }
    const SetupAccessList* accessList() const { return list_.get(); }

    bool hasAccessControl() const override { return list_ != nullptr; }
    bool grantsByDefault(const std::string& right) const override;
    SetupAclGroup groupEntry(const korr::String& group) const override;
    bool grantsToGroup(const std::string& right, const korr::String& group) const override;
    bool hasGroup(const korr::String& group) const override;
    bool currentUserListed() const override;
    bool isGranted(const std::string& rightName) const override;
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
