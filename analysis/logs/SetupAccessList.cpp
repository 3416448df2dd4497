#include "analysis/logs/SetupAccessList.h"

#include "analysis/logs/StfFormat.h"

#include <algorithm>
#include <mutex>

namespace lumo {
namespace {

std::mutex& groupsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<korr::String>& userGroups()
{
    static std::vector<korr::String> groups;
    return groups;
}

korr::String utf8Name(const Zephrin5::Item& item)
{
    const std::optional<std::string> text = stf::readUtf8(item, VID_ACL_NAME);
    return text ? korr::String::fromUtf8(*text) : korr::String();
}

// The granted rights of a group item, in order.
std::vector<std::string> grantedRights(const Zephrin5::Item& group)
{
    std::vector<std::string> rights;
    for (const Zephrin5::Item right : Zephrin5::ItemChildren(group, TID_ACL_RIGHT)) {
        if (stf::valueOr<std::uint8_t>(right, VID_ACL_FLAG, 0) != 0)
            rights.push_back(stf::readUtf8(right, VID_ACL_NAME).value_or(std::string()));
    }
    return rights;
}

} // namespace

bool SetupAclGroup::hasRight(const std::string& right) const
{
    if (isAdministrator())
        return true;
    if (!item.handle() || item.isDetached())
        return false;
    const std::vector<std::string> rights = grantedRights(item);
    return std::find(rights.begin(), rights.end(), right) != rights.end();
}

std::unique_ptr<SetupAccessList> SetupAccessList::fromSession(ZP5_Session* session)
{
    if (!session)
        return nullptr;
    const Zephrin5::Item item = stf::attachedChild(Zephrin5::Item(ZP5_getRoot(session)), TID_ACL);
    if (!item.handle())
        return nullptr;
    return std::make_unique<SetupAccessList>(item);
}

SetupAccessList::SetupAccessList(const Zephrin5::Item& listItem)
    : item_(listItem), version_(stf::valueOr<std::uint16_t>(listItem, VID_ACL_VERSION, 0))
{
    for (const Zephrin5::Item child : Zephrin5::ItemChildren(item_, TID_ACL_GROUP)) {
        SetupAclGroup group;
        group.name = utf8Name(child);
        group.item = child;
        group.enabled = stf::valueOr<std::uint8_t>(child, VID_ACL_FLAG, 1) != 0;
        groups_.push_back(std::move(group));
    }
    for (const char* builtIn : {kAdministratorGroup, kEveryoneGroup}) {
        if (!find(korr::String(builtIn))) {
            SetupAclGroup group;
            group.name = korr::String(builtIn);
            groups_.push_back(std::move(group));
        }
    }
}

const SetupAclGroup* SetupAccessList::find(const korr::String& group) const
{
    for (const SetupAclGroup& entry : groups_) {
        if (entry.name == group)
            return &entry;
    }
    return nullptr;
}

bool SetupAccessList::grantsByDefault(const std::string& right) const
{
    return grantsToGroup(right, korr::String(kEveryoneGroup));
}

bool SetupAccessList::grantsToGroup(const std::string& right, const korr::String& group) const
{
    if (!isReadableVersion())
        return false;
    const SetupAclGroup* entry = find(group);
    return entry && entry->hasRight(right);
}

SetupAclGroup SetupAccessList::groupEntry(const korr::String& group) const
{
    const SetupAclGroup* entry = isReadableVersion() ? find(group) : nullptr;
    return entry ? *entry : SetupAclGroup();
}

bool SetupAccessList::hasGroup(const korr::String& group) const
{
    return isReadableVersion() && find(group) != nullptr;
}

bool SetupAccessList::currentUserListed() const
{
    if (!isReadableVersion())
        return false;
    for (const korr::String& group : currentUserGroups()) {
        if (find(group))
            return true;
    }
    return false;
}

bool SetupAccessList::isGranted(const std::string& right) const
{
    if (grantsByDefault(right))
        return true;
    for (const korr::String& group : currentUserGroups()) {
        if (grantsToGroup(right, group))
            return true;
    }
    return false;
}

bool SetupAccessList::sameContent(const SetupAccessList& other) const
{
    if (version_ != other.version_ || groups_.size() != other.groups_.size())
        return false;
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        const SetupAclGroup& a = groups_[i];
        const SetupAclGroup& b = other.groups_[i];
        if (a.name != b.name || a.enabled != b.enabled)
            return false;
        if (a.item.handle() && b.item.handle()) {
            if (stf::readBytes(a.item, VID_ACL_PASSWORD) !=
                    stf::readBytes(b.item, VID_ACL_PASSWORD) ||
                grantedRights(a.item) != grantedRights(b.item))
                return false;
        } else if (a.item.handle() || b.item.handle()) {
            return false;
        }
    }
    return true;
}

std::vector<korr::String> SetupAccessList::currentUserGroups()
{
    std::lock_guard lock(groupsMutex());
    return userGroups();
}

