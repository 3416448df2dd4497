# Log playback of 500 channels (100 Hz to 1 kHz) at rate 1.0 into a comms
# API's registry, beside reading the same channels with the sample cursor
# alone: CPU per log second, and the delivery latency of the samples.
korr_benchmark(log_playback DEPS app_logging analysis_logdata analysis_logdata_testsupport
    ecu_commsapi ecu_model core_foundation_base)
