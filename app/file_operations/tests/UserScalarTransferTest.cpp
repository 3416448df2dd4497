// Moving the destination's user scalars onto a comparison's source: onto a
// definition of the source's own only, with the copies' references renamed
// into the source's definition.
#include "app/file_operations/UserScalarTransfer.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace txcore {
namespace user_scalar_transfer_test {

using vellora::UserScalar;
using vellora::Var;

// A definition "US" 1: an option "gain", a parameter "load" and a map
// "fuel", its own calibration attached.
struct Side
{
    explicit Side(bool extraOptionFirst = false)
    {
        vdf.setName("US");
        vdf.setVersion("1");
        if (extraOptionFirst)
            vdf.createOption()->setName("spare");
        gain = vdf.createOption();
        gain->setName("gain");
        gain->setDataType(11);
        gain->setAddress(0x10, 1);
        load = vdf.createParameter();
        load->setName("load");
        load->setDataType(11);
        load->setAddress(0x20, 1);
        fuel = vdf.createMap();
        fuel->setName("fuel");
        fuel->setDataType(11);
        fuel->setAddress(0x100, 1);
        fuel->axisObject(0).setCount(2);
        fuel->axisObject(1).setCount(2);
        vdf.attachCalibration(&cal);
    }
    UserScalar* scalar(const char* name, double m)
    {
        UserScalar* s = vdf.createUserScalar();
        s->setName(name);
        s->setM(Var::ofDouble(m));
        s->setC(Var::ofDouble(0.0));
        s->setScaled(true);
        return s;
    }
    std::vector<std::string> scalarNames() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < vdf.userScalarCount(); ++i)
            out.push_back(vdf.userScalarAt(i)->name().toStdString());
        return out;
    }

    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x1000, &vdf};
    vellora::Option* gain = nullptr;
    vellora::Parameter* load = nullptr;
    vellora::Map* fuel = nullptr;
};

std::string scalarOf(vellora::MetaObject& object)
{
    const UserScalar* s = object.scalingSource();
    return s ? s->name().toStdString() : std::string();
}

TEST(UserScalarTransferTest, AnOwnDefinitionTakesCopiesOfTheDestinationsScalars)
{
    Side destination;
    UserScalar* scaled = destination.scalar("Scaled", 0.5);
    destination.load->setUserScalarIndex(scaled->vdfIndex());
    destination.fuel->setUserScalarIndex(scaled->vdfIndex());
    Side source;
    UserScalar* own = source.scalar("Own", 2.0);
    source.load->setUserScalarIndex(own->vdfIndex());
    ASSERT_TRUE(ownsDefinitionAlone(source.cal, destination.cal));

    EXPECT_EQ(transferUserScalars(destination.cal, source.cal), 2);
    // The source's own scalar is gone; both objects carry one copy.
    EXPECT_EQ(source.scalarNames(), std::vector<std::string>{"Scaled"});
    EXPECT_EQ(source.load->scalingSource(), source.fuel->scalingSource());
    EXPECT_EQ(scalarOf(*source.load), "Scaled");
    EXPECT_EQ(scalarOf(*source.fuel), "Scaled");
    EXPECT_DOUBLE_EQ(source.load->scalingSource()->m().toDouble(), 0.5);
    EXPECT_EQ(source.load->scalingSource()->vdf(), &source.vdf);
    EXPECT_EQ(scalarOf(*source.gain), "");

    // Again (each refresh transfers): the copy still alike is kept, and a
    // changed one replaced, never piled up.
    const UserScalar* copy = source.load->scalingSource();
    EXPECT_EQ(transferUserScalars(destination.cal, source.cal), 2);
    EXPECT_EQ(source.scalarNames(), std::vector<std::string>{"Scaled"});
    EXPECT_EQ(source.load->scalingSource(), copy);
    scaled->setM(Var::ofDouble(0.25));
    EXPECT_EQ(transferUserScalars(destination.cal, source.cal), 2);
    EXPECT_EQ(source.scalarNames(), std::vector<std::string>{"Scaled"});
    EXPECT_DOUBLE_EQ(source.fuel->scalingSource()->m().toDouble(), 0.25);
    // The destination is as it was.
    EXPECT_EQ(destination.scalarNames(), std::vector<std::string>{"Scaled"});
    EXPECT_EQ(destination.load->scalingSource(), scaled);
}

// A definition that another calibration uses is never changed.
TEST(UserScalarTransferTest, ADefinitionAnotherCalibrationUsesStaysAsItIs)
{
    struct Case
    {
        const char* name;
        bool sameDefinition; // else the source's definition is attached elsewhere
    };
    for (const Case& c : {Case{"both sides on one definition", true},
                          Case{"definition of another calibration", false}}) {
        SCOPED_TRACE(c.name);
        Side destination;
        UserScalar* scaled = destination.scalar("Scaled", 0.5);
        destination.load->setUserScalarIndex(scaled->vdfIndex());
        Side shared;
        UserScalar* own = shared.scalar("Own", 2.0);
        shared.load->setUserScalarIndex(own->vdfIndex());
        vellora::Vdf& sourceVdf = c.sameDefinition ? destination.vdf : shared.vdf;
        // A second calibration over that definition, which stays attached
        // to its first.
        vellora::test::MemoryCalibration source(0, 0x1000, &sourceVdf);
        EXPECT_FALSE(ownsDefinitionAlone(source, destination.cal));
        const std::vector<std::string> before =
            c.sameDefinition ? destination.scalarNames() : shared.scalarNames();

        EXPECT_EQ(transferUserScalars(destination.cal, source), 0);
        EXPECT_EQ(c.sameDefinition ? destination.scalarNames() : shared.scalarNames(), before);
        EXPECT_EQ(scalarOf(*destination.load), "Scaled");
        EXPECT_EQ(scalarOf(*shared.load), "Own");
    }
}

// The copy's option and parent references name the same objects by name in
// the source's definition, whose indexes differ.
TEST(UserScalarTransferTest, ACopysReferencesNameTheSourcesObjects)
{
    Side destination;
    UserScalar* base = destination.scalar("Base", 1.0);
    UserScalar* scaled = destination.scalar("Scaled", 0.5);
    scaled->setParent(base->vdfIndex());
    scaled->setScaleOption(0); // "gain", the first value object
    destination.load->setUserScalarIndex(scaled->vdfIndex());
    Side source(true); // "spare" first: "gain" is the second value object
    UserScalar* other = source.scalar("Other", 3.0);
    UserScalar* sourceBase = source.scalar("Base", 1.0);
    (void)other;
    (void)sourceBase;

    ASSERT_EQ(transferUserScalars(destination.cal, source.cal), 1);
    const UserScalar* copy = source.load->scalingSource();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->scaleOptionObject(), nullptr);
    EXPECT_EQ(copy->scaleOptionObject()->name().toStdString(), "gain");
    ASSERT_NE(copy->parentUserScalar(), nullptr);
    EXPECT_EQ(copy->parentUserScalar()->name().toStdString(), "Base");
    EXPECT_EQ(copy->parentUserScalar()->vdf(), &source.vdf);

    // A name the source's definition lacks refers to nothing.
    Side bare;
    destination.load->scalingSource()->setScaleOption(-1);
    ASSERT_EQ(transferUserScalars(destination.cal, bare.cal), 1);
    EXPECT_EQ(bare.load->scalingSource()->parentUserScalar(), nullptr);
}

} // namespace user_scalar_transfer_test
} // namespace txcore
