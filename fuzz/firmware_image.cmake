korr_fuzzer(firmware_image DEPS ecu_firmware)
