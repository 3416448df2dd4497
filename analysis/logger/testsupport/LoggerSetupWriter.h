#pragma once
// Logger setups and combined log files for tests, fuzz seeds and benchmarks.
//
// DisplayLoggerSetupWriter holds a store with the setup of a display logger:
// the logger item under the root, its screen 0 (type id 105, number 0 in
// value 1029) and the screen's record table (type id 109, kind 30 in value
// 1019, the u16 entries as its data block). Tests add what else they need
// through the items before they take the image.
//
// combinedLogFile lays a setup and a log area out as a combined file: the
// signature "ECU LOG AND SETUP 00v01" and 0x1A, the setup start (u64), one
// offset (a u32 count of 1 and the setup end as u64), the setup at its start
// and the log area after it. All fields little-endian.
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cstdint>
#include <vector>

namespace lumo::test {

class DisplayLoggerSetupWriter
{
public:
    explicit DisplayLoggerSetupWriter(const std::vector<std::uint16_t>& recordTable,
                                      std::uint16_t loggerType = 23);

    Zephrin5::Session& session() { return session_; }
    Zephrin5::Item root() const;
    const Zephrin5::Item& logger() const { return logger_; }
    const Zephrin5::Item& screen() const { return screen_; }
    const Zephrin5::Item& recordTable() const { return table_; }

    // The tick of the record table in milliseconds (value 1067).
    void setTickMilliseconds(std::uint16_t milliseconds);
    // A source item (type id `tid`) of the logger item for a record id
    // (value 1029), named `name`.
    Zephrin5::Item addSource(std::uint16_t tid, std::uint16_t recordId, const std::u16string& name);

    // The store as it would be saved.
    std::vector<std::uint8_t> image();

private:
    Zephrin5::Session session_;
    Zephrin5::Item logger_;
    Zephrin5::Item screen_;
    Zephrin5::Item table_;
};

// The header is 44 bytes; `gap` bytes of 0 lie between it and the setup.
std::vector<std::uint8_t> combinedLogFile(const std::vector<std::uint8_t>& setup,
                                          const std::vector<std::uint8_t>& log,
                                          std::size_t gap = 0);

} // namespace lumo::test
