#pragma once
// A record of codes written down by hand or by another program, or a record file:
// whitespace-separated whole numbers 0 to 65535, exactly 4096 of them, "#" starting a
// comment (records/codes_reader.h, which bounds what is read).

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace sim {

// Reads the whole stream. On success *codes holds the 4096 codes; otherwise *codes is
// left alone and *error names the line at fault ("line 7: ...").
bool parse_codes(std::istream& in, std::vector<uint16_t>* codes, std::string* error);

}  // namespace sim
