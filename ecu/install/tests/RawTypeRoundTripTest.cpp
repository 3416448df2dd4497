// The raw type of value objects through a definition file of every version,
// installed into the store and loaded back from it: float and double come
// from the floating-point raw flag (stored from V3.30), integers from the
// element size and sign; the floating-point flag of the scaling changes how
// scaled values show, never the raw type.
#include "ecu/install/EcuInstallHandler.h"

#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/VdfVersion.h"
#include "ecu/values/DataTypes.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vellora::ComType;
using vellora::EcuObject;
using vellora::Var;
namespace VarType = vellora::VarType;

// One value object of the definition.
struct ObjectCase
{
    bool map; // else a parameter
    std::uint32_t size;
    bool isSigned;
    bool scaledFloating; // the scaling's floating-point flag
    bool rawFloating;    // the floating-point raw flag
    std::string name() const
    {
        return std::string(map ? "m" : "p") + std::to_string(size) + (isSigned ? "i" : "u") +
               (scaledFloating ? "F" : "") + (rawFloating ? "R" : "");
    }
    // The Var type code of the object as it is built: an IEEE type only
    // where the raw flag has one of the element size.
    std::uint32_t builtCode() const
    {
        if (rawFloating && size == 4)
            return VarType::Float;
        if (rawFloating && size == 8)
            return VarType::Double;
        return (isSigned ? VarType::SignedBit : 0) | size;
    }
};

std::vector<ObjectCase> objectCases()
{
    std::vector<ObjectCase> cases;
    for (bool map : {false, true})
        for (std::uint32_t size : {1u, 2u, 4u, 8u})
            for (bool isSigned : {false, true})
                for (bool scaled : {false, true})
                    for (bool raw : {false, true})
                        cases.push_back({map, size, isSigned, scaled, raw});
    return cases;
}

const vellora::EcuIdentity kIdentity = vellora::EcuIdentity::legacy("RAWTYPES", "1.00");

// Each object as the A2L import makes it: data type, sign and raw flag from
// the element type, scale 0.5, the scaling's flag for fractional values.
std::unique_ptr<vellora::Vdf> makeDefinition()
{
    auto vdf = std::make_unique<vellora::Vdf>();
    vdf->setName(korr::String("RAWTYPES"));
    vdf->setIdentity(kIdentity);
    std::uint32_t address = 0x4000;
    for (const ObjectCase& c : objectCases()) {
        ComType* object = c.map ? static_cast<ComType*>(vdf->createMap())
                                : static_cast<ComType*>(vdf->createParameter());
        object->setName(korr::String::fromUtf8(c.name()));
        object->setAddress(address, c.size);
        address += 16;
        object->setDataType(vellora::storageTypeCode(c.builtCode(), false));
        object->setFlag(EcuObject::kSigned, c.isSigned);
        object->setFlag(EcuObject::kFloatingRaw, c.rawFloating);
        object->setScale(Var::ofDouble(0.5));
        object->setFloatingPoint(c.scaledFloating);
    }
    return vdf;
}

struct FileVersion
{
    std::string name;
    std::int32_t id;
    bool fixedLayout;
};

std::vector<FileVersion> fileVersions()
{
    std::vector<FileVersion> versions;
    for (std::int32_t id = 0; id >= 0; id = vellora::nextVdfVersionId(id))
        versions.push_back({"V" + vellora::vdfVersionNumber(id), id, false});
    versions.push_back({"V3.06 fixed layout", 7, true});
    return versions;
}

TEST(RawTypeRoundTrip, EveryVersionKeepsTheRawTypeOfEveryElementSize)
{
    korr::testing::TempDir dir;
    vellora::EcuInstallHandler store(korr::testing::pathText(dir / "store"));
    const std::unique_ptr<vellora::Vdf> original = makeDefinition();
    const std::vector<FileVersion> versions = fileVersions();
    ASSERT_EQ(versions.size(), 36u);
    for (const FileVersion& version : versions) {
        SCOPED_TRACE(version.name);
        const korr::String file =
            korr::testing::pathText(dir / ("rawtypes_" + std::to_string(version.id) +
                                           (version.fixedLayout ? "_fixed" : "") + ".vdf"));
        if (version.fixedLayout)
            vellora::saveVdfFixedLayoutFile(*original, file);
        else
            vellora::saveVdfFile(*original, file, version.id);
        // Each version's file replaces the one before: the same ECU.
        vellora::installEcuFromPath(store, file);
        const std::shared_ptr<vellora::Vdf> loaded = store.loadDefinition({kIdentity});
        ASSERT_TRUE(loaded);
        ASSERT_EQ(loaded->filePath(), store.installations().front().fullInstallPath(store));

        // Floating-point raw values are stored from V3.30; before, and in
        // the fixed layout, raw values are integers.
        const bool rawFlagStored = !version.fixedLayout && version.id > vellora::vdfversion::v3(29);
        for (const ObjectCase& c : objectCases()) {
            SCOPED_TRACE(c.name());
            const korr::String name = korr::String::fromUtf8(c.name());
            ComType* object = c.map ? static_cast<ComType*>(loaded->findMap(name))
                                    : static_cast<ComType*>(loaded->findParameter(name));
            ASSERT_NE(object, nullptr);
            const bool rawFloating = c.rawFloating && rawFlagStored;
            ObjectCase expected = c;
            expected.rawFloating = rawFloating;
            const std::uint32_t code = expected.builtCode();
            EXPECT_EQ(object->elementSize(), c.size);
            EXPECT_EQ(object->rawType(), code);
            EXPECT_EQ(object->dataType(), vellora::storageTypeCode(code, false));
            EXPECT_EQ(object->floatingPointFlag(), c.scaledFloating);
            EXPECT_EQ(bool(object->flags() & EcuObject::kFloatingRaw), rawFloating);
            EXPECT_EQ(object->isSigned(), c.isSigned);
            // The extremes of the raw type, scaled by 0.5 (with fractions
            // where the scaling's flag shows them).
            if (c.scaledFloating && !(code & VarType::FloatingBit)) {
                Var minimum, maximum;
                object->realRange(minimum, maximum, 1, nullptr);
                EXPECT_DOUBLE_EQ(maximum.toDouble(), Var::typeMaximum(code).toDouble() * 0.5);
                EXPECT_DOUBLE_EQ(minimum.toDouble(), Var::typeMinimum(code).toDouble() * 0.5);
            }
        }
    }
    korr::testing::pumpEvents();
}

} // namespace
