# One static library per subsystem folder, placed in a layer. Sources are
# collected from the folder (and its sub-folders named in SUBDIRS) so that
# adding a file needs no edit here.
#
#   granary_library(engine LAYER plant SUBDIRS processors
#                   DEPENDS granary_model granary_plant ... QT Core)
#
# creates target granary_engine from src/engine/**. Layers, bottom up:
#
#   util -> model -> io -> plant -> startup -> ui -> app
#
# A library links only libraries of its own layer or below (DEPENDS), and
# only the Qt modules it uses (QT). DEPENDS names every library whose headers
# the library includes, and the libraries form no cycle: a lower library calls
# up only through a slot it declares and the start-up installs
# (docs/architecture.md). granary_check_layers() refuses a DEPENDS that points
# upward and writes the table that the include check (tools/check_layers.py,
# test Architecture.Layers) reads; that check refuses an include of a library
# not named in DEPENDS and a cycle among the libraries.
set(GRANARY_LAYERS util model io plant startup ui app)

function(granary_layer_rank layer out)
  list(FIND GRANARY_LAYERS ${layer} rank)
  if(rank LESS 0)
    message(FATAL_ERROR "unknown layer '${layer}' (one of: ${GRANARY_LAYERS})")
  endif()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

function(granary_library name)
  cmake_parse_arguments(ARG "" "LAYER" "SUBDIRS;DEPENDS;QT" ${ARGN})
  if(NOT ARG_LAYER)
    message(FATAL_ERROR "granary_library(${name}): LAYER missing")
  endif()
  granary_layer_rank(${ARG_LAYER} rank)
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp
                         ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  set(qt "")
  foreach(module IN LISTS ARG_QT)
    list(APPEND qt Qt6::${module})
  endforeach()
  if(cpp)
    add_library(granary_${name} STATIC ${sources})
    target_include_directories(granary_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(granary_${name} PUBLIC ${ARG_DEPENDS} ${qt})
  else()
    # Headers only (the plant context and the cycle's shared state).
    add_library(granary_${name} INTERFACE ${sources})
    target_include_directories(granary_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(granary_${name} INTERFACE ${ARG_DEPENDS} ${qt})
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  list(JOIN ARG_DEPENDS "," deps)
  set_property(GLOBAL APPEND PROPERTY GRANARY_LIBRARIES granary_${name})
  set_property(GLOBAL APPEND PROPERTY GRANARY_LAYER_TABLE "granary_${name} ${folder} ${rank} ${deps}")
  set_property(GLOBAL PROPERTY GRANARY_RANK_granary_${name} ${rank})
endfunction()

# Called once every library is declared: refuses upward DEPENDS and writes
# the table of libraries (name, folder, layer rank, declared dependencies).
function(granary_check_layers table_file)
  get_property(lines GLOBAL PROPERTY GRANARY_LAYER_TABLE)
  set(text "")
  foreach(line IN LISTS lines)
    string(REPLACE " " ";" fields "${line}")
    list(GET fields 0 name)
    list(GET fields 2 rank)
    list(LENGTH fields n)
    if(n GREATER 3)
      list(GET fields 3 deps)
      string(REPLACE "," ";" deps "${deps}")
      foreach(dep IN LISTS deps)
        get_property(dep_rank GLOBAL PROPERTY GRANARY_RANK_${dep})
        if(dep_rank STREQUAL "")
          message(FATAL_ERROR "${name}: DEPENDS names '${dep}', which is no granary library")
        endif()
        if(dep_rank GREATER rank)
          message(FATAL_ERROR "${name}: DEPENDS ${dep} lies in a layer above it")
        endif()
      endforeach()
    endif()
    string(APPEND text "${line}\n")
  endforeach()
  file(WRITE ${table_file} "${text}")
endfunction()

# A program (or test) on top of everything: links the given top libraries;
# the rest comes through their declared dependencies.
function(granary_link_program target)
  target_link_libraries(${target} PRIVATE ${ARGN})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
endfunction()
