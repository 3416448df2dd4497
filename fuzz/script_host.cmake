korr_fuzzer(script_host DEPS app_scripting ecu_transactions core_models_model korr_v8 ecu_model_testsupport app_scripting_testsupport)
# The budget allocator derives from the engine's class, whose type
# information libnode does not carry: its file is built without it.
target_sources(fuzz_script_host PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/ScriptHostAllocator.cpp)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/ScriptHostAllocator.cpp PROPERTIES
    COMPILE_OPTIONS -fno-rtti SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
