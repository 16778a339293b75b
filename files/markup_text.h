#pragma once
// A text as the content or an attribute value of HTML, SVG or any XML: its markup characters
// written as entities, so that a name, a reason or a label from anywhere cannot open a tag,
// and nothing XML does not allow in a document, so that a parser takes the whole of it.

#include <string>
#include <string_view>

namespace files {

// &, <, >, " and ' as &amp; &lt; &gt; &quot; &apos;; a byte that is not UTF-8 and a
// character XML 1.0 has no place for (the control characters other than tab and the line
// breaks, U+FFFE and U+FFFF) as U+FFFD; every other character as it is.
std::string markup_escaped(std::string_view text);

}  // namespace files
