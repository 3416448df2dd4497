korr_fuzzer(xcp_pgm_plan DEPS ecu_xcp)
