korr_benchmark(itlog_file DEPS analysis_logdata analysis_logs_testsupport analysis_logs
    core_runtime_files)
