#pragma once
// Outside text echoed into an answer line or a log line: every control character (CR and LF
// above all, which would start a forged line) and the backslash become visible escapes.

#include <string>

// "a\r\nb" -> "a\\r\\nb"; other control bytes as "\\xNN"; "\\" -> "\\\\". Other bytes as they are.
std::string EscapeControlChars(const std::string& text);
