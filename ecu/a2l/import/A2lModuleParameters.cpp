#include "ecu/a2l/import/A2lModuleParameters.h"

#include "ecu/a2l/Keywords.h"
#include "ecu/a2l/import/IfDataReaders.h"
#include "ecu/a2l/import/XcpTransportReaders.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace vellora {
namespace {

template <class T>
struct SegmentWord
{
    std::string_view text;
    T value;
};

// The value of the identifier item in a table; none for another item or
// word.
template <class T>
std::optional<T> segmentWord(const A2L::Dynamic::Impl* item,
                             std::initializer_list<SegmentWord<T>> table)
{
    const A2L::Identifier* id = A2L::asIdentifier(item);
    if (!id)
        return std::nullopt;
    for (const SegmentWord<T>& word : table)
        if (id->value() == word.text)
            return word.value;
    return std::nullopt;
}

std::int32_t regionKindOf(std::string_view memoryType)
{
    if (memoryType == "FLASH")
        return 4;
    if (memoryType == "RAM")
        return 5;
    if (memoryType == "EEPROM")
        return 6;
    if (memoryType == "EPROM")
        return 7;
    if (memoryType == "REGISTER")
        return 8;
    if (memoryType == "NOT_IN_ECU")
        return 10;
    return 9;
}

void readPage(const A2L::DynamicBlock& page, XcpPageInfo& info)
{
    using A = XcpPageAccess;
    A2L::itemU8(page.item(0), info.pageNumber);
    if (auto v = segmentWord<A>(page.item(1), {{"ECU_ACCESS_NOT_ALLOWED", A::NotAllowed},
                                               {"ECU_ACCESS_WITHOUT_XCP_ONLY", A::WithoutXcpOnly},
                                               {"ECU_ACCESS_WITH_XCP_ONLY", A::WithXcpOnly},
                                               {"ECU_ACCESS_DONT_CARE", A::DontCare}}))
        info.ecuAccess = *v;
    if (auto v =
            segmentWord<A>(page.item(2), {{"XCP_READ_ACCESS_NOT_ALLOWED", A::NotAllowed},
                                          {"XCP_READ_ACCESS_WITHOUT_XCP_ONLY", A::WithoutXcpOnly},
                                          {"XCP_READ_ACCESS_WITH_XCP_ONLY", A::WithXcpOnly},
                                          {"XCP_READ_ACCESS_DONT_CARE", A::DontCare}}))
        info.xcpReadAccess = *v;
    if (auto v =
            segmentWord<A>(page.item(3), {{"XCP_WRITE_ACCESS_NOT_ALLOWED", A::NotAllowed},
                                          {"XCP_WRITE_ACCESS_WITHOUT_XCP_ONLY", A::WithoutXcpOnly},
                                          {"XCP_WRITE_ACCESS_WITH_XCP_ONLY", A::WithXcpOnly},
                                          {"XCP_WRITE_ACCESS_DONT_CARE", A::DontCare}}))
        info.xcpWriteAccess = *v;
    A2L::itemI32(A2L::findItem(page, "INIT_SEGMENT"), info.initSegment);
}

void readSegment(const A2L::DynamicBlock& segment, XcpSegmentInfo& info)
{
    using C = XcpChecksumType;
    A2L::itemU8(segment.item(0), info.segmentNumber);
    A2L::itemU8(segment.item(1), info.pageCount);
    A2L::itemU8(segment.item(2), info.addressExtension);
    A2L::itemU8(segment.item(3), info.compressionMethod);
    A2L::itemU8(segment.item(4), info.encryptionMethod);
    if (const A2L::DynamicBlock* checksum = segment.findBlock("CHECKSUM"))
        if (auto v = segmentWord<C>(checksum->item(0), {{"XCP_ADD_11", C::Add11},
                                                        {"XCP_ADD_12", C::Add12},
                                                        {"XCP_ADD_14", C::Add14},
                                                        {"XCP_ADD_22", C::Add22},
                                                        {"XCP_ADD_24", C::Add24},
                                                        {"XCP_ADD_44", C::Add44},
                                                        {"XCP_CRC_16", C::Crc16},
                                                        {"XCP_CRC_16_CITT", C::Crc16Ccitt},
                                                        {"XCP_CRC_32", C::Crc32},
                                                        {"XCP_USER_DEFINED", C::UserDefined}}))
            info.checksumType = *v;
    if (const A2L::DynamicBlock* mapping = segment.findBlock("ADDRESS_MAPPING")) {
        A2L::itemU32(mapping->item(0), info.mappingSource);
        A2L::itemU32(mapping->item(1), info.mappingDestination);
        A2L::itemU32(mapping->item(2), info.mappingLength);
    }
    A2L::BlockIterator pages{&segment, -1, "PAGE"};
    while (const A2L::DynamicBlock* page = A2L::nextBlock(pages)) {
        XcpPageInfo pageInfo;
        readPage(*page, pageInfo);
        info.pages.push_back(pageInfo);
    }
}

} // namespace

