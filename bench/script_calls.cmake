korr_benchmark(script_calls DEPS app_scripting korr_v8 ecu_model_testsupport
    app_scripting_testsupport)
