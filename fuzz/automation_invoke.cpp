// Untrusted late-bound calls into the automation objects: Invoke and
// GetIDsOfNames on each object kind with ids, flags and arguments taken
// from the input. Each call reads one byte for the object (file options,
// options map, an ECU object over a 4 x 3 map in memory or its axis, a script, a job or a function
// the script handed out), a byte for the member (a
// member id of the interface, an id of the map's entries or 32 bits from the input), the flags
// byte, the argument count (low three bits) and named count (bits 3-4), and whether the result,
// exception and argument-error pointers are given (bits 5-7); then each argument: a type byte and
// its value (null and empty BSTRs, numbers, objects, references to earlier arguments, chains and
// loops of references, arrays of any shape, consistent or not). Every call must answer an HRESULT:
// no crash, no leak. The texts are letters (and characters beyond U+C800) only, so a script
// compiled from them holds no loop: it runs without a watchdog.
#include "app/automation/AutomationArguments.h"
#include "app/automation/ComEcuObject.h"
#include "app/automation/ComFileOptions.h"
#include "app/automation/ComOptionsMap.h"
#include "app/automation/ComScript.h"
#include "app/automation/server/ComJob.h"
#include "app/scripting/JSPlatform.h"
#include "app/calmodel/testsupport/MapFixture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using korr::automation::SafeArray;
using korr::automation::Variant;
using namespace korr::automation;

