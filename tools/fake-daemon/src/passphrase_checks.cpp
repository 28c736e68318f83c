#include "passphrase_checks.hpp"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <deque>
#include <map>

#include "state.hpp"

namespace fake_daemon {

namespace asio = boost::asio;
namespace json = boost::json;
using Clock = std::chrono::steady_clock;

namespace {

// Sessions whose failures are remembered at most, as many as session tokens are held: past it
// the one whose wait ended longest ago is forgotten.
constexpr std::size_t kMaxRemembered = 4096;

}  // namespace

std::chrono::milliseconds wait_after_failures(unsigned failures) {
    if (failures < kFreeFailures) return std::chrono::milliseconds(0);
    const unsigned doublings = std::min(failures - kFreeFailures, 16u);
    return std::min(kFirstWaitAfterFailures * (1u << doublings), kMaxWaitAfterFailures);
}

struct PassphraseChecks::Impl : std::enable_shared_from_this<PassphraseChecks::Impl> {
    struct Pending {
        std::string given;
        std::function<json::value()> kept;
        std::function<void(bool)> done;
    };
    struct Session {
        unsigned failures = 0;
        Clock::time_point not_before{};
        std::deque<Pending> waiting;
        bool checking = false;
    };

    asio::io_context& io;
    // One thread: a check at a time, whoever asks.
    asio::thread_pool worker{1};
    std::map<std::string, Session, std::less<>> sessions;
    bool stopped = false;

    explicit Impl(asio::io_context& io) : io(io) {}

    void check(const std::string& key, Pending pending) {
        if (stopped) return;
        auto found = sessions.find(key);
        if (found == sessions.end()) {
            forget_one_if_full();
            found = sessions.emplace(key, Session{}).first;
        }
        found->second.waiting.push_back(std::move(pending));
        if (!found->second.checking) next(key);
    }

    void forget_one_if_full() {
        if (sessions.size() < kMaxRemembered) return;
        auto oldest = sessions.end();
        for (auto it = sessions.begin(); it != sessions.end(); ++it) {
            if (it->second.checking) continue;
            if (oldest == sessions.end() || it->second.not_before < oldest->second.not_before)
                oldest = it;
        }
        if (oldest != sessions.end()) sessions.erase(oldest);
    }

    // Starts the session's next check once its wait is over, or forgets a session that has
    // nothing waiting and nothing to remember.
    void next(const std::string& key) {
        auto found = sessions.find(key);
        if (found == sessions.end()) return;
        auto& session = found->second;
        if (session.waiting.empty()) {
            session.checking = false;
            if (session.failures == 0) sessions.erase(found);
            return;
        }
        session.checking = true;
        auto timer = std::make_shared<asio::steady_timer>(io, session.not_before);
        timer->async_wait([weak = weak_from_this(), key, timer](boost::system::error_code ec) {
            auto self = weak.lock();
            if (ec || !self || self->stopped) return;
            self->start_front(key);
        });
    }

    void start_front(const std::string& key) {
        auto found = sessions.find(key);
        if (found == sessions.end() || found->second.waiting.empty()) return;
        Pending pending = std::move(found->second.waiting.front());
        found->second.waiting.pop_front();
        // The kept passphrase as it is now: a change made while this check waited applies.
        json::value kept = pending.kept ? pending.kept() : json::value();
        asio::post(worker,
                   [weak = weak_from_this(), &io = io, key, kept = std::move(kept),
                    given = std::move(pending.given), done = std::move(pending.done)]() mutable {
                       const bool matches = passphrase_matches(kept, given);
                       asio::post(io, [weak, key, matches, done = std::move(done)] {
                           auto self = weak.lock();
                           if (!self || self->stopped) return;
                           self->finish(key, matches, done);
                       });
                   });
    }

    void finish(const std::string& key, bool matches, const std::function<void(bool)>& done) {
        auto found = sessions.find(key);
        if (found != sessions.end()) {
            auto& session = found->second;
            session.failures = matches ? 0 : session.failures + 1;
            session.not_before = Clock::now() + wait_after_failures(session.failures);
        }
        if (done) done(matches);
        next(key);
    }
};

PassphraseChecks::PassphraseChecks(asio::io_context& io) : impl_(std::make_shared<Impl>(io)) {}

PassphraseChecks::~PassphraseChecks() {
    stop();
}

void PassphraseChecks::check(const std::string& session, std::string given,
                             std::function<json::value()> kept, std::function<void(bool)> done) {
    impl_->check(session, {std::move(given), std::move(kept), std::move(done)});
}

void PassphraseChecks::stop() {
    if (impl_->stopped) return;
    impl_->stopped = true;
    impl_->worker.stop();
    impl_->worker.join();
}

}  // namespace fake_daemon
