// How long the window's policy takes to bring in many files, with no face to draw them: a list of
// paths, a folder tree, a check file, and one more file once the list is full (which looks at
// every listed file again, to list each file once however it is named). Makes its own empty
// files in the temporary folder; standard library and the policy only, so that the Windows build
// runs it under Wine as well.
//
// Usage: intake_bench [files] [rounds]   (default 100000 files, 5 rounds); medians are printed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "WindowPolicy.h"

namespace {

namespace fs = std::filesystem;

class TNoFace : public IWindowFace {
public:
    void showView(const TWindowView&) override {}
    void rowsChanged(TList, const TRowsChange&) override {}
    void showBox(const TBox&) override {}
    void askForFiles(const TFileQuestion&) override {}
    void askForCheckFile(const TFileQuestion&) override {}
    void askForSaveTarget(const TFileQuestion&) override {}
    void setFrameTimer(bool) override {}
    void wake() override {}
    void openWebPage(const std::string&) override {}
    void showFolder(const std::string&) override {}
    std::string clipboardText() override { return {}; }
    void setClipboardText(const std::string&) override {}
    void endProgram() override {}
};

// Seconds until the paths are in, with a frame every millisecond as a face's timer would give.
double AddAndWait(TWindowPolicy& policy, const std::vector<std::string>& paths) {
    const auto start = std::chrono::steady_clock::now();
    policy.addPaths(paths);
    while (policy.Adding()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        policy.frame();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Touch(const fs::path& path) { std::ofstream{path}; }

}  // namespace

int main(int argc, char* argv[]) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const fs::path root = fs::temp_directory_path() / ("intake_bench." + std::to_string(count));
    fs::remove_all(root);
    fs::create_directories(root / "flat");
    std::vector<std::string> paths;
    std::string checkFile;
    for (int i = 0; i < count; ++i) {
        const fs::path file = root / "flat" / std::to_string(i);
        Touch(file);
        paths.push_back(file.string());
        checkFile += "d41d8cd98f00b204e9800998ecf8427e  " + std::to_string(i) + "\n";
    }
    std::ofstream(root / "flat" / "all.md5", std::ios::binary) << checkFile;
    for (int folder = 0; folder < 100; ++folder)
        fs::create_directories(root / "tree" / std::to_string(folder));
    for (int i = 0; i < count; ++i)
        Touch(root / "tree" / std::to_string(i % 100) / std::to_string(i));

    std::vector<double> listed, tree, imported, oneMore;
    for (int round = 0; round < rounds; ++round) {
        TNoFace face;
        {
            TWindowPolicy policy(face);
            listed.push_back(AddAndWait(policy, paths));
            oneMore.push_back(AddAndWait(policy, {(root / "flat" / "all.md5").string() + "x"}));
        }
        {
            TWindowPolicy policy(face);
            tree.push_back(AddAndWait(policy, {(root / "tree").string()}));
        }
        {
            TWindowPolicy policy(face);
            imported.push_back(AddAndWait(policy, {(root / "flat" / "all.md5").string()}));
        }
    }
    fs::remove_all(root);
    std::printf("%d files, medians of %d rounds:\n", count, rounds);
    std::printf("  as a list of paths       %.3f s\n", Median(listed));
    std::printf("  one more to that list    %.3f s\n", Median(oneMore));
    std::printf("  as a tree of 100 folders %.3f s\n", Median(tree));
    std::printf("  as a check file          %.3f s\n", Median(imported));
    return 0;
}
