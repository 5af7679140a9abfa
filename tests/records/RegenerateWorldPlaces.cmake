# Extracts the world city list from GNOME's location database into TSV (and
# the table made from it into CPP), and fails unless both equal the committed
# files byte for byte. Without the database (Debian package
# libgweather-4-common) the test says so and is skipped.
if(NOT EXISTS /usr/share/libgweather-4/Locations.xml)
  message("SKIPPED: /usr/share/libgweather-4/Locations.xml is missing (install libgweather-4-common)")
  return()
endif()
execute_process(COMMAND ${PYTHON} ${GENERATOR} --extract --tsv-output ${TSV} --output ${CPP} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} --extract failed (${status})")
endif()
foreach(pair "${TSV};${COMMITTED_TSV}" "${CPP};${COMMITTED_CPP}")
  list(GET pair 0 made)
  list(GET pair 1 committed)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${made} ${committed} RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${committed} is not what ${GENERATOR} --extract makes now; rerun it and commit the result")
  endif()
endforeach()
