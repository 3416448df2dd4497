// Scripts compiled and run by an automation client: the compile and execute
// states, the globals bound after every compile, functions that bind late
// and rebind after a new run, script files in any encoding, and the members
// through Invoke.
#include "app/automation/ComScript.h"
#include "app/automation/ScriptFileText.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/testsupport/ScriptTestDefinition.h"
#include "gui/windows/AppMessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

namespace korr::automation {
namespace {

class ScriptEngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { initJavaScriptPlatform(); }
    void TearDown() override { shutdownJavaScriptPlatform(); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ScriptEngineEnvironment);

struct ComScriptTest : ::testing::Test
{
    ComScriptTest()
        : script(new ComScript(nullptr, [this] {
              ++globalsAsked;
              txcore::AsyncScriptSession session;
              session.exists = true;
              session.definition = definition;
              return session;
          }))
    {}
    ~ComScriptTest() override
    {
        if (script)
            script->Release();
    }

    std::int32_t compile(const char* text)
    {
        std::int32_t ok = -1;
        const String source(text);
        EXPECT_EQ(script->Compile(&source, &ok), S_OK);
        return ok;
    }
    Variant execute(HRESULT expected = S_OK)
    {
        Variant result = Variant::ofI4(-7);
        EXPECT_EQ(script->Execute(&result), expected);
        return result;
    }
    ComScriptFunction* function(const char* name)
    {
        ComScriptFunction* made = nullptr;
        const String text(name);
        EXPECT_EQ(script->GetFunction(&text, &made), S_OK);
        return made;
    }
    static SafeArray arrayOf(std::vector<Variant> values, std::vector<SafeArray::Bound> bounds)
    {
        SafeArray array = SafeArray::ofVariants(std::move(values));
        array.bounds = std::move(bounds);
        return array;
    }

