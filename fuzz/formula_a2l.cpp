// Compiles untrusted bytes as an A2L-syntax formula against a small
// definition (an option, a channel, a table and a map with live values) and
// evaluates it. The bytes up to the first NUL are the formula; the parts
// after further NULs are the texts of the system constants A, B and C, so
// that constants naming each other are explored. Compilation must end with
// a program or a message, evaluation with a value or a formula error, and
// evaluating again must give the same value: never a crash, a hang or deep
// recursion.
#include "ecu/definition/Vdf.h"
#include "ecu/formula/FormulaA2L.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// 256 bytes of values at address 0; writes are refused.
class FuzzValues : public vellora::test::MemoryCalibration
{
public:
    explicit FuzzValues(vellora::Vdf* vdf) : MemoryCalibration(0, 256, vdf)
    {
        std::vector<std::uint8_t> bytes(256);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(i * 7 + 3);
        poke(0, bytes);
    }
    bool writeBytes(const vellora::EcuDataRef&, const std::uint8_t*, std::uint8_t,
                    std::uint8_t) override
    {
        return false;
    }
};

class FuzzContext : public vellora::FormulaContext
{
public:
    explicit FuzzContext(vellora::Vdf* vdf) : vdf_(vdf) {}
    vellora::Vdf* vdf() const override { return vdf_; }
    std::optional<korr::String> systemConstant(const korr::String& name) const override
    {
        const std::string key = name.toUtf8();
        for (std::size_t i = 0; i < constants.size(); ++i)
            if (key.size() == 1 && key[0] == char('A' + i))
                return korr::String::fromUtf8(constants[i]);
        return std::nullopt;
    }

    std::vector<std::string> constants;

private:
    vellora::Vdf* vdf_;
};

struct World
{
    vellora::Vdf vdf;
    FuzzValues values{&vdf};
    vellora::Option* option = nullptr;

    World()
    {
        vdf.attachCalibration(&values);
        option = vdf.createOption();
        option->setName("O");
        option->setDataType(11);
        option->setAddress(0x10, 1);
        vellora::Parameter* p = vdf.createParameter();
        p->setName("P");
        p->setDataType(9);
        p->setAddress(0x20, 2);
        vellora::Table* t = vdf.createTable();
        t->setName("T");
        t->setDataType(11);
        t->setAddress(0x30, 1);
        t->xAxis().setCount(4);
        t->xAxis().setStartAndStep(10, -3);
        vellora::Map* m = vdf.createMap();
        m->setName("M");
        m->setDataType(10);
        m->setAddress(0x40, 1);
        m->axisObject(0).setCount(3);
        m->axisObject(1).setCount(5);
        m->axisObject(1).setStartAndStep(-1, 0.5);
    }
};

World& world()
{
    static World w;
    return w;
}

double run(vellora::FormulaA2L& formula, bool& failed)
{
    failed = false;
    try {
        return formula.evaluate();
    } catch (const vellora::FormulaA2LVMException&) {
        failed = true;
        return 0;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& w = world();
    std::vector<std::string> parts;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (;;) {
        const std::size_t nul = rest.find('\0');
        parts.emplace_back(rest.substr(0, nul));
        if (nul == std::string_view::npos)
            break;
        rest.remove_prefix(nul + 1);
    }
    FuzzContext context(&w.vdf);
    context.constants.assign(parts.begin() + 1, parts.end());

    vellora::FormulaA2L formula;
    formula.inputs() = {vellora::FormulaCell::makeNumber(2.5),
                        vellora::FormulaCell::makeObject(w.option),
                        vellora::FormulaCell::makeInput(0)};
    korr::parsers::ListReporter reporter;
    const bool ok = formula.compile(korr::String::fromUtf8(parts[0]), &context, &reporter);
    if (ok != reporter.ok || ok != formula.hasProgram())
        std::abort();
    if (!ok) {
        if (!std::isnan(formula.evaluate()))
            std::abort();
        return 0;
    }
    bool failed = false;
    bool failedAgain = false;
    const double first = run(formula, failed);
    const double again = run(formula, failedAgain);
    if (failed != failedAgain)
        std::abort();
    if (!failed && !(first == again || (std::isnan(first) && std::isnan(again))))
        std::abort();
    return 0;
}
