# Runs the console tool as a user does and checks its output and exit codes.
function(expect_run expected_code)
  execute_process(COMMAND ${FERLI} ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL expected_code)
    message(FATAL_ERROR "ferli ${ARGN}: exit ${code}, expected ${expected_code}\n${out}\n${err}")
  endif()
  set(last_out "${out}" PARENT_SCOPE)
  set(last_err "${err}" PARENT_SCOPE)
endfunction()

expect_run(0 --help)
expect_run(0 keys --help)
expect_run(2 nonsense)
expect_run(2 keys --bogus)
expect_run(2 --clock 2026-13-01T00:00:00 keys)
expect_run(2 keys "{K")

expect_run(0 --clock 2026-12-18T12:00:00 keys l102e)
if(NOT last_out MATCHES "P ACHTUNG\n" OR NOT last_out MATCHES "D2 GEHEIMZAHL:    -----\n")
  message(FATAL_ERROR "unexpected output of keys l102e:\n${last_out}")
endif()

# Program, save, evaluate, write the macro, play it on a cleared register:
# the programming data comes back byte for byte.
set(dir "${CMAKE_CURRENT_BINARY_DIR}/cli_round_trip")
file(REMOVE_RECURSE "${dir}")
file(MAKE_DIRECTORY "${dir}")
expect_run(0 --clock 2026-12-18T12:00:00 keys --save "${dir}/fest.fer"
           l102e58293e ABIERe 2.50e 3e e 1e 1e PFANDe 1e 1e l
           l104e58293e 1e ANNAe 1e 2e 1e l "{K1}AAe")
if(NOT EXISTS "${dir}/fest.csv")
  message(FATAL_ERROR "keys --save wrote no evaluation beside the file")
endif()
expect_run(0 evaluate -o - "${dir}/fest.fer")
if(NOT last_out MATCHES "BIER ;1 ;2,50 ;3,00 ;2,50 ;EINZEL ;PFAND ;1,00 ;EINZEL ;")
  message(FATAL_ERROR "unexpected evaluation:\n${last_out}")
endif()
expect_run(0 macro "${dir}/fest.fer")
expect_run(0 --clock 2026-12-18T12:00:00 keys --load "${dir}/fest.tst" --save "${dir}/replay.fer")
file(READ "${dir}/fest.fer" original HEX LIMIT 2257)
file(READ "${dir}/replay.fer" replayed HEX LIMIT 2257)
if(NOT original STREQUAL replayed)
  message(FATAL_ERROR "the macro did not program the same data")
endif()

expect_run(1 keys --load "${dir}/missing.fer")
expect_run(1 evaluate "${dir}/missing.fer")
expect_run(2 macro -o "${dir}/fest.fer" "${dir}/fest.fer")
expect_run(1 --settings "${dir}/missing.ini" keys)

# Only keystroke macros are sent: a programming-data file, a readout or a
# file holding bytes no macro holds is refused before the line is opened.
configure_file("${dir}/fest.fer" "${dir}/binary.tst" COPYONLY)
file(WRITE "${dir}/x_20240303.GOBD" "l$")
foreach(refused "${dir}/fest.fer" "${dir}/binary.tst" "${dir}/x_20240303.GOBD")
  expect_run(1 send --device "${dir}/no-such-line" "${refused}")
  if(NOT last_err MATCHES "is not a keystroke macro.*'ferli program --device DEV ")
    message(FATAL_ERROR "send ${refused} was not refused as no macro:\n${last_out}\n${last_err}")
  endif()
endforeach()

# The evaluation beside a saved file: its name, and a failure to write it.
file(MAKE_DIRECTORY "${dir}/ordner.v1" "${dir}/fest2.csv")
expect_run(0 keys --save "${dir}/ordner.v1/x" l)
expect_run(0 keys --save "${dir}/ohne" l)
if(NOT EXISTS "${dir}/ordner.v1/x.csv" OR NOT EXISTS "${dir}/ohne.csv" OR EXISTS "${dir}/ordner.vcsv")
  message(FATAL_ERROR "the evaluation did not go beside the saved file")
endif()
expect_run(1 keys --save "${dir}/fest2.fer" l)
if(NOT last_err MATCHES "saved .*/fest2.fer, but cannot write its evaluation .*/fest2.csv: Is a directory"
   OR NOT EXISTS "${dir}/fest2.fer")
  message(FATAL_ERROR "a failed evaluation was not reported:\n${last_err}")
endif()
