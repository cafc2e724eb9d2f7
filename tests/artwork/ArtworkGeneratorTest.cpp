// The committed bitmaps are what the generator draws: it runs into a fresh folder and every file
// of the resource list must come out byte for byte the same, so the two never drift apart.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector, not an error, so two missing files would
// compare equal; the comparison below therefore first asserts that the committed one is not empty.
std::vector<char> readAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The file names of the resource list, in its order.
std::vector<std::string> listedFiles()
{
    std::ifstream list(fs::path(TESSIVANE_RESOURCE_DIR) / "resources.list");
    std::vector<std::string> files;
    std::string line;
    while (std::getline(list, line)) {
        // Without a '#', find returns npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        int id = 0;
        std::string file;
        // Blank and comment-only lines fail this extraction and add nothing; text after the second
        // field is ignored.
        if (fields >> id >> file)
            files.push_back(file);
    }
    return files;
}

// Owns a fresh folder and deletes it with its contents. The path stays empty if the folder could
// not be made, so each test asserts on it before use.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "tessivane-artwork-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X's in place, so pattern then holds the real
        // path.
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~TempDir()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
    fs::path path;
};

// Returns the program's exit code, or -1 if it did not exit normally, for example when a signal
// ended it. The quotes keep paths with spaces in one argument.
int runGenerator(const fs::path& outDir)
{
    const std::string command = std::string("'") + TESSIVANE_ARTWORK_PROGRAM + "' '" + outDir.string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ArtworkGenerator, WritesExactlyTheCommittedFiles)
{
    const std::vector<std::string> files = listedFiles();
    ASSERT_EQ(files.size(), 20u);
    TempDir out;
    ASSERT_FALSE(out.path.empty());
    ASSERT_EQ(runGenerator(out.path), 0);

    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator(out.path))
        written.insert(entry.path().filename().string());
    // Comparing sets ignores order, and catches both a file left unwritten and one the list does
    // not name.
    EXPECT_EQ(written, std::set<std::string>(files.begin(), files.end()))
        << "the generator's files and the resource list name different files";

    for (const std::string& file : files) {
        const std::vector<char> generated = readAll(out.path / file);
        const std::vector<char> committed = readAll(fs::path(TESSIVANE_RESOURCE_DIR) / file);
        ASSERT_FALSE(committed.empty()) << file;
        EXPECT_EQ(generated.size(), committed.size()) << file;
        EXPECT_TRUE(generated == committed)
            << file << " differs from what the generator draws: rebuild resources/ with tessivane_artwork";
    }
}

TEST(ArtworkGenerator, RefusesAMissingOrUnwritableFolder)
{
    TempDir out;
    ASSERT_FALSE(out.path.empty());
    EXPECT_NE(runGenerator(out.path / "no" / "such" / "folder"), 0);
}

}  // namespace
