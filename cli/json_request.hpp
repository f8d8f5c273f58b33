// Reading one --batch request: a strict JSON reader for exactly the request's
// shape, {"op": ..., "separator": ..., "text": ..., "bits": ..., "fields":
// {NAME: TEXT, ...}}, with every other member checked for syntax and ignored.
#pragma once

#include <string>
#include <string_view>

#include "answer.hpp"

namespace reactance::cli {

struct ParsedRequest {
  Request request;
  std::string error;  // why the line is no request; empty when it is one
};

// The line must hold one JSON text (RFC 8259, strict UTF-8) and nothing else.
// String escapes are UTF-16 code units, so a field text may hold any code unit
// a window field can. Keys must not repeat, at the top or inside "fields".
// A line that is not UTF-8 is refused as such rather than as malformed JSON.
ParsedRequest ParseJsonRequest(std::string_view line);

}  // namespace reactance::cli
