#include "ecu/logfiles/EcuLogFile.h"

#include <cstring>

namespace vellora {
namespace {

constexpr const char* kSignatures[] = {
    "ECU LOGGING FILE V0.01",    "ECU LOGGING FILE V0.02", "ECU LOGGING FILE V0.03",
    "ECU LOGGING FILE V0.04",    "ECU LOGGING FILE V0.05", "ECU LOGGING FILE V0.06",
    "ECU LINEAR LOG FILE V0.01", "ECU LOG AND SETUP 00v01",
};
constexpr std::size_t kLongestSignature = 26;

} // namespace

OpenedLogFile openLogFile(const korr::String& path)
{
    OpenedLogFile file;
    file.stream = std::make_unique<korr::TFileStream>(
        path, korr::TFileStream::ModeRead | korr::TFileStream::ModeShare |
                  korr::TFileStream::ModeOpenRead);
    file.size = std::int64_t(file.stream->size());
    if (file.size <= 256)
        throw BadLogFile(korr::translate("Log file too small"));
    char head[kLongestSignature] = {};
    file.stream->seek(0, korr::TStream::FromStart);
    file.stream->read(head, kLongestSignature);
    for (std::size_t i = 0; i < std::size(kSignatures); ++i) {
        const std::size_t n = std::strlen(kSignatures[i]);
        if (std::memcmp(head, kSignatures[i], n) == 0 && head[n] == 0x1A) {
            file.type = std::int32_t(i + 1);
            file.stream->seek(std::int64_t(n + 1), korr::TStream::FromStart);
            return file;
        }
    }
    throw BadLogFile(korr::translate("Unrecognised file type"));
}

namespace {

template <class Run>
void runOver(const korr::String& path, Run&& run)
{
    OpenedLogFile file = openLogFile(path);
    try {
        run(file);
    } catch (...) {
        file.stream->close();
        throw;
    }
    file.stream->close();
}

} // namespace

void processLogFile(const korr::String& path, ILogFileProcessor& processor)
{
    runOver(path, [&](OpenedLogFile& file) {
        if (file.type != 0)
            processor.process(file.type, file.size, *file.stream);
    });
}

void processLogFile(const korr::String& path, ILogFileProcessor& processor,
                    const std::optional<korr::String>& firstText,
                    const std::optional<korr::String>& secondText)
{
    runOver(path, [&](OpenedLogFile& file) {
        if (file.type != 0)
            processor.processWithTexts(file.type, file.size, *file.stream, firstText, secondText);
    });
}

} // namespace vellora
