# Runs sailsim twice with the same arguments and fails unless the outputs are byte for byte the
# same; the polar sweep must not depend on the number of threads either.
foreach(args_name run csv polar)
  if(args_name STREQUAL "run")
    set(a --autopilot twa --target 60 --tws 12 --twd 200 --duration 40)
    set(b ${a})
  elseif(args_name STREQUAL "csv")
    set(a --csv --every 2 --sail genoa --bow-sheet 0.5 --main-sheet 0.5 --duration 20)
    set(b ${a})
  else()
    # Settled long enough for the runs to correct their heading for the leeway.
    set(a --polar --tws-list 10 --twa-range 60:120:60 --sails jib --settle 120 --measure 4
          --format tsv --quiet --threads 1)
    set(b --polar --tws-list 10 --twa-range 60:120:60 --sails jib --settle 120 --measure 4
          --format tsv --quiet --threads 3)
  endif()
  execute_process(COMMAND ${SAILSIM} ${a} OUTPUT_VARIABLE out1 RESULT_VARIABLE rc1)
  execute_process(COMMAND ${SAILSIM} ${b} OUTPUT_VARIABLE out2 RESULT_VARIABLE rc2)
  if(NOT rc1 EQUAL 0 OR NOT rc2 EQUAL 0)
    message(FATAL_ERROR "${args_name}: sailsim failed (${rc1}, ${rc2})")
  endif()
  if(out1 STREQUAL "")
    message(FATAL_ERROR "${args_name}: no output")
  endif()
  if(NOT out1 STREQUAL out2)
    message(FATAL_ERROR "${args_name}: outputs differ:\n${out1}\n---\n${out2}")
  endif()
endforeach()
# Bad input is refused with a message, not run.
execute_process(COMMAND ${SAILSIM} --tws fast RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "not a number")
  message(FATAL_ERROR "a bad number was accepted: ${rc} ${err}")
endif()
