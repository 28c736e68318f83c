#pragma once
// What gets logged: filters made of directives ("target=level" or a bare default level), and the
// log profiles that build them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zq_observability/log.hpp"

namespace zq_observability {

// A level threshold; `off` drops everything.
enum class LevelFilter : std::uint8_t {
    trace = 0,
    debug = 1,
    info = 2,
    warn = 3,
    error = 4,
    off = 5
};

std::optional<LevelFilter> parse_level_filter(std::string_view text);  // case-insensitive
std::string_view level_filter_name(LevelFilter level);                 // lower case

struct Directive {
    std::string target;  // empty: the default for every target
    LevelFilter level;
    friend bool operator==(const Directive&, const Directive&) = default;
};

// Renders "target=level", or the bare level for a default directive.
std::string to_string(const Directive& directive);

// A list of directives. The most specific matching target wins: "zq_shell::tray" beats "zq_shell"
// for zq_shell::tray::menu. A target matches itself and its "::" descendants. Targets matched by
// no directive are off unless a bare level sets a default. A later directive for the same target
// replaces an earlier one.
class Filter {
  public:
    Filter() = default;

    // Comma-separated directives. Strict: any malformed directive fails the whole text.
    static std::optional<Filter> parse(std::string_view text);
    // Same grammar, but malformed directives are skipped.
    static Filter parse_lenient(std::string_view text);

    void add(Directive directive);

    LevelFilter threshold(std::string_view target) const;
    bool enabled(Level level, std::string_view target) const {
        return static_cast<int>(level) >= static_cast<int>(threshold(target));
    }
    // The most verbose threshold of any directive (off for an empty filter).
    LevelFilter most_verbose() const;

    // In the order they were added.
    const std::vector<Directive>& directives() const { return directives_; }
    std::string to_string() const;

  private:
    std::vector<Directive> directives_;
    std::vector<Directive> by_specificity_;  // longest target first
};

enum class LogProfile { dev, prod, debug, debug_clipboard, cli };

std::string_view profile_text(LogProfile profile);
// The exact texts "dev", "prod", "debug", "debug_clipboard", "cli"; anything else is prod.
LogProfile parse_log_profile(std::optional<std::string_view> text);

// The directive texts of a profile, in order: base level, the fixed noise directives, the
// profile's own targets, then the two closing directives.
std::vector<std::string> profile_directives(LogProfile profile);
Filter profile_filter(LogProfile profile);
Filter silent_filter();

}  // namespace zq_observability
