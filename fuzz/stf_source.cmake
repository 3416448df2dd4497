korr_fuzzer(stf_source DEPS analysis_logdata analysis_loggersetup analysis_logs ecu_calibration ecu_model
    platform_zephrin5)
