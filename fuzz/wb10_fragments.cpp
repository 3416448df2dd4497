// WB10 setups assembled from fragments of arbitrary content: the input is
// cut into three parts that build, as commands, a base fragment and a serial
// and a CAN communication fragment; they are saved into the fragment
// folders, found, chosen and assembled with choices taken from the input,
// and the result is saved and read again.
// Commands (per part):
//   0 tid          append a child and enter it
//   1 vid len data set a value (len up to 24 bytes)
//   2              leave to the parent
//   3 ref          a reference (and its tid-112 child) from the current item
//                  to the last one entered, so that references may cycle
//   4 vid text     set a UTF-16 text of up to 8 units
// A tid or vid byte below the length of the tables below picks one of the
// ids the assembly knows; others are taken as the low byte of an id.
#include "analysis/logger/setup/Wb10Setup.h"
#include "fuzz/ScratchFolder.h"
#include "fuzz/Zephrin5Input.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

const std::uint16_t kTids[] = {23,  9,   100, 101, 102, 103, 105, 107, 108,
                               109, 110, 112, 131, 138, 152, 161, 205, 226};
const std::uint16_t kVids[] = {1002, 1005, 1006, 1019, 1029, 1040, 1041, 1050, 1052,
                               1056, 1057, 1090, 1104, 1124, 1139, 1144, 6006, 6013};

ZP5_Item* addReference(zephrin5fuzz::CommandInput& in, ZP5_Item* current, ZP5_Item* last)
{
    const std::uint16_t ref = in.byte() % 67;
    ZP5_createReference(current, ref, 1002, last);
    if (ZP5_appendItems(current, 112, 1) == ZP5_OK)
        ZP5_setValue(ZP5_getItem(current, 112, ZP5_INDEX_LAST), 1052, &ref, sizeof ref);
    return current;
}

void writeFragment(const std::uint8_t* data, std::size_t size, const fs::path& path)
{
    Zephrin5::Session session;
    zephrin5fuzz::CommandInput in(data, size);
    zephrin5fuzz::buildFromCommands(session.handle(), in, kTids, kVids, addReference);
    fs::create_directories(path.parent_path());
    session.save(Zephrin5::Location::path(path.u16string()));
}

} // namespace

// Each run saves four stores, each flushed to disk: a memory file system, when
// there is one and no other temporary folder was asked for, keeps that cheap.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::error_code error;
    if (!std::getenv("TMPDIR") && fs::is_directory("/dev/shm", error))
        setenv("TMPDIR", "/dev/shm", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return 0;
    const fs::path root = fuzzscratch::folder("wb10_fragments");
    fs::remove_all(root / "wb10");
    fs::remove_all(root / "comms");
    const std::uint8_t* choices = data;
    data += 8;
    size -= 8;
    const std::size_t first = size * choices[0] / 255;
    const std::size_t second = first + (size - first) * choices[1] / 255;
    writeFragment(data, first, root / "wb10" / "base.wb10df");
    writeFragment(data + first, second - first, root / "comms" / "serial" / "serial.wb10cf");
    writeFragment(data + second, size - second, root / "comms" / "can" / "can.wb10cf");

    lumo::Wb10Setup setup;
    setup.setFragmentRoot(korr::String::fromUtf8(root.string()));
    setup.findFragments();
    if (!setup.serialFragments.empty())
        setup.selectCommsFragment(0, setup.serialFragments[0]);
    if (!setup.canFragments.empty()) {
        setup.selectCommsFragment(1, setup.canFragments[0]);
        setup.addFurtherFragment(setup.canFragments[0]);
    }
    setup.loggingMode = choices[2] % 4;
    setup.gearFunction = choices[3] & 1;
    for (std::size_t i = 0; i < setup.gearRaw.size(); ++i) {
        setup.gearUsed[i] = (choices[4] >> (i % 8)) & 1;
        setup.gearRaw[i] = choices[5 + i % 3] * 100u * i;
    }
    setup.throttleOpen = choices[5] * 16u;
    setup.steerRight = choices[6] * 16u;
    setup.rpmPulses = choices[7] % 4;
    for (int i = 0; i < (choices[2] >> 4); ++i)
        setup.screenOrder.push_back(128 + i * (choices[3] % 8) - 1);
    if (!setup.outputs.empty()) {
        const lumo::Wb10Output& some = setup.outputs[choices[6] % setup.outputs.size()];
        setup.gearOutput = some.name;
        setup.startChannel = setup.stopChannel = some.name;
        setup.startChannel2 = setup.outputs.front().name;
        setup.outputs.back().selected = !setup.outputs.back().selected;
    }
    int messages = 0;
    setup.messages.connect([&messages](const korr::String&) { ++messages; });

    const fs::path target = root / "assembled.wb10";
    const bool saved = setup.save(korr::String::fromUtf8(target.string()));
    if (saved != setup.baseFragment().isChosen())
        std::abort(); // any base fragment assembles
    if (saved) {
        Zephrin5::Session again;
        if (again.open(Zephrin5::Location::path(target.u16string())) != ZP5_OK)
            std::abort();
        if (ZP5_getItemCount(ZP5_getRoot(again.handle()), 226) == 0)
            std::abort();
    } else if (messages != 1) {
        std::abort();
    }
    return 0;
}
