#include "ecu/services/EcuServices.h"

#include "ecu/definition/Vdf.h"

#include <gtest/gtest.h>

using namespace vellora;

TEST(EcuServicesTest, DefinitionsAreFoundThroughTheRecordsLookup)
{
    const EcuIdentity wanted = EcuIdentity::legacy("ABC", "1.00");
    EcuServices services;
    EXPECT_EQ(loadVdfForIdentity(services, wanted), nullptr);
    auto installed = std::make_shared<Vdf>();
    installed->setIdentity(wanted);
    services.findDefinition = [&](const EcuIdentityList& list) -> std::shared_ptr<Vdf> {
        for (const EcuIdentity& identity : list)
            if (identity.matches(installed->identity()))
                return installed;
        return nullptr;
    };
    EXPECT_EQ(loadVdfForIdentity(services, wanted), installed);
    EXPECT_EQ(findInstalledDefinition(services, {EcuIdentity::legacy("XYZ", "1.00")}), nullptr);
    // The shared defaults know no definition.
    EXPECT_EQ(loadVdfForIdentity(*EcuServices::defaults(), wanted), nullptr);
}
