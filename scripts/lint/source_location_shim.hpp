#pragma once
// clang-tidy 14 reads the code with libstdc++ 12, whose <source_location> is empty unless the
// compiler has __builtin_source_location (clang 15 and later). The linter alone force-includes
// this stand-in so it can parse the logging headers; no build of the product ever sees it.

#if defined(__clang__) && !__has_builtin(__builtin_source_location)
#include <cstdint>

namespace std {  // NOLINT(cert-dcl58-cpp): stands in for the library's own, for the linter only

struct source_location {
    static constexpr source_location current(
        const char* file = __builtin_FILE(), const char* function = __builtin_FUNCTION(),
        std::uint_least32_t line = __builtin_LINE(),
        std::uint_least32_t column = __builtin_COLUMN()) noexcept {
        source_location here;
        here.file_ = file;
        here.function_ = function;
        here.line_ = line;
        here.column_ = column;
        return here;
    }
    constexpr source_location() noexcept = default;
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr const char* function_name() const noexcept { return function_; }
    constexpr std::uint_least32_t line() const noexcept { return line_; }
    constexpr std::uint_least32_t column() const noexcept { return column_; }

  private:
    const char* file_ = "";
    const char* function_ = "";
    std::uint_least32_t line_ = 0;
    std::uint_least32_t column_ = 0;
};

}  // namespace std
#endif
