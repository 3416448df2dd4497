korr_fuzzer(mount_table DEPS platform_mounts)
