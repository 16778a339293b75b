#pragma once
// A file's name in a URL and in a download's header, and back: the folder may hold any
// name (spaces, brackets, letters of any script, bytes that are not UTF-8), so a name goes
// into a link percent-encoded and comes out of a request's path decoded once, by the HTTP
// library's own decoder, the same that decodes the query's arguments.

#include <string>
#include <string_view>

namespace serve {

// Every byte but the letters and digits of ASCII and "-._~" as %XX: the name is then one
// segment of a path, or a query's value, whatever it holds ('/', '?', '&', '+', '%').
std::string url_encoded(std::string_view name);
// `text` with each %XX as its byte; nothing else is changed ('+' stays '+').
std::string url_decoded(std::string_view text);
// The Content-Disposition of a download named `file_name`: an ASCII name for old clients
// (bytes outside "A-Za-z0-9._+-" as '_') and the whole name, as UTF-8, for the others.
std::string attachment(std::string_view file_name);

}  // namespace serve
