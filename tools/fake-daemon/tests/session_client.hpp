#pragma once
// A client of the pages' kind for the stand-in's tests: one session, opened on construction, and
// requests that carry it. A request that cannot be made, a status other than 200 where an answer
// is expected, and an answer that is not JSON each fail the test.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <string>
#include <utility>
#include <vector>

namespace fake_daemon::testing {

class SessionClient {
  public:
    explicit SessionClient(const FakeDaemonProcess& daemon) : daemon_(daemon) {
        auto session = daemon.open_session();
        EXPECT_TRUE(session) << (session ? "" : session.error());
        if (session) auth_ = {{"Authorization", "Session " + *session}};
    }
    // The Authorization header's value: "Session <token>".
    const std::string& session() const { return auth_.front().second; }

    ControlReply call(const std::string& method, const std::string& path,
                      const std::string& body = "") const {
        auto reply = daemon_.request(method, path, body, auth_);
        EXPECT_TRUE(reply) << method << " " << path;
        return reply ? *reply : ControlReply{};
    }
    // The answer's "data", after a 200; null when there is none.
    boost::json::value data(const std::string& method, const std::string& path,
                            const std::string& body = "") const {
        auto reply = call(method, path, body);
        EXPECT_EQ(reply.status, 200u) << method << " " << path << ": " << reply.body;
        boost::system::error_code ec;
        auto answer = boost::json::parse(reply.body, ec);
        EXPECT_FALSE(ec) << "not JSON: " << reply.body;
        const auto* object = ec ? nullptr : answer.if_object();
        return object && object->contains("data") ? object->at("data") : boost::json::value();
    }

  protected:
    const FakeDaemonProcess& daemon_;

  private:
    std::vector<std::pair<std::string, std::string>> auth_;
};

}  // namespace fake_daemon::testing
