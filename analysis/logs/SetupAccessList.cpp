/*
 * Turns the access-control items of a store into a list of groups and answers from it who may do
 * what. SetupAccessList reads the groups once, when it is built, while rights and password records
 * are read from the group items at each question. A typed password goes through login() to a
 * token, and groupOf() later finds the group by making the same token again from the group's
 * record. StoreAccessControl ties one such list to a session and builds it anew whenever the items
 * under the root are replaced. Two process-wide lists, the user's groups and the remembered
 * credentials, each have their own mutex and feed isGranted().
 */
#include "analysis/logs/SetupAccessList.h"

#include "analysis/logs/SetupAclGroupModel.h"
#include "analysis/logs/StfFormat.h"
#include "core/foundation/base/Base64.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/values/Uuid.h"
#include "core/runtime/crypto/Digest.h"
#include "platform/files/FileSystem.h"

#include <algorithm>
#include <mutex>

namespace lumo {
namespace {

std::mutex& groupsMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The reference is only valid to use while groupsMutex() is held; the static members of
// SetupAccessList at the end of that class take the lock first.
std::vector<korr::String>& userGroups()
{
    static std::vector<korr::String> groups;
    return groups;
}

// A group without a stored name gets an empty one and still becomes an entry of the list.
korr::String utf8Name(const Zephrin5::Item& item)
{
    const std::optional<std::string> text = stf::readUtf8(item, VID_ACL_NAME);
    return text ? korr::String::fromUtf8(*text) : korr::String();
}

// The granted rights of a group item, in order.
std::vector<std::string> grantedRights(const Zephrin5::Item& group)
{
    // The store order is kept, and sameContent() relies on it when it compares two of these
    // vectors.
    std::vector<std::string> rights;
    for (const Zephrin5::Item right : Zephrin5::ItemChildren(group, TID_ACL_RIGHT)) {
        // A right without a flag counts as not granted, the opposite of a group, whose missing
        // flag means enabled. A granted right without a name stays in the result as an empty
        // string.
        if (stf::valueOr<std::uint8_t>(right, VID_ACL_FLAG, 0) != 0)
            rights.push_back(stf::readUtf8(right, VID_ACL_NAME).value_or(std::string()));
    }
    return rights;
}

// The Base64 text of the first `count` bytes of the SHA-256 digest of the
// parts joined by ":".
std::string digestText(std::initializer_list<std::string_view> parts, std::size_t count)
{
    // The parts "a" and "b" are hashed as "a:b", a single part without any separator. `count` must
    // not exceed the digest size of 32 bytes. The counts used here are multiples of 3, so the
    // Base64 text needs no padding: 24 bytes give 32 characters, 12 give 16.
    korr::sha256::Context ctx;
    korr::sha256::init(ctx);
    bool first = true;
    for (const std::string_view part : parts) {
        if (!first)
            korr::sha256::update(ctx, ":", 1);
        first = false;
        korr::sha256::update(ctx, part.data(), part.size());
    }
    std::uint8_t digest[korr::sha256::kDigestSize];
    korr::sha256::final(ctx, digest);
    std::string text = korr::encodeBase64(digest, count);
    std::fill(std::begin(digest), std::end(digest), std::uint8_t(0));
    return text;
}

// Has the signature of SetupUserIdLookup so that setupUserId() can call it in place of a hooked
// lookup. It always gives a value, so the fallback is reached only through a replaced lookup.
std::optional<std::string> systemUserId()
{
    return std::to_string(korr::platform::currentUserId());
}

// The stand-in for a user that cannot be told, made once per run.
const std::string& fallbackUserId()
{
    // The identifier must stay the same for the whole run: it goes into the token at login and
    // again at each check, and a new one would make earlier credentials match nothing.
    static const std::string id = korr::Uuid(korr::Uuid::CreateNew).toBracedString().toUtf8();
    return id;
}

[[noreturn]] void invalidOperation()
{
    throw korr::Exception(korr::String("Invalid operation"));
}

} // namespace

std::string makeSetupPasswordRecord(const std::string& salt, const std::string& password)
{
    // A "$" in the salt would move the place where setupPasswordMatches() splits the record. The
    // salt "ab" gives "0$ab$" and 32 characters of digest text.
    if (salt.find('$') != std::string::npos)
        return {};
    return "0$" + salt + "$" + digestText({salt, password}, 24);
}

// Takes the salt out of the record, makes a whole record from it and the typed password, and
// compares the two. In "0$ab$..." the separators are at 1 and 4, so the salt is the 2 characters
// from position 2. A further "$" falls into the digest part, where Base64 text never has one, so
// such a record matches nothing.
bool setupPasswordMatches(const std::string& record, const std::string& password)
{
    if (record.empty() || password.empty())
        return false;
    const std::size_t first = record.find('$');
    if (first == std::string::npos)
        return false;
    const std::size_t second = record.find('$', first + 1);
    // The part before the first "$" must be exactly "0"; an empty part or "00" is refused too.
    if (second == std::string::npos || record.compare(0, first, "0") != 0)
        return false;
    const std::string rebuilt =
        makeSetupPasswordRecord(record.substr(first + 1, second - first - 1), password);
    return korr::equalInConstantTime(rebuilt, record);
}

std::string setupUserId()
{
    const SetupUserIdLookup lookup = SetupUserIdLookupHook::get();
    // A lookup that gives an empty text is treated like one that gives nothing, so an empty id
    // never enters a token.
    if (const std::optional<std::string> id = (lookup ? lookup : &systemUserId)();
        id && !id->empty())
        return *id;
    korr::logging::logWarning("Could not access SID");
    return fallbackUserId();
}

std::string newSetupNonce()
{
    const korr::Uuid id(korr::Uuid::CreateNew);
    const auto& bytes = id.bytes();
    return digestText({std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())},
                      12);
}

