korr_fuzzer(comms_reply DEPS ecu_comms)
