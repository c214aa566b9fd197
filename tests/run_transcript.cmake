# Runs one end-to-end transcript: cmake -DPROGRAM=... -DCASE=dir/name -P run_transcript.cmake
set(arguments "")
if(EXISTS ${CASE}.args)
  file(STRINGS ${CASE}.args arguments)
endif()
execute_process(COMMAND ${PROGRAM} ${arguments}
                INPUT_FILE ${CASE}.in
                OUTPUT_VARIABLE actual_out
                ERROR_VARIABLE actual_err
                RESULT_VARIABLE actual_status
                TIMEOUT 60)

file(READ ${CASE}.out expected_out)
file(READ ${CASE}.status expected_status)
string(STRIP "${expected_status}" expected_status)

if(NOT actual_status STREQUAL expected_status)
  message(SEND_ERROR "exit status: expected ${expected_status}, got ${actual_status}")
endif()
if(NOT actual_out STREQUAL expected_out)
  message(SEND_ERROR "standard output differs from ${CASE}.out:\n--- expected\n${expected_out}--- actual\n${actual_out}---")
endif()
if(EXISTS ${CASE}.err)
  file(READ ${CASE}.err expected_err)
  string(STRIP "${expected_err}" expected_err)
  string(FIND "${actual_err}" "${expected_err}" position)
  if(position EQUAL -1)
    message(SEND_ERROR "standard error lacks \"${expected_err}\"; it was:\n${actual_err}")
  endif()
elseif(NOT actual_err STREQUAL "")
  message(SEND_ERROR "standard error should be empty; it was:\n${actual_err}")
endif()
