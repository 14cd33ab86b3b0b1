// A fresh folder for one test's files under the test's temporary folder, removed with everything
// in it afterwards. Plain standard library, so that it serves the Windows build too.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

class TScratchDir {
public:
    explicit TScratchDir(const std::string& prefix) {
        std::random_device random;
        do {
            path_ = (std::filesystem::path(testing::TempDir()) /
                     (prefix + "." + std::to_string(random())))
                        .generic_string();
        } while (!std::filesystem::create_directory(path_));
    }
    ~TScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string path(const std::string& name) const { return path_ + "/" + name; }

    // Writes a file, making the folders on its way; a name ending in a slash makes a folder.
    std::string file(const std::string& name, const std::string& bytes) const {
        const std::string where = path(name);
        if (name.ends_with('/')) {
            std::filesystem::create_directories(where);
            return where;
        }
        std::filesystem::create_directories(std::filesystem::path(where).parent_path());
        std::FILE* file = std::fopen(where.c_str(), "wb");
        EXPECT_NE(file, nullptr) << where;
        if (file == nullptr) return where;
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
        return where;
    }

private:
    std::string path_;
};
