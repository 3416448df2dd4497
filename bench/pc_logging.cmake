# The PC logging engine's sustained write of a ".qlo" (1,000 channels at
# 100 Hz for 60 s of simulated time from a fake source) beside a plain
# buffered fwrite of the same bytes, and the STF export beside the reader
# alone.
korr_benchmark(pc_logging DEPS app_logging analysis_logs core_foundation_base korr_wx_base)
