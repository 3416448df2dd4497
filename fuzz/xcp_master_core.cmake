korr_fuzzer(xcp_master_core DEPS ecu_xcp)
