#pragma once
// An A2L file: its document (sources, token list, reporter, options) and its
// top-level keywords ASAP2_VERSION, A2ML_VERSION and PROJECT, met in any
// order.
//
// load() clears the document and the model, loads the main source from a
// path or a memory block, and parses it. A source that cannot be loaded
// (3000, 3001) is reported with the path as text and no location to the
// current reporter, and its code returned. Otherwise the result is 1000 when
// the blocks did not match, else the last code the readers recorded (0 for
// success; 3009 for a repeated optional child, ...). With the default
// throwing reporter errors leave as A2L::ReporterError; encoding problems as
// A2L::EncodingError; a problem in the very first token raises the lexer's
// own exception.
//
// write() brings the token list up to date with the model and returns the
// text: unchanged parts come back exactly as they were read. Single-threaded.
#include "ecu/a2l/A2ML_VERSION.h"
#include "ecu/a2l/ASAP2_VERSION.h"
#include "ecu/a2l/Document.h"
#include "ecu/a2l/PROJECT.h"
#include "ecu/a2l/Ptr.h"

#include <string>

namespace A2L {

class File : public Object
{
public:
    static constexpr std::uint16_t kKind = 0;

    File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    Document& document() { return document_; }
    const Document& document() const { return document_; }

    int load(const std::string& path);
    int load(const std::string& name, const char* bytes, std::size_t length);
    // Lexes the loaded main source and reads the keywords.
    int parse();

    using Object::parse;
    using Object::write;
    void parse(TokenCursor& cursor) override;
    void write(TokenCursor& cursor) override;
    Object* child(int index) const override;

    // Writes the model into the token list and returns the file's text.
    std::string write();

    Ptr<ASAP2_VERSION> asap2Version;
    Ptr<A2ML_VERSION> a2mlVersion;
    Ptr<PROJECT> project;

private:
    int loaded(const std::string& path, int code);
    void resetModel();

    Document document_;
};

} // namespace A2L
