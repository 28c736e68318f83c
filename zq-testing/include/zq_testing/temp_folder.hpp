#pragma once
// A fresh folder under the system temporary folder, removed with everything in it when the owner
// goes. The name starts with `prefix` so a leftover after a crash says which test made it.

#include <filesystem>
#include <string_view>

namespace zq_testing {

class TempFolder {
  public:
    explicit TempFolder(std::string_view prefix = "zq-test");
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    TempFolder(TempFolder&& other) noexcept;
    TempFolder& operator=(TempFolder&& other) noexcept;
    ~TempFolder();

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    void remove() noexcept;

    std::filesystem::path path_;
};

}  // namespace zq_testing
