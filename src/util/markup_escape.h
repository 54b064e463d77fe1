#pragma once
// Text put into XML or HTML, as element content or a double-quoted attribute value.

#include <string>

// "&", "<", ">" and '"' become entities, so that any name reads back as it was written.
std::string XmlEscape(const std::string& s);
