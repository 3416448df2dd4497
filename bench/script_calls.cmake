korr_benchmark(script_calls DEPS app_scripting ecu_transactions korr_v8 ecu_model_testsupport
    app_scripting_testsupport)
