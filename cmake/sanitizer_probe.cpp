// Proves that the sanitizer builds' debug information is enough for their
// reports: each sanitizer this program is built with reports a fault of its
// kind, and a frame of the report's stack trace must name this file and the
// faulty line. Run without arguments, it runs itself once per fault and
// checks each report; with one argument (heap, overflow, race) it commits
// that fault.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORR_PROBE_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define KORR_PROBE_TSAN 1
#endif
#endif

#ifdef KORR_PROBE_UBSAN
// UBSan prints the stack trace only when asked (the test command asks too).
extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}
#endif

namespace {

volatile int shared = 0;

// The lines that commit the faults (each constant names the line below it
// that a report must name).
constexpr int kHeapLine = __LINE__ + 4;
int heapOverflow(int index)
{
    int* values = new int[4];
    const int read = values[index];
    delete[] values;
    return read;
}

constexpr int kOverflowLine = __LINE__ + 4;
int signedOverflow(int step)
{
    int value = INT_MAX;
    value += step;
    return value;
}

[[maybe_unused]] constexpr int kRaceLine = __LINE__ + 3;
void bump()
{
    shared = shared + 1;
}

int race()
{
    std::thread first(bump);
    std::thread second(bump);
    first.join();
    second.join();
    return shared;
}

// Runs this program with `mode` and checks that its report names the line.
bool reports(const char* self, const char* mode, int line)
{
    const std::string command = std::string("'") + self + "' " + mode + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        std::printf("sanitizer probe %s: cannot start\n", mode);
        return false;
    }
    std::string output;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, got);
    }
    const int status = pclose(pipe);
    // A frame of the report's stack trace (a line "#<n> ..."), not the
    // sanitizer's own summary line, which UBSan writes without debug
    // information too.
    const std::string where = "sanitizer_probe.cpp:" + std::to_string(line) + ":";
    bool found = false;
    size_t start = 0;
    while (status != 0 && !found && start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) {
            end = output.size();
        }
        const std::string text = output.substr(start, end - start);
        const size_t frame = text.find_first_not_of(' ');
        found = frame != std::string::npos && text[frame] == '#' &&
                text.find(where) != std::string::npos;
        start = end + 1;
    }
    std::printf("sanitizer probe %s: %s\n", mode, found ? "the report names the line" : "FAILED");
    if (!found) {
        std::printf("expected %s in a failing run; it printed:\n%s\n", where.c_str(),
                    output.c_str());
    }
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2) {
        const int step = argc - 1;
        if (std::strcmp(argv[1], "heap") == 0) {
            return heapOverflow(3 + step);
        }
        if (std::strcmp(argv[1], "overflow") == 0) {
            return signedOverflow(step);
        }
        if (std::strcmp(argv[1], "race") == 0) {
            return race();
        }
        return 2;
    }
    bool ok = true;
    int checked = 0;
#ifdef KORR_PROBE_ASAN
    ok = reports(argv[0], "heap", kHeapLine) && ok;
    ++checked;
#endif
#ifdef KORR_PROBE_UBSAN
    ok = reports(argv[0], "overflow", kOverflowLine) && ok;
    ++checked;
#endif
#ifdef KORR_PROBE_TSAN
    ok = reports(argv[0], "race", kRaceLine) && ok;
    ++checked;
#endif
    if (checked == 0) {
        std::printf("sanitizer probe: built without a sanitizer\n");
    }
    return ok ? 0 : 1;
}
