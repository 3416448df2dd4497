# Live blocks written into the ECU's image on their way to the listeners,
# beside the same listeners on a bare registry.
korr_benchmark(live_image DEPS ecu_transactions ecu_calibration ecu_commsapi ecu_model
    core_foundation_base)