void SetupAccessList::addCurrentUserGroup(const korr::String& group)
{
    std::lock_guard lock(groupsMutex());
    std::vector<korr::String>& groups = userGroups();
    if (std::find(groups.begin(), groups.end(), group) == groups.end())
        groups.push_back(group);
}

void SetupAccessList::clearCurrentUserGroups()
{
    std::lock_guard lock(groupsMutex());
    userGroups().clear();
}

// ---- StoreAccessControl -------------------------------------------------------------

void StoreAccessControl::attachAccessControl(ZP5_Session* session)
{
    session_ = session;
    rebuildAccessControl();
}

void StoreAccessControl::rebuildAccessControl()
{
    list_ = SetupAccessList::fromSession(session_);
}

Zephrin5::Item StoreAccessControl::aclItem() const
{
    if (!session_)
        return {};
    return stf::attachedChild(Zephrin5::Item(ZP5_getRoot(session_)), TID_ACL);
}

bool StoreAccessControl::grantsByDefault(const std::string& right) const
{
    return !list_ || list_->grantsByDefault(right);
}

SetupAclGroup StoreAccessControl::groupEntry(const korr::String& group) const
{
    return list_ ? list_->groupEntry(group) : SetupAclGroup();
}

bool StoreAccessControl::grantsToGroup(const std::string& right, const korr::String& group) const
{
    return !list_ || list_->grantsToGroup(right, group);
}

bool StoreAccessControl::hasGroup(const korr::String& group) const
{
    return !list_ || list_->hasGroup(group);
}

bool StoreAccessControl::currentUserListed() const
{
    return !list_ || list_->currentUserListed();
}

bool StoreAccessControl::isGranted(const std::string& rightName) const
{
    return !list_ || list_->isGranted(rightName);
}

void StoreAccessControl::removeAccessControl()
{
    list_.reset();
    if (session_)
        Zephrin5::Item(ZP5_getRoot(session_)).deleteChildren(TID_ACL);
}

bool StoreAccessControl::copyAccessControlFrom(SetupAclInterface& other)
{
    auto* store = dynamic_cast<StoreAccessControl*>(&other);
    if (!session_ || !store || !store->session_ || store->session_ == session_)
        return false;
    list_.reset();
    const Zephrin5::Item root(ZP5_getRoot(session_));
    root.deleteChildren(TID_ACL);
    bool ok = true;
    if (const Zephrin5::Item source = store->aclItem(); source.handle())
        ok = ZP5_copyItem(source.handle(), root.handle()) != nullptr;
    rebuildAccessControl();
    return ok;
}

bool StoreAccessControl::copyAccessControlTo(SetupAclInterface& other) const
{
    auto* store = dynamic_cast<StoreAccessControl*>(&other);
    if (!session_ || !store || !store->session_ || store->session_ == session_)
        return false;
    const Zephrin5::Item root(ZP5_getRoot(store->session_));
    root.deleteChildren(TID_ACL);
    bool ok = true;
    if (const Zephrin5::Item source = aclItem(); source.handle())
        ok = ZP5_copyItem(source.handle(), root.handle()) != nullptr;
    // The other's list object named the item just deleted.
    store->rebuildAccessControl();
    return ok;
}

bool StoreAccessControl::sameAccessControl(const SetupAclInterface& other) const
{
    const auto* store = dynamic_cast<const StoreAccessControl*>(&other);
    if (!store)
        return false;
    const Zephrin5::Item mine = aclItem();
    const Zephrin5::Item theirs = store->aclItem();
    if (!mine.handle() || !theirs.handle())
        return false;
    if (ZP5_areValuesEqual(mine.handle(), theirs.handle()) == 0)
        return false;
    if (!list_ || !store->list_)
        return list_ == nullptr && store->list_ == nullptr;
    return list_->sameContent(*store->list_);
}

// ---- Credentials ----

namespace {

// The remembered credentials and their lock.
std::mutex& rememberedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<SetupCredentials>& remembered()
{
    static std::vector<SetupCredentials> list;
    return list;
}

} // namespace

void SetupCredentials::wipe()
{
    for (std::string& text : texts) {
        volatile char* p = text.data();
        for (std::size_t i = 0; i < text.size(); ++i)
            p[i] = 0;
        text.clear();
    }
}

void rememberCredentials(const SetupCredentials& credentials)
{
    if (credentials.texts[2].empty())
        return;
    const std::lock_guard<std::mutex> lock(rememberedMutex());
    remembered().push_back(credentials);
}

std::vector<SetupCredentials> rememberedCredentials()
{
    const std::lock_guard<std::mutex> lock(rememberedMutex());
    return remembered();
}

void forgetCredentials()
{
    const std::lock_guard<std::mutex> lock(rememberedMutex());
    remembered().clear();
}

} // namespace lumo
