#pragma once
// Starts the stand-in release server for a test and scripts it through its control port.

#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/json.hpp>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

class ReleaseServer {
  public:
    ReleaseServer() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zq-release-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl(ZQ_FAKE_RELEASE_SERVER, ZQ_FAKE_RELEASE_SERVER, "--dir", dir_.c_str(), nullptr);
            ::_exit(127);
        }
        auto info_path = dir_ / "server.json";
        for (int i = 0; i < 400 && !std::filesystem::exists(info_path); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::ifstream in(info_path);
        auto info = boost::json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
        origin_ = std::string(info.at("origin").as_string());
        ca_file_ = std::string(info.at("caFile").as_string());
        public_key_ = std::string(info.at("publicKey").as_string());
        control_port_ = static_cast<unsigned short>(info.at("controlPort").as_int64());
    }
    ~ReleaseServer() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        std::filesystem::remove_all(dir_);
    }
    ReleaseServer(const ReleaseServer&) = delete;
    ReleaseServer& operator=(const ReleaseServer&) = delete;

    const std::string& origin() const { return origin_; }
    const std::string& ca_file() const { return ca_file_; }
    const std::string& public_key() const { return public_key_; }

    boost::json::value control(const std::string& target, const boost::json::value& body = {}) {
        namespace asio = boost::asio;
        asio::io_context io;
        asio::ip::tcp::socket socket(io);
        socket.connect({asio::ip::make_address("127.0.0.1"), control_port_});
        std::string text = body.is_null() ? "" : boost::json::serialize(body);
        std::string request =
            "POST " + target +
            " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(text.size()) +
            "\r\nConnection: close\r\n\r\n" + text;
        asio::write(socket, asio::buffer(request));
        std::string reply;
        boost::system::error_code ec;
        asio::read(socket, asio::dynamic_buffer(reply), ec);
        auto start = reply.find("\r\n\r\n");
        return start == std::string::npos ? boost::json::value()
                                          : boost::json::parse(reply.substr(start + 4));
    }

  private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    std::string origin_;
    std::string ca_file_;
    std::string public_key_;
    unsigned short control_port_ = 0;
};
