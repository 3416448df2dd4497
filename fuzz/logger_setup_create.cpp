// A logger setup made from a store of arbitrary bytes: the input is written
// to a scratch file and opened read-only; a logger setup (with the default
// content of the logger setup library) is created from it, which extracts
// the store's setup and rebuilds its lists from it; then the lists, the data
// rate, the description, the math information and a clone are taken.
#include "analysis/logger/setup/LoggerSetupContentBuilder.h"
#include "analysis/logs/LoggerSetupStu.h"
#include "analysis/logs/StfFile.h"
#include "fuzz/ScratchFolder.h"

#include <cstdlib>
#include <exception>
#include <fstream>

namespace {

korr::String scratchPath(const char* name)
{
    return korr::String::fromUtf8((fuzzscratch::folder("logger_setup_create") / name).string());
}

void checkLists(lumo::LoggerSetupStu& setup)
{
    // Every input is in the list of all inputs once, in store order.
    if (std::size_t(setup.allInputs().count()) != setup.inputCount())
        std::abort();
    for (std::size_t i = 0; i < setup.inputCount(); ++i)
        if (setup.allInputs().at(int(i)) != setup.input(i))
            std::abort();
    if (std::size_t(setup.loggedChannels().count()) != setup.loggedCount())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const lumo::LoggerSetupStu::DefaultContentScope content(lumo::loggerSetupContent());
    const korr::String path = scratchPath("input.stf");
    {
        std::ofstream out(path.toUtf8(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    lumo::stf::File file;
    file.setEcuDefinitionFinder([](const vellora::EcuIdentity&) { return nullptr; });
    file.openReadOnly(path);
    if (!file.session())
        return 0;
    korr::RCPtr<lumo::LoggerSetupStu> setup(new lumo::LoggerSetupStu());
    try {
        // Type 32 needs an ECU calibration, which none is attached here.
        if (file.loggerType() == lumo::setuptype::EcuLogger)
            return 0;
        setup->createFrom(file);
    } catch (const std::exception&) {
        // A rate without a stored form fails writing the setup out.
        return 0;
    }
    checkLists(*setup);
    try {
        setup->dataRate();
    } catch (const std::exception&) {
        // A fixed rate whose period is not positive.
    }
    setup->description();
    setup->mathInfo();
    try {
        korr::RCPtr<lumo::LoggerSetup> copy = setup->clone();
        if (auto* stu = dynamic_cast<lumo::LoggerSetupStu*>(copy.get()))
            checkLists(*stu);
    } catch (const std::exception&) {
    }
    return 0;
}
