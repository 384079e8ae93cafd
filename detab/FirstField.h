#pragma once

#include <string_view>

/// Returns the value of a typed line: its first field after leading blanks, quoted or up to a
/// comma.
std::string_view firstField(std::string_view line);
