#pragma once
// Text put into XML or HTML, as element content or a double-quoted attribute value, and into
// JSON as a string.

#include <string>

// "&", "<", ">" and '"' become entities, so that any name reads back as it was written.
std::string XmlEscape(const std::string& s);

// A JSON string literal, quotes included: '"' and '\\' escaped, control characters and "<" as
// \\u00XX (so a string never closes the script element a page may embed it in).
std::string JsonString(const std::string& s);