// The user id and the record enter only the digest, so a token stops matching when either changes.
// For the group "Ops" and a nonce from newSetupNonce() the token has 16 + 3 + 32 = 51 characters.
// It is compared as a whole and never split again.
std::string makeSetupToken(const std::string& nonce, const std::string& group,
                           const std::string& userId, const std::string& record)
{
    return nonce + group + digestText({nonce, group, userId, record}, 24);
}

bool SetupAclGroup::hasRight(const std::string& right) const
{
    // This comes before the item check because an Administrator group added by the list
    // constructor has no item and must still have every right.
    if (isAdministrator())
        return true;
    if (!item.handle() || item.isDetached())
        return false;
    const std::vector<std::string> rights = grantedRights(item);
    return std::find(rights.begin(), rights.end(), right) != rights.end();
}

std::string SetupAclGroup::passwordRecord() const
{
    if (!item.handle() || item.isDetached())
        return {};
    return stf::readUtf8(item, VID_ACL_PASSWORD).value_or(std::string());
}

// A group without an item or record gives an empty record here, which setupPasswordMatches()
// refuses, as it does an empty password.
bool SetupAclGroup::checkPassword(const std::string& password) const
{
    return setupPasswordMatches(passwordRecord(), password);
}

bool SetupAclGroup::matches(const SetupCredentials& credentials) const
{
    const std::string record = passwordRecord();
    if (record.empty() || credentials.token().empty())
        return false;
    // The group name comes from the credentials, not from this entry, so renaming a group leaves
    // credentials made earlier valid as long as the record stays the same.
    const std::string expected =
        makeSetupToken(credentials.nonce(), credentials.group(), setupUserId(), record);
    return korr::equalInConstantTime(expected, credentials.token());
}

void SetupAclGroup::rename(const korr::String& newName)
{
    if (!isEditable() || newName.size() == 0 || newName == korr::String(kAdministratorGroup) ||
        newName == korr::String(kEveryoneGroup))
        invalidOperation();
    // The store is written before the member, so a refused write throws with `name` still equal to
    // the stored one.
    if (ZP5_setUtf8(item.handle(), VID_ACL_NAME, newName.toUtf8().c_str()) != ZP5_OK)
        invalidOperation();
    name = newName;
}

