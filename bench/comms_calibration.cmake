korr_benchmark(comms_calibration DEPS ecu_comms_testsupport ecu_comms ecu_model ecu_model_testsupport
    korr_wx_base)
