#pragma once
// vellora::A2lSourcePositions: the source files of one A2L import, numbered
// in the order they are first met, and the property "_f" ("<file
// index>,<line>") that traces an imported item to the first token of its A2L
// object. The definition lists the files as its "_srcfiles" string list.
// Single-threaded.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace A2L {
class Object;
class Source;
} // namespace A2L

namespace vellora {

class Vdf;
class VdfItem;

class A2lSourcePositions
{
public:
    // Sets "_f" from the object's first token.
    void setSourcePosition(VdfItem& item, const A2L::Object& object);
    // The next object to be placed and the view position of its first
    // token, read ahead by the caller (TokenList::viewPositions), used once
    // by the position of that object.
    void expect(const A2L::Object* object, std::uint32_t position)
    {
        expected_ = object;
        expectedPosition_ = position;
    }
    // The index of the file, appending it when it is new.
    int sourceFileIndex(const std::string& fileName);
    // The files by index.
    const std::vector<std::string>& sourceFiles() const { return sourceFiles_; }
    // Adds the files, in index order, to the definition's "_srcfiles" list.
    void addSourceFileList(Vdf& definition) const;

private:
    // The file index and line of the object's first token (0 and 0 for an
    // object that came from no source, and its file counted as "").
    void placeOf(const A2L::Object& object, int& file, int& line);

    std::vector<std::string> sourceFiles_;
    std::map<std::string, int, std::less<>> sourceFileIndexes_;
    // The source of the last object placed, its file index and the line
    // index found there: the objects of a module come mostly in text order.
    const A2L::Source* lastSource_ = nullptr;
    const A2L::Object* expected_ = nullptr;
    std::uint32_t expectedPosition_ = 0;
    int lastFile_ = 0;
    std::size_t lineHint_ = 0;
};

} // namespace vellora
