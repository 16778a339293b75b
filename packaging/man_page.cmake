# Makes the gzipped manual page of one program with help2man, from its --help and
# --version. help2man takes whatever a program prints, so the program must first answer
# both with status 0, and without a display or a terminal: the build may have neither.
# A line "%KEY_TABLE%" of the include file stands for the table of the keys, KEY_TABLE,
# which the build makes from the program's own table of them.
# Usage: cmake -DHELP2MAN=path -DGZIP=path -DPROGRAM=path -DNAME=text -DINCLUDE=file.h2m
#              -DKEY_TABLE=keys.tbl -DOUTPUT=page.1 -P man_page.cmake
foreach(option --help --version)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ${PROGRAM} ${option}
    INPUT_FILE /dev/null
    OUTPUT_QUIET
    ERROR_VARIABLE error
    RESULT_VARIABLE status
    TIMEOUT 60)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${option} ended with status ${status}: ${error}")
  endif()
endforeach()
file(READ ${INCLUDE} include)
if(include MATCHES "\n%KEY_TABLE%\n")
  file(READ ${KEY_TABLE} keys)
  string(REPLACE "\n%KEY_TABLE%\n" "\n${keys}" include "${include}")
endif()
set(composed ${OUTPUT}.h2m)
file(WRITE ${composed} "${include}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
          ${HELP2MAN} --no-info "--name=${NAME}" --include=${composed} --output=${OUTPUT} ${PROGRAM}
  INPUT_FILE /dev/null
  COMMAND_ERROR_IS_FATAL ANY)
# A page with a KEYS section of its own gives the keys there, as a table: the --help's short
# paragraph about them points there instead. A table needs man to run tbl, which the first
# line asks for.
file(REMOVE ${composed})
file(READ ${OUTPUT} page)
if(include MATCHES "\n\\[KEYS\\]\n|^\\[KEYS\\]\n")
  string(REGEX REPLACE "\n\\.PP\nKeys [^\n]*(\n[^.][^\n]*)*" "\n.PP\nThe keys are under KEYS below."
         page "${page}")
endif()
if(page MATCHES "\n\\.TS\n")
  string(PREPEND page "'\\\" t\n")
endif()
file(WRITE ${OUTPUT} "${page}")
execute_process(COMMAND ${GZIP} -9nf ${OUTPUT} COMMAND_ERROR_IS_FATAL ANY)
