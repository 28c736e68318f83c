#include <algorithm>

#include "span_data.hpp"
#include "value_text.hpp"
#include "zq_observability/log.hpp"

namespace zq_observability {

namespace {

void set_field(detail::SpanData& data, std::string_view name, const Value& value) {
    std::string json;
    detail::append_span_value(value, json);
    auto& fields = data.fields;
    auto it =
        std::lower_bound(fields.begin(), fields.end(), name,
                         [](const auto& entry, std::string_view n) { return entry.first < n; });
    if (it != fields.end() && it->first == name) {
        it->second = std::move(json);
    } else {
        fields.emplace(it, std::string(name), std::move(json));
    }
}

}  // namespace

Span make_span(const Span* parent, std::string_view name, Fields fields) {
    auto data = std::make_shared<detail::SpanData>();
    data->name = std::string(name);
    if (parent != nullptr && *parent) data->parent = parent->data_;
    for (const auto& field : fields) set_field(*data, field.name, field.value);
    return Span(std::move(data));
}

std::string_view Span::name() const {
    return data_ ? std::string_view(data_->name) : "";
}

Span Span::parent() const {
    return data_ ? Span(data_->parent) : Span();
}

Span Span::child(std::string_view name, Fields fields) const {
    return make_span(this, name, fields);
}

void Span::record(std::string_view name, const Value& value) const {
    if (!data_) return;
    std::lock_guard lock(data_->mutex);
    set_field(*data_, name, value);
}

}  // namespace zq_observability
