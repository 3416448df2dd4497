#pragma once
// The fixture of the calibration transaction tests: a small definition with
// two regions (the first with a checksum field), the six password
// characters, "secstat" and two value objects with defaults; a host that
// compares images for the verify operations and records what it is told.
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/SecurityChar.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/tests/TransactionFakes.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vellora::txntest {

// Region 0 "CAL" 0x4000..0x403F (trailer 4, a 2-byte checksum at 0x403E,
// most significant byte first); region 1 "DATA" 0x5000..0x500F. "Idle"
// (2 bytes at 0x4000, default 900), "Limit" (1 byte at 0x4010, default 5,
// "stress_test_override"), password characters at 0x4020..0x4025, "secstat"
// at 0x4030.
inline std::shared_ptr<Vdf> makeDefinition(const std::string& version = "1.00")
{
    auto definition = std::make_shared<Vdf>();
    const EcuIdentity identity = EcuIdentity::fromJson(R"({"Name":"KX9","Version":")" + version +
                                                       R"(","DefinitionType":"vdf"})");
    definition->setIdentity(identity);
    definition->setName(korr::String("KX9"));
    definition->setEndianMode(EndianMode::LittleEndian);
    Region* cal = definition->createRegion();
    cal->setName(korr::String("CAL"));
    cal->setRange(0x4000, 0x40);
    cal->setPresent(true);
    cal->setTailLength(4);
    Region::Checksum checksum;
    checksum.kind = Region::ChecksumKind::Sum;
    checksum.size = 2;
    checksum.byteOrder = EndianMode::BigEndian;
    checksum.address = 0x403E;
    cal->setChecksum(checksum);
    Region* data = definition->createRegion();
    data->setName(korr::String("DATA"));
    data->setRange(0x5000, 0x10);
    data->setPresent(true);
    Parameter* idle = definition->createParameter();
    idle->setName(korr::String("Idle"));
    idle->setAddress(0x4000, 2);
    idle->setDataType(7);
    idle->setDefault(Var::ofDouble(900.0));
    Parameter* limit = definition->createParameter();
    limit->setName(korr::String("Limit"));
    limit->setAddress(0x4010, 1);
    limit->setDataType(11);
    limit->setDefault(Var::ofDouble(5.0));
    limit->setAttribute(korr::String("stress_test_override"), korr::String("1"));
    Parameter* secstat = definition->createParameter();
    secstat->setName(korr::String("secstat"));
    secstat->setAddress(0x4030, 1);
    secstat->setDataType(11);
    for (int i = 0; i < Vdf::kSecurityCharCount; ++i)
        definition->securityCharAt(i)->setAddress(0x4020 + i, 1);
    return definition;
}

inline std::uint8_t byteAt(const ICalibration& image, std::uint32_t address)
{
    std::uint8_t value = 0;
    image.readBytes(EcuDataRef{address, 1, 0}, &value);
    return value;
}

// A host that compares the data regions of two images for the verify
// operations.
class CalXferHost : public FakeHost
{
public:
    EcuError showVerifyResult(ICalibration* readBack, bool silent) override
    {
        FakeHost::showVerifyResult(readBack, silent);
        ICalibration* pc = ecu()->calibration();
        return same(pc, readBack) ? 0 : 19;
    }
    EcuError showVerifyRangeResult(ICalibration* written, ICalibration* readBack) override
    {
        FakeHost::showVerifyRangeResult(written, readBack);
        return same(written, readBack) ? 0 : rangeVerifyDifference;
    }

    static bool same(ICalibration* a, ICalibration* b)
    {
        Calibration* x = a ? fileCalibration(*a) : nullptr;
        Calibration* y = b ? fileCalibration(*b) : nullptr;
        return x && y && x->sameData(*y);
    }

    EcuError rangeVerifyDifference = 19;
};

struct CalXferFixture
{
    CalXferFixture()
    {
        host.ecu()->setDefinition(definition.get());
        host.ecu()->setSynchronised(true);
    }
    ~CalXferFixture()
    {
        // The images go before the definition they point into.
        host.ecu()->setCalibration(nullptr);
        host.active.clear();
    }

    template <class T, class... Args>
    korr::RefCountedGuardedPtr<T> make(Args&&... args)
    {
        return korr::RefCountedGuardedPtr<T>(new T(std::forward<Args>(args)...));
    }
    FakeComms& engine() { return *host.engine; }

    std::shared_ptr<Vdf> definition = makeDefinition();
    CalXferHost host;
    ClientRecorder client;
};

} // namespace vellora::txntest
