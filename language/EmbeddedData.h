#pragma once

// Inside the language library: the tables of language/data as the build
// compiled them in (one generated source file per table).

#include <string_view>

namespace velmo::language_data {

std::string_view Keywords();
std::string_view Items();
std::string_view Actions();
std::string_view Conditions();
std::string_view Events();

} // namespace velmo::language_data
