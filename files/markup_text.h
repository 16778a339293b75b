#pragma once
// A text as the content or an attribute value of HTML, SVG or any XML: its markup characters
// written as entities, so that a name, a reason or a label from anywhere cannot open a tag.

#include <string>
#include <string_view>

namespace files {

// &, <, >, " and ' as &amp; &lt; &gt; &quot; &apos;, every other byte as it is.
std::string markup_escaped(std::string_view text);

}  // namespace files