class Input
{
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint32_t word()
    {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w = (w << 8) | byte();
        return w;
    }
    korr::String text()
    {
        const std::size_t length = byte() % 12;
        std::wstring out;
        for (std::size_t i = 0; i < length && !empty(); ++i) {
            const std::uint8_t b = byte();
            // Mostly letters, so that names of members and options match.
            out.push_back(b < 200 ? wchar_t(L'a' + b % 26 - ((b & 0x40) ? 32 : 0))
                                  : wchar_t(b * 0x101));
        }
        return korr::String(out);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

const wchar_t* const kNames[] = {
    L"OverwriteAllow", L"overwritesilent",    L"getreal", L"SetReal", L"GetAxis", L"GetProperty",
    L"setproperty",    L"allowFileOverwrite", L"x",       L""};

// The definition and calibration the ECU objects stand on, made once.
korr::editors_test::MapFixture& fixture()
{
    static auto* made = new korr::editors_test::MapFixture;
    return *made;
}

Variant makeArgument(Input& in, std::vector<Variant>& made, korr::ComDispatch* object, int depth)
{
    const std::uint8_t kind = in.byte();
    switch (kind % 14) {
    case 0:
        return Variant();
    case 1:
        return Variant::ofNull();
    case 2:
        return Variant::ofI4(std::int32_t(in.word()));
    case 3: {
        double d;
        const std::uint64_t bits = (std::uint64_t(in.word()) << 32) | in.word();
        std::memcpy(&d, &bits, sizeof d);
        return Variant::ofR8(d);
    }
    case 4:
        return Variant::ofBool(in.byte() & 1);
    case 5:
        return Variant::ofBstr(in.text());
    case 6:
        return Variant::ofNullBstr();
    case 7:
        return Variant::ofDispatch((kind & 0x80) ? object : nullptr);
    case 8:
        return Variant::ofUnknown((kind & 0x80) ? object : nullptr);
    case 9:
        return Variant::missing();
    case 10: {
        // A reference to an earlier argument, to itself or to nothing.
        const std::uint8_t which = in.byte();
        Variant* target = made.empty() || (which & 0x80) ? nullptr : &made[which % made.size()];
        static constexpr VarType kBase[] = {VT_VARIANT, VT_DISPATCH, VT_I4, VT_BSTR};
        return Variant::ofReference(target, kBase[which % 4]);
    }
    case 11:
    case 12: {
        SafeArray array;
        const std::uint8_t shape = in.byte();
        const int dims = shape % 4;
        for (int d = 0; d < dims; ++d)
            array.bounds.push_back(
                {std::uint32_t(in.byte() % 4), std::int32_t(std::int8_t(in.byte()))});
        std::size_t count = (shape & 0x10) ? in.byte() % 6 : array.elementCount();
        if (count > 16)
            count = 16;
        for (std::size_t i = 0; i < count && depth < 3; ++i)
            array.elements.push_back(makeArgument(in, made, object, depth + 1));
        Variant v = Variant::ofArray(std::move(array));
        if (shape & 0x20)
            v.parray.reset(); // an array value without its array
        return v;
    }
    default: {
        Variant v = Variant::ofUI8((std::uint64_t(in.word()) << 32) | in.word());
        static constexpr VarType kOther[] = {VT_I1,  VT_UI2,  VT_CY, VT_DATE,  VT_DECIMAL,
                                             VT_INT, VT_UINT, VT_R4, VT_ERROR, VarType(0x7F)};
        v.vt = kOther[kind % 10];
        return v;
    }
    }
}

// A job that completed, failed when its first message says so.
struct FuzzJob : txcore::Job
{
    double progress() override { return 1.0; }
    bool cancel() override { return false; }
    bool isCompleted() override { return true; }
    bool isFailed() override { return !lines.empty() && lines[0] == korr::String("f"); }
    void errorText(korr::String& text) override { text = korr::String("failed"); }
    bool wait() override { return !isFailed(); }
    bool cancelAndWait() override { return wait(); }
    const std::vector<korr::String>& messages() override { return lines; }
    std::vector<korr::String> lines;
};

} // namespace

// The script engine keeps the bookkeeping of its heap pages in memory the
// leak check does not scan (the pages themselves); the engine's shut-down at
// exit frees it, but the fuzzer's check after each input would call it lost.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:v8::internal::MemoryChunk::MemoryChunk\n"
           "leak:v8::internal::MemoryChunk::AllocateSlotSet\n"
           "leak:v8::internal::MemoryChunk::AllocateTypedSlotSet\n"
           "leak:v8::internal::Page::AllocateFreeListCategories\n"
           "leak:v8::internal::Heap::GenerationalBarrierSlow\n"
           "leak:v8::internal::CodeObjectRegistry::RegisterNewlyAllocatedCodeObject\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool engine = [] {
        initJavaScriptPlatform();
        // Before the leak check at exit, which would see the engine's heap as lost.
        std::atexit(shutdownJavaScriptPlatform);
        return true;
    }();
    (void)engine;
    Input in(data, size);
    auto* job = new FuzzJob;
    job->lines = {in.text(), in.text()};
    auto* comJob = new korr::ComJob(job);
    auto* script = new korr::ComScript(nullptr, {});
    korr::ComDispatch* function = nullptr;
    auto* options = new korr::ComFileOptions;
    auto* map = new korr::ComOptionsMap;
    auto* ecuObject = new korr::ComEcuObject(fixture().map);
    auto* axisObject = new korr::ComEcuObject(fixture().map->axis(1));
    korr::ComDispatch* objects[] = {options, map, ecuObject, axisObject, script, comJob, nullptr};
    for (int call = 0; call < 32 && !in.empty(); ++call) {
        objects[6] = function ? function : script;
        korr::ComDispatch* target = objects[in.byte() % 7];
        const std::uint8_t how = in.byte();
        if ((how & 7) == 7) {
            const wchar_t* names[] = {kNames[in.byte() % 10], kNames[in.byte() % 10]};
            korr::DISPID ids[2];
            target->GetIDsOfNames((how & 8) ? korr::IID_IDispatch : korr::IID_NULL, names,
                                  1 + ((how >> 4) & 1), 0, ids);
            continue;
        }
        korr::DISPID member;
        switch (how % 4) {
        case 0:
            member = korr::DISPID(in.byte() % 30);
            break;
        case 1:
            member = korr::DISPID(0x80000000u + in.byte() % 4);
            break;
        default:
            member = korr::DISPID(in.word());
            break;
        }
        const std::uint16_t flags = in.byte() & 0x0F;
        const std::uint8_t shape = in.byte();
        const unsigned count = shape & 7;
        unsigned named = (shape >> 3) & 3;
        std::vector<Variant> args;
        args.reserve(count); // references to earlier arguments stay valid
        for (unsigned i = 0; i < count; ++i)
            args.push_back(makeArgument(in, args, options, 0));
        if (named > count)
            named = count;
        std::vector<korr::DISPID> namedIds(named);
        for (auto& id : namedIds)
            id = (in.byte() & 1) ? korr::DISPID_PROPERTYPUT : korr::DISPID(in.byte());
        korr::DispParams params{args.data(), namedIds.data(), count, named};
        Variant result;
        korr::ExcepInfo exception;
        unsigned argumentError = 0;
        target->Invoke(member, korr::IID_NULL, 0, flags, &params,
                       (shape & 0x20) ? &result : nullptr, (shape & 0x40) ? &exception : nullptr,
                       (shape & 0x80) ? &argumentError : nullptr);
        // A function the script handed out becomes the last object.
        if (target == script && result.vt == VT_DISPATCH && result.pdispVal && !function) {
            function = result.pdispVal;
            function->AddRef();
        }
        // The option readers over whatever the map now holds.
        const Variant asOptions = Variant::ofDispatch(map);
        readFileOptionsWord(asOptions);
        readValueOption(asOptions, kNames[in.byte() % 10]);
        readTextOption(args.empty() ? asOptions : args[0], L"deferred");
    }
    if (function)
        function->Release();
    script->Release();
    comJob->Release();
    axisObject->Release();
    ecuObject->Release();
    map->Release();
    options->Release();
    return 0;
}
