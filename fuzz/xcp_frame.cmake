korr_fuzzer(xcp_frame DEPS ecu_xcp)
