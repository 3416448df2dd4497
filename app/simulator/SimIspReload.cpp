// In-system programming of the simulated ECU (SimIspReload): the kept image
// files and the reload from them.
#include "app/simulator/SimIspReload.h"

#include "app/simulator/EcuSimulation.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/files/ReplacingFile.h"
#include "ecu/definition/VdfLookup.h"
#include "ecu/firmware/FirmwareIdentity.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

namespace {
namespace sim_isp_detail {

const char* const kIspFileName = "SimISP.fin";
const char* const kCoProIspFileName = "SimCoProISP.bin";

using Header = std::array<std::uint8_t, EcuSimulation::kIdentityHeaderSize>;

korr::String keptImagePath(const char* fileName)
{
    // Kind 1: the program's folder below the user's application data,
    // created when missing.
    return korr::combinePath(korr::specialFolderPath(1, true), korr::String(fileName));
}

// Copies up to `size` bytes of the text into the header at `offset`, the rest
// of the field zero.
void putHeaderField(Header& header, std::size_t offset, std::size_t size, const korr::String& text)
{
    const std::string bytes = text.toUtf8();
    for (std::size_t i = 0; i < size; ++i)
        header[offset + i] = i < bytes.size() ? std::uint8_t(bytes[i]) : 0;
}

// The steps both reloads share once the image is on the disk.
void reloadFromImage(EcuSimulation& sim, const korr::String& imagePath, Header header,
                     std::shared_ptr<vellora::Vdf>& keptDefinition, unsigned waitMs)
{
    try {
        vellora::EcuIdentity identity;
        if (!vellora::readFirmwareIdentity(imagePath, identity))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        std::shared_ptr<vellora::Vdf> definition =
            vellora::loadVdfForIdentity(*sim.services(), identity);
        if (!definition)
            return;
        const std::uint64_t serial = sim.serialNumber();
        // The previous definition may be what the memory image is built for
        // until setup has moved it on: it is let go only at the end.
        const std::shared_ptr<vellora::Vdf> previous = std::move(keptDefinition);
        keptDefinition = definition;
        sim.setup(sim.portKindName(), definition.get());
        sim.setSerialNumber(std::uint32_t(serial), std::uint32_t(serial >> 32));
        putHeaderField(header, 0, 8, definition->name());
        putHeaderField(header, 8, 5, definition->version());
        sim.setHeader(header);
    } catch (const std::exception&) {
        // An image that cannot be read or a definition that cannot be loaded
        // leaves the simulator as it was.
    }
}

} // namespace sim_isp_detail
} // namespace

SimIspReload::SimIspReload(EcuSimulation& engine) : engine_(engine) {}

SimIspReload::~SimIspReload() = default;

korr::String SimIspReload::ispImagePath()
{
    return sim_isp_detail::keptImagePath(sim_isp_detail::kIspFileName);
}

korr::String SimIspReload::coProImagePath()
{
    return sim_isp_detail::keptImagePath(sim_isp_detail::kCoProIspFileName);
}

void SimIspReload::applyIspImage(const std::vector<std::uint8_t>& image)
{
    const auto header = engine_.header();
    engine_.korr::Thread::stop();
    engine_.playback().clearPlayingFlag();
    engine_.setState(EcuSimulation::State::Idle);
    const korr::String path = ispImagePath();
    bool written = false;
    try {
        korr::ReplacingFileStream file;
        file.openFor(path, korr::TFileStream::ModeCreate);
        if (!image.empty())
            file.write(image.data(), std::uint32_t(image.size()));
        file.commit();
        written = true;
    } catch (const std::exception&) {
        // Without the file there is nothing to identify.
    }
    if (written)
        sim_isp_detail::reloadFromImage(engine_, path, header, definition_, waitMs_.load());
    engine_.start();
}

void SimIspReload::applyCoProIspImage()
{
    const auto header = engine_.header();
    engine_.korr::Thread::stop();
    engine_.playback().clearPlayingFlag();
    engine_.setState(EcuSimulation::State::Idle);
    sim_isp_detail::reloadFromImage(engine_, coProImagePath(), header, definition_, waitMs_.load());
    engine_.start();
}
