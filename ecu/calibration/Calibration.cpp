#include "ecu/calibration/Calibration.h"

#include "core/foundation/base/Exception.h"
#include "core/runtime/files/ReplacingFile.h"
#include "ecu/calibration/CalibrationCapture.h"
#include "ecu/calibration/CalibrationFile.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuDefExtension.h"
#include "ecu/objects/ExtensionFileSource.h"
#include "ecu/objects/RuntimeFunction.h"
#include "platform/zephrin5/Zephrin5.h"

#include <algorithm>
#include <cstring>

namespace vellora {

using namespace calfile;

namespace calibration_store {

// One reference on a new, empty store session.
class NewStore
{
public:
    NewStore() : session_(ZP5_newSession())
    {
        if (!session_)
            throw korr::Exception(korr::String("Failed to create session"));
        ZP5_addRefCount(session_);
    }
    ~NewStore() { ZP5_remRefCount(session_); }
    NewStore(const NewStore&) = delete;
    NewStore& operator=(const NewStore&) = delete;
    ZP5_Session* session() const { return session_; }
    ZP5_Item* root() const { return ZP5_getRoot(session_); }

private:
    ZP5_Session* session_;
};

ZP5_Item* appendChild(ZP5_Item* parent, std::uint16_t tid)
{
    ZP5_appendItems(parent, tid, 1);
    return ZP5_getItem(parent, tid, ZP5_getItemCount(parent, tid) - 1);
}

void setText(ZP5_Item* item, std::uint16_t vid, const korr::String& text)
{
    const std::u16string units = text.toUtf16();
    ZP5_setUtf16(item, vid, units.c_str());
}

void setUInt32(ZP5_Item* item, std::uint16_t vid, std::uint32_t value)
{
    const std::uint8_t bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8),
                                   std::uint8_t(value >> 16), std::uint8_t(value >> 24)};
    ZP5_setValue(item, vid, bytes, 4);
}

void setData(ZP5_Item* item, const void* data, std::size_t size)
{
    setUInt32(item, VID_DATA_SIZE, std::uint32_t(size));
    ZP5_setValue(item, VID_DATA, data, size);
}

} // namespace calibration_store

using namespace calibration_store;

Calibration::Calibration(const Vdf& definition) : vdf_(std::make_unique<Vdf>(definition))
{
    for (int i = 0; i < vdf_->regionCount(); ++i) {
        const Region* region = vdf_->regionAt(i);
        if (!region || !region->isPresent() || !isDataRegionType(region->kind()))
            continue;
        Block block;
        block.region = i;
        block.start = region->start();
        block.page = region->addressExtension();
        block.data.assign(region->size(), 0);
        block.states.assign(region->size(), 0);
        blocks_.push_back(std::move(block));
    }
    vdf_->attachCalibration(this);
}

Calibration::~Calibration()
{
    runtimeFunctions_.reset();
    if (vdf_)
        vdf_->attachCalibration(nullptr);
}

bool Calibration::isDataRegionType(std::int32_t kind)
{
    return kind >= 0 && kind <= 7 && kind != 5;
}

const Calibration::Block* Calibration::blockFor(const EcuDataRef& ref) const
{
    for (const Block& block : blocks_) {
        if (block.page != ref.page || ref.address < block.start)
            continue;
        const std::uint64_t offset = std::uint64_t(ref.address) - block.start;
        if (offset + ref.size <= block.data.size())
            return &block;
    }
    return nullptr;
}

bool Calibration::readBytes(const EcuDataRef& ref, std::uint8_t* data, std::uint8_t* states) const
{
    const Block* block = blockFor(ref);
    if (!block)
        return false;
    const std::size_t offset = ref.address - block->start;
    std::memcpy(data, block->data.data() + offset, ref.size);
    if (states)
        std::memcpy(states, block->states.data() + offset, ref.size);
    return true;
}

bool Calibration::writeBytes(const EcuDataRef& ref, const std::uint8_t* data, std::uint8_t state,
                             std::uint8_t option)
{
    auto* block = const_cast<Block*>(blockFor(ref));
    if (!block)
        return false;
    const std::size_t offset = ref.address - block->start;
    std::memcpy(block->data.data() + offset, data, ref.size);
    std::fill_n(block->states.begin() + std::ptrdiff_t(offset), ref.size, state);
    ++changeCount_;
    valuesChanged(std::vector<ChangeDetail>{{ref.address, ref.size, ref.page}});
    return true;
}

std::size_t Calibration::regionBlockSize(int index) const
{
    for (const Block& block : blocks_)
        if (block.region == index)
            return block.data.size();
    return 0;
}

