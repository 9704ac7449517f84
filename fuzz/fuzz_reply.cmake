zrv_add_fuzzer(fuzz_reply SOURCES fuzz_reply.cpp LIBS zrv_ui)
