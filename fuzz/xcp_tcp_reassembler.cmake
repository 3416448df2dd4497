korr_fuzzer(xcp_tcp_reassembler DEPS ecu_xcp)
