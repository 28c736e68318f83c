#include <gtest/gtest.h>

#include <zq_json/bindings.hpp>

#include "test_types.hpp"

using zq_json::CommandDescription;
using zq_json::CommandResultDescription;
using zq_json::TypeRegistry;

namespace {

std::vector<CommandDescription> sample_commands(TypeRegistry& reg) {
    std::vector<CommandDescription> out;
    CommandDescription a;
    a.name = "report_sample";
    a.doc = " Reports one sample.";
    a.arguments = {{"session_id", zq_json::describe_type<std::string>(reg)},
                   {"_trace", zq_json::describe_type<std::optional<sample::Pair>>(reg)}};
    a.result.form = CommandResultDescription::Form::Pair;
    a.result.success = zq_json::describe_type<std::optional<sample::Inner>>(reg);
    a.result.error = zq_json::describe_type<sample::Failure>(reg);
    out.push_back(a);
    CommandDescription b;
    b.name = "get_pid";
    b.asynchronous = false;
    b.result.form = CommandResultDescription::Form::Plain;
    b.result.success = zq_json::describe_type<std::uint32_t>(reg);
    out.push_back(b);
    CommandDescription c;
    c.name = "install";
    c.arguments = {{"on_event", zq_json::describe_type<zq_json::Channel<sample::Event>>(reg)}};
    c.result.form = CommandResultDescription::Form::Pair;
    c.result.error = zq_json::describe_type<std::string>(reg);
    out.push_back(c);
    zq_json::describe_type<sample::Record>(reg);
    zq_json::describe_type<sample::Kind>(reg);
    zq_json::describe_type<sample::Code>(reg);
    zq_json::describe_type<sample::ConfigError>(reg);
    zq_json::describe_type<sample::Shortcut>(reg);
    zq_json::describe_type<std::map<std::string, std::optional<sample::Shortcut>>>(reg);
    return out;
}

std::string render() {
    TypeRegistry reg;
    auto cmds = sample_commands(reg);
    return zq_json::render_bindings(cmds, reg, "// header");
}

void expect_contains(const std::string& text, const std::string& slice) {
    EXPECT_NE(text.find(slice), std::string::npos) << "missing:\n" << slice << "\nin:\n" << text;
}

}  // namespace

TEST(Bindings, CommandEntries) {
    std::string t = render();
    expect_contains(t,
                    "\t/** Reports one sample. */\n"
                    "\treportSample: (sessionId: string, trace: {\n"
                    "\tfirst: string,\n"
                    "\tsecond: number,\n"
                    "} | null) => typedError<{\n"
                    "\tready: boolean,\n"
                    "} | null, Failure>(__invoke(\"report_sample\", { sessionId, trace })),\n");
    expect_contains(t, "\tgetPid: () => __invoke<number>(\"get_pid\"),\n");
    expect_contains(t,
                    "\tinstall: (onEvent: Channel<Event>) => typedError<null, "
                    "string>(__invoke(\"install\", { onEvent })),\n");
}

TEST(Bindings, TypesInNameOrderWithTheirJsonForms) {
    std::string t = render();
    expect_contains(
        t, "export type Code = { code: \"WRONG_PASSPHRASE\" } | { code: \"INTERNAL\" };\n\n");
    expect_contains(t,
                    "export type ConfigError = { kind: \"cancelled\" } | { kind: \"daemonFailed\"; "
                    "status: number; "
                    "code: string | null; errorMessage: string };\n");
    expect_contains(
        t,
        "export type Event = { event: \"Started\"; data: { contentLength: number | null } } | "
        "{ event: \"Finished\" };\n");
    expect_contains(t,
                    "export type Failure = { code: \"NotFound\"; message: string } | { code: "
                    "\"Timeout\"; message: string };\n");
    expect_contains(t,
                    "export type Kind = \"macos\" |\n/** Portable build */\n\"windowsportable\" | "
                    "\"appimage\";\n");
    expect_contains(t,
                    "/** A record */\nexport type Record = {\n"
                    "\t/**\n\t * Session of the page\n\t * Second line\n\t */\n"
                    "\tsessionId: string,\n\tsampleId: number,\n\tdurationMs: number | null,\n"
                    "\tcreatedAtUnixMs: number,\n\tmodes: Mode[],\n\tinner: Inner | null,\n};\n");
    expect_contains(t, "export type Shortcut = string | string[];\n");
    // Plain character order.
    EXPECT_LT(t.find("export type Code ="), t.find("export type ConfigError ="));
    EXPECT_LT(t.find("export type Inner ="), t.find("export type Kind ="));
    EXPECT_LT(t.find("/** Commands */"), t.find("/* Types */"));
    expect_contains(t, "async function typedError<T, E>(");
}

TEST(Bindings, RegistryHoldsEachTypeOnceAndIsStable) {
    TypeRegistry a;
    TypeRegistry b;
    auto ca = sample_commands(a);
    auto cb = sample_commands(b);
    EXPECT_EQ(ca, cb);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.size(), 10u);
    EXPECT_EQ(a.order().front(), "zq_test::sample::Pair");
    auto again = sample_commands(a);
    EXPECT_EQ(a.size(), 10u);
}
