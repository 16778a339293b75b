#pragma once
// A table sent as it is computed: the table is written on a thread of its own into a sink
// that holds at most a few hundred kilobytes the client has not taken yet, and waits for the
// client while it is full, so that a slow client costs the server no more than that however
// long the table. The answer's status waits until the sink is first full or the table is
// done: a table that fails by then is answered with its failure's status; one that fails
// later can only be cut short, which the client sees as a transfer that did not end.

#include <functional>
#include <string>

#include "files/byte_sink.h"
#include "serve/failure.h"
#include "serve/http_server.h"

namespace serve {

// Fills `out` with the table; a Failure when it cannot. `gone()` turns true once the client
// has left, for a table that does long work between writes to stop at.
using TableFill = std::function<Failure(files::ByteSink& out, const std::function<bool()>& gone)>;

// The stream of the table `name` (as messages call it), or the failure it met before it
// first filled the sink.
Failure stream_table(const std::string& name, TableFill fill, Stream* stream,
                     size_t held = size_t{256} << 10);

}  // namespace serve
