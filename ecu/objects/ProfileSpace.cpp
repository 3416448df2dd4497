/*
 * Loads a profile store, from a path or from memory, into a calibration made for the matching
 * definition, and then stands in for that calibration. Loading reads the identity, finds the
 * definition, has a calibration made, checks the region sizes, and only then takes over the
 * objects, reads the name and profiles and writes the region data. Afterwards the definition
 * refers to this object as its calibration, and the data calls lock the weak calibration_ and
 * forward to it, or return an empty result once it is gone.
 */
#include "ecu/objects/ProfileSpace.h"

#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/PinNames.h"
#include "ecu/objects/Profile.h"
#include "platform/zephrin5/Zephrin5.h"

#include <algorithm>
#include <utility>

namespace vellora {
// The store's layout and the reads of it; named, as other files of the
// library keep store tags of their own.
namespace profile_store {

constexpr std::uint16_t kItemProfileGroup = 208;
constexpr std::uint16_t kItemProfileList = 138;
constexpr std::uint16_t kItemData = 135;
constexpr std::uint16_t kItemRegion = 146;
constexpr std::uint16_t kValueName = 1002;
constexpr std::uint16_t kValueVersion = 1003;
constexpr std::uint16_t kValueIdentity = 1135;
constexpr std::uint16_t kValueBytes = 1063;
constexpr std::uint16_t kValueByteCount = 1066;
constexpr std::uint16_t kValueUtf8Flag = 6053;

// One reference on a store session, released on every way out.
class ProfileStoreSession
{
public:
    ProfileStoreSession() : session_(ZP5_newSession())
    {
        if (session_)
            ZP5_addRefCount(session_);
    }
    ~ProfileStoreSession()
    {
        if (session_)
            ZP5_remRefCount(session_);
    }
    // A copy would release the same reference a second time, as only the constructor adds one.
    ProfileStoreSession(const ProfileStoreSession&) = delete;
    ProfileStoreSession& operator=(const ProfileStoreSession&) = delete;

