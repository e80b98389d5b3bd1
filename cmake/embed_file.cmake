# SPDX-License-Identifier: MIT
# cmake -DNAME=... -DINPUT=... -DOUTPUT=... -P embed_file.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
# Every native backend (headless, qt) defines the registration; the executable links one.
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}\n"
    "namespace vx::backend {\nbool RegisterEmbeddedResource(const char* name, const char* text);\n}\n"
    "namespace {\nconst char text[] = {${bytes} 0};\n"
    "const bool registered = vx::backend::RegisterEmbeddedResource(\"${NAME}\", text);\n}\n")
