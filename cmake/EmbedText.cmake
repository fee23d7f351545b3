# Writes a C++ source file that holds a text file's bytes, so that the
# program carries its data without reading any file at run time:
#   cmake -DINPUT=table.tsv -DOUTPUT=table.cpp -DFUNCTION=Table
#         -DNAMESPACE=velmo::language_data -P EmbedText.cmake
# defines `std::string_view NAMESPACE::FUNCTION()` returning the bytes.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
# Sixteen bytes a line (CMake's expressions have no repeat counts).
set(sixteen "")
foreach(i RANGE 15)
    string(APPEND sixteen "'[^']*',")
endforeach()
string(REGEX REPLACE "(${sixteen})" "\\1\n    " bytes "${bytes}")
get_filename_component(source "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new"
"// Generated from ${source} by cmake/EmbedText.cmake; do not edit.
#include <string_view>

namespace ${NAMESPACE} {
namespace {
const char kBytes[${size} + 1] = {
    ${bytes}'\\0'};
} // namespace

std::string_view ${FUNCTION}() {
    return {kBytes, ${size}};
}
} // namespace ${NAMESPACE}
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
