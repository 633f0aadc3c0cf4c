# Holds src/ to the order of its layers (run by the layer_order test, see
# pg_add_layer_check in PgTesting.cmake):
#   cmake -DPG_SOURCE_DIR=<source> -DPG_LAYER_FILE=<layers file> -P PgCheckLayers.cmake
# The layers file names the layers lowest first (PG_LAYERS), the targets each layer's
# folder defines (PG_LAYER_TARGETS_<layer>) and what each target links
# (PG_LAYER_LINKS_<target>). Every violation is listed; any one fails the run.
#   - every folder of src/ is a layer;
#   - a file of src/<layer> includes "<other>/..." only for <other> the same layer or
#     one before it;
#   - a target of a layer links pg_<other> only for such a layer, and no other pg_
#     library (the tests' and the tools' libraries stay out of the program).

cmake_minimum_required(VERSION 3.18)
include(${PG_LAYER_FILE})
set(problems "")

file(GLOB entries LIST_DIRECTORIES true RELATIVE ${PG_SOURCE_DIR}/src ${PG_SOURCE_DIR}/src/*)
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY ${PG_SOURCE_DIR}/src/${entry} AND NOT entry IN_LIST PG_LAYERS)
    string(APPEND problems "  src/${entry} is a folder the build does not add as a layer\n")
  endif()
endforeach()

foreach(layer IN LISTS PG_LAYERS)
  list(FIND PG_LAYERS ${layer} rank)

  file(GLOB_RECURSE sources RELATIVE ${PG_SOURCE_DIR}
       ${PG_SOURCE_DIR}/src/${layer}/*.h ${PG_SOURCE_DIR}/src/${layer}/*.cpp
       ${PG_SOURCE_DIR}/src/${layer}/*.c)
  foreach(source IN LISTS sources)
    file(STRINGS ${PG_SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][a-z]+/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([a-z]+)/.*$" "\\1" used "${line}")
      list(FIND PG_LAYERS "${used}" usedRank)
      if(usedRank GREATER rank)
        string(STRIP "${line}" shown)
        string(APPEND problems "  ${source} (layer ${layer}) includes the higher layer ${used}: ${shown}\n")
      endif()
    endforeach()
  endforeach()

  if(NOT PG_LAYER_TARGETS_${layer})
    string(APPEND problems "  src/${layer} defines no target\n")
  endif()
  foreach(target IN LISTS PG_LAYER_TARGETS_${layer})
    # Every name in the links (generator expressions taken apart), the pg_ ones kept.
    string(REGEX REPLACE "[^A-Za-z0-9_]+" ";" named "${PG_LAYER_LINKS_${target}}")
    list(FILTER named INCLUDE REGEX "^pg_")
    list(REMOVE_DUPLICATES named)
    foreach(item IN LISTS named)
      string(REGEX REPLACE "^pg_" "" used "${item}")
      list(FIND PG_LAYERS "${used}" usedRank)
      if(usedRank EQUAL -1)
        string(APPEND problems "  ${target} (layer ${layer}) links pg_${used}, which is no layer\n")
      elseif(usedRank GREATER rank)
        string(APPEND problems "  ${target} (layer ${layer}) links the higher layer pg_${used}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

string(REPLACE ";" " < " order "${PG_LAYERS}")
if(problems)
  message(FATAL_ERROR "The layers, lowest first: ${order}\n${problems}")
endif()
message(STATUS "The layers, lowest first: ${order}; every include and link of src/ keeps to it")
