#pragma once
// Builds small STF log stores for the playback tests directly with the
// storage library, from the ids the playback reader knows (not through any
// log writer): a top item with outputs, their sensors, data sources, data
// descriptions and sample data.
#include "app/simulator/LogPlaybackFile.h"
#include "platform/zephrin5/Zephrin5.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace txcore::testing {

class StfFixture
{
public:
    // The kind under which the fixture keeps data sources and sensors.
    static constexpr std::uint16_t kSourceKind = 120;

    explicit StfFixture(std::uint16_t topKind = 1, std::uint32_t hasOutputs = 1)
    {
        session_ = ZP5_newSession();
        ZP5_addRefCount(session_);
        top_ = append(ZP5_getRoot(session_), topKind);
        if (hasOutputs != 0xFFFFFFFFu)
            ZP5_setValue(top_, stf::kValueHasOutputs, &hasOutputs, 4);
    }
    ~StfFixture() { ZP5_remRefCount(session_); }
    StfFixture(const StfFixture&) = delete;
    StfFixture& operator=(const StfFixture&) = delete;

    ZP5_Item* top() const { return top_; }

    // An output item with a rate value (none for rate < 0) and a name.
    ZP5_Item* output(const std::string& name, int rate)
    {
        ZP5_Item* item = append(top_, stf::kOutputKind);
        setName(item, name);
        if (rate >= 0) {
            const auto value = std::uint16_t(rate);
            ZP5_setValue(item, stf::kValueRate, &value, 2);
        }
        return item;
    }

    // A sensor item of a type id ('e', '~', 'f' or another), linked from the
    // output.
    ZP5_Item* sensor(ZP5_Item* output, std::uint16_t typeId, std::uint8_t shift = 0)
    {
        ZP5_Item* item = append(top_, typeId);
        ZP5_setValue(item, stf::kValueShift, &shift, 1);
        ZP5_createReference(output, stf::kRefSensor, 0, item);
        return item;
    }

    void breakpoint(ZP5_Item* sensor, std::uint16_t x, double y)
    {
        ZP5_Item* item = append(sensor, stf::kBreakpointKind);
        ZP5_setValue(item, stf::kValueBreakpointX, &x, 2);
        ZP5_setValue(item, stf::kValueBreakpointY, &y, 8);
    }

    // A data source of the name with its description (byte or 16-bit
    // samples, rate index) and sample data, linked from the output.
    ZP5_Item* source(ZP5_Item* output, const std::string& name, bool byteSamples, int rate,
                     const std::vector<std::uint8_t>& samples)
    {
        ZP5_Item* item = append(top_, kSourceKind);
        setName(item, name);
        ZP5_createReference(output, stf::kRefDataSource, 0, item);
        ZP5_Item* description = append(top_, stf::kDataDescriptionKind);
        setName(description, name);
        const std::uint8_t bytes = byteSamples ? 1 : 0;
        ZP5_setValue(description, stf::kValueShift, &bytes, 1);
        if (rate >= 0) {
            const auto value = std::uint16_t(rate);
            ZP5_setValue(description, stf::kValueRate, &value, 2);
        }
        ZP5_Item* data = append(top_, stf::kSampleDataKind);
        setName(data, name);
        if (!samples.empty())
            ZP5_setValue(data, stf::kValueSamples, samples.data(), samples.size());
        const auto count = std::uint32_t(samples.size());
        ZP5_setValue(data, stf::kValueSampleCount, &count, 4);
        return item;
    }

    // One usable output: a scalar sensor and a source of the same name.
    ZP5_Item* channel(const std::string& name, bool byteSamples, int rate,
                      const std::vector<std::uint8_t>& samples, std::uint8_t shift = 0)
    {
        ZP5_Item* item = output(name, rate);
        sensor(item, stf::kScalarSensor, shift);
        source(item, name, byteSamples, rate, samples);
        return item;
    }

    static void link(ZP5_Item* from, ZP5_Item* to)
    {
        ZP5_createReference(from, stf::kRefDataSource, 0, to);
    }

    // The store as the bytes of a file.
    std::vector<std::uint8_t> image() const
    {
        std::vector<std::uint8_t> bytes(ZP5_saveSize(session_));
        ZP5_IoOptions options{};
        options.flags = ZP5_IO_MEMORY;
        options.buffer = bytes.data();
        options.size = bytes.size();
        if (ZP5_save(session_, &options) != ZP5_OK)
            throw std::runtime_error("fixture store not saved");
        return bytes;
    }

    static ZP5_Item* append(ZP5_Item* parent, std::uint16_t tid)
    {
        if (ZP5_appendItems(parent, tid, 1) != ZP5_OK)
            throw std::runtime_error("fixture item not made");
        return ZP5_getItem(parent, tid, ZP5_INDEX_LAST);
    }
    static void setName(ZP5_Item* item, const std::string& name)
    {
        const std::u16string text(name.begin(), name.end());
        ZP5_setUtf16(item, stf::kValueName, text.c_str());
    }

private:
    ZP5_Session* session_ = nullptr;
    ZP5_Item* top_ = nullptr;
};

} // namespace txcore::testing
