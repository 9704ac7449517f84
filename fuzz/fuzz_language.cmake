# The option parser alone, without the widget library.
zrv_add_fuzzer(fuzz_language SOURCES fuzz_language.cpp ${PROJECT_SOURCE_DIR}/ui/Language.cpp LIBS Qt6::Core)
target_include_directories(fuzz_language PRIVATE ${PROJECT_SOURCE_DIR}/ui)
