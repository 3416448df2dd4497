korr_fuzzer(korr_version DEPS ecu_firmware)
