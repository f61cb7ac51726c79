# cmake -DSOURCE=<exported web client> -DDEST=<folder> -DDRIVER=<driver.js> -P stage_web_client.cmake
#
# Copies the exported web client into DEST (replacing what an earlier run left,
# so files the client no longer has do not linger), adds the driver as
# /__e2e-driver.js and makes it the first element of every page's <head>, so it
# runs before any of the client's own scripts.
foreach(var SOURCE DEST DRIVER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "stage_web_client.cmake needs -D${var}=...")
  endif()
endforeach()
if(NOT EXISTS "${SOURCE}/index.html")
  message(FATAL_ERROR "${SOURCE} holds no index.html: build the web client first (make build)")
endif()

file(REMOVE_RECURSE "${DEST}")
file(MAKE_DIRECTORY "${DEST}")
file(COPY "${SOURCE}/" DESTINATION "${DEST}")
file(COPY_FILE "${DRIVER}" "${DEST}/__e2e-driver.js")

set(tag "<script src=\"/__e2e-driver.js\"></script>")
file(GLOB_RECURSE pages "${DEST}/*.html" "${DEST}/*.htm")
foreach(page IN LISTS pages)
  file(READ "${page}" html)
  # The opening tag of the head element (not <header>), in any letter case.
  string(REGEX MATCH "<[hH][eE][aA][dD]([ \t\r\n][^>]*)?>" open "${html}")
  if(open STREQUAL "")
    message(FATAL_ERROR "${page} has no <head> to load the driver from")
  endif()
  string(FIND "${html}" "${open}" at)
  string(LENGTH "${open}" open_length)
  math(EXPR after "${at} + ${open_length}")
  string(SUBSTRING "${html}" 0 ${after} before)
  string(SUBSTRING "${html}" ${after} -1 rest)
  file(WRITE "${page}" "${before}${tag}${rest}")
endforeach()
