#include "zq_json/describe.hpp"

namespace zq_json {

const NamedTypeDescription* TypeRegistry::find(const std::string& identity) const {
    auto it = types_.find(identity);
    return it == types_.end() ? nullptr : &it->second;
}

bool TypeRegistry::reserve(const std::string& identity) {
    if (types_.contains(identity)) return false;
    types_[identity].identity = identity;
    order_.push_back(identity);
    return true;
}

void TypeRegistry::define(NamedTypeDescription description) {
    std::string id = description.identity;
    types_[id] = std::move(description);
}

}  // namespace zq_json
