korr_fuzzer(aspect_values DEPS ecu_calibration)
