#pragma once

#include "Charset.h"

#include <optional>
#include <string>
#include <string_view>

// The longest file name the host accepts, in bytes.
constexpr size_t hostNameLimit = 255;

/// Returns the name given, cut to the host's name limit, with trailing spaces removed.
std::string usableName(std::string_view nameGiven, Charset charset);

/// Returns the backup name of an upper-case source name: its base name followed by ".QUL".
std::string backupNameFor(std::string_view sourceName, Charset charset);

/// Tells whether a name may denote a file of the current directory: no "/", no wildcard.
bool isPlainName(std::string_view name);

/// Finds the regular file of the current directory whose upper-cased name equals upperName.
/// The entry spelt exactly like exactName wins; else the first match in byte order. Returns
/// the entry's real name, or nothing for a name with "/" or a wildcard or when none matches.
std::optional<std::string> findRegularFile(std::string_view exactName, std::string_view upperName,
                                           Charset charset);

/// Finds the entry of any kind (a directory or a symbolic link too) of the current directory
/// whose upper-cased name equals upperName, chosen as findRegularFile chooses. Returns the
/// entry's real name, or nothing for a name with "/" or a wildcard or when none matches.
std::optional<std::string> findEntry(std::string_view exactName, std::string_view upperName,
                                     Charset charset);
