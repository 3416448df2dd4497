#pragma once
// What the session's tests share: the main frame's session over the real
// ECU mediator (its hosts are the mediator tests' fakes), whose ECU carries a
// small definition and a file calibration for it; the user's settings in a
// temporary folder, which is also the roaming data folder (where the unit
// preferences file is looked for); and a frame that counts what the session
// asks of it.
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/mediator/testsupport/MediatorFakes.h"
#include "app/session/ISessionFrame.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "core/runtime/files/Files.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/transactions/Ecu.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace sessiontest {

inline constexpr std::uint32_t kCalStart = 0x1000;
inline constexpr std::uint32_t kCalSize = 0x100;

class CountingFrame : public txcore::ISessionFrame
{
public:
    void popUpStatus() override { ++popUps; }
    void setLayoutChanged() override { ++layoutChanges; }
    int popUps = 0;
    int layoutChanges = 0;
};

// A definition of one calibration region with a parameter "trim" and a
// user scalar "Pressure".
inline std::shared_ptr<vellora::Vdf> makeDefinition(const char* name = "SESSTEST",
                                                    const char* version = "1.00")
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName(korr::String(name));
    vdf->setIdentity(vellora::EcuIdentity::fromJson(std::string(R"({"Name":")") + name +
                                                    R"(","Version":")" + version + R"("})"));
    vellora::Region* cal = vdf->createRegion();
    cal->setName(korr::String("CAL"));
    cal->setRange(kCalStart, kCalSize);
    cal->setPresent(true);
    vellora::Parameter* trim = vdf->createParameter();
    trim->setName(korr::String("trim"));
    trim->setAddress(kCalStart + 0x10, 1);
    vdf->createUserScalar()->setName(korr::String("Pressure"));
    return vdf;
}

class SessionTest : public ::testing::Test
{
protected:
    // The program's object models, for the test's life.
    const korr::ModelCreatorHook::Scope modelCreator{korr::makeMetaObjectModel};

    void SetUp() override
    {
        mediator =
            std::make_unique<EcuMediator>(host.appServices(), host, host, dialogs, clock.clock());
        ecu = mediator->ecu();
        ASSERT_NE(ecu, nullptr);
        ecu->setDefinition(vdf.get());
        ecu->attachCalibration(std::make_shared<vellora::Calibration>(*vdf));
        services.frame = &frame;
        services.showError = [this](const korr::String& text) { errors.push_back(text); };
    }
    void TearDown() override
    {
        session.reset();
        korr::testing::pumpEvents();
        if (ecu)
            ecu->setDefinition(nullptr);
        mediator.reset();
    }

    // Breakpoints 0, 10, 20 ... for `count` sites.
    static void setAxis(vellora::Axis& axis, int count)
    {
        std::vector<vellora::Var> points;
        for (int i = 0; i < count; ++i)
            points.push_back(vellora::Var::ofDouble(i * 10));
        axis.setCount(count);
        axis.setExplicitValues(points);
    }
    // A byte map of `columns` × `rows` sites, or a byte table of `count`,
    // at `address` of the test's definition.
    vellora::Map* addMap(const char* name, std::uint32_t address, int columns, int rows)
    {
        vellora::Map* map = vdf->createMap();
        map->setName(korr::String(name));
        map->setDataType(11);
        map->setAddress(address, 1);
        setAxis(map->axisObject(0), columns);
        setAxis(map->axisObject(1), rows);
        return map;
    }
    vellora::Table* addTable(const char* name, std::uint32_t address, int count)
    {
        vellora::Table* table = vdf->createTable();
        table->setName(korr::String(name));
        table->setDataType(11);
        table->setAddress(address, 1);
        setAxis(table->xAxis(), count);
        return table;
    }

    std::shared_ptr<txcore::Session> makeSession(int options = 0)
    {
        return std::make_shared<txcore::Session>(ecu, mediator.get(), options, services);
    }

    korr::testing::TempDir dir;
    const korr::RoamingDataOverrideScope roaming{korr::testing::pathText(dir.path())};
    korr::UserSettings settings{korr::testing::pathText(dir / "user_settings.xml")};
    CountingFrame frame;
    txcore::SessionServices services{settings};
    std::vector<korr::String> errors;
    mediatortest::FakeHost host;
    mediatortest::FakeDialogs dialogs;
    mediatortest::FakeClock clock;
    std::shared_ptr<vellora::Vdf> vdf = makeDefinition();
    std::unique_ptr<EcuMediator> mediator;
    vellora::Ecu* ecu = nullptr;
    std::shared_ptr<txcore::Session> session;
};

} // namespace sessiontest
