#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The encodings in which Fenrox can talk to the host. The program's own texts
// are code page 437; names and typed text arrive in the locale's encoding.
enum class Charset {
    Utf8,   // UTF-8 locales
    Latin1, // ISO 8859-1, ISO 8859-15 and Windows-1252 locales
    Cp437,  // the PC code page itself
    Ascii   // everything else: only 7-bit text is safe
};

/// Maps a codeset name as nl_langinfo(CODESET) gives it onto a Charset.
Charset charsetFromCodeset(std::string_view codeset);

/// Returns the charset of the current LC_CTYPE locale (setlocale must have run).
Charset localeCharset();

/// Upper-cases a-z and, in the given encoding, the letters ä ö ü é ñ å ç; every other byte stays.
std::string upperCase(std::string_view text, Charset charset);

/// Converts a code page 437 text into the given encoding (ASCII falls back to transliteration).
std::string fromCp437(std::string_view cp437Text, Charset charset);

/// Returns the length of the valid UTF-8 sequence at the start of text and sets codePoint to
/// its value; returns 0 when text is empty or does not start with a complete, valid sequence.
size_t utf8SequenceAt(std::string_view text, char32_t& codePoint);

/// Returns a host name as it may be written to a terminal: each control character (C0, DEL,
/// C1) and each byte that is not a character of the charset becomes a "\ooo" escape.
std::string escapedName(std::string_view name, Charset charset);

/// Returns the longest prefix of text of at most maxBytes bytes that does not split a character.
std::string_view cutAtCharacter(std::string_view text, size_t maxBytes, Charset charset);
