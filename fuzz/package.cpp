// Opens an untrusted package file as the installation does: its identity,
// flags and passwords, the listing, and every entry extracted below a scratch
// folder. Whatever the names and sizes claim, nothing may be written outside
// that folder, and a bad package must end in an exception or failing
// entries, never a crash or a hang.
#include "ScratchFolder.h"

#include "app/installation/Package.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path& scratch = fuzzscratch::folder("korr-fuzz-package-");
    const std::filesystem::path file = scratch / "input.txpkg";
    const std::filesystem::path folder = scratch / "into";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        txcore::Package package;
        package.open(korr::String::fromUtf8(file.string()));
        (void)package.identity().displayNameOrUnknown();
        (void)package.eraseCal();
        (void)package.isBackup();
        (void)package.hasVdf();
        (void)package.passwordBytes();
        (void)package.readText("name");
        const korr::String into = korr::String::fromUtf8(folder.string());
        for (const txcore::PackageEntry& entry : package.entries())
            (void)package.extractInto(entry, into);
    } catch (const korr::Exception&) {
    }
    // Nothing beside the input and the extraction folder.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(scratch, ec))
        if (entry.path() != folder && entry.path() != file)
            std::abort();
    std::filesystem::remove_all(folder, ec);
    return 0;
}
