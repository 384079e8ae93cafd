#pragma once
// A thin door to the terminfo library. Its header declares a global
// `struct term`, which clashes with this layer's namespace, so only
// TerminfoAccess.cpp includes it.

#include <string>

namespace terminfo {

// Loads the entry of `name` as the current one. Returns false when there is
// no such entry (nothing is current then).
bool load(const char* name);

// Capabilities of the current entry: a string (empty when absent), a flag, a
// number (-1 when absent).
std::string stringCap(const char* name);
bool flagCap(const char* name);
int numberCap(const char* name);

// Drops the current entry.
void unload();

// Expands a parameterised capability string.
std::string expand(const char* cap, int p1, int p2);

} // namespace terminfo
