#pragma once
// ECU log files: the logs that ECUs hand to the program as files. openLogFile
// recognises one by the text signature at its start (each text followed by
// the byte 0x1A):
//   1-6 "ECU LOGGING FILE V0.01" ... "V0.06", 7 "ECU LINEAR LOG FILE V0.01",
//   8 "ECU LOG AND SETUP 00v01".
// processLogFile opens the file and hands the recognised stream to the log
// processor, which lives above this library (the logger-data side) and is
// reached through ILogFileProcessor; the stream is closed at the end, also
// when processing throws.
//
// Errors: vellora::BadLogFile "Log file too small" (256 bytes or less) or
// "Unrecognised file type"; the file stream's open failure passes through.
#include "core/foundation/base/Exception.h"
#include "core/foundation/streams/Stream.h"

#include <memory>
#include <optional>
#include <vector>

namespace vellora {

class ProcessLogException : public korr::Exception
{
public:
    explicit ProcessLogException(const korr::String& message) : korr::Exception(message) {}
};

// A file that cannot be processed.
class BadLogFile : public ProcessLogException
{
public:
    explicit BadLogFile(const korr::String& message) : ProcessLogException(message) {}
};

struct OpenedLogFile
{
    std::int64_t size = 0;
    std::int32_t type = 0;
    // Positioned right after the signature.
    std::unique_ptr<korr::TFileStream> stream;
};

OpenedLogFile openLogFile(const korr::String& path);

// The log processor, as the ECU side sees it: built from (type, size) for a
// target and a delegate it knows, and run over the stream.
class ILogFileProcessor
{
public:
    virtual ~ILogFileProcessor() = default;
    virtual void process(std::int32_t type, std::int64_t size, korr::TStream& stream) = 0;
    // The second entry point, with the two optional texts stored first.
    virtual void processWithTexts(std::int32_t type, std::int64_t size, korr::TStream& stream,
                                  const std::optional<korr::String>& firstText,
                                  const std::optional<korr::String>& secondText) = 0;
};

void processLogFile(const korr::String& path, ILogFileProcessor& processor);
void processLogFile(const korr::String& path, ILogFileProcessor& processor,
                    const std::optional<korr::String>& firstText,
                    const std::optional<korr::String>& secondText);

// The frame order of a downloaded log: the fast entries 16 times over, each
// time in their order, then the slow entries once.
template <class T>
std::vector<T> logFrameOrder(const std::vector<T>& fast, const std::vector<T>& slow)
{
    std::vector<T> frame;
    frame.reserve(16 * fast.size() + slow.size());
    for (int i = 0; i < 16; ++i)
        frame.insert(frame.end(), fast.begin(), fast.end());
    frame.insert(frame.end(), slow.begin(), slow.end());
    return frame;
}

} // namespace vellora
