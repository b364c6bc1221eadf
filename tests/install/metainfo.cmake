# SPDX-License-Identifier: Zlib
# The metainfo as AppStream's validator reads it: appstreamcli validate --pedantic, without the
# network (the homepage is looked at by tests/install/identity.cmake, and CI reaches no web page).
# Every hint, warning or error fails, but for two, each let pass only where its cause is seen:
# - cid-maybe-not-rdns, while the identity is a placeholder (PLACEHOLDER): its id starts with the
#   reserved name "example", which is no domain that anyone holds;
# - "unknown-tag developer", from a validator older than AppStream 1.0, which brought <developer>
#   in place of <developer_name> (Debian 12's 0.16 is one; Debian 13's 1.0 knows it).
# usage: cmake -DAPPSTREAMCLI=appstreamcli -DPLACEHOLDER=ON|OFF -DMETAINFO=FILE -P metainfo.cmake
cmake_policy(VERSION 3.16)
execute_process(COMMAND ${APPSTREAMCLI} --version OUTPUT_VARIABLE version)
string(REGEX MATCH "[0-9]+\\.[0-9.]+" version "${version}")
execute_process(COMMAND ${APPSTREAMCLI} validate --pedantic --no-net ${METAINFO}
  OUTPUT_VARIABLE report ERROR_VARIABLE report RESULT_VARIABLE status)
string(REGEX MATCHALL "(^|\n)[EWIP]: [^:\n]+:[0-9]*:? ?[^\n]+" issues "${report}")
set(allowed "")
if(PLACEHOLDER)
  list(APPEND allowed "cid-maybe-not-rdns")
endif()
if(version VERSION_LESS 1.0)
  list(APPEND allowed "unknown-tag developer")
endif()
set(wrong "")
foreach(issue IN LISTS issues)
  string(STRIP "${issue}" issue)
  string(REGEX REPLACE "^[EWIP]: [^:]+:[0-9]*:? ?" "" tag "${issue}")
  if(tag IN_LIST allowed)
    message(STATUS "let pass, as its cause is seen here: ${issue}")
  else()
    string(APPEND wrong "\n  ${issue}")
  endif()
endforeach()
if(wrong OR (NOT status EQUAL 0 AND NOT issues))
  message(FATAL_ERROR "appstreamcli ${version} validate --pedantic on ${METAINFO}:${wrong}\n"
    "${report}")
endif()
message(STATUS "appstreamcli ${version} validate --pedantic --no-net: nothing else to say")
