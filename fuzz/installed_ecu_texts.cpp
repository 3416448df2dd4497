// The outside texts of the installed-ECU panel and of the ECU information
// page: the edit command of the definition file type (from the registry)
// with a file path, and any text the page inserts. The path must never
// change how many arguments the command has (it is one argument, never
// split or read as a command), and an escaped text must hold no markup.
#include "app/installation/EcuInfoPage.h"
#include "app/installation/InstalledEcuModels.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string command = input.substr(0, split);
    const std::string path = split == std::string::npos ? std::string() : input.substr(split + 1);
    const korr::String commandText = korr::String::fromUtf8(command);
    const korr::String pathText = korr::String::fromUtf8(path);

    const auto withPath = txcore::editCommandArguments(commandText, pathText);
    const auto withoutPath = txcore::editCommandArguments(commandText, korr::String());
    if (withPath.size() != withoutPath.size())
        std::abort();

    const korr::String escaped = txcore::EcuInfoHtml::escape(pathText);
    if (escaped.find('<') != korr::String::npos || escaped.find('>') != korr::String::npos)
        std::abort();
    txcore::EcuInfoHtml page;
    page.addRow({commandText, pathText});
    return 0;
}
