#include "app/sequencer/SeqItemKindRegistry.h"

#include "app/sequencer/SeqItem.h"
#include "app/sequencer/SeqItemCan.h"
#include "app/sequencer/SeqItemGoto.h"
#include "app/sequencer/SeqItemGroup.h"
#include "app/sequencer/SeqItemObjectValue.h"
#include "app/sequencer/SeqItemRunProcess.h"
#include "app/sequencer/SeqItemScript.h"
#include "app/sequencer/SeqItemSerial.h"
#include "app/sequencer/SeqItemSetVariable.h"
#include "app/sequencer/SeqItemWait.h"

#include <algorithm>

namespace txcore {

using korr::String;

namespace {

String lowerAscii(const String& name)
{
    std::wstring out = name.toStdWString();
    for (wchar_t& c : out)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return String(out);
}

} // namespace

void SeqItemKindRegistry::add(std::type_index type, const String& name, Creator creator)
{
    names_[type] = name;
    const String key = lowerAscii(name);
    if (!creators_.count(key) && !reserved_.count(key))
        order_.push_back(name);
    reserved_.erase(key);
    creators_[key] = std::move(creator);
}

void SeqItemKindRegistry::reserve(const String& name)
{
    const String key = lowerAscii(name);
    if (creators_.count(key) || reserved_.count(key))
        return;
    reserved_.insert(key);
    order_.push_back(name);
}

bool SeqItemKindRegistry::contains(const String& name) const
{
    return creators_.count(lowerAscii(name)) != 0;
}

SeqItem* SeqItemKindRegistry::create(const String& name, SequencerModel* model) const
{
    const auto it = creators_.find(lowerAscii(name));
    return it == creators_.end() ? nullptr : it->second(model);
}

String SeqItemKindRegistry::kindName(const SeqItem& item) const
{
    return kindName(std::type_index(typeid(item)));
}

String SeqItemKindRegistry::kindName(std::type_index type) const
{
    const auto it = names_.find(type);
    return it == names_.end() ? String() : it->second;
}

void registerSequencer(SeqItemKindRegistry& registry)
{
    registry.add<SeqItemGoto>(String(L"SeqItemGoto"));
    registry.add<SeqItemGroup>(String(L"SeqItemGroup"));
    // The Prompt step lives with the windows (registerSequencerViews).
    registry.reserve(String(L"SeqItemPrompt"));
    registry.add<SeqItemRunProcess>(String(L"SeqItemRunProcess"));
    registry.add<SeqItemSetObjectValue>(String(L"SeqItemSetObjectValue"));
    registry.add<SeqItemGetObjectValue>(String(L"SeqItemGetObjectValue"));
    registry.add<SeqItemWaitObjectValue>(String(L"SeqItemWaitObjectValue"));
    registry.add<SeqItemSetVariable>(String(L"SeqItemSetVariable"));
    registry.add<SeqItemScript>(String(L"SeqItemScript"));
    registry.add<SeqItemSerialCmd>(String(L"SeqItemSerialCmd"));
    registry.add<SeqItemSerialOpen>(String(L"SeqItemSerialOpen"));
    registry.add<SeqItemSerialClose>(String(L"SeqItemSerialClose"));
    registry.add<SeqItemCanCmd>(String(L"SeqItemCanCmd"));
    registry.add<SeqItemCanOpen>(String(L"SeqItemCanOpen"));
    registry.add<SeqItemCanClose>(String(L"SeqItemCanClose"));
    registry.add<SeqItemFlushCan>(String(L"SeqItemFlushCan"));
    registry.add<SeqItemWait>(String(L"SeqItemWait"));
}

} // namespace txcore