bool Calibration::writeRegionBlock(int index, const std::uint8_t* data, std::size_t size)
{
    for (Block& block : blocks_) {
        if (block.region != index)
            continue;
        if (size > block.data.size())
            return false;
        std::memcpy(block.data.data(), data, size);
        ++changeCount_;
        valuesChanged(std::vector<ChangeDetail>{{block.start, std::uint32_t(size), block.page}});
        return true;
    }
    return false;
}

std::uint64_t Calibration::dataSize() const
{
    std::uint64_t total = 0;
    for (const Block& block : blocks_)
        total += block.data.size();
    return total;
}

std::vector<std::uint8_t> Calibration::saveToBuffer() const
{
    NewStore store;
    ZP5_Item* root = store.root();
    setText(root, VID_FILE_KIND, korr::String(aspect_ ? "aspect" : "cal"));

    ZP5_Item* identity = appendChild(root, TID_IDENTITY);
    const std::string json = vdf_->identity().empty() ? std::string() : vdf_->identity().toJson();
    ZP5_setUtf8(identity, VID_TEXT, json.c_str());
    std::string name = vdf_->name().toUtf8().substr(0, 8);
    ZP5_setUtf8(identity, VID_NAME, name.c_str());
    std::string version = vdf_->version().toUtf8().substr(0, 5);
    version.resize(5, '\0');
    ZP5_setValue(identity, VID_VERSION, version.data(), 5);

    if (aspect_) {
        ZP5_Item* groups = appendChild(root, TID_ASPECT);
        for (std::uint16_t group : {CalibrationAspect::kOptionGroup, CalibrationAspect::kTableGroup,
                                    CalibrationAspect::kMapGroup})
            for (const korr::String& itemName : aspect_->groupNames(group))
                setText(appendChild(groups, group), CalibrationAspect::kNameKey, itemName);
    }
    for (const Block& block : blocks_) {
        const Region* region = vdf_->regionAt(block.region);
        ZP5_Item* item = appendChild(root, TID_REGION);
        setText(item, VID_NAME, region ? region->name() : korr::String());
        setUInt32(item, VID_ADDRESS, block.start);
        setUInt32(item, VID_ADDRESS_EXT, block.page);
        setUInt32(item, VID_SIZE, std::uint32_t(block.data.size()));
        setData(appendChild(item, TID_DATA), block.data.data(), block.data.size());
        std::vector<std::uint8_t> masked = block.states;
        for (std::uint8_t& s : masked)
            s &= 0x1F;
        setData(appendChild(item, TID_STATE), masked.data(), masked.size());
        setData(appendChild(item, TID_STATE_FULL), block.states.data(), block.states.size());
    }
    if (!notes_.empty()) {
        ZP5_Item* notes = appendChild(root, TID_NOTES);
        const std::uint8_t utf8 = 1;
        ZP5_setValue(notes, VID_NOTES_UTF8, &utf8, 1);
        const std::string text = notes_.toUtf8();
        setData(notes, text.c_str(), text.size() + 1);
    }
    if (!layout_.empty()) {
        // The layout travels as the aspect text.
        const std::string text = layout_.toUtf8();
        setData(appendChild(root, 139), text.data(), text.size());
    }

    const std::uint64_t size = ZP5_saveSize(store.session());
    std::vector<std::uint8_t> image(std::size_t(size), 0);
    ZP5_IoOptions options{};
    options.flags = ZP5_IO_MEMORY;
    options.buffer = image.data();
    options.size = image.size();
    if (size == 0 || ZP5_save(store.session(), &options) != ZP5_OK)
        throw korr::Exception(korr::String(ZP5_lastErrorString(store.session())));
    return image;
}

void Calibration::save(const korr::String& path, korr::parsers::Reporter* reporter)
{
    const std::vector<std::uint8_t> image = saveToBuffer();
    korr::ReplacingFileStream out;
    out.openFor(path, korr::TFileStream::ModeCreate);
    out.write(image.data(), std::uint32_t(image.size()));
    out.commit();
}

