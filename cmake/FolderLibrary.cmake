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

option(LUDEX_UNITY_TESTS "Compile the test programs' files several to a unit" ON)
set(LX_UNITY_SKIP_LIST ${PROJECT_SOURCE_DIR}/tests/unity_skip.txt)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LX_UNITY_SKIP_LIST})

# The sources a test program compiles: its test files eight to a unit, so
# that Qt, the standard library and GoogleTest are parsed once for the eight.
# A unit is fixed by the files' places in the list, so that a file taken out
# (tests/unity_skip.txt: its file-local names clash with another's) leaves
# the other units as they were; it is compiled alone, as is a file with a
# Q_OBJECT (moc reads the listed sources only). The units include their files
# by relative path, so that every clone's units are the same text and the
# shared compiler cache serves them all.
function(lx_unity_sources exe out_var)
  if(NOT LUDEX_UNITY_TESTS)
    set(${out_var} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  file(STRINGS ${LX_UNITY_SKIP_LIST} skipped REGEX "^[^#]")
  set(unit_dir ${CMAKE_CURRENT_BINARY_DIR}/${exe}_units)
  set(result)
  set(units)
  set(place 0)
  foreach(source IN LISTS ARGN)
    get_filename_component(full ${source} ABSOLUTE)
    if(NOT full MATCHES "\\.(cpp|cc|cxx)$")
      list(APPEND result ${source})
      continue()
    endif()
    math(EXPR unit "${place} / 8")
    math(EXPR place "${place} + 1")
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/tests ${full})
    file(STRINGS ${full} qobject REGEX "Q_OBJECT" LIMIT_COUNT 1)
    # Benchmarks and tools beside the tests are programs of their own: their
    # folders take them out of the test program's list again.
    if(relative IN_LIST skipped OR qobject OR relative MATCHES "/(bench|tools|vectorizer)/")
      list(APPEND result ${source})
    else()
      file(RELATIVE_PATH from_unit ${unit_dir} ${full})
      string(APPEND unit_${unit} "#include \"${from_unit}\"\n")
      list(APPEND units ${unit})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES units)
  foreach(unit IN LISTS units)
    # Written only when the text changes, so that a new configure run
    # compiles nothing again.
    file(CONFIGURE OUTPUT ${unit_dir}/unit_${unit}.cpp
         CONTENT "// Generated: test files compiled as one unit.\n${unit_${unit}}" @ONLY)
    # A fixture in an anonymous namespace is fine in a test file; GCC warns of
    # it only because the file is now included.
    set_source_files_properties(${unit_dir}/unit_${unit}.cpp PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
    list(APPEND result ${unit_dir}/unit_${unit}.cpp)
  endforeach()
  set(${out_var} ${result} PARENT_SCOPE)
endfunction()

# One test program from the given sources, run through ctest.
function(lx_add_test_program exe widgets)
  lx_unity_sources(${exe} sources ${ARGN})
  add_executable(${exe} ${sources})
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

# The name a shared library file gives itself (its SONAME), for the C
# libraries the program opens on first use with dlopen.
function(lx_library_soname out_var library_file)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library_file} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
  if(failed OR NOT headers MATCHES "SONAME +([^ \n]+)")
    message(FATAL_ERROR "Cannot read the library name of ${library_file}")
  endif()
  set(${out_var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# Takes the sources of a subfolder that builds a program or module of its
# own (added with add_subdirectory) out of the folder's libraries.
function(lx_leave_out_subfolder subfolder)
  foreach(target ${ARGN})
    get_target_property(folder_sources ${target} SOURCES)
    list(FILTER folder_sources EXCLUDE REGEX "/${subfolder}/")
    set_target_properties(${target} PROPERTIES SOURCES "${folder_sources}")
  endforeach()
endfunction()

# Qt's libraries first among a program's needed libraries: the loader
# searches them in this order for each symbol a start resolves (about
# 24,000), and most of those Qt defines. CMake would list them after every
# library that uses them.
function(lx_qt_libraries_first target)
  target_link_options(${target} PRIVATE
    "SHELL:-Wl,--no-as-needed $<TARGET_FILE:Qt6::Widgets> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Core> -Wl,--as-needed")
endfunction()

# A module opened on first use from beside the program (output_name gets
# the "lib" prefix): only its entry point visible, and a missing symbol a
# link error rather than a failure on first use (the sanitizers' runtime
# comes with the program, so not in the fuzz and sanitizer builds).
function(lx_program_module target output_name)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${output_name}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    AUTOMOC OFF)
  if(NOT LUDEX_FUZZ AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
  endif()
endfunction()
