// A fresh directory under the system's temporary directory for one test, removed with
// everything in it when the object goes.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "nivra-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace test_support
