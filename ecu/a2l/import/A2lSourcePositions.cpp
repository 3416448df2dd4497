#include "ecu/a2l/import/A2lSourcePositions.h"

#include "ecu/a2l/Object.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/VdfItem.h"

namespace vellora {

int A2lSourcePositions::sourceFileIndex(const std::string& fileName)
{
    if (auto found = sourceFileIndexes_.find(fileName); found != sourceFileIndexes_.end())
        return found->second;
    const int index = int(sourceFiles_.size());
    sourceFiles_.push_back(fileName);
    sourceFileIndexes_.emplace(fileName, index);
    return index;
}

void A2lSourcePositions::setSourcePosition(VdfItem& item, const A2L::Object& object)
{
    const A2L::Location place = object.location();
    const int file = sourceFileIndex(place.file);
    item.setAttribute(korr::String("_f"), korr::String("%0,%1").arg(file).arg(place.line));
}

void A2lSourcePositions::addSourceFileList(Vdf& definition) const
{
    std::vector<korr::String>& files = definition.stringList(korr::String("_srcfiles"));
    for (const std::string& name : sourceFiles_)
        files.push_back(korr::String::fromUtf8(std::string(name)));
}

} // namespace vellora
