# One static library per subsystem folder. Sources are collected from the
# folder (and its sub-folders named in SUBDIRS) so that adding a file needs no
# edit here.
#
#   granary_library(model)
#
# creates target granary_model from src/model/*.cpp. Subsystems call each other
# in both directions (the scan calls the commands, the commands raise bells...),
# so the libraries do not link each other: every program links all of them as
# one group (granary_link_all), and each library gets the common include root
# and the external libraries.
set(GRANARY_EXTERNAL_LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::SerialPort
    Qt6::Xml Qt6::Sql OpenSSL::Crypto)

function(granary_library name)
  cmake_parse_arguments(ARG "" "" "SUBDIRS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp
                         ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(NOT cpp)
    return()   # folder laid out, nothing to build yet
  endif()
  add_library(granary_${name} STATIC ${sources})
  target_include_directories(granary_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(granary_${name} PUBLIC ${GRANARY_EXTERNAL_LIBS})
  set_property(GLOBAL APPEND PROPERTY GRANARY_LIBRARIES granary_${name})
endfunction()

# Links a program with every subsystem library, resolved as one group.
function(granary_link_all target)
  get_property(libs GLOBAL PROPERTY GRANARY_LIBRARIES)
  if(libs)
    list(JOIN libs "," joined)
    target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${joined}>")
  endif()
  target_link_libraries(${target} PRIVATE ${GRANARY_EXTERNAL_LIBS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
endfunction()