A2lModuleParameters::A2lModuleParameters(Vdf& definition, Settings settings)
    : definition_(definition), settings_(std::move(settings))
{}

void A2lModuleParameters::readXcpIfData(const A2L::MODULE& xcpModule)
{
    for (const A2L::IF_DATA& ifData : xcpModule.IF_DATA) {
        if (ifData.name() != "XCP")
            continue;
        if (const A2L::DynamicBlock* protocol = ifData.content.findBlock("PROTOCOL_LAYER")) {
            std::array<std::uint32_t, 7> timeouts;
            timeouts.fill(500);
            for (std::size_t i = 0; i < timeouts.size(); ++i)
                A2L::itemU32(protocol->item(i + 1), timeouts[i]);
            definition_.xcp.timeouts = timeouts;
            readSeedAndKey(*protocol);
        }
        // The definition keeps each record twice: as read, and as the fixed
        // image its files store and the XCP master reads (the CAN image
        // carries the flag that pads frames to 8 bytes).
        A2L::XcpCanSettings can;
        if (A2L::readCan(can, ifData)) {
            definition_.xcp.can = can.toImage();
            definition_.xcpSettings.can = std::make_shared<const A2L::XcpCanSettings>(can);
        }
        A2L::XcpEthernetSettings tcp;
        if (A2L::readTcp(tcp, ifData)) {
            definition_.xcp.tcp = tcp.toImage();
            definition_.xcpSettings.tcp = std::make_shared<const A2L::XcpEthernetSettings>(tcp);
        }
        A2L::XcpEthernetSettings udp;
        if (A2L::readUdp(udp, ifData)) {
            definition_.xcp.udp = udp.toImage();
            definition_.xcpSettings.udp = std::make_shared<const A2L::XcpEthernetSettings>(udp);
        }
    }
}

void A2lModuleParameters::readSeedAndKey(const A2L::DynamicBlock& protocolLayer)
{
    std::vector<korr::String> names;
    const auto& items = protocolLayer.items;
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        const A2L::Identifier* id = items[i]->as<A2L::Identifier>();
        if (!id || id->value() != "SEED_AND_KEY_EXTERNAL_FUNCTION")
            continue;
        if (const A2L::String* name = items[i + 1]->as<A2L::String>())
            names.push_back(korr::String::fromUtf8(std::string(name->value())));
    }
    if (names.empty())
        return;
    // The XCP master loads them when it first unlocks a resource.
    definition_.xcpSettings.seedAndKeyLibraries = std::move(names);
    definition_.xcpSettings.seedAndKeyFolder = settings_.seedAndKeyFolder;
}

void A2lModuleParameters::readModPar(const A2L::MODULE& parModule)
{
    const A2L::MOD_PAR* modPar = parModule.MOD_PAR.object();
    if (!modPar)
        return;
    if (const A2L::ECU_CALIBRATION_OFFSET* offset = modPar->ECU_CALIBRATION_OFFSET.object())
        definition_.setCalibrationOffset(offset->Offset.value);
    for (const A2L::MEMORY_SEGMENT& segment : modPar->MEMORY_SEGMENT)
        importMemorySegment(segment);
    for (const A2L::SYSTEM_CONSTANT& constant : modPar->SYSTEM_CONSTANT) {
        std::vector<korr::String>& list = definition_.stringList(korr::String("SYSTEM_CONSTANTS"));
        const korr::String name = korr::String::fromUtf8(std::string(constant.Name.value()));
        const korr::String value = korr::String::fromUtf8(std::string(constant.Value.value()));
        bool replaced = false;
        for (std::size_t i = 1; i + 1 < list.size(); i += 2)
            if (list[i] == name) {
                list[i + 1] = value;
                replaced = true;
                break;
            }
        if (!replaced) {
            list.push_back(name);
            list.push_back(value);
        }
    }
}

void A2lModuleParameters::importMemorySegment(const A2L::MEMORY_SEGMENT& segment)
{
    if (!settings_.importMemorySegments)
        return;
    Region* region = definition_.createRegion();
    region->setKind(regionKindOf(segment.MemoryType.name()));
    const std::string_view program = segment.PrgType.name();
    bool inCalibration = program == "DATA" || program == "CALIBRATION_VARIABLES";
    if (settings_.excludedSegments.count(std::string(segment.Name.value())))
        inCalibration = false;
    region->setPresent(inCalibration);
    region->setLayoutKind(3);

    XcpSegmentInfo info;
    for (const A2L::IF_DATA& ifData : segment.IF_DATA) {
        if (ifData.name() != "XCP")
            continue;
        if (const A2L::DynamicBlock* block = ifData.content.findBlock("SEGMENT"))
            readSegment(*block, info);
    }
    region->setXcpSegment(info);
    region->setName(korr::String::fromUtf8(std::string(segment.Name.value())));
    region->setDescription(korr::String::fromUtf8(std::string(segment.LongIdentifier.value())));
    region->setRange(segment.Address.value, segment.Size.value);
    region->setAddressExtension(info.addressExtension);
}

} // namespace vellora
