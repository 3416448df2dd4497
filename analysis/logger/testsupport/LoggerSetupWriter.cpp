/*
 * Builds a logger setup in a store session and packs a saved setup and a log into one file. The
 * constructor creates the logger, screen and record table items, and the later calls write through
 * the items it kept. Any refused write throws, so a test never goes on with a partial setup.
 * combinedLogFile works on plain bytes and needs no session.
 */
#include "analysis/logger/testsupport/LoggerSetupWriter.h"

#include <cstring>
#include <stdexcept>

namespace lumo::test {
namespace {

constexpr std::uint16_t kTidScreen = 105;
constexpr std::uint16_t kTidRecordTable = 109;
constexpr std::uint16_t kVidNumber = 1029;
constexpr std::uint16_t kVidKind = 1019;
constexpr std::uint16_t kVidTick = 1067;
constexpr std::uint16_t kVidName = 1002;
constexpr std::uint16_t kRecordTableKind = 30;

void setU16(const Zephrin5::Item& item, std::uint16_t vid, std::uint16_t value)
{
    if (ZP5_setValue(item.handle(), vid, &value, sizeof value) != ZP5_OK)
        throw std::runtime_error("setup value refused");
}

// Appends the lowest size bytes of the value, lowest first: 0x0102 with size 2 gives 02 01.
void putLittleEndian(std::vector<std::uint8_t>& bytes, std::uint64_t value, unsigned size)
{
    for (unsigned i = 0; i < size; ++i)
        bytes.push_back(std::uint8_t(value >> (8 * i)));
}

} // namespace

DisplayLoggerSetupWriter::DisplayLoggerSetupWriter(const std::vector<std::uint16_t>& recordTable,
                                                   std::uint16_t loggerType)
{
    logger_ = root().appendChild(loggerType);
    screen_ = logger_.appendChild(kTidScreen);
    setU16(screen_, kVidNumber, 0);
    table_ = screen_.appendChild(kTidRecordTable);
    setU16(table_, kVidKind, kRecordTableKind);
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t entry : recordTable)
        putLittleEndian(bytes, entry, 2);
    // An empty table leaves the item in place without a data block.
    if (!bytes.empty() && table_.insertData(bytes.data(), bytes.size()) != ZP5_OK)
        throw std::runtime_error("record table refused");
}

Zephrin5::Item DisplayLoggerSetupWriter::root() const
{
    return Zephrin5::Item(ZP5_getRoot(session_.handle()));
}

void DisplayLoggerSetupWriter::setTickMilliseconds(std::uint16_t milliseconds)
{
    setU16(table_, kVidTick, milliseconds);
}

Zephrin5::Item DisplayLoggerSetupWriter::addSource(std::uint16_t tid, std::uint16_t recordId,
                                                   const std::u16string& name)
{
    Zephrin5::Item item = logger_.appendChild(tid);
    setU16(item, kVidNumber, recordId);
    if (item.setUtf16(kVidName, name) != ZP5_OK)
        throw std::runtime_error("source name refused");
    return item;
}

std::vector<std::uint8_t> DisplayLoggerSetupWriter::image()
{
    std::vector<std::uint8_t> bytes;
    if (!session_.saveToMemory(bytes))
        throw std::runtime_error("setup store not saved");
    return bytes;
}

std::vector<std::uint8_t> combinedLogFile(const std::vector<std::uint8_t>& setup,
                                          const std::vector<std::uint8_t>& log, std::size_t gap)
{
    static const char signature[] = "ECU LOG AND SETUP 00v01\x1A";
    constexpr std::size_t kHeaderSize = 44;
    // The final NUL is left out, leaving 24 bytes; the 8, 4 and 8 bytes that follow bring the
    // header to exactly kHeaderSize.
    std::vector<std::uint8_t> bytes(signature, signature + sizeof signature - 1);
    // With a gap of 4 and a setup of 100 bytes, the setup starts at 48 and ends at 148, where the
    // log begins.
    const std::uint64_t start = kHeaderSize + gap;
    putLittleEndian(bytes, start, 8);
    putLittleEndian(bytes, 1, 4);
    putLittleEndian(bytes, start + setup.size(), 8);
    // The header is already complete here, so this adds just the gap's zeros.
    bytes.resize(start, 0);
    bytes.insert(bytes.end(), setup.begin(), setup.end());
    bytes.insert(bytes.end(), log.begin(), log.end());
    return bytes;
}

} // namespace lumo::test
