# zq_component(<name> [DEPS <targets…>] [TEST_DEPS <targets…>])
#
# One component = one library built from src/**/*.cpp with include/ as its public headers, plus one
# test program <name>-tests built from tests/**/*.cpp (registered with CTest) when there are tests.
# Sources are globbed so that several people can add files to one component without touching this.
function(zq_component name)
  cmake_parse_arguments(ZC "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                       PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC zq-base ${ZC_DEPS})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${name} INTERFACE zq-base ${ZC_DEPS})
  endif()
  if(ZQ_BUILD_TESTS)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(tests)
      add_executable(${name}-tests ${tests})
      target_include_directories(${name}-tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src
                                                       ${CMAKE_CURRENT_SOURCE_DIR}/tests)
      target_link_libraries(${name}-tests PRIVATE ${name} ${ZC_TEST_DEPS} GTest::gtest GTest::gmock
                                                  GTest::gtest_main)
      set_target_properties(${name}-tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
      gtest_discover_tests(${name}-tests DISCOVERY_MODE PRE_TEST
                           PROPERTIES ENVIRONMENT "ZQ_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
    endif()
  endif()
endfunction()
