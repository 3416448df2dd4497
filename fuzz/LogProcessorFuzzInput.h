// Fuzz helpers for the ECU log processor: the input's first byte picks one of
// the eight leading texts and the rest follows it as the file's bytes; a
// delegate that always goes on and refuses empty messages.
#pragma once

#include "analysis/logger/IProcessLogDelegate.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace logprocessorfuzz {

inline const char* const kLeadingTexts[] = {
    "ECU LOGGING FILE V0.01",    "ECU LOGGING FILE V0.02",  "ECU LOGGING FILE V0.03",
    "ECU LOGGING FILE V0.04",    "ECU LOGGING FILE V0.05",  "ECU LOGGING FILE V0.06",
    "ECU LINEAR LOG FILE V0.01", "ECU LOG AND SETUP 00v01",
};

// The file: leading text of type (data[0] % 8) + 1 and 0x1A, then the rest.
inline std::vector<std::uint8_t> fileOf(const std::uint8_t* data, std::size_t size, int& type)
{
    std::vector<std::uint8_t> file;
    type = size ? data[0] % 8 + 1 : 1;
    const char* text = kLeadingTexts[type - 1];
    file.assign(text, text + std::strlen(text));
    file.push_back(0x1A);
    if (size > 1)
        file.insert(file.end(), data + 1, data + size);
    return file;
}

struct Delegate : vellora::IProcessLogDelegate
{
    double last = 0.0;
    bool keepGoing() override { return true; }
    void message(const korr::String& text) override
    {
        if (text.empty())
            std::abort();
    }
    void progress(double fraction) override
    {
        if (!(fraction >= 0.0 && fraction <= 1.0))
            std::abort();
        last = fraction;
    }
};

} // namespace logprocessorfuzz