    int globalsAsked = 0;
    vellora::Vdf* definition = nullptr;
    ComScript* script;
};

TEST_F(ComScriptTest, CompileThenExecute)
{
    // Nothing compiled yet.
    EXPECT_EQ(execute(E_INVALIDARG).lVal, -7);
    // A syntax error compiles to nothing, which then cannot run.
    EXPECT_EQ(compile("var = ;"), 0);
    execute(E_INVALIDARG);
    EXPECT_EQ(compile("6 * 7"), 1);
    const Variant value = execute();
    EXPECT_EQ(value.vt, VT_UI4);
    EXPECT_EQ(value.ulVal, 42u);
    // A run that throws is no failure of the call and leaves the result.
    EXPECT_EQ(compile("throw new Error('no')"), 1);
    const Variant untouched = execute();
    EXPECT_EQ(untouched.vt, VT_I4);
    EXPECT_EQ(untouched.lVal, -7);
    // The errors go to the script error list, not to the script's own text.
    String error("x");
    std::uint32_t code = 9;
    EXPECT_EQ(script->get_LastError(&error), S_OK);
    EXPECT_EQ(script->get_LastErrorCode(&code), S_OK);
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_EQ(code, 0u);
}

TEST_F(ComScriptTest, NullPointersAreRefused)
{
    const String text("1");
    std::int32_t ok = 0;
    ComScriptFunction* made = nullptr;
    EXPECT_EQ(script->get_LastError(nullptr), E_POINTER);
    EXPECT_EQ(script->get_LastErrorCode(nullptr), E_POINTER);
    EXPECT_EQ(script->Compile(nullptr, &ok), E_INVALIDARG);
    EXPECT_EQ(script->Compile(&text, nullptr), E_INVALIDARG);
    EXPECT_EQ(script->CompileFile(nullptr, &ok), E_INVALIDARG);
    EXPECT_EQ(script->CompileFile(&text, nullptr), E_INVALIDARG);
    EXPECT_EQ(script->GetFunction(nullptr, &made), E_INVALIDARG);
    EXPECT_EQ(script->GetFunction(&text, nullptr), E_INVALIDARG);
    EXPECT_EQ(compile("1"), 1);
    EXPECT_EQ(script->Execute(nullptr), E_INVALIDARG);
    ComScriptFunction* f = function("f");
    EXPECT_EQ(f->Bind(nullptr), E_INVALIDARG);
    EXPECT_EQ(f->Call(nullptr, nullptr), E_INVALIDARG);
    f->Release();
}

TEST_F(ComScriptTest, GlobalsAreBoundAfterEveryCompile)
{
    const std::unique_ptr<vellora::Vdf> vdf = txcore::test::makeScriptTestDefinition();
    EXPECT_EQ(compile("typeof vdf"), 1);
    EXPECT_EQ(execute().bstrVal, "undefined");
    // The creator's function is asked again at each compile, a failed one too.
    definition = vdf.get();
    EXPECT_EQ(compile("var = ;"), 0);
    EXPECT_EQ(globalsAsked, 2);
    EXPECT_EQ(compile("[typeof app, typeof ecu, vdf.name, def.name].join()"), 1);
    EXPECT_EQ(globalsAsked, 3);
    EXPECT_EQ(execute().bstrVal, "object,undefined,TestEcu,TestEcu");
}

TEST_F(ComScriptTest, FunctionsBindOnlyAfterExecute)
{
    EXPECT_EQ(compile("function count() { return arguments.length; }"
                      "function fail() { throw new Error('no'); }"),
              1);
    ComScriptFunction* count = function("count");
    setLastMessage(String());
    Variant result;
    EXPECT_EQ(count->Call(nullptr, &result), E_INVALIDARG);
    EXPECT_EQ(lastMessage(), "Script was not executed prior to binding the function.");
    execute();

    struct Case
    {
        const char* what;
        std::optional<SafeArray> args;
        HRESULT hr;
        std::uint32_t count;
    };
    const Case cases[] = {
        {"no array", std::nullopt, S_OK, 0},
        {"two elements", arrayOf({Variant::ofI4(1), Variant::ofBstr("b")}, {{2, 0}}), S_OK, 2},
        {"lower bound 5", arrayOf({Variant::ofI4(1)}, {{1, 5}}), S_OK, 1},
        {"two dimensions", arrayOf({Variant::ofI4(1), Variant::ofI4(2)}, {{1, 0}, {2, 0}}),
         E_INVALIDARG, 0},
    };
    for (const Case& c : cases) {
        Variant answer;
        EXPECT_EQ(count->Call(c.args ? &*c.args : nullptr, &answer), c.hr) << c.what;
        if (c.hr == S_OK) {
            EXPECT_EQ(answer.ulVal, c.count) << c.what;
        }
    }
    // A name that is no function does not bind; a call that throws fails.
    ComScriptFunction* missing = function("nothing");
    ComScriptFunction* fail = function("fail");
    std::int32_t ok = -1;
    EXPECT_EQ(missing->Bind(&ok), S_OK);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(missing->Call(nullptr, &result), E_INVALIDARG);
    EXPECT_EQ(fail->Call(nullptr, &result), E_INVALIDARG);
    for (ComScriptFunction* f : {count, missing, fail})
        f->Release();
}

TEST_F(ComScriptTest, ANewRunUnbindsAndACallRebinds)
{
    // Each run makes a new function that answers the run's number.
    EXPECT_EQ(compile("var run = typeof run == 'number' ? run + 1 : 1;"
                      "var which = (function (n) { return function () { return n; }; })(run);"),
              1);
    execute();
    ComScriptFunction* which = function("which");
    Variant result;
    ASSERT_EQ(which->Call(nullptr, &result), S_OK);
    EXPECT_EQ(result.ulVal, 1u);
    execute();
    ASSERT_EQ(which->Call(nullptr, &result), S_OK);
    EXPECT_EQ(result.ulVal, 2u);
    // A new compile clears the executed state: the function cannot bind.
    EXPECT_EQ(compile("1"), 1);
    std::int32_t ok = -1;
    EXPECT_EQ(which->Bind(&ok), S_OK);
    EXPECT_EQ(ok, 0);
    // The function keeps its script alive.
    script->Release();
    script = nullptr;
    EXPECT_EQ(which->Call(nullptr, &result), E_INVALIDARG);
    which->Release();
}

TEST_F(ComScriptTest, CompileFileReadsAnyEncodingAndNamesAMissingFile)
{
    const std::string path = ::testing::TempDir() + "com-script-test.js";
    {
        // UTF-16 little-endian with its mark: "'\u00e9' + 1".
        std::ofstream file(path, std::ios::binary);
        const char bytes[] = "\xFF\xFE'\0\xE9\0'\0 \0+\0 \0" "1\0";
        file.write(bytes, sizeof bytes - 1);
    }
    std::int32_t ok = -1;
    const String name = String::fromUtf8(path);
    EXPECT_EQ(script->CompileFile(&name, &ok), S_OK);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(execute().bstrVal, String(L"\u00e91"));
    std::remove(path.c_str());

    setLastMessage(String());
    const String gone("/nonexistent/dir/gone.js");
    EXPECT_EQ(script->CompileFile(&gone, &ok), E_INVALIDARG);
    EXPECT_EQ(lastMessage(), "\"/nonexistent/dir/gone.js\" could not be opened.");
}

TEST(ScriptFileTextTest, EncodingsAndBadBytes)
{
    using namespace std::string_view_literals;
    struct Case
    {
        const char* what;
        std::string_view bytes;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"plain UTF-8", "a\xC3\xA9"sv, L"a\u00e9"},
        {"UTF-8 mark", "\xEF\xBB\xBF" "a"sv, L"a"},
        {"not UTF-8 reads as Latin-1", "a\xE9"sv, L"a\u00e9"},
        {"bad UTF-8 after a mark", "\xEF\xBB\xBF" "a\xC3"sv, L"a\uFFFD"},
        {"UTF-16 big-endian pair", "\xFE\xFF\xD8\x3D\xDE\x00"sv, L"\U0001F600"},
        {"UTF-16 lone surrogate", "\xFF\xFE\x00\xDC" "a\x00"sv, L"\uFFFDa"},
        {"UTF-16 cut off", "\xFF\xFE" "a\x00" "b"sv, L"a\uFFFD"},
        {"UTF-32 little-endian", "\xFF\xFE\x00\x00" "a\x00\x00\x00"sv, L"a"},
        {"UTF-32 beyond the range", "\x00\x00\xFE\xFF\x00\x11\x00\x00"sv, L"\uFFFD"},
        {"empty", ""sv, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scriptFileText(c.bytes), String(c.text)) << c.what;
}

TEST_F(ComScriptTest, MembersThroughInvoke)
{
    const auto call = [](ComDispatch* object, const wchar_t* name, std::vector<Variant> args,
                         Variant* result) {
        DISPID id = 0;
        EXPECT_EQ(object->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK) << String(name);
        std::reverse(args.begin(), args.end());
        DispParams params{args.data(), nullptr, unsigned(args.size()), 0};
        return object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, result, nullptr,
                              nullptr);
    };
    Variant result;
    EXPECT_EQ(call(script, L"compile", {Variant::ofBstr("function twice(x) { return 2 * x; }")},
                   &result),
              S_OK);
    EXPECT_EQ(result.lVal, 1);
    // A null text is refused as the early-bound member refuses it.
    EXPECT_EQ(call(script, L"Compile", {Variant::ofNullBstr()}, &result), DISP_E_EXCEPTION);
    EXPECT_EQ(call(script, L"Compile", {Variant::ofBstr("function twice(x) { return 2 * x; }")},
                   &result),
              S_OK);
    EXPECT_EQ(call(script, L"execute", {}, &result), S_OK);
    Variant function;
    ASSERT_EQ(call(script, L"GetFunction", {Variant::ofBstr("twice")}, &function), S_OK);
    ASSERT_EQ(function.vt, VT_DISPATCH);
    EXPECT_EQ(call(function.pdispVal, L"bind", {}, &result), S_OK);
    EXPECT_EQ(result.intVal, 1);
    Variant answer;
    EXPECT_EQ(call(function.pdispVal, L"Call",
                   {Variant::ofArray(SafeArray::ofVariants({Variant::ofI4(21)}))}, &answer),
              S_OK);
    EXPECT_EQ(answer.ulVal, 42u);
}

} // namespace
} // namespace korr::automation