bool Calibration::load(CalibrationFile& file, korr::parsers::Reporter* reporter)
{
    ZP5_Item* root = file.root();
    if (!root)
        return false;
    if (aspect_) {
        ZP5_Item* groups = CalibrationFile::itemAt(root, TID_ASPECT, 0);
        if (groups && !ZP5_isItemDetached(groups))
            for (std::uint16_t group :
                 {CalibrationAspect::kOptionGroup, CalibrationAspect::kTableGroup,
                  CalibrationAspect::kMapGroup}) {
                const std::uint32_t n = CalibrationFile::itemCount(groups, group);
                for (std::uint32_t i = 0; i < n; ++i)
                    aspect_->addGroupItem(group, CalibrationFile::utf16Value(
                                                     CalibrationFile::itemAt(groups, group, i),
                                                     CalibrationAspect::kNameKey));
            }
    }
    // Regions by address: the overlap of each file range with each block.
    const std::uint32_t regions = CalibrationFile::itemCount(root, TID_REGION);
    for (std::uint32_t i = 0; i < regions; ++i) {
        ZP5_Item* item = CalibrationFile::itemAt(root, TID_REGION, i);
        if (!item || ZP5_isItemDetached(item))
            continue;
        const std::uint32_t start = CalibrationFile::uint32Value(item, VID_ADDRESS, 0);
        const std::uint16_t page =
            std::uint16_t(CalibrationFile::uint32Value(item, VID_ADDRESS_EXT, 0));
        const std::vector<std::uint8_t> data =
            CalibrationFile::dataBlock(CalibrationFile::itemAt(item, TID_DATA, 0));
        ZP5_Item* stateItem = CalibrationFile::itemAt(item, TID_STATE_FULL, 0);
        if (!stateItem || ZP5_isItemDetached(stateItem))
            stateItem = CalibrationFile::itemAt(item, TID_STATE, 0);
        const std::vector<std::uint8_t> states = CalibrationFile::dataBlock(stateItem);
        const std::uint64_t fileEnd = std::uint64_t(start) + data.size();
        for (Block& block : blocks_) {
            if (block.page != page)
                continue;
            const std::uint64_t blockEnd = std::uint64_t(block.start) + block.data.size();
            const std::uint64_t from = std::max<std::uint64_t>(start, block.start);
            const std::uint64_t to = std::min(fileEnd, blockEnd);
            if (from >= to)
                continue;
            std::memcpy(block.data.data() + (from - block.start), data.data() + (from - start),
                        std::size_t(to - from));
            if (states.size() >= to - start)
                std::memcpy(block.states.data() + (from - block.start),
                            states.data() + (from - start), std::size_t(to - from));
        }
    }
    if (ZP5_Item* notes = CalibrationFile::itemAt(root, TID_NOTES, 0);
        notes && !ZP5_isItemDetached(notes)) {
        std::vector<std::uint8_t> text = CalibrationFile::dataBlock(notes);
        if (const auto nul = std::find(text.begin(), text.end(), 0); nul != text.end())
            text.erase(nul, text.end());
        notes_ = korr::String::fromUtf8(text);
    }
    if (ZP5_Item* layout = CalibrationFile::itemAt(root, 139, 0);
        layout && !ZP5_isItemDetached(layout))
        layout_ = korr::String::fromUtf8(CalibrationFile::dataBlock(layout));
    ++changeCount_;
    valuesChanged(std::vector<ChangeDetail>{});
    return true;
}

void Calibration::rebuildExtension()
{
    auto extension = EcuDefExtension::create();
    const auto parse = [&](const std::vector<std::shared_ptr<const ExtensionFileSource>>& sources) {
        for (const auto& source : sources) {
            if (!source)
                continue;
            try {
                extension->parseText(source->sourceName(), source->content);
            } catch (const korr::Exception& error) {
                extension->messages().report({korr::parsers::ErrorCode::Internal,
                                              {source->sourceName().toUtf8()},
                                              korr::String(error.message()).toUtf8()});
            }
        }
    };
    parse(vdf_->extensionSources());
    parse(extensionSources_);
    // The old functions go first: they enable again what they disabled,
    // before the new ones decide.
    runtimeFunctions_.reset();
    extension_ = std::move(extension);
    runtimeFunctions_ =
        std::make_unique<RuntimeFunctions>(*extension_, *this, extension_->messages());
    runtimeFunctions_->update();
    definitionChanged();
}

std::optional<korr::String> Calibration::systemConstant(const korr::String& name) const
{
    if (extension_) {
        const std::string key = name.toUtf8();
        const auto& constants = extension_->systemConstants();
        for (auto it = constants.rbegin(); it != constants.rend(); ++it)
            if ((*it)->id == key)
                return korr::String::fromUtf8((*it)->value);
    }
    if (const std::vector<korr::String>* row = vdf_->findSystemConstant(name))
        return row->size() > 1 ? (*row)[1] : korr::String();
    return std::nullopt;
}

} // namespace vellora
