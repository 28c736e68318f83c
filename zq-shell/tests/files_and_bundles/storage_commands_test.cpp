// The folder commands over the headless opener, which records what it was asked to open.

#include "fixture.hpp"

namespace zq_shell::files_testing {
namespace {

using OpenerCall = zq_webview::HeadlessBackend::OpenerCall;

using StorageCommands = ShellFilesTest;

TEST_F(StorageCommands, AMissingDataFolderIsNotFoundAndNeitherCreatedNorOpened) {
    auto reply = call("open_data_directory");
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value,
              json::parse(R"({"code":"NotFound","message":"Directory does not exist: )" +
                          data_root().string() + "\"}"));
    EXPECT_FALSE(fs::exists(data_root()));
    EXPECT_TRUE(backend_->opener_calls().empty());

    fs::create_directories(data_root());
    reply = call("open_data_directory");
    EXPECT_TRUE(reply.ok) << reply.value;
    EXPECT_TRUE(reply.value.is_null());
    EXPECT_EQ(backend_->opener_calls(), (std::vector<OpenerCall>{{"open", data_root().string()}}));
    EXPECT_EQ(logged({"Opened data directory", data_root().string()}), 1u);
}

TEST_F(StorageCommands, AMissingLogFolderIsCreatedWithItsParentsAndOpened) {
    auto reply = call("open_logs_directory");
    EXPECT_TRUE(reply.ok) << reply.value;
    EXPECT_TRUE(fs::is_directory(log_dir()));
    // The user's alone, like every folder the shell makes.
    EXPECT_EQ(fs::status(data_root()).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(log_dir()).permissions(), fs::perms::owner_all);
    EXPECT_EQ(backend_->opener_calls(), (std::vector<OpenerCall>{{"open", log_dir().string()}}));
    EXPECT_EQ(logged({"Opened logs directory", log_dir().string()}), 1u);
}

TEST_F(StorageCommands, ALogFolderThatCannotBeCreatedIsAnInternalError) {
    // A file where the data folder should be: no permission trick, so it holds for root too.
    write_file(data_root(), "not a folder");
    auto reply = call("open_logs_directory");
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value.at("code"), "InternalError");
    EXPECT_EQ(reply.value.at("message"), json::value("Failed to create logs directory " +
                                                     log_dir().string() + ": Not a directory"));
    EXPECT_TRUE(backend_->opener_calls().empty());
}

TEST_F(StorageCommands, RevealShowsExistingItemsOnly) {
    const auto item = temp_ / "export dir" / "logs #1.zip";
    auto reply = call("reveal_path", json::object{{"path", item.string()}});
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value, json::parse(R"({"code":"NotFound","message":"Path does not exist: )" +
                                       item.string() + "\"}"));
    EXPECT_TRUE(backend_->opener_calls().empty());

    write_file(item, "zip");
    reply = call("reveal_path", json::object{{"path", item.string()}});
    EXPECT_TRUE(reply.ok) << reply.value;
    EXPECT_EQ(backend_->opener_calls(), (std::vector<OpenerCall>{{"reveal", item.string()}}));
    EXPECT_EQ(logged({"Revealed path in file manager", item.string()}), 1u);
}

// A path the system would read only up to a NUL names another item: it is one that does not
// exist, whatever exists before the NUL. Every other character a file name may hold is the
// item's own.
TEST_F(StorageCommands, RevealTakesAPathWithANulForAMissingOneAndAnyOtherCharacterAsItIs) {
    const auto folder = temp_ / "exports";
    const auto archive = folder / "logs.zip";
    write_file(archive, "zip");
    using namespace std::string_literals;
    const std::string refused[] = {
        archive.string() + "\0"s,
        archive.string() + "\0.evil"s,
        folder.string() + "\0/../../etc/passwd"s,
        "\0"s,
        "\0"s + archive.string(),
    };
    for (const auto& path : refused) {
        SCOPED_TRACE(path.size());
        auto reply = call("reveal_path", json::object{{"path", path}});
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.value, (json::object{{"code", "NotFound"},
                                             {"message", "Path does not exist: " + path}}));
    }
    EXPECT_TRUE(backend_->opener_calls().empty());

    const std::string names[] = {
        "line\nbreak.zip",
        "tab\there.zip",
        "-leading dash.zip",
        "back\\slash.zip",
        "quote\"s and 'marks'.zip",
        "\u202Epiz.txt",
        "\u00E9t\u00E9 \U0001F600.zip",
        "#1 & $HOME.zip",
    };
    std::vector<OpenerCall> revealed;
    for (const auto& name : names) {
        const auto item = folder / name;
        write_file(item, "zip");
        auto reply = call("reveal_path", json::object{{"path", item.string()}});
        EXPECT_TRUE(reply.ok) << name << ": " << reply.value;
        revealed.push_back({"reveal", item.string()});
    }
    EXPECT_EQ(backend_->opener_calls(), revealed);
}

// No file manager answering is the usual cause: the page shows nothing, so the shell's log keeps
// what failed and why.
TEST_F(StorageCommands, AnOpenerFailureIsAnInternalErrorWithItsTextAndIsLogged) {
    fs::create_directories(data_root());
    backend_->fail_opener("No application is registered as handling this file");
    struct Case {
        std::string command;
        json::object args;
        std::string log_message;
        std::string subject;
    };
    for (const auto& c : std::vector<Case>{
             {"open_data_directory", {}, "Failed to open data directory", data_root().string()},
             {"open_logs_directory", {}, "Failed to open logs directory", log_dir().string()},
             {"reveal_path",
              {{"path", data_root().string()}},
              "Failed to reveal path in file manager",
              data_root().string()}}) {
        auto reply = call(c.command, c.args);
        EXPECT_FALSE(reply.ok) << c.command;
        EXPECT_EQ(reply.value,
                  json::parse(R"({"code":"InternalError",)"
                              R"("message":"No application is registered as handling this file"})"))
            << c.command;
        EXPECT_EQ(logged({c.log_message, "WARN", c.subject,
                          "No application is registered as handling this file"}),
                  1u)
            << c.command;
    }
    EXPECT_EQ(logged({"Opened"}), 0u);
}

TEST_F(StorageCommands, AMissingPathIsLoggedWithTheAnswer) {
    const auto item = temp_ / "gone.zip";
    EXPECT_FALSE(call("reveal_path", json::object{{"path", item.string()}}).ok);
    EXPECT_EQ(
        logged({"Failed to reveal path in file manager", "Path does not exist: " + item.string()}),
        1u);
}

}  // namespace
}  // namespace zq_shell::files_testing
