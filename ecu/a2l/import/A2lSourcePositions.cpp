#include "ecu/a2l/import/A2lSourcePositions.h"

#include "ecu/a2l/Object.h"
#include "ecu/a2l/SourceSet.h"
#include "ecu/a2l/TokenList.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/VdfItem.h"

#include <charconv>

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

void A2lSourcePositions::placeOf(const A2L::Object& object, int& file, int& line)
{
    const A2L::Token token = object.token();
    const A2L::TokenList* tokens = token.list();
    std::uint32_t position = A2L::TokenList::npos;
    if (&object == expected_) {
        position = expectedPosition_;
        expected_ = nullptr;
    } else if (tokens) {
        position = tokens->viewPosition(token.index());
    }
    const A2L::Source* source = position != A2L::TokenList::npos && tokens && tokens->sources()
                                    ? tokens->sources()->sourceAt(position)
                                    : nullptr;
    if (!source) {
        file = sourceFileIndex(std::string());
        line = 0;
        return;
    }
    if (source != lastSource_) {
        lastSource_ = source;
        lastFile_ = sourceFileIndex(source->name());
        lineHint_ = 0;
    }
    file = lastFile_;
    line = source->lineAt(position - source->base(), lineHint_);
}

void A2lSourcePositions::setSourcePosition(VdfItem& item, const A2L::Object& object)
{
    // Once per imported object: the key is made once and the value written
    // in decimal straight into a buffer, as "%0,%1" with two numbers gives.
    static const korr::String key("_f");
    int file = 0;
    int line = 0;
    placeOf(object, file, line);
    char text[32];
    char* end = std::to_chars(text, text + 12, file).ptr;
    *end++ = ',';
    end = std::to_chars(end, text + sizeof text, line).ptr;
    // Digits, a comma and a minus sign at most: widened unit by unit.
    wchar_t wide[32];
    const std::size_t length = std::size_t(end - text);
    for (std::size_t i = 0; i < length; ++i)
        wide[i] = wchar_t(static_cast<unsigned char>(text[i]));
    item.setAttribute(key, korr::String(wide, length));
}

void A2lSourcePositions::addSourceFileList(Vdf& definition) const
{
    std::vector<korr::String>& files = definition.stringList(korr::String("_srcfiles"));
    for (const std::string& name : sourceFiles_)
        files.push_back(korr::String::fromUtf8(std::string(name)));
}

} // namespace vellora
