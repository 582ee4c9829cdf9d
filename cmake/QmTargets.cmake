# Shared flags and the helpers that declare libraries, tests, tools and benchmarks.
add_library(qm_flags INTERFACE)
target_compile_options(qm_flags INTERFACE -Wall -Wextra)
# Debug sections are compressed: every test, tool and fuzz harness links the engine's
# libraries whole, and uncompressed the sanitizer build's programs fill about 11 GB.
target_compile_options(qm_flags INTERFACE $<$<CONFIG:Debug,RelWithDebInfo>:-gz>)
target_link_options(qm_flags INTERFACE $<$<CONFIG:Debug,RelWithDebInfo>:-gz>)
# GCC 12 warns of overlapping copies inside std::string's own inlined code at -O2 and
# above (a compiler fault mended in GCC 13), which drowns any warning of ours in a
# Release build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(qm_flags INTERFACE $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
endif()
if(QM_FUZZ)
  # Every engine library gets the fuzzer's coverage hooks besides the sanitizers; only the
  # harnesses link libFuzzer's own main (tests/fuzz).
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QM_FUZZ needs clang: configure a build folder of its own with CC=clang CXX=clang++")
  endif()
  target_compile_options(qm_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(qm_flags INTERFACE -fsanitize=address,undefined)
elseif(QM_SANITIZE)
  # GCC's undefined group leaves out float-to-integer overflow; clang's includes it.
  target_compile_options(qm_flags INTERFACE -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined,float-cast-overflow)
  # Linked at fixed addresses: the sanitizers' static data holds millions of pointers, each a
  # relocation in a position-independent program (a third of its size, and work at every start).
  target_link_options(qm_flags INTERFACE -fsanitize=address,undefined,float-cast-overflow -no-pie)
endif()

set_property(GLOBAL PROPERTY QM_LIBRARIES "")

# qm_library(name folder [DEPS ...] [PRIVATE_DEPS ...] [EXCLUDE subfolder ...]): one
# static library from every .cpp below src/<folder> but the excluded subfolders; an
# interface library while the folder has none.
function(qm_library name folder)
  cmake_parse_arguments(A "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp")
  foreach(sub ${A_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "/src/${sub}/")
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${A_DEPS} qm_flags PRIVATE ${A_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${A_DEPS} qm_flags)
  endif()
  set_property(GLOBAL APPEND PROPERTY QM_LIBRARIES ${name})
endfunction()

# Every engine library, for tools and benchmarks that may use any of them.
function(qm_all_libraries out)
  get_property(libs GLOBAL PROPERTY QM_LIBRARIES)
  set(${out} ${libs} PARENT_SCOPE)
endfunction()
