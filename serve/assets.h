#pragma once
// The page's own script and style, served by the program (nothing is loaded from elsewhere).

namespace serve {

extern const char* const kPageScript;   // the run page: live records, the newest picture
extern const char* const kFollowScript;  // the run pages' shared worker: one stream for all
extern const char* const kLoginScript;  // takes the token from the address's fragment
extern const char* const kPageStyle;

}  // namespace serve
