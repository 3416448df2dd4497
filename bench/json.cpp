// Parsing and writing a JSON document of a few megabytes with the system's
// readers and writer, beside RapidJSON and nlohmann-json in the same run:
// the document model, the relaxed reader alone and into Variants
// (parseJson), and the standard reader into Variants. The ratios to
// RapidJSON follow the table, with the floor under parseJson: the same tree
// of Variants copied from a parsed one and freed again, and the freeing alone.
#include "bench/RatioReporter.h"
#include "core/foundation/json/JsonReader.h"
#include "core/foundation/json/JsonValue.h"
#include "core/foundation/values/ParseJson.h"
#include "core/foundation/values/Variant.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

namespace {

// Records of nested objects, arrays of integers and decimals, and strings
// (some with escapes), about 4 MB in all.
const std::string& document()
{
    // Built once, on the first call, and shared by all the benchmarks. Each fetches it before its
    // loop, so building it is not timed.
    static const std::string text = [] {
        // The fixed seed gives the same text on each run with the same standard library, so times
        // of different runs stay comparable.
        std::mt19937 rng(12345);
        std::uniform_int_distribution<int> small(0, 999);
        // Reaches past the signed 32-bit range, so nearly half of the offsets need a wider
        // integer.
        std::uniform_int_distribution<long long> large(-4000000000LL, 4000000000LL);
        // As written inside JSON quotes.
        const char* const words[] = {
            "engine",        "speed", R"(lambda \"bank\" 1)",  "ignition",
            R"(fuel\\trim)", "boost", R"(throttle\tposition)", "température"};
        std::string s = "{\"records\": [";
        char buffer[64];
        for (int i = 0; i < 12000; ++i) {
            // The separator goes before each record but the first, since strict JSON allows no
            // trailing comma.
            if (i)
                s += ", ";
            s += "{\"id\": " + std::to_string(i) + ", \"name\": \"";
            s += words[i % 8];
            s += "\", \"enabled\": ";
            s += (i % 3) ? "true" : "false";
            s += ", \"offset\": " + std::to_string(large(rng));
            // The zero padding keeps three decimals: draws of 7 and 42 give 7.042, not 7.42.
            std::snprintf(buffer, sizeof buffer, "%d.%03d", small(rng), small(rng));
            s += ", \"scale\": ";
            s += buffer;
            // The minus sign is written in front of a draw from 0 to 999, so min is never
            // positive; a draw of 0 gives -0, which is still valid JSON.
            s += ", \"limits\": {\"min\": -" + std::to_string(small(rng)) +
                 ", \"max\": " + std::to_string(small(rng)) + ", \"unit\": null}";
            s += ", \"axis\": [";
            for (int j = 0; j < 16; ++j) {
                if (j)
                    s += ", ";
                // The remainder keeps the fraction within the two digits of %02d: a draw of 345 is
                // written as 45.
                std::snprintf(buffer, sizeof buffer, "%d.%02d", small(rng), small(rng) % 100);
                s += buffer;
            }
            s += "], \"cells\": [";
            for (int j = 0; j < 16; ++j) {
                if (j)
                    s += ", ";
                s += std::to_string(small(rng));
            }
            s += "]}";
        }
        s += "]}";
        return s;
    }();
    return text;
}

// The value is made and destroyed inside the loop, so the time covers freeing the tree as well as
// parsing. The other parse benchmarks do the same, which keeps the ratios fair.
void BM_OurJsonParse(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
        korr::JsonValue value;
        const auto error = value.parse(text);
        if (error.code != korr::parsers::ErrorCode::None)
            state.SkipWithError(error.message.c_str());
        benchmark::DoNotOptimize(value);
    }
    // Iterations times the document's size, from which the library reports bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_OurJsonParse)->Unit(benchmark::kMillisecond);

void BM_RelaxedReaderAlone(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
        // The callback does nothing, so no Variants are built and the time is that of the reader
        // itself.
        korr::JsonReader reader([](void*, int, korr::JsonReader&) {}, nullptr);
        if (!reader.readAll(text))
            state.SkipWithError("relaxed reader refused the document");
        benchmark::DoNotOptimize(reader);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RelaxedReaderAlone)->Unit(benchmark::kMillisecond);

// The time includes destroying the Variant at the end of each pass, so the copy benchmark below,
// which also frees its tree, can serve as its floor.
void BM_ParseJsonToVariant(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
        korr::Variant value = korr::parseJson(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseJsonToVariant)->Unit(benchmark::kMillisecond);

// The floor under parseJson: the same tree of Variants made and freed again
// without reading any text, as a deep copy of the parsed one (the same
// allocations, texts copied instead of widened, members in order).
void BM_VariantTreeCopy(benchmark::State& state)
{
    const std::string& text = document();
    // Parsed once ahead of the loop; only the copies and their destruction are timed.
    const korr::Variant parsed = korr::parseJson(text);
    for (auto _ : state) {
        korr::Variant copy = parsed;
        benchmark::DoNotOptimize(copy);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_VariantTreeCopy)->Unit(benchmark::kMillisecond);

// Of that floor, freeing the tree alone: parseJson's tree is made outside
// the timing and only its destruction is timed.
void BM_VariantTreeFree(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
        // The clock stands still while the tree is built. The pointer lets reset() destroy it at a
        // chosen point after the clock runs again.
        state.PauseTiming();
        auto value = std::make_unique<korr::Variant>(korr::parseJson(text));
        state.ResumeTiming();
        value.reset();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_VariantTreeFree)->Unit(benchmark::kMillisecond);

void BM_VariantFromJson(benchmark::State& state)
{
    const std::string& text = document();
    // fromJson is given a String, so the conversion from UTF-8 is done once here and stays out of
    // the time, whereas parseJson gets the UTF-8 text directly.
    const korr::String wide = korr::String::fromUtf8(text);
    for (auto _ : state) {
        bool ok = false;
        korr::Variant value = korr::Variant::fromJson(wide, &ok);
        if (!ok)
            state.SkipWithError("Variant::fromJson refused the document");
        benchmark::DoNotOptimize(value);
    }
    // Counts the UTF-8 bytes, not the length of the converted String, so the rate compares with
    // the other parsers'.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_VariantFromJson)->Unit(benchmark::kMillisecond);

void BM_RapidJsonParse(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
        rapidjson::Document doc;
        // Parse with a length leaves the source text unchanged, so the shared document can be read
        // again in the next pass.
        doc.Parse(text.c_str(), text.size());
        if (doc.HasParseError())
            state.SkipWithError("RapidJSON parse error");
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RapidJsonParse)->Unit(benchmark::kMillisecond);

void BM_NlohmannJsonParse(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
        // A malformed document would throw here, so there is no error flag to test.
        nlohmann::json doc = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannJsonParse)->Unit(benchmark::kMillisecond);

void BM_OurJsonWrite(benchmark::State& state)
{
    korr::JsonValue value;
    // Parsing is preparation and is not timed; the loop measures writing alone.
    value.parse(document());
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new string in each pass, so the cost of growing the output is part of the time, as it
        // is for the other two writers.
        std::string out;
        korr::write(out, value, false);
        // The rate is based on the size of the text written, which may differ from the source's,
        // as each library formats numbers and escapes in its own way.
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_OurJsonWrite)->Unit(benchmark::kMillisecond);

void BM_RapidJsonWrite(benchmark::State& state)
{
    rapidjson::Document doc;
    doc.Parse(document().c_str(), document().size());
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Buffer and writer are new in each pass; a reused buffer would keep its memory and spare
        // RapidJSON the growth that the other writers pay for.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        bytes = buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_RapidJsonWrite)->Unit(benchmark::kMillisecond);

void BM_NlohmannJsonWrite(benchmark::State& state)
{
    const nlohmann::json doc = nlohmann::json::parse(document());
    std::size_t bytes = 0;
    for (auto _ : state) {
        // dump() without an argument writes compact text with no indentation, like RapidJSON's
        // plain Writer.
        const std::string out = doc.dump();
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_NlohmannJsonWrite)->Unit(benchmark::kMillisecond);

} // namespace

// Runs the benchmarks, then prints the parse times as multiples of RapidJSON's; the writers appear
// only in the library's own table.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& s = reporter.seconds;
    const char* rapid = "BM_RapidJsonParse";
    // Without RapidJSON's time, as when a filter leaves it out, there is nothing to divide by, and
    // the run still ends as a success.
    if (!s.count(rapid))
        return 0;
    std::printf("\nTime per document against RapidJSON:\n");
    // The names must equal the registered functions' names. These benchmarks set no iterations or
    // real time, so their names carry no suffix.
    const struct
    {
        const char* name;
        const char* label;
        double aim; // 0: none
    } rows[] = {
        {"BM_ParseJsonToVariant", "parseJson into Variants   ", 2.0},
        {"BM_VariantTreeCopy", "copying the same Variants ", 0.0},
        {"BM_VariantTreeFree", "  of which freeing them   ", 0.0},
        {"BM_RelaxedReaderAlone", "relaxed reader alone      ", 0.0},
        {"BM_VariantFromJson", "Variant::fromJson         ", 0.0},
        {"BM_OurJsonParse", "JsonValue::parse          ", 0.0},
        {"BM_NlohmannJsonParse", "nlohmann-json             ", 0.0},
    };
    for (const auto& row : rows) {
        // Benchmarks that were filtered out are passed over; reading them with [] would give a
        // time of zero.
        if (!s.count(row.name))
            continue;
        // With 30 ms for a row and 12 ms for RapidJSON the ratio is 2.50, which misses an aim of
        // 2. The test is strict, so exactly 2 is missed too.
        const double ratio = s[row.name] / s[rapid];
        if (row.aim > 0)
            std::printf("  %s %6.2f   aim < %g   %s\n", row.label, ratio, row.aim,
                        ratio < row.aim ? "met" : "missed");
        else
            std::printf("  %s %6.2f\n", row.label, ratio);
    }
    return 0;
}
