korr_fuzzer(edx_parse DEPS ecu_model ecu_calibration)
