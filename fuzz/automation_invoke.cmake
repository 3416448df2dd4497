korr_fuzzer(automation_invoke DEPS app_automation app_automation_server app_logging
    app_calmodel_testsupport)
