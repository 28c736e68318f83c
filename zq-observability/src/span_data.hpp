#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zq_observability::detail {

struct SpanData {
    std::string name;
    std::shared_ptr<SpanData> parent;
    mutable std::mutex mutex;
    // Field name -> the value already rendered as JSON, sorted by name, one entry per name.
    std::vector<std::pair<std::string, std::string>> fields;
};

}  // namespace zq_observability::detail
