korr_benchmark(ecu_log_process DEPS analysis_logger analysis_logs_testsupport ecu_calibration
    platform_zephrin5)
