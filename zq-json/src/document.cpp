#include "zq_json/document.hpp"

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/value_stack.hpp>
#include <set>

namespace zq_json {

void append_pointer_token(std::string& pointer, std::string_view token) {
    pointer.push_back('/');
    for (char c : token) {
        if (c == '~') {
            pointer += "~0";
        } else if (c == '/') {
            pointer += "~1";
        } else {
            pointer.push_back(c);
        }
    }
}

std::vector<std::string> repeated_within(const std::vector<std::string>& repeated,
                                         std::string_view key) {
    std::string prefix;
    append_pointer_token(prefix, key);
    prefix.push_back('/');
    std::vector<std::string> out;
    for (const auto& pointer : repeated) {
        if (pointer.size() > prefix.size() && pointer.compare(0, prefix.size(), prefix) == 0) {
            out.push_back(pointer.substr(prefix.size() - 1));
        }
    }
    return out;
}

namespace {

// Builds the DOM through a value_stack, as Boost.JSON's own parser does, while keeping per open
// container the keys seen and the path, to record repeated keys.
struct DuplicateTrackingHandler {
    static constexpr std::size_t max_object_size = boost::json::object::max_size();
    static constexpr std::size_t max_array_size = boost::json::array::max_size();
    static constexpr std::size_t max_key_size = boost::json::string::max_size();
    static constexpr std::size_t max_string_size = boost::json::string::max_size();

    struct Frame {
        bool is_object = false;
        std::size_t count = 0;  // members or elements so far
        std::set<std::string> keys;
        std::string current_key;
    };

    boost::json::value_stack stack;
    std::vector<Frame> frames;
    std::vector<std::string> repeated;
    std::string key_buffer;
    bool keep_number_text = false;
    std::map<std::string, std::string> number_text;
    std::string number_buffer;

    void note_number(boost::json::string_view last_part) {
        if (!keep_number_text) return;
        number_buffer.append(last_part.data(), last_part.size());
        number_text[pointer_of_current()] = std::move(number_buffer);
        number_buffer.clear();
    }

    std::string pointer_of_current() const {
        std::string pointer;
        for (const Frame& f : frames) {
            if (f.is_object) {
                append_pointer_token(pointer, f.current_key);
            } else {
                append_pointer_token(pointer, std::to_string(f.count));
            }
        }
        return pointer;
    }

    // Called before each value: in an object the key has been recorded already.
    void before_value() {}
    void after_value() {
        if (!frames.empty()) ++frames.back().count;
    }

    bool on_document_begin(boost::system::error_code&) { return true; }
    bool on_document_end(boost::system::error_code&) { return true; }
    bool on_object_begin(boost::system::error_code&) {
        frames.emplace_back().is_object = true;
        return true;
    }
    bool on_object_end(std::size_t n, boost::system::error_code&) {
        frames.pop_back();
        stack.push_object(n);
        after_value();
        return true;
    }
    bool on_array_begin(boost::system::error_code&) {
        frames.emplace_back();
        return true;
    }
    bool on_array_end(std::size_t n, boost::system::error_code&) {
        frames.pop_back();
        stack.push_array(n);
        after_value();
        return true;
    }
    bool on_key_part(boost::json::string_view s, std::size_t, boost::system::error_code&) {
        key_buffer.append(s.data(), s.size());
        return true;
    }
    bool on_key(boost::json::string_view s, std::size_t, boost::system::error_code&) {
        key_buffer.append(s.data(), s.size());
        Frame& f = frames.back();
        f.current_key = key_buffer;
        if (!f.keys.insert(key_buffer).second) repeated.push_back(pointer_of_current());
        stack.push_key(key_buffer);
        key_buffer.clear();
        return true;
    }
    bool on_string_part(boost::json::string_view s, std::size_t, boost::system::error_code&) {
        stack.push_chars(s);
        return true;
    }
    bool on_string(boost::json::string_view s, std::size_t, boost::system::error_code&) {
        stack.push_string(s);
        after_value();
        return true;
    }
    bool on_number_part(boost::json::string_view s, boost::system::error_code&) {
        if (keep_number_text) number_buffer.append(s.data(), s.size());
        return true;
    }
    bool on_int64(std::int64_t i, boost::json::string_view s, boost::system::error_code&) {
        note_number(s);
        stack.push_int64(i);
        after_value();
        return true;
    }
    bool on_uint64(std::uint64_t u, boost::json::string_view s, boost::system::error_code&) {
        note_number(s);
        stack.push_uint64(u);
        after_value();
        return true;
    }
    bool on_double(double d, boost::json::string_view s, boost::system::error_code&) {
        note_number(s);
        stack.push_double(d);
        after_value();
        return true;
    }
    bool on_bool(bool b, boost::system::error_code&) {
        stack.push_bool(b);
        after_value();
        return true;
    }
    bool on_null(boost::system::error_code&) {
        stack.push_null();
        after_value();
        return true;
    }
    bool on_comment_part(boost::json::string_view, boost::system::error_code&) { return true; }
    bool on_comment(boost::json::string_view, boost::system::error_code&) { return true; }
};

}  // namespace

zq::Result<Document, std::string> parse_document(std::string_view text, ParseOptions options) {
    boost::json::basic_parser<DuplicateTrackingHandler> parser(boost::json::parse_options{});
    parser.handler().stack.reset();
    parser.handler().keep_number_text = options.keep_number_text;
    boost::system::error_code ec;
    std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
    if (!ec && used < text.size()) ec = boost::json::error::extra_data;
    if (ec) return zq::fail(ec.message());
    Document doc;
    doc.root = parser.handler().stack.release();
    doc.repeated = std::move(parser.handler().repeated);
    doc.number_text = std::move(parser.handler().number_text);
    return doc;
}

}  // namespace zq_json
