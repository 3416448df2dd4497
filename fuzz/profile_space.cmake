korr_fuzzer(profile_space DEPS ecu_model)
