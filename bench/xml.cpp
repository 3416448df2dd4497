// Loading a 20 MB XML file into the DOM and into the compact document, and
// writing each back to memory, beside pugixml and libxml2 in the same run.
// The file is generated once under $TMPDIR. Every allocation of the process
// goes through a counting allocator (libxml2 and pugixml are hooked in too),
// so each load also reports its peak and its retained bytes per node, where a
// node is an element, an attribute or a text.
//
// Every engine writes the document it loaded from the file, indented with tabs,
// into one reused string: the outputs are the same text but for the XML
// declaration (out_bytes shows each one's size). The writes compare by their
// times; their rates are in bytes of the file, the same for all.
#include "core/foundation/streams/Stream.h"
#include "core/foundation/xml/XmlDoc.h"
#include "core/foundation/xml/XmlText.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

// ---------------------------------------------------------------------------
// Counting allocator
// ---------------------------------------------------------------------------
namespace {

constexpr std::size_t kHeader = 16;
std::size_t gCurrent = 0;
std::size_t gPeak = 0;

[[gnu::noinline]] void* countedAlloc(std::size_t size)
{
    auto* block = static_cast<char*>(std::malloc(size + kHeader));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    gCurrent += size;
    if (gCurrent > gPeak)
        gPeak = gCurrent;
    return block + kHeader;
}

[[gnu::noinline]] void countedFree(void* p)
{
    if (!p)
        return;
    char* block = static_cast<char*>(p) - kHeader;
    std::size_t size;
    std::memcpy(&size, block, sizeof size);
    gCurrent -= size;
    std::free(block);
}

void* countedRealloc(void* p, std::size_t size)
{
    if (!p)
        return countedAlloc(size);
    char* block = static_cast<char*>(p) - kHeader;
    std::size_t old;
    std::memcpy(&old, block, sizeof old);
    auto* moved = static_cast<char*>(std::realloc(block, size + kHeader));
    if (!moved)
        return nullptr;
    std::memcpy(moved, &size, sizeof size);
    gCurrent = gCurrent - old + size;
    if (gCurrent > gPeak)
        gPeak = gCurrent;
    return moved + kHeader;
}

char* countedStrdup(const char* text)
{
    const std::size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(countedAlloc(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

} // namespace

void* operator new(std::size_t size)
{
    if (void* p = countedAlloc(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    countedFree(p);
}
void operator delete[](void* p) noexcept
{
    countedFree(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    countedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    countedFree(p);
}

namespace {

// ---------------------------------------------------------------------------
// The test file
// ---------------------------------------------------------------------------
struct TestFile
{
    std::string path;
    std::size_t bytes = 0;
    std::size_t nodes = 0; // elements, attributes and texts
};

const TestFile& testFile()
{
    static const TestFile file = [] {
        TestFile f;
        f.path = (std::filesystem::temp_directory_path() / "korr-bench-20mb.xml").string();
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
                           "<calibration name=\"bench\" version=\"4\">\n";
        f.nodes = 3;
        char line[256];
        for (unsigned i = 0; text.size() < 20u * 1000 * 1000; ++i) {
            std::snprintf(
                line, sizeof line,
                "\t<map id=\"%u\" name=\"Ignition map %u\" units=\"deg\" flags=\"0x%X\">\n"
                "\t\t<description>Advance &amp; retard for bank %u, load &lt; %u%%"
                "</description>\n",
                i, i, i * 7919u % 4096u, i % 8, 40 + i % 60);
            text += line;
            for (unsigned v = 0; v < 4; ++v) {
                std::snprintf(line, sizeof line, "\t\t<value cell=\"%u\">%u.%02u</value>\n", v,
                              (i * 31 + v) % 60, (i + v * 17) % 100);
                text += line;
            }
            text += "\t</map>\n";
            f.nodes += 5 + 2 + 4 * 3;
        }
        text += "</calibration>\n";
        f.bytes = text.size();
        std::error_code error;
        if (std::filesystem::file_size(f.path, error) != text.size()) {
            std::ofstream out(f.path, std::ios::binary | std::ios::trunc);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
        }
        return f;
    }();
    return file;
}

// Runs one load untimed and reports its memory per node.
template <class Load>
void reportMemory(benchmark::State& state, Load load)
{
    const std::size_t before = gCurrent;
    gPeak = gCurrent;
    {
        auto loaded = load();
        benchmark::DoNotOptimize(loaded);
        const double nodes = static_cast<double>(testFile().nodes);
        state.counters["kept_B/node"] = static_cast<double>(gCurrent - before) / nodes;
        state.counters["peak_B/node"] = static_cast<double>(gPeak - before) / nodes;
    }
    state.counters["nodes"] = static_cast<double>(testFile().nodes);
}

// ---------------------------------------------------------------------------
// Loaders
// ---------------------------------------------------------------------------
korr::DomPtr loadDom()
{
    korr::DomPtr dom(new korr::Dom);
    korr::TFileStream stream(korr::String(testFile().path), korr::TFileStream::ModeRead |
                                                                korr::TFileStream::ModeShare |
                                                                korr::TFileStream::ModeOpenRead);
    korr::XmlWriterOptions options;
    if (!options.read(*dom, stream).ok)
        std::abort();
    return dom;
}

std::unique_ptr<korr::XmlDoc> loadXmlDoc()
{
    auto doc = std::make_unique<korr::XmlDoc>();
    if (!doc->loadFile(korr::String(testFile().path)).ok)
        std::abort();
    return doc;
}

std::unique_ptr<pugi::xml_document> loadPugi()
{
    auto doc = std::make_unique<pugi::xml_document>();
    if (!doc->load_file(testFile().path.c_str()))
        std::abort();
    return doc;
}

struct XmlDocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using LibxmlDoc = std::unique_ptr<xmlDoc, XmlDocFree>;

LibxmlDoc loadLibxml()
{
    LibxmlDoc doc(xmlReadFile(testFile().path.c_str(), nullptr, XML_PARSE_NOBLANKS));
    if (!doc)
        std::abort();
    return doc;
}

template <class Load>
void runLoad(benchmark::State& state, Load load)
{
    reportMemory(state, load);
    for (auto _ : state) {
        auto loaded = load();
        benchmark::DoNotOptimize(loaded);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * testFile().bytes));
}

void BM_Load_Dom(benchmark::State& state)
{
    runLoad(state, loadDom);
}
void BM_Load_XmlDoc(benchmark::State& state)
{
    runLoad(state, loadXmlDoc);
}
void BM_Load_Pugixml(benchmark::State& state)
{
    runLoad(state, loadPugi);
}
void BM_Load_Libxml2(benchmark::State& state)
{
    runLoad(state, loadLibxml);
}

// ---------------------------------------------------------------------------
// Writers (indented, into memory)
// ---------------------------------------------------------------------------

// The output of every writer: one string, its pages touched once up front and
// kept, so that no write pays for growing its output and none gains from heap
// pages an earlier benchmark happened to leave behind.
std::string& output()
{
    static std::string text = [] {
        std::string t(2 * testFile().bytes, '\0');
        t.clear();
        return t;
    }();
    text.clear();
    return text;
}

// A byte stream appending to a string, without the size limit of the memory
// streams.
class StringStream : public korr::TStream
{
public:
    explicit StringStream(std::string& text) : text(text) {}
    bool seek(std::int64_t, int) override { return false; }
    void read(void*, std::uint32_t) override { std::abort(); }
    void write(const void* buffer, std::uint32_t count) override
    {
        text.append(static_cast<const char*>(buffer), count);
    }
    std::uint64_t size() const override { return text.size(); }
    std::uint64_t position() const override { return text.size(); }

    std::string& text;
};

// Times `write`, which returns the size of its output, after one untimed run
// that takes every first-use cost. Rates are in bytes of the document written,
// the same for every engine; the size of the engine's own output stands beside
// them.
template <class Write>
void runWrite(benchmark::State& state, Write write)
{
    std::size_t bytes = write();
    for (auto _ : state)
        bytes = write();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * testFile().bytes));
    state.counters["out_bytes"] = static_cast<double>(bytes);
}

void BM_Write_Dom(benchmark::State& state)
{
    const korr::DomPtr dom = loadDom();
    runWrite(state, [&] {
        StringStream out(output());
        korr::XmlWriterOptions options;
        options.setPretty(true);
        options.write(*dom, out);
        benchmark::DoNotOptimize(out.text.data());
        return out.text.size();
    });
}

void BM_Write_XmlDoc(benchmark::State& state)
{
    const auto doc = loadXmlDoc();
    runWrite(state, [&] {
        StringStream out(output());
        korr::XmlDocWriter writer(out);
        writer.write(*doc);
        benchmark::DoNotOptimize(out.text.data());
        return out.text.size();
    });
}

struct StringWriter : pugi::xml_writer
{
    explicit StringWriter(std::string& text) : text(text) {}
    void write(const void* data, std::size_t size) override
    {
        text.append(static_cast<const char*>(data), size);
    }
    std::string& text;
};

void BM_Write_Pugixml(benchmark::State& state)
{
    const auto doc = loadPugi();
    runWrite(state, [&] {
        StringWriter out(output());
        doc->save(out, "\t");
        benchmark::DoNotOptimize(out.text.data());
        return out.text.size();
    });
}

int appendToString(void* context, const char* buffer, int length)
{
    static_cast<std::string*>(context)->append(buffer, static_cast<std::size_t>(length));
    return length;
}

void BM_Write_Libxml2(benchmark::State& state)
{
    const LibxmlDoc doc = loadLibxml();
    runWrite(state, [&] {
        std::string& out = output();
        xmlSaveCtxtPtr save = xmlSaveToIO(appendToString, nullptr, &out, "UTF-8", XML_SAVE_FORMAT);
        xmlSaveDoc(save, doc.get());
        xmlSaveClose(save);
        benchmark::DoNotOptimize(out.data());
        return out.size();
    });
}

BENCHMARK(BM_Load_Dom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_Libxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_XmlDoc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_Pugixml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_Dom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_Libxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_XmlDoc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_Pugixml)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The baselines allocate through the same counters as everything else.
    xmlMemSetup(countedFree, countedAlloc, countedRealloc, countedStrdup);
    xmlInitParser();
    xmlTreeIndentString = "\t"; // as the others indent
    pugi::set_memory_management_functions(countedAlloc, countedFree);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    testFile();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    xmlCleanupParser();
    return 0;
}
