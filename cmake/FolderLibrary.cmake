# One library per folder of src/. Windows (files named *_dialog, *_window,
# *_widget, *_view) go into a second target <name>_ui, so that the logic of a
# folder never links QtWidgets.
function(lx_folder_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;UI_DEPS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER all_sources EXCLUDE REGEX "/main\\.cpp$")
  set(ui_sources ${all_sources})
  list(FILTER ui_sources INCLUDE REGEX "_(dialog|window|widget|view)\\.(cpp|h)$")
  set(logic_sources ${all_sources})
  list(FILTER logic_sources EXCLUDE REGEX "_(dialog|window|widget|view)\\.(cpp|h)$")

  add_library(${name} STATIC ${logic_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)

  if(ui_sources)
    add_library(${name}_ui STATIC ${ui_sources})
    target_link_libraries(${name}_ui PUBLIC ${name} Qt6::Widgets ${ARG_UI_DEPS})
    set_target_properties(${name}_ui PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# One test program from the given sources, run through ctest.
function(lx_add_test_program exe widgets)
  add_executable(${exe} ${ARGN})
  set_target_properties(${exe} PROPERTIES AUTOMOC ON)
  if(widgets)
    target_link_libraries(${exe} PRIVATE lx_test_main_widgets Qt6::Test)
  else()
    target_link_libraries(${exe} PRIVATE lx_test_main_gui)
  endif()
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${exe}."
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# tests/<folder>: one test program per folder, run through ctest. Files below
# tests/<folder>/ui/ belong to lx_folder_ui_tests.
function(lx_folder_tests folder)
  cmake_parse_arguments(ARG "WIDGETS" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE ui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp)
  if(ui_sources)
    list(REMOVE_ITEM sources ${ui_sources})
  endif()
  if(NOT sources)
    return()
  endif()
  lx_add_test_program(test_${folder} "${ARG_WIDGETS}" ${sources})
  target_link_libraries(test_${folder} PRIVATE ${ARG_LIBS})
endfunction()

# tests/<folder>/ui: the window tests of a folder, a second program
# test_<folder>_ui with a QApplication and QtTest.
function(lx_folder_ui_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp)
  if(NOT sources)
    return()
  endif()
  lx_add_test_program(test_${folder}_ui ON ${sources})
  target_link_libraries(test_${folder}_ui PRIVATE ${ARG_LIBS})
endfunction()
