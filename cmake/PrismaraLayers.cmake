# prismara_layer(<target> <folder>)
#
# Makes the library <target> a layer whose headers are included by the folder's name
# ("Mesh/NodeMesh.h"), and only by the targets that link it. The include path gets a folder of
# the build tree that holds a link to <folder> alone, never the folder above it that holds the
# other layers too; so a header of a layer that a target does not link is not found, and an
# include against the layers does not compile.
function(prismara_layer target folder)
    get_filename_component(name "${folder}" NAME)
    set(root "${CMAKE_CURRENT_BINARY_DIR}/layers/${name}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${folder}" "${root}/${name}" SYMBOLIC)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE "${root}")
    else()
        target_include_directories(${target} PUBLIC "${root}")
    endif()
endfunction()
