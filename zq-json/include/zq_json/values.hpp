#pragma once
// Value types with a wire form of their own.

#include <boost/json/value.hpp>

namespace zq_json {

// A page-side channel that carries messages of type T. On the wire it is the page's reference to
// the channel (whatever JSON the bridge uses for it); only its message type is described.
template <class T>
struct Channel {
    using message_type = T;
    boost::json::value reference;
};

}  // namespace zq_json
