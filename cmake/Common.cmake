# Settings every target of the project compiles with.
add_library(kv_common INTERFACE)
target_compile_features(kv_common INTERFACE cxx_std_20)
target_compile_options(kv_common INTERFACE -Wall -Wextra -Wno-unused-parameter)
