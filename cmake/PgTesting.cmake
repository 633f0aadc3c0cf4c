# Helpers for the test suite.
#
# pg_add_gtest(<name> SOURCES <files...> LIBS <libs...> [DISPLAY] [TIMEOUT <s>])
#   Builds a GoogleTest executable and registers it with CTest as one test.
#   DISPLAY links the support code that starts a private Xvfb server for the
#   test binary (one per binary, so binaries may run in parallel).
#
# pg_add_fuzzer(<name> SOURCES <files...> LIBS <libs...> CORPUS <dir>)
#   Builds a libFuzzer target (only when PG_FUZZ is on) and registers a bounded
#   run of it over its seed corpus.

set(PG_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzzer runs under CTest")

# The sanitizer runs name functions, files and lines in their reports through
# llvm-symbolizer (Debian's llvm-14); without it a report shows bare addresses.
set(PG_SANITIZER_ENV)
if(PG_SANITIZE)
  get_filename_component(pg_compiler_real "${CMAKE_CXX_COMPILER}" REALPATH)
  get_filename_component(pg_compiler_dir "${pg_compiler_real}" DIRECTORY)
  find_program(PG_SYMBOLIZER NAMES llvm-symbolizer llvm-symbolizer-14
               HINTS "${pg_compiler_dir}" /usr/lib/llvm-14/bin)
  if(NOT PG_SYMBOLIZER)
    message(FATAL_ERROR "the sanitizer build needs llvm-symbolizer (scripts/install-deps installs llvm-14)")
  endif()
  set(PG_SANITIZER_ENV
    "ASAN_SYMBOLIZER_PATH=${PG_SYMBOLIZER}"
    "UBSAN_SYMBOLIZER_PATH=${PG_SYMBOLIZER}")
endif()

set(PG_TEST_ENV
  ${PG_SANITIZER_ENV}
  # intercept_tls_get_addr=0: clang 14's leak checker misreads glibc's dynamic TLS blocks
  # now and then and its tracer dies at exit ("Tracer caught signal 11"), failing a test
  # that found nothing; programs with many threads (GStreamer's) hit it most.
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  # A start-up error box waits for a click; under test its text goes to stderr only.
  "PITCHGAUGE_MESSAGEBOX=stderr"
  # Data files a test leaves out must not come from the machine's own: neither a
  # user's folder nor an installed copy of the program is looked at.
  "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/no-user-config"
  "PITCHGAUGE_DATADIR=${CMAKE_BINARY_DIR}/no-installed-data"
  "PG_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
  "PG_BINARY_DIR=${CMAKE_BINARY_DIR}")

function(pg_add_gtest name)
  cmake_parse_arguments(T "DISPLAY" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} pg_test_support GTest::gtest GTest::gmock)
  if(T_DISPLAY)
    target_link_libraries(${name} PRIVATE pg_test_display_main)
  else()
    target_link_libraries(${name} PRIVATE pg_test_main)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${PG_TEST_ENV}")
  if(T_DISPLAY AND TARGET pg_keep_drivers)
    add_dependencies(${name} pg_keep_drivers)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      "LD_PRELOAD=$<TARGET_FILE:pg_keep_drivers>")
  endif()
endfunction()

function(pg_add_fuzzer name)
  if(NOT PG_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  # Fuzz into a scratch copy so the committed seed corpus stays small. The run starts
  # in the source folder and names both corpus folders relative to it, as the README's
  # command does, so that a fuzzer which loses relative names (by changing folder)
  # fails here; crash reports go to the build folder.
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  file(RELATIVE_PATH work_rel ${CMAKE_SOURCE_DIR} ${work})
  file(RELATIVE_PATH corpus_rel ${CMAKE_SOURCE_DIR} ${F_CORPUS})
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -E env ${PG_SANITIZER_ENV} "ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0"
            sh -c "mkdir -p '${work_rel}' && exec '$<TARGET_FILE:${name}>' -max_total_time=${PG_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix='${CMAKE_CURRENT_BINARY_DIR}/' '${work_rel}' '${corpus_rel}'"
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS fuzz)
endfunction()

# pg_add_layer_check(<name>)
#   Registers a test that holds src/ to the order of its layers, as the top-level
#   CMakeLists adds them (lowest first): every file of a layer includes headers of its
#   own layer and of layers before it only, and every target of a layer links only
#   those layers' libraries. Every folder of src/ must be such a layer. The links are
#   taken as configured; the includes are read when the test runs.
function(pg_add_layer_check name)
  get_property(dirs DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  set(layers)
  set(content "")
  foreach(dir IN LISTS dirs)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    if(NOT rel MATCHES "^src/([^/]+)$")
      continue()
    endif()
    set(layer ${CMAKE_MATCH_1})
    list(APPEND layers ${layer})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    string(APPEND content "set(PG_LAYER_TARGETS_${layer} \"${targets}\")\n")
    foreach(target IN LISTS targets)
      set(links)
      foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(named ${target} ${property})
        if(named)
          list(APPEND links ${named})
        endif()
      endforeach()
      string(APPEND content "set(PG_LAYER_LINKS_${target} \"${links}\")\n")
    endforeach()
  endforeach()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}-layers.cmake)
  file(WRITE ${file} "set(PG_LAYERS \"${layers}\")\n${content}")
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DPG_SOURCE_DIR=${PROJECT_SOURCE_DIR} -DPG_LAYER_FILE=${file}
            -P ${PROJECT_SOURCE_DIR}/cmake/PgCheckLayers.cmake)
endfunction()
