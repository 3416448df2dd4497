// Reads untrusted bytes as a wizard file and as the wizard tree of a layout.
// A wizard that reads must write a file that reads again and writes the same
// text (the whole record, with what it does not know and its layout), and
// survive the tree's save and read with the same title, id and steps; a tree
// that reads must survive a save and a second read with the same shape. Bad input is refused with an exception, never a crash, a hang or
// a huge allocation.
#include "app/wizards/UserWizard.h"
#include "app/wizards/UserWizardModel.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::size_t countNodes(const txcore::UserWizardNode& node)
{
    std::size_t count = 1;
    for (const auto& child : node.children())
        count += countNodes(*child);
    return count;
}

korr::String savedTree(txcore::UserWizardModel& model)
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

void loadTree(txcore::UserWizardModel& model, const korr::String& text)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(text);
    korr::ArchiveElement root(L"template", archive);
    txcore::serializeWizardTree(archive, model);
}

void checkWizard(const korr::String& text)
{
    std::shared_ptr<txcore::UserWizard> wizard;
    try {
        wizard = txcore::UserWizard::loadText(text);
    } catch (const korr::Exception&) {
        return;
    }
    const korr::String first = wizard->fileText(nullptr);
    std::shared_ptr<txcore::UserWizard> reread;
    try {
        reread = txcore::UserWizard::loadText(first);
    } catch (const korr::Exception&) {
        std::abort();
    }
    if (reread->fileText(nullptr) != first)
        std::abort();
    txcore::UserWizardModel model;
    model.addWizard(wizard);
    if (!wizard->script_id.empty() && model.findWizard(wizard->script_id) != wizard)
        std::abort();
    txcore::UserWizardModel again;
    loadTree(again, savedTree(model));
    if (again.root().childCount() != 1 || !again.root().child(0)->value.wizard)
        std::abort();
    const txcore::UserWizard& back = *again.root().child(0)->value.wizard;
    if (back.title != wizard->title || back.script_id != wizard->script_id ||
        back.steps.count() != wizard->steps.count())
        std::abort();
}

void checkTree(const korr::String& text)
{
    txcore::UserWizardModel model;
    try {
        loadTree(model, text);
    } catch (const korr::Exception&) {
        return;
    }
    txcore::UserWizardModel again;
    loadTree(again, savedTree(model));
    if (countNodes(again.root()) != countNodes(model.root()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    checkWizard(text);
    checkTree(text);
    return 0;
}
