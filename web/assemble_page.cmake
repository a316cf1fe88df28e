cmake_minimum_required(VERSION 3.21)
# Puts the page's script, its worker and the compiled module into the page:
# the module and the worker as text the page starts its worker from, since a
# page opened from disk may not load a worker script of its own.
file(READ ${PAGE_DIR}/page.html page)
file(READ ${PAGE_DIR}/page.js script)
file(READ ${PAGE_DIR}/worker.js worker)
file(READ ${MODULE} module)
foreach(part script worker module)
  string(FIND "${${part}}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the ${part} holds </script and would end its element early")
  endif()
endforeach()
string(REPLACE "@MODULE@" "${module}" page "${page}")
string(REPLACE "@WORKER@" "${worker}" page "${page}")
string(REPLACE "@SCRIPT@" "${script}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
