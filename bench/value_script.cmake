korr_benchmark(value_script DEPS app_scripting app_scripting_testsupport ecu_transactions korr_v8
    korr_wx_gui)
