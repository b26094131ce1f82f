# cmake -DMANIFEST=<content>/resources/manifest.txt -P if_content.cmake -- COMMAND...
# Runs the command when the sample content has been generated. Without it, says so and
# ends well; the test's SKIP_REGULAR_EXPRESSION then reports it skipped.
if(NOT EXISTS "${MANIFEST}")
  message("skipped: no generated sample content (${MANIFEST}): build the target content, "
          "or configure with BRIVO_CONTENT=ON")
  return()
endif()
set(command "")
set(after_dashes OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
  if(after_dashes)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif("${CMAKE_ARGV${i}}" STREQUAL "--")
    set(after_dashes ON)
  endif()
endforeach()
execute_process(COMMAND ${command} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit status ${rc}")
endif()
