// demo_unit_gen SOURCE OUTPUT_FOLDER: makes the demo unit's definition file
// (<name>.vdf) and its base calibration (<name>.cal) from the readable
// source. The build runs it; the files it writes are never edited by hand.
#include "app/simulator/DemoUnit.h"
#include "core/foundation/base/Exception.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/VdfFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

// Returns 2 for a wrong argument count, and 1 for an unreadable source, a calibration that cannot
// be saved or any std::exception thrown on the way. Each of these prints a line to stderr.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: demo_unit_gen SOURCE OUTPUT_FOLDER\n");
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "demo_unit_gen: cannot read %s\n", argv[1]);
            return 1;
        }
        std::ostringstream text;
        text << in.rdbuf();
        const txcore::DemoUnitSource source = txcore::readDemoUnitSource(text.str());
        std::shared_ptr<vellora::Vdf> definition = txcore::buildDemoDefinition(source);

        const std::filesystem::path folder(argv[2]);
        // Makes missing parent folders too and accepts a folder that already exists, so a repeated
        // run works.
        std::filesystem::create_directories(folder);
        // Both files take their name from the source's own name, not from the source's file name:
        // DEMO16 gives DEMO16.vdf and DEMO16.cal.
        const std::filesystem::path vdf = folder / (source.name + ".vdf");
        const std::filesystem::path cal = folder / (source.name + ".cal");
        vellora::saveVdfFile(*definition, korr::String::fromUtf8(vdf.string()), 35);

        // Built on the very definition just saved, so the base values land at the addresses the
        // .vdf describes.
        vellora::Calibration calibration(definition);
        txcore::writeDemoBaseValues(source, calibration);
        std::vector<korr::String> warnings;
        const int code = calibration.saveToPath(korr::String::fromUtf8(cal.string()), warnings);
        // Warnings are printed even when the save succeeds; only the code decides the exit status.
        for (const korr::String& warning : warnings)
            std::fprintf(stderr, "demo_unit_gen: %s\n", warning.toUtf8().c_str());
        if (code != 0) {
            std::fprintf(stderr, "demo_unit_gen: cannot write %s (code %d)\n", cal.c_str(), code);
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demo_unit_gen: %s\n", e.what());
        return 1;
    }
}
