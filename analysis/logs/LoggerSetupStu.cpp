#include "analysis/logs/LoggerSetupStu.h"

#include "analysis/logs/StfFormat.h"

#include <vector>

namespace lumo {

void LoggerSetupStu::clear()
{
    canTransmit_.clear();
    session_.reset();
    loggerRoot_ = Zephrin5::Item();
    loggerType_ = 0;
}

bool LoggerSetupStu::bind(Zephrin5::Session& file)
{
    clear();
    std::vector<std::uint8_t> image;
    if (!file.saveToMemory(image))
        return false;
    auto session = std::make_unique<Zephrin5::Session>();
    if (session->open(Zephrin5::Location::memory(static_cast<const void*>(image.data()),
                                                 image.size())) != ZP5_OK)
        return false;
    const Zephrin5::Item root = stf::findLoggerRoot(Zephrin5::Item(ZP5_getRoot(session->handle())));
    if (!root.handle())
        return false;
    loggerType_ = ZP5_getTid(root.handle(), nullptr);
    loggerRoot_ = root;
    canTransmit_.read(root);
    session_ = std::move(session);
    return true;
}

} // namespace lumo
