korr_fuzzer(aspect_xml DEPS ecu_calibration)
