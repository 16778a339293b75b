#pragma once
// The token a server off the loopback address asks of every request: read from a file the
// owner keeps, compared in constant time, handed to a browser in a URL's fragment (which is
// never sent) and kept there in an HttpOnly, SameSite=Strict cookie named for the server's
// port: a browser keeps one set of cookies for a host whatever its port, so a cookie of one
// name would go to every other service of the machine and be overwritten by another server's.

#include <optional>
#include <string>
#include <string_view>

namespace serve {

// The name of the token's cookie for the server on `port`: "camview_token_<port>".
std::string token_cookie(int port);

// The token in the file: its first line, 16 to 256 characters of letters, digits, '-', '_',
// '.' and '~' (what a cookie and a fragment carry as they are). A file that others than its
// owner may read or write is refused, as a key of the secure shell is. Nothing, with *error,
// else.
std::optional<std::string> read_token_file(const std::string& path, std::string* error);

// True when `given` is the token; takes the same time whatever of it matches.
bool token_matches(std::string_view token, std::string_view given);

}  // namespace serve
