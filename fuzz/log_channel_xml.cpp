// Reads untrusted bytes as the channel XML of a PC log into a stream
// description with its outputs and their sensor information, then uses every
// output as the log data engine does: its field layout over a block of
// samples, its conversions, limits, decimal places and texts. Bad input is an
// exception of the family, never a crash, a hang or a huge allocation; an
// output read back from its own text writes that text again.
#include "analysis/logs/LogChannelInfo.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

korr::String outputText(lumo::LogChannelInfo& output)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement element(L"output", archive);
        output.serializeOutputWithSensor(archive);
    }
    korr::String text;
    archive.writeToString(text, false);
    return text;
}

// A new output of the stream read from the text.
lumo::LogChannelInfoPtr readOutput(const lumo::LogChannelInfoPtr& stream, const korr::String& text)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(text);
    korr::ArchiveElement element(L"output", archive);
    lumo::LogChannelInfoPtr output = lumo::LogChannelInfo::createFrom(stream);
    output->serializeOutputWithSensor(archive);
    return output;
}

void use(const lumo::LogChannelInfo& output)
{
    lumo::FieldLayout layout;
    output.buildFieldLayout(layout);
    lumo::SampleBlock block;
    block.setLayout(layout);
    block.resize(16);
    for (std::size_t i = 0; i < block.raw.size(); ++i)
        block.raw[i] = std::uint8_t(0xA5 ^ (i * 37));
    output.decodeBlock(block);
    for (std::size_t i = 0; i < block.count(); ++i)
        (void)block.readSample(i);

    const korr::TypedNumber raw(0x8001, 2);
    const korr::TypedNumber decoded = output.decodeRawValue(raw);
    const korr::TypedNumber physical = output.toPhysicalValue(decoded);
    (void)output.toRawValue(physical);
    const int decimals = output.decimalPlaces();
    (void)output.valueText(physical, decimals);
    (void)output.signedValueText(physical, decimals);
    korr::String text;
    (void)output.enumerationText(physical, text);
    (void)output.maskedValueText();
    (void)output.lowerLimit();
    (void)output.upperLimit();
    (void)output.isVariableRate();
    (void)output.rateText();
    (void)output.settingsDigest();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const lumo::LogChannelInfoPtr stream = lumo::LogChannelInfo::create();
    try {
        stream->readChannelXml(
            korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size)));
    } catch (const korr::Exception&) {
        return 0;
    }
    use(*stream);
    for (const lumo::LogChannelInfoPtr& output : stream->outputs()) {
        use(*output);
        // The first text may still hold what reading normalises; the second
        // must be stable.
        const korr::String first = outputText(*output);
        const korr::String second = outputText(*readOutput(stream, first));
        if (outputText(*readOutput(stream, second)) != second)
            std::abort();
    }
    return 0;
}