void SetupAclGroup::setEnabled(bool on)
{
    // The editable check runs first, so the flag of a built-in or detached group is never written,
    // and `enabled` changes only after the store took the value.
    if (!isEditable() || !stf::writeExact<std::uint8_t>(item, VID_ACL_FLAG, on ? 1 : 0))
        invalidOperation();
    enabled = on;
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

std::unique_ptr<SetupAccessList> SetupAccessList::createInSession(ZP5_Session* session)
{
    if (!session)
        return nullptr;
    // An existing list is returned as it is, whatever its version; nothing is written to it.
    if (std::unique_ptr<SetupAccessList> list = fromSession(session))
        return list;
    const Zephrin5::Item item = Zephrin5::Item(ZP5_getRoot(session)).appendChild(TID_ACL);
    if (!item.handle() || !stf::writeExact<std::uint16_t>(item, VID_ACL_RESERVED, 0) ||
        !stf::writeExact<std::uint16_t>(item, VID_ACL_VERSION, 0))
        return nullptr;
    // Both groups get real items here, unlike those the constructor adds, since rights and a
    // password record can only be read from an item.
    for (const char* name : {kAdministratorGroup, kEveryoneGroup}) {
        const Zephrin5::Item group = item.appendChild(TID_ACL_GROUP);
        if (!group.handle() || ZP5_setUtf8(group.handle(), VID_ACL_NAME, name) != ZP5_OK ||
            !stf::writeExact<std::uint8_t>(group, VID_ACL_FLAG, 1))
            return nullptr;
    }
    return std::make_unique<SetupAccessList>(item);
}

SetupAccessList::SetupAccessList(const Zephrin5::Item& listItem)
    : item_(listItem), version_(stf::valueOr<std::uint16_t>(listItem, VID_ACL_VERSION, 0)),
      model_(std::make_unique<SetupAclGroupModel>())
{
    // Groups are read even when the version is not 0; the queries test isReadableVersion()
    // themselves.
    std::deque<SetupAclGroupRef>& groups = model_->items();
    for (const Zephrin5::Item child : Zephrin5::ItemChildren(item_, TID_ACL_GROUP))
        groups.push_back(korr::makeRC<SetupAclGroup>(
            utf8Name(child), child, stf::valueOr<std::uint8_t>(child, VID_ACL_FLAG, 1) != 0));
    // The missing built-in groups go at the end so that stored groups keep their positions. A
    // store with "Ops" and "Everyone" gives Ops at 0, Everyone at 1 and Administrator, without an
    // item, at 2.
    for (const char* builtIn : {kAdministratorGroup, kEveryoneGroup}) {
        if (!find(korr::String(builtIn)))
            groups.push_back(korr::makeRC<SetupAclGroup>(korr::String(builtIn), Zephrin5::Item()));
    }
}

// Defined here because the header only declares SetupAclGroupModel, and destroying the unique_ptr
// needs the complete type.
SetupAccessList::~SetupAccessList() = default;

const std::deque<korr::RCPtr<SetupAclGroup>>& SetupAccessList::groups() const
{
    return model_->items();
}

// With equal names the first group wins. There is no version check here, so the public queries
// make it before they call this. The pointer is borrowed from the list.
const SetupAclGroup* SetupAccessList::find(const korr::String& group) const
{
    for (const SetupAclGroupRef& entry : groups()) {
        if (entry->name == group)
            return entry.get();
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

// Asks Everyone first, then each group of the current user, then the remembered credentials, and
// stops at the first grant.
bool SetupAccessList::isGranted(const std::string& right) const
{
    if (grantsByDefault(right))
        return true;
    for (const korr::String& group : currentUserGroups()) {
        if (grantsToGroup(right, group))
            return true;
    }
    // The callback runs with the lock of the remembered credentials held, so nothing it calls may
    // remember, list or forget credentials.
    return visitRememberedCredentials([&](const SetupCredentials& credentials) {
        return credentialHasRight(right, credentials);
    });
}

SetupCredentials SetupAccessList::login(const std::string& password) const
{
    SetupCredentials credentials;
    if (!isReadableVersion() || password.empty())
        return credentials;
    // When two groups share a password, the one earlier in the list gives the credentials. They
    // are only returned here; rememberCredentials() is a separate step for the caller.
    for (const SetupAclGroupRef& group : groups()) {
        if (!group->checkPassword(password))
            continue;
        // Slot 0 holds the nonce, 1 the group name and 2 the token. The token is made last because
        // it is computed from the other two.
        credentials.texts[0] = newSetupNonce();
        credentials.texts[1] = group->name.toUtf8();
        credentials.texts[2] = makeSetupToken(credentials.texts[0], credentials.texts[1],
                                              setupUserId(), group->passwordRecord());
        break;
    }
    return credentials;
}

const SetupAclGroup* SetupAccessList::groupOf(const SetupCredentials& credentials) const
{
    if (!isReadableVersion() || credentials.token().empty())
        return nullptr;
    for (const SetupAclGroupRef& group : groups()) {
        if (group->matches(credentials))
            return group.get();
    }
    return nullptr;
}

bool SetupAccessList::credentialHasRight(const std::string& right,
                                         const SetupCredentials& credentials) const
{
    const SetupAclGroup* group = groupOf(credentials);
    return group && group->hasRight(right);
}

bool SetupAccessList::credentialIsAdministrator(const SetupCredentials& credentials) const
{
    const SetupAclGroup* group = groupOf(credentials);
    return group && group->isAdministrator();
}

bool SetupAccessList::isAdministrator() const
{
    bool administrator = false;
    // The visitor's result only says whether to stop, so the answer travels in `administrator`.
    // Credentials that match no group are passed over. If those of an ordinary group come before
    // those of Administrator, the visit ends at the first and the answer is false.
    visitRememberedCredentials([&](const SetupCredentials& credentials) {
        const SetupAclGroup* group = groupOf(credentials);
        if (!group)
            return false;
        administrator = group->isAdministrator();
        return true;
    });
    return administrator;
}

void SetupAccessList::renameGroup(std::size_t index, const korr::String& name)
{
    if (index >= groups().size())
        invalidOperation();
    // rename() throws when it refuses, so the views hear of a change only after it was made. The
    // group's index is also its row in the model.
    groups()[index]->rename(name);
    model_->emitChanged(korr::ModelSelection(korr::ModelIndex(static_cast<int>(index), 0)));
}

void SetupAccessList::setGroupEnabled(std::size_t index, bool enabled)
{
    if (index >= groups().size())
        invalidOperation();
    groups()[index]->setEnabled(enabled);
    model_->emitChanged(korr::ModelSelection(korr::ModelIndex(static_cast<int>(index), 0)));
}

// Groups are compared position by position, so the same groups in another order count as
// different.
bool SetupAccessList::sameContent(const SetupAccessList& other) const
{
    const std::deque<SetupAclGroupRef>& mine = groups();
    const std::deque<SetupAclGroupRef>& theirs = other.groups();
    if (version_ != other.version_ || mine.size() != theirs.size())
        return false;
    for (std::size_t i = 0; i < mine.size(); ++i) {
        const SetupAclGroup& a = *mine[i];
        const SetupAclGroup& b = *theirs[i];
        if (a.name != b.name || a.enabled != b.enabled)
            return false;
        // Only granted rights are compared: a right stored with flag 0 equals one that is absent.
        // Two groups without items agree by name and flag alone, while a built-in group stored in
        // one list and added by the constructor in the other makes the lists differ.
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

// The copy is made before the lock is released, so callers can loop over the groups without
// holding it.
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

// The old list object is destroyed, so pointers taken earlier from accessList() or groupOf() are
// no longer valid. An unbound session leaves no list.
void StoreAccessControl::rebuildAccessControl()
{
    list_ = SetupAccessList::fromSession(session_);
}

bool StoreAccessControl::createAccessControl()
{
    list_ = SetupAccessList::createInSession(session_);
    // A refusal can come after item 254 was already added, so the list object is read again from
    // what the store now holds.
    if (!list_)
        rebuildAccessControl();
    return list_ != nullptr;
}

// Looks in the session each time instead of using `list_`, so copying and comparing work on the
// items the store has now.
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

// Without a list hasGroup() answers true for a name while this gives an empty group, so an entry
// has to be tested with isEmpty().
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

SetupCredentials StoreAccessControl::makeCredentials(const std::string& password) const
{
    return list_ ? list_->login(password) : SetupCredentials();
}

bool StoreAccessControl::isGrantedWith(const std::string& rightName,
                                       const SetupCredentials& credentials) const
{
    return !list_ || list_->credentialHasRight(rightName, credentials);
}

bool StoreAccessControl::credentialIsAdministrator(const SetupCredentials& credentials) const
{
    return !list_ || list_->credentialIsAdministrator(credentials);
}

bool StoreAccessControl::isAdministrator() const
{
    return !list_ || list_->isAdministrator();
}

void StoreAccessControl::removeAccessControl()
{
    // The list object goes first because its groups refer to the items deleted next.
    list_.reset();
    if (session_)
        Zephrin5::Item(ZP5_getRoot(session_)).deleteChildren(TID_ACL);
}

bool StoreAccessControl::copyAccessControlFrom(SetupAclInterface& other)
{
    auto* store = dynamic_cast<StoreAccessControl*>(&other);
    // The same session on both sides is refused because deleting the old items would delete the
    // source as well.
    if (!session_ || !store || !store->session_ || store->session_ == session_)
        return false;
    list_.reset();
    const Zephrin5::Item root(ZP5_getRoot(session_));
    root.deleteChildren(TID_ACL);
    bool ok = true;
    // A source without item 254 is no failure: this store then ends up without a list and the
    // result is true.
    if (const Zephrin5::Item source = store->aclItem(); source.handle())
        ok = ZP5_copyItem(source.handle(), root.handle()) != nullptr;
    // Runs after a failed copy too, because the old items are gone either way and `list_` must
    // follow the store.
    rebuildAccessControl();
    return ok;
}

// The same steps in the other direction: this store is only read, and the other one loses its
// items and has its list built anew.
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
    // Two stores that both lack item 254 are not reported as the same.
    if (!mine.handle() || !theirs.handle())
        return false;
    if (ZP5_areValuesEqual(mine.handle(), theirs.handle()) == 0)
        return false;
    // Both items exist here, but a list object may still be absent on either side; the stores then
    // agree only if both lack it.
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

// The reference may be used only while rememberedMutex() is held.
std::vector<SetupCredentials>& remembered()
{
    static std::vector<SetupCredentials> list;
    return list;
}

} // namespace

void SetupCredentials::wipe()
{
    for (std::string& text : texts) {
        // Clearing a string only sets its length and leaves the characters in its buffer, so they
        // are overwritten first. The volatile pointer keeps the compiler from dropping writes that
        // nothing reads afterwards.
        volatile char* p = text.data();
        for (std::size_t i = 0; i < text.size(); ++i)
            p[i] = 0;
        text.clear();
    }
}

void rememberCredentials(const SetupCredentials& credentials)
{
    // An empty token marks a login that matched no group, so there is nothing to keep.
    if (credentials.texts[2].empty())
        return;
    const std::lock_guard<std::mutex> lock(rememberedMutex());
    std::vector<SetupCredentials>& list = remembered();
    for (const SetupCredentials& known : list) {
        // All three texts must be equal. Two logins with the same password differ in their nonce,
        // so both are kept.
        if (known.texts == credentials.texts)
            return;
    }
    list.push_back(credentials);
}

// Goes through the credentials in the order they were remembered and stops at the first for which
// `visit` returns true. The mutex is not recursive and stays locked during each call, so `visit`
// must not call any function here that takes it.
bool visitRememberedCredentials(const std::function<bool(const SetupCredentials&)>& visit)
{
    const std::lock_guard<std::mutex> lock(rememberedMutex());
    for (const SetupCredentials& credentials : remembered()) {
        if (visit(credentials))
            return true;
    }
    return false;
}

std::vector<SetupCredentials> rememberedCredentials()
{
    const std::lock_guard<std::mutex> lock(rememberedMutex());
    return remembered();
}

void forgetCredentials()
{
    const std::lock_guard<std::mutex> lock(rememberedMutex());
    // The texts are overwritten before the list is emptied, since destroying the strings would not
    // do it.
    for (SetupCredentials& credentials : remembered())
        credentials.wipe();
    remembered().clear();
}

} // namespace lumo
