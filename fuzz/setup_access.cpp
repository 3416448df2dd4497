// A protected setup store of arbitrary bytes, and a login tried on it. The
// input's first byte picks the password's length (up to 15 bytes, which
// follow) and two flags; the rest is the store: read as a file as it is and
// with a consistent header, and built from it as commands (the tree
// commands of Zephrin5Input.h), saved as a setup (protected or not) and read
// back. Each opened store is asked for its access-control answers, a login
// with the password is tried and remembered, and the rights checked again;
// with bit 4 set the first ordinary group gets the password's record, so the
// login's granting path runs too; with bit 5 set the built-in groups are
// edited (which must throw "Invalid operation"), and every row of the group
// editor's model is edited (built-in rows must refuse).
#include "analysis/logs/ProtectedSession.h"
#include "analysis/logs/SetupAccessList.h"
#include "analysis/logs/SetupAclGroupModel.h"
#include "analysis/logs/StfFormat.h"
#include "core/foundation/base/Exception.h"
#include "fuzz/ScratchFolder.h"
#include "fuzz/Zephrin5Input.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::uint16_t kTids[] = {lumo::TID_ACL, lumo::TID_ACL_GROUP, lumo::TID_ACL_RIGHT, 28, 1};
const std::uint16_t kVids[] = {lumo::VID_ACL_RESERVED, lumo::VID_ACL_VERSION, lumo::VID_ACL_NAME,
                               lumo::VID_ACL_FLAG, lumo::VID_ACL_PASSWORD};

struct Input
{
    std::string password;
    bool setRecord = false;
    bool editBuiltIns = false;
};

const std::filesystem::path& storePath()
{
    static const std::filesystem::path path =
        fuzzscratch::folder("fuzz_setup_access_") / "setup.stf";
    return path;
}

void writeFile(const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(storePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

void askTheList(lumo::ProtectedSession& session, const Input& input)
{
    session.isProtected();
    session.everyoneHasRight(lumo::kRightViewLog);
    session.hasRight(lumo::kRightExtractSetup);
    session.isAdministrator();
    lumo::SetupAccessList* list = session.accessList();
    if (list && input.setRecord) {
        for (const lumo::SetupAclGroupRef& group : list->groups()) {
            if (!group->isBuiltIn() && group->item.handle()) {
                const std::string record = lumo::makeSetupPasswordRecord("salt", input.password);
                ZP5_setUtf8(group->item.handle(), lumo::VID_ACL_PASSWORD, record.c_str());
                break;
            }
        }
    }
    const lumo::SetupCredentials credentials = session.login(input.password);
    const bool granted = session.credentialHasRight(lumo::kRightExtractSetup, credentials);
    session.credentialIsAdministrator(credentials);
    if (!list && !credentials.empty())
        std::abort(); // without a list there is nothing to log in to
    if (list && !credentials.empty() && credentials.token().size() <= credentials.nonce().size())
        std::abort();
    lumo::rememberCredentials(credentials);
    if (granted && !session.hasRight(lumo::kRightExtractSetup))
        std::abort(); // a remembered granting login grants the right
    session.isAdministrator();
    if (list && input.editBuiltIns) {
        for (std::size_t i = 0; i < list->groups().size(); ++i) {
            const bool builtIn = list->groups()[i]->isBuiltIn();
            try {
                list->setGroupEnabled(i, false);
                list->renameGroup(i, korr::String("Renamed"));
                if (builtIn)
                    std::abort();
            } catch (const korr::Exception&) {
            }
        }
        // The group editor's edits: refused rows answer false, never throw.
        lumo::SetupAclGroupModel& model = list->groupModel();
        for (int row = 0; row < model.rowCount(); ++row) {
            const korr::ModelIndex index(row, 0);
            const bool builtIn = model.group(row)->isBuiltIn();
            const bool renamed =
                model.setData(index, korr::Variant(korr::String("Edited")), korr::DisplayRole);
            const bool checked = model.setData(index, korr::Variant(true), korr::CheckStateRole);
            if (builtIn && (renamed || checked))
                std::abort();
            model.text(index, korr::DisplayRole);
            model.data(index, korr::CheckStateRole);
            model.flags(index);
        }
    }
    lumo::forgetCredentials();
}

void openAndLogin(const Input& input)
{
    lumo::ProtectedSession session;
    try {
        if (session.open(korr::String(storePath().string()), lumo::StoreOpenMode::Update) != ZP5_OK)
            return;
    } catch (const korr::Exception&) {
        // A list of a newer format: refused, and the session closed.
        if (session.hasAccessList())
            std::abort();
        return;
    }
    askTheList(session, input);
}

void fromCommands(const std::uint8_t* data, std::size_t size, const Input& input, bool protect)
{
    Zephrin5::Session built;
    zephrin5fuzz::CommandInput in(data, size);
    zephrin5fuzz::buildFromCommands(
        built.handle(), in, kTids, kVids,
        [](zephrin5fuzz::CommandInput&, ZP5_Item* current, ZP5_Item*) { return current; });
    const std::u16string file = storePath().u16string();
    const std::string key = lumo::stf::stfStorePassword();
    const ZP5_Option options[] = {{ZP5_OPTION_ACCESS_KEY, key.size(), key.data()},
                                  {ZP5_OPTION_PROTECTED, protect ? 1u : 0u, nullptr}};
    ZP5_IoOptions target{};
    target.flags = ZP5_IO_PATH;
    target.path = file.c_str();
    target.optionCount = 2;
    target.options = options;
    if (ZP5_save(built.handle(), &target) == ZP5_OK)
        openAndLogin(input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Input input;
    const std::size_t length = std::min<std::size_t>(data[0] & 0x0F, size - 1);
    input.password.assign(reinterpret_cast<const char*>(data + 1), length);
    input.setRecord = (data[0] & 0x10) != 0;
    input.editBuiltIns = (data[0] & 0x20) != 0;
    const bool protect = (data[0] & 0x40) != 0;
    const std::uint8_t* store = data + 1 + length;
    const std::size_t storeSize = size - 1 - length;

    writeFile(store, storeSize);
    openAndLogin(input);
    const std::vector<std::uint8_t> fixed = zephrin5fuzz::consistent(store, storeSize);
    if (!fixed.empty()) {
        writeFile(fixed.data(), fixed.size());
        openAndLogin(input);
    }
    fromCommands(store, storeSize, input, protect);
    return 0;
}
