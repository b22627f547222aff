# Shared build rules: our own code builds warning-free (as errors with BONEBOX_WERROR, which
# scripts/build and CI turn on); libraries' headers are system headers.
function(bonebox_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<BOOL:${BONEBOX_WERROR}>:-Werror>
                                           -Wno-missing-field-initializers)
  if(BONEBOX_SANITIZE)
    # Sanitizer builds are for finding mistakes: BB_ASSERT stays on even when optimised.
    target_compile_definitions(${target} PRIVATE BB_FORCE_ASSERTS)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# A module is one folder of sources built into one static library, so that each folder builds
# and tests on its own while the others are being worked on.
function(bonebox_module name dir)
  cmake_parse_arguments(MOD "" "EXCLUDE" "" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(MOD_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${MOD_EXCLUDE}")
  endif()
  set(ARGN ${MOD_UNPARSED_ARGUMENTS})
  if(NOT srcs)
    # A folder with no sources yet still gives dependants its include path and libraries.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  bonebox_warnings(${name})
  if(BONEBOX_SANITIZE)
    target_link_options(${name} PUBLIC -fsanitize=address,undefined)
  endif()
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# One test executable per folder of tests, each test registered with ctest.
function(bonebox_tests name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  bonebox_warnings(${name})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock ${ARGN})
  target_compile_definitions(${name} PRIVATE BONEBOX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "BONEBOX_ASSETS=${PROJECT_SOURCE_DIR}/assets")
endfunction()
