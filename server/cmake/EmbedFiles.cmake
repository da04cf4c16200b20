# Writes a C++ source that holds the given text files as string constants, so the
# server binary carries its schema and subject list with it.
# Inputs: OUTPUT (the .cpp to write), ENTRIES (name=path pairs separated by |).
set(body "#include \"storage/EmbeddedFiles.h\"\n\nnamespace prismara {\n\nconst std::vector<EmbeddedFile>& EmbeddedFiles()\n{\n    static const std::vector<EmbeddedFile> files = {\n")
string(REPLACE "|" ";" entries "${ENTRIES}")
foreach(entry IN LISTS entries)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 name)
    list(GET pair 1 path)
    file(READ "${path}" content)
    string(FIND "${content}" ")embedded\"" clash)
    if(NOT clash EQUAL -1)
        message(FATAL_ERROR "${path} contains the raw string delimiter")
    endif()
    string(APPEND body "        {\"${name}\", R\"embedded(${content})embedded\"},\n")
endforeach()
string(APPEND body "    };\n    return files;\n}\n\n} // namespace prismara\n")
file(WRITE "${OUTPUT}.tmp" "${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
