// The printable text form of the binary records of a state: a small
// dictionary and run-length coder whose text carries its own tables and a
// checksum, so that any block of bytes can travel inside a text preset.
//
// Thread: any; the functions keep no state between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The most characters encodeBinaryText writes for byteCount bytes, line
// feeds included. Callers size their output with it.
size_t encodedBinaryTextBound(size_t byteCount);

// Encodes byteCount bytes of input into output and returns the number of
// characters written (line feeds included); no terminator is written.
// output must hold at least encodedBinaryTextBound(byteCount) characters.
// A negative byteCount writes nothing and returns 0.
int32_t encodeBinaryText(char* output, const void* input, int32_t byteCount);

// The encoded text of byteCount bytes as a string.
std::string encodeBinaryText(const void* input, size_t byteCount);

// Decodes the text of one encoded block into output, which holds maxBytes
// bytes; with a null output the text is only checked and its bytes counted.
// The text ends at its first zero byte or at the end of the view. Returns
// false (with a log line) for a missing start sign, a checksum mismatch,
// overfull tables, a text cut before the end of its tables, a code where a
// number was expected, and for data that would pass maxBytes; output may
// then hold part of the bytes. bytesProduced, when given, receives the
// number of bytes the text stood for up to the point it was read.
bool decodeBinaryText(void* output, std::string_view text, int32_t maxBytes,
                      int32_t* bytesProduced = nullptr);
// The same for a zero-terminated text.
bool decodeBinaryText(void* output, const char* text, int32_t maxBytes,
                      int32_t* bytesProduced = nullptr);
