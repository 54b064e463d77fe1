# Small helpers shared by every folder's CMakeLists.txt.

# Adds every immediate subfolder of DIR that has a CMakeLists.txt.
function(sail_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Leaves the calling CMakeLists.txt early unless every named target exists (a macro, so that
# return() ends the caller's directory scope). Tools and tests use it to skip themselves when a
# component they need is not configured.
macro(sail_requires)
  foreach(_sail_req ${ARGN})
    if(NOT TARGET ${_sail_req})
      message(STATUS "Skipping ${CMAKE_CURRENT_SOURCE_DIR}: needs ${_sail_req}")
      return()
    endif()
  endforeach()
endmacro()

# sail_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [QT] [LABELS l1 l2] [TIMEOUT s])
# A GoogleTest executable registered with CTest, one CTest entry per test case.
# QT: runs on the offscreen platform (widgets tests). Every test runs from its build folder;
# SAIL_DATA_DIR (the source data folder) and SAIL_SOURCE_DIR are compile definitions.
function(sail_add_test)
  cmake_parse_arguments(T "QT" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${T_NAME} PRIVATE SAIL_DATA_DIR="${SAIL_DATA_DIR}"
                             SAIL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # One ENVIRONMENT value only: gtest_discover_tests splits a list into separate properties.
  # SAIL_DATA_DIR reaches the tests as a compile definition.
  set(env "SAIL_TEST=1")
  if(T_QT)
    set(env "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}" ENVIRONMENT "${env}")
endfunction()

# sail_add_bench(NAME name SOURCES ... LIBS ...): a Google Benchmark executable (not a test).
function(sail_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${B_NAME} PRIVATE SAIL_DATA_DIR="${SAIL_DATA_DIR}"
                             SAIL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# sail_add_fuzzer(NAME name SOURCES ... LIBS ...): a libFuzzer target (SAIL_FUZZ builds only).
function(sail_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY SAIL_FUZZERS ${F_NAME})
endfunction()
