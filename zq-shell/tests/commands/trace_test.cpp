#include "commands/trace.hpp"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <zq_json/document.hpp>

using namespace zq_shell::commands;

namespace {

zq::Result<std::optional<TraceMetadata>, std::string> read(std::string_view args_json) {
    return read_trace_argument(boost::json::parse(args_json).as_object());
}

}  // namespace

TEST(TraceArgument, AcceptedForms) {
    const char* hyphenated = "0af76519-16cd-43dd-8448-eb211c80319c";
    const char* accepted[] = {
        R"({"trace":{"trace_id":"0af7651916cd43dd8448eb211c80319c","timestamp":1718000000000}})",
        R"({"trace":{"trace_id":"0af76519-16cd-43dd-8448-eb211c80319c","timestamp":1718000000000}})",
        R"({"trace":{"trace_id":"{0AF76519-16CD-43DD-8448-EB211C80319C}","timestamp":1718000000000}})",
        R"({"trace":{"trace_id":"urn:uuid:0af76519-16cd-43dd-8448-eb211c80319c","timestamp":1718000000000}})",
        R"({"trace":{"timestamp":1718000000000,"trace_id":"0af7651916cd43dd8448eb211c80319c","extra":[1]}})",
        R"({"trace":["0af7651916cd43dd8448eb211c80319c",1718000000000]})",
    };
    for (const char* text : accepted) {
        auto r = read(text);
        ASSERT_TRUE(r) << text << ": " << r.error();
        ASSERT_TRUE(*r) << text;
        EXPECT_EQ((*r)->trace_id.to_string(), hyphenated);
        EXPECT_EQ((*r)->timestamp, 1718000000000u);
        auto fields = trace_fields(*r);
        ASSERT_EQ(fields.size(), 2u);
        EXPECT_EQ(fields[0], (std::pair<std::string, std::string>{"trace_id", hyphenated}));
        EXPECT_EQ(fields[1], (std::pair<std::string, std::string>{"trace_ts", "1718000000000"}));
    }
    for (const char* none : {"{}", R"({"trace":null})", R"({"other":1})"}) {
        auto r = read(none);
        ASSERT_TRUE(r);
        EXPECT_FALSE(*r);
        EXPECT_TRUE(trace_fields(*r).empty());
    }
}

TEST(TraceArgument, RejectedForms) {
    const char* rejected[] = {
        R"({"trace":{"trace_id":"not-a-uuid","timestamp":1}})",
        R"({"trace":{"trace_id":"0af7651916cd43dd8448eb211c80319c","timestamp":-1}})",
        R"({"trace":{"trace_id":"0af7651916cd43dd8448eb211c80319c","timestamp":1.5}})",
        R"({"trace":{"trace_id":"0af7651916cd43dd8448eb211c80319c","timestamp":1e3}})",
        R"({"trace":{"trace_id":"0af7651916cd43dd8448eb211c80319c"}})",
        R"({"trace":{"timestamp":1}})",
        R"({"trace":["0af7651916cd43dd8448eb211c80319c"]})",
        R"({"trace":["0af7651916cd43dd8448eb211c80319c",1,2]})",
        R"({"trace":"0af7651916cd43dd8448eb211c80319c"})",
        R"({"trace":7})",
    };
    for (const char* text : rejected) EXPECT_FALSE(read(text)) << text;
    EXPECT_EQ(read(R"({"trace":{"trace_id":"0af7651916cd43dd8448eb211c80319c"}})").error(),
              "missing field `timestamp`");
}

TEST(TraceArgument, KeysByName) {
    EXPECT_EQ(trace_metadata_field_from_name("trace_id"), 0);
    EXPECT_EQ(trace_metadata_field_from_name("timestamp"), 1);
    EXPECT_EQ(trace_metadata_field_from_name("traceId"), std::nullopt);
}

TEST(TraceArgument, RepeatedMemberFailsWhenTheMessageShowsIt) {
    auto doc = zq_json::parse_document(
        R"({"trace":{"trace_id":"0af7651916cd43dd8448eb211c80319c","trace_id":"0af7651916cd43dd8448eb211c80319c",)"
        R"("timestamp":1},"other":{"x":1,"x":2}})");
    ASSERT_TRUE(doc);
    const auto& args = doc->root.as_object();
    auto r = read_trace_argument(args, zq_json::repeated_within(doc->repeated, "trace"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "duplicate field `trace_id`");
    // Repeats elsewhere in the arguments do not concern the trace.
    auto other = zq_json::parse_document(
        R"({"trace":{"trace_id":"0af7651916cd43dd8448eb211c80319c","timestamp":1},"other":{"x":1,"x":2}})");
    ASSERT_TRUE(other);
    EXPECT_TRUE(read_trace_argument(other->root.as_object(),
                                    zq_json::repeated_within(other->repeated, "trace")));
}
