korr_fuzzer(capture_xml DEPS ecu_calibration)
