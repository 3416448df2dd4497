korr_fuzzer(pgm_package DEPS ecu_firmware)
