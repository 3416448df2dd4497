korr_benchmark(ecc_page_stream DEPS analysis_logger analysis_logs_testsupport
    core_foundation_streams)
