// Reads untrusted bytes as a calibration file path and derives its next
// version name, with a few of the candidates already taken. The name must
// stay in the path's folder, keep the extensions, and come out without a
// crash, a hang or a huge allocation. The rest of the input is fitted as a
// calibration name, which must never end inside a UTF-8 character that was
// whole in the input. Made a file stem, the input names one file of a
// folder: no separator, no control character, never "." or "..".
#include "app/mediator/CalibrationFileNames.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    const std::size_t taken = data[0] % 8;
    const std::string path(reinterpret_cast<const char*>(data + 1), size - 1);
    int asked = 0;
    const std::string name =
        nextVersionName(path, [&](const std::string&) { return asked++ < int(taken); });

    const std::size_t slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    if (name.compare(0, folder.size(), folder) != 0)
        std::abort();
    if (name.find('/', folder.size()) != std::string::npos)
        std::abort();
    const std::string file = path.substr(folder.size());
    const std::size_t dot = file.find('.');
    if (dot != std::string::npos) {
        const std::string extensions = file.substr(dot);
        if (name.size() < extensions.size() ||
            name.compare(name.size() - extensions.size(), extensions.size(), extensions) != 0)
            std::abort();
    }

    const std::size_t length = data[0];
    const std::string fitted = fitCalibrationName(path, length);
    if (fitted.size() != length)
        std::abort();
    if (path.size() > length && length > 0 &&
        (static_cast<unsigned char>(path[length]) & 0xC0) == 0x80) {
        // The cut fell inside a character: the bytes from its first byte
        // on are spaces.
        std::size_t start = length;
        while (start > 0 && (static_cast<unsigned char>(path[start]) & 0xC0) == 0x80)
            --start;
        if (fitted.find_first_not_of(' ', start) != std::string::npos)
            std::abort();
    }

    const std::string stem = calibrationFileStem(path);
    if (stem.size() != path.size() || stem.find_first_of("/\\") != std::string::npos ||
        stem == "." || stem == "..")
        std::abort();
    for (const char ch : stem)
        if (static_cast<unsigned char>(ch) < 0x20)
            std::abort();
    return 0;
}
