// Where the lines of a listing go.
#pragma once

#include <string_view>

namespace tavrin {

// Receives the admitted lines of a listing one at a time, in walking order.
class LineSink {
  public:
    virtual ~LineSink() = default;
    // `line` is only valid during the call. May throw; the walk then stops and the
    // exception reaches the caller of ListFolder with every resource released.
    virtual void append(std::string_view line) = 0;
};

}  // namespace tavrin
