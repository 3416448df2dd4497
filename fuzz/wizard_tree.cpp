// Reads untrusted bytes as the wizard tree of a tab layout ("wizards" in
// "template"). What reading keeps stays within the tree's bounds (depth,
// folders, wizards), every id of the index names the first wizard with that
// id in pre-order, the tree writes and reads back the same shape, and drops
// chosen by the input's last bytes never put a folder inside itself. Bad
// input is refused with an exception, never a crash, a hang or a huge
// allocation.
#include "app/wizards/UserWizard.h"
#include "app/wizards/UserWizardModel.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using txcore::UserWizardModel;
using txcore::UserWizardNode;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

std::string shape(const UserWizardNode& node)
{
    std::string out = "(";
    for (const auto& child : node.children()) {
        if (child->value.wizard)
            out += "w" + child->value.wizard->script_id + ";";
        else
            out += "f" + child->value.name.toUtf8() + shape(*child);
    }
    return out + ")";
}

void checkBounds(const UserWizardNode& node, int depth, std::size_t& folders, std::size_t& wizards)
{
    require(depth <= UserWizardModel::kMaxDepth);
    for (const auto& child : node.children()) {
        require(child->parent() == &node);
        if (child->value.wizard) {
            ++wizards;
            require(!child->hasChildren());
        } else {
            ++folders;
            checkBounds(*child, depth + 1, folders, wizards);
        }
    }
}

void checkIndex(const UserWizardModel& model)
{
    std::unordered_set<std::string> seen;
    model.visit([&](UserWizardNode& node) {
        const auto& wizard = node.value.wizard;
        if (!wizard || wizard->script_id.empty() || !seen.insert(wizard->script_id).second)
            return;
        require(model.findWizard(wizard->script_id) == wizard);
    });
    require(seen.size() == model.idIndex().size());
    require(model.findWizard("") == nullptr);
}

korr::String saved(UserWizardModel& model)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"template", archive);
        txcore::serializeWizardTree(archive, model);
    }
    korr::String text;
    archive.writeToString(text, false);
    return text;
}

void load(UserWizardModel& model, const korr::String& text)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(text);
    korr::ArchiveElement root(L"template", archive);
    txcore::serializeWizardTree(archive, model);
}

// A few drops between rows the bytes pick, in pre-order numbering.
void drop(UserWizardModel& model, const std::uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i + 3 <= size && i < 24; i += 3) {
        std::vector<UserWizardNode*> nodes;
        model.visit([&](UserWizardNode& node) { nodes.push_back(&node); });
        if (nodes.empty())
            return;
        UserWizardNode* moved = nodes[data[i] % nodes.size()];
        UserWizardNode* target = nodes[data[i + 1] % nodes.size()];
        const int position = data[i + 2] % 3;
        const bool inside = target->isWithin(moved);
        const bool ok = model.moveItems(position, model.indexOf(target),
                                        korr::ModelSelection(model.indexOf(moved)), nullptr);
        require(!(ok && inside));
        require(!ok || moved->isWithin(model.topNode()));
        checkIndex(model);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    UserWizardModel model;
    try {
        load(model, text);
    } catch (const korr::Exception&) {
        // What was read before the error stays, within the bounds.
    }
    std::size_t folders = 0, wizards = 0;
    checkBounds(model.root(), 0, folders, wizards);
    require(folders <= UserWizardModel::kMaxFolders);
    require(wizards <= UserWizardModel::kMaxWizards);
    checkIndex(model);

    const korr::String first = saved(model);
    UserWizardModel again;
    load(again, first);
    require(shape(again.root()) == shape(model.root()));
    require(saved(again) == first);

    drop(model, data + (size > 24 ? size - 24 : 0), size > 24 ? 24 : size);
    return 0;
}
