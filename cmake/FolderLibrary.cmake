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

# tests/<folder>: one test program per folder, run through ctest.
function(lx_folder_tests folder)
  cmake_parse_arguments(ARG "WIDGETS" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(exe test_${folder})
  add_executable(${exe} ${sources})
  set_target_properties(${exe} PROPERTIES AUTOMOC ON)
  if(ARG_WIDGETS)
    target_link_libraries(${exe} PRIVATE lx_test_main_widgets ${ARG_LIBS})
  else()
    target_link_libraries(${exe} PRIVATE lx_test_main_gui ${ARG_LIBS})
  endif()
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LUDEX_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()
