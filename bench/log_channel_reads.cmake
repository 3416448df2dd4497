# Every channel of a 200 MB log of each format read through
# LogChannel::readSamples beside a plain read of the same file.
korr_benchmark(log_channel_reads DEPS analysis_logdata analysis_logs_testsupport analysis_logs
    core_runtime_files)