    bool open(const korr::String& path)
    {
        if (!session_)
            return false;
        // options.path points into this string, so it has to live until ZP5_open returns.
        std::u16string wide = path.toUtf16();
        ZP5_IoOptions options{};
        options.flags = ZP5_IO_PATH;
        options.path = wide.c_str();
        return ZP5_open(session_, &options) == ZP5_OK;
    }
    bool open(const std::uint8_t* data, std::size_t size)
    {
        if (!session_)
            return false;
        ZP5_IoOptions options{};
        options.flags = ZP5_IO_MEMORY;
        options.buffer = const_cast<std::uint8_t*>(data); // only read when opening
        options.size = size;
        return ZP5_open(session_, &options) == ZP5_OK;
    }
    ZP5_Item* root() const { return session_ ? ZP5_getRoot(session_) : nullptr; }

private:
    ZP5_Session* session_;
};

bool attached(ZP5_Item* item)
{
    return item && !ZP5_isItemDetached(item);
}

// A null or detached parent gives null, so calls can be nested, as for a region and its data, with
// one test on the final result.
ZP5_Item* childOf(ZP5_Item* item, std::uint16_t tid, std::uint32_t index = 0)
{
    if (!attached(item))
        return nullptr;
    ZP5_Item* child = ZP5_getItem(item, tid, index);
    return attached(child) ? child : nullptr;
}

korr::String utf8Value(ZP5_Item* item, std::uint16_t vid)
{
    // The first call only asks for the size and the second fills the buffer. If the two disagree,
    // the text is dropped rather than returned in part.
    const std::size_t needed = ZP5_getUtf8(item, vid, nullptr, 0);
    if (needed == 0)
        return {};
    std::string text(needed, '\0');
    if (ZP5_getUtf8(item, vid, text.data(), text.size()) != needed)
        return {};
    // Cuts the text at its first zero character. Without one, find() returns npos and min() keeps
    // the full size.
    text.resize(std::min(text.find('\0'), text.size()));
    return korr::String::fromUtf8(text);
}

korr::String latin1(const std::uint8_t* bytes, std::size_t length)
{
    // Each byte becomes the character of the same code, up to the first zero byte or the given
    // length, so the source needs no terminator.
    std::wstring wide;
    for (std::size_t i = 0; i < length && bytes[i]; ++i)
        wide.push_back(wchar_t(bytes[i]));
    return korr::String(wide);
}

// Returns exactly width characters: longer text is cut and shorter text filled with spaces, so
// "AB" at width 5 becomes "AB" and three spaces.
korr::String padded(korr::String text, std::size_t width)
{
    text = text.mid(0, width);
    while (text.length() < width)
        text += L' ';
    return text;
}

// A 32-bit value, 0 when it is absent or of another size.
std::uint32_t uint32Value(ZP5_Item* item, std::uint16_t vid)
{
    std::uint32_t value = 0;
    return ZP5_getValue(item, vid, &value, sizeof value) == sizeof value ? value : 0;
}

// Up to `count` bytes of a value (fewer when it holds fewer).
std::vector<std::uint8_t> bytesValue(ZP5_Item* item, std::uint16_t vid, std::uint64_t count)
{
    // The count comes from the store itself, so it is limited by the size of the value: a count of
    // 1000 on a value of 16 bytes reads 16. A count of 0 gives an empty vector.
    const std::uint64_t stored = ZP5_getValueSize(item, vid);
    std::vector<std::uint8_t> bytes(std::size_t(std::min(stored, count)));
    if (!bytes.empty())
        ZP5_getValue(item, vid, bytes.data(), bytes.size());
    return bytes;
}

} // namespace profile_store

// Without the two functions an object made this way cannot load: loadFrom() finds no definition
// and returns false.
ProfileSpace::ProfileSpace() : ProfileSpace(DefinitionLookup(), CalibrationFactory()) {}

ProfileSpace::ProfileSpace(DefinitionLookup findDefinition, CalibrationFactory makeCalibration)
    : findDefinition_(std::move(findDefinition)), makeCalibration_(std::move(makeCalibration)),
      messages_(std::make_shared<std::vector<korr::String>>())
{}

ProfileSpace::~ProfileSpace()
{
    // Detaches only while the definition still refers to this object. If another calibration has
    // been attached since, it must stay.
    if (definition_ && definition_->calibration() == this)
        definition_->attachCalibration(nullptr);
}

// The definition is detached first, while definition_ still holds it. The messages are left alone
// here; load() and loadImage() empty them themselves.
void ProfileSpace::clear()
{
    if (definition_ && definition_->calibration() == this)
        definition_->attachCalibration(nullptr);
    owned_.reset();
    calibration_.reset();
    definition_.reset();
    profiles_.clear();
    name_.clear();
}

// The global name is tested before the definition's profiles, so a profile with that display name
// is not reached. Among profiles with equal names the lowest index wins.
std::int32_t ProfileSpace::profileIndex(const Vdf& vdf, const korr::String& name)
{
    if (name == "__GLOBAL_PROFILE__")
        return kGlobalProfile;
    for (int i = 0; i < vdf.profileCount(); ++i)
        if (Profile* profile = vdf.profileAt(i); profile && profile->displayName(nullptr) == name)
            return i;
    return kUnknownProfile;
}

bool ProfileSpace::load(const korr::String& path)
{
    using namespace profile_store;
    // The previous content goes before the store is opened, so a failed load leaves no definition,
    // calibration or profiles behind.
    clear();
    // Emptied in place rather than replaced, so that other holders of the shared vector see the
    // messages of this load.
    messages_->clear();
    ProfileStoreSession session;
    return session.open(path) && loadFrom(session.root(), path);
}

bool ProfileSpace::loadImage(const std::uint8_t* data, std::size_t size, const korr::String& path)
{
    using namespace profile_store;
    clear();
    messages_->clear();
    ProfileStoreSession session;
    return session.open(data, size) && loadFrom(session.root(), path);
}

bool ProfileSpace::loadFrom(ZP5_Item* root, const korr::String& path)
{
    using namespace profile_store;
    if (!attached(root))
        return false;

    // The identity.
    const korr::String ecuName = padded(utf8Value(root, kValueName), 8);
    // Zeroed first: if nothing is read, latin1() gives empty text and padded() turns it into five
    // spaces.
    std::uint8_t versionBytes[5] = {};
    ZP5_getValue(root, kValueVersion, versionBytes, sizeof versionBytes);
    const korr::String ecuVersion = padded(latin1(versionBytes, sizeof versionBytes), 5);
    const korr::String identityText = utf8Value(root, kValueIdentity);
    EcuIdentityList identities;
    if (!identityText.empty())
        EcuIdentity::parseList(identityText.toUtf8(), identities);
    // Reached both when the store has no identity text and when parsing it yields nothing. The
    // padded name and version then form the single identity to search for.
    if (identities.empty())
        identities.push_back(EcuIdentity::legacy(ecuName, ecuVersion));

    std::shared_ptr<Vdf> vdf = findDefinition_ ? findDefinition_(identities) : nullptr;
    if (!vdf)
        return false;
    std::shared_ptr<ICalibration> cal = makeCalibration_ ? makeCalibration_(vdf) : nullptr;
    if (!cal)
        return false;

    // The regions' data first: a file whose data do not fit changes nothing.
    std::vector<std::pair<int, std::vector<std::uint8_t>>> blocks;
    // Regions are matched by position: region t of the store belongs to region t of the
    // definition. One without a data item is skipped. The blocks are only collected here, so an
    // oversized later region stops the load before an earlier one has been written.
    for (int t = 0; t < vdf->regionCount(); ++t) {
        ZP5_Item* data = childOf(childOf(root, kItemRegion, std::uint32_t(t)), kItemData);
        if (!data)
            continue;
        const std::uint32_t count = uint32Value(data, kValueByteCount);
        std::vector<std::uint8_t> bytes = bytesValue(data, kValueBytes, count);
        if (bytes.size() > cal->regionBlockSize(t)) {
            messages_->push_back(
                korr::String(
                    korr::translate("Region %1 of \"%2\" holds %3 bytes, more than the %4 of its "
                                    "definition"))
                    .arg(t)
                    .arg(path)
                    .arg(unsigned(bytes.size()))
                    .arg(unsigned(cal->regionBlockSize(t))));
            return false;
        }
        blocks.emplace_back(t, std::move(bytes));
    }

    // owned_ keeps the calibration alive, while calibration_ only observes it and is what the
    // forwarding methods lock.
    owned_ = cal;
    calibration_ = cal;
    definition_ = vdf;
    // The definition gets this object, not cal, so calls made through its calibration arrive here
    // and are forwarded. The destructor and clear() compare against this same pointer before they
    // detach.
    vdf->attachCalibration(this);
    // The objects name pins in the profile space as in the calibration it
    // loaded.
    if (const PinNameSource* names = cal->findAttachment<PinNameSource>())
        attachment<PinNameSource>().lookup = names->lookup;

    // The name.
    ZP5_Item* group = childOf(root, kItemProfileGroup);
    ZP5_Item* list = childOf(group, kItemProfileList);
    if (ZP5_Item* nameItem = childOf(list, kItemData)) {
        const std::uint32_t count = uint32Value(nameItem, kValueByteCount);
        // Stays 0 when the flag is not read, and the name is then taken as one byte per character.
        std::uint8_t utf8 = 0;
        ZP5_getValue(nameItem, kValueUtf8Flag, &utf8, 1);
        std::vector<std::uint8_t> bytes = bytesValue(nameItem, kValueBytes, count);
        // The added zero makes sure that find() stops inside the vector, even for a name that is
        // empty or has no terminator. The length leaves it out.
        bytes.push_back(0);
        const std::size_t length = std::find(bytes.begin(), bytes.end(), 0) - bytes.begin();
        name_ = utf8 ? korr::String::fromUtf8(
                           std::string_view(reinterpret_cast<const char*>(bytes.data()), length))
                     : latin1(bytes.data(), length);
    }

    // The profiles.
    if (group && list) {
        const std::uint16_t n = std::uint16_t(ZP5_getItemCount(group, kItemProfileGroup));
        for (std::uint16_t i = 0; i < n; ++i) {
            ZP5_Item* entry = childOf(list, kItemProfileGroup, i);
            if (!entry)
                continue;
            const korr::String profileName = utf8Value(entry, kValueName);
            // An unknown name only adds a message and the load goes on, so profiles_ may hold
            // fewer entries than the store.
            const std::int32_t index = profileIndex(*vdf, profileName);
            if (index == kUnknownProfile)
                messages_->push_back(
                    korr::String(korr::translate("\"%1\" Profile does not appear to exist"))
                        .arg(profileName));
            else
                profiles_.push_back(index);
        }
    }

    // Written last, once the sizes of all blocks have passed. A region without a block keeps what
    // the new calibration already holds.
    for (const auto& [t, bytes] : blocks)
        cal->writeRegionBlock(t, bytes.data(), bytes.size());
    path_ = path;
    return true;
}

Vdf* ProfileSpace::vdf() const
{
    // Prefers the definition the live calibration reports. definition_ answers once that
    // calibration is gone, and is null before a load and after clear().
    if (auto cal = calibration_.lock())
        return cal->vdf();
    return definition_.get();
}

std::uint32_t ProfileSpace::changeCount() const
{
    // The locked pointer keeps the calibration alive for the length of the call, here and in the
    // methods below. A result of 0 can also mean that there is no calibration.
    auto cal = calibration_.lock();
    return cal ? cal->changeCount() : 0;
}

bool ProfileSpace::readBytes(const EcuDataRef& ref, std::uint8_t* data, std::uint8_t* states) const
{
    // Without a calibration the result is false and neither buffer is touched, so callers must
    // test it before they use the bytes.
    auto cal = calibration_.lock();
    return cal && cal->readBytes(ref, data, states);
}

bool ProfileSpace::writeBytes(const EcuDataRef& ref, const std::uint8_t* data, std::uint8_t state,
                              std::uint8_t option)
{
    auto cal = calibration_.lock();
    return cal && cal->writeBytes(ref, data, state, option);
}

std::optional<korr::String> ProfileSpace::systemConstant(const korr::String& name) const
{
    auto cal = calibration_.lock();
    // An empty optional can mean a missing calibration as well as a name the calibration does not
    // know.
    return cal ? cal->systemConstant(name) : std::nullopt;
}

bool ProfileSpace::logMapCell(const LogMap& logMap, int row, int column, float& value,
                              float& weight, std::uint8_t* state) const
{
    // On false from a missing calibration, value, weight and state keep what the caller put there.
    auto cal = calibration_.lock();
    return cal && cal->logMapCell(logMap, row, column, value, weight, state);
}

bool ProfileSpace::setLogMapCell(const LogMap& logMap, int row, int column, float value,
                                 float weight, std::uint8_t state)
{
    auto cal = calibration_.lock();
    return cal && cal->setLogMapCell(logMap, row, column, value, weight, state);
}

std::size_t ProfileSpace::regionBlockSize(int index) const
{
    auto cal = calibration_.lock();
    return cal ? cal->regionBlockSize(index) : 0;
}

bool ProfileSpace::writeRegionBlock(int index, const std::uint8_t* data, std::size_t size)
{
    // Passes the block on without a size check of its own; the comparison with regionBlockSize()
    // in loadFrom() covers only blocks that come from a store.
    auto cal = calibration_.lock();
    return cal && cal->writeRegionBlock(index, data, size);
}

korr::String ProfileSpace::getCalDataHash() const
{
    auto cal = calibration_.lock();
    return cal ? cal->getCalDataHash() : korr::String();
}

std::uint64_t ProfileSpace::dataSize() const
{
    auto cal = calibration_.lock();
    return cal ? cal->dataSize() : 0;
}

} // namespace vellora
