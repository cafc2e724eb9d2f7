// An output between the plan's check and its final move: what appeared meanwhile stays.
#include "tools/OutputFile.h"
#include "tools/OutputPlan.h"
#include "tools/ToolError.h"

#include "tests/tools/ToolFixture.h"

#include <memory>
#include <sys/stat.h>

using namespace tessivane;

using namespace tooltest;

namespace {

// Each test checks a plan, opens the output, changes the folder if needed and then commits or lets
// the file go. The plan is declared before the file that refers to it, so it is destroyed after
// it.
class OutputFileTest : public ToolTest {
protected:
    // A plan for `out`, checked; with `in` as a file the command reads.
    std::unique_ptr<OutputPlan> checkedPlan(bool force, const fs::path& out, const fs::path* in = nullptr)
    {
        // Reads and writes are declared before check(), which judges them together.
        auto plan = std::make_unique<OutputPlan>(force);
        if (in)
            plan->reads(in->string(), "the input");
        plan->writes(out);
        plan->check();
        return plan;
    }

    // Only the named entries are in the folder: no temporary file is left.
    void expectOnly(std::initializer_list<const char*> names)
    {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(dir)) {
            ++count;
            // The prefix finds a temporary file left behind; the count below finds an entry too
            // many or too few.
            EXPECT_FALSE(entry.path().filename().string().starts_with(".tessivane-")) << entry.path();
        }
        EXPECT_EQ(count, names.size());
    }
};

TEST_F(OutputFileTest, AFileThatAppearsAfterTheCheckIsNotReplaced)
{
    const fs::path out = dir / "out.wav";
    const auto plan = checkedPlan(false, out);
    OutputFile file(out, *plan);
    file.write("render", 6);
    // The stream is a temporary that closes at the end of this statement, so its text is on disk
    // before the commit.
    std::ofstream(out) << "someone else's";
    // Caught by hand because status and message are both examined. FAIL returns from the test and
    // does not throw, so the handler cannot swallow it.
    try {
        file.commit();
        FAIL() << "the commit replaced a file that appeared meanwhile";
    } catch (const ToolError& error) {
        EXPECT_EQ(error.status(), ToolError::refusedStatus);
        EXPECT_NE(std::string(error.what()).find("appeared while the tool worked"), std::string::npos) << error.what();
    }
    EXPECT_EQ(readFile(out), "someone else's");
    // The OutputFile is still alive here, so the failed commit itself must have removed the
    // temporary file.
    expectOnly({"out.wav"});
}

TEST_F(OutputFileTest, WithForceItIsReplacedButNeverByAFileTheCommandReads)
{
    const fs::path in = dir / "in.wav", out = dir / "out.wav";
    std::ofstream(in) << "input";
    {
        const auto plan = checkedPlan(true, out, &in);
        OutputFile file(out, *plan);
        file.write("render", 6);
        std::ofstream(out) << "someone else's";
        file.commit();
        EXPECT_EQ(readFile(out), "render");
    }
    // Between the check and the move OUT became a link to the input: the input stays.
    fs::remove(out);
    // A new plan, checked while OUT does not exist, so only the commit can notice the link made
    // below.
    const auto plan = checkedPlan(true, out, &in);
    OutputFile file(out, *plan);
    file.write("render", 6);
    fs::create_symlink(in, out);
    EXPECT_THROW(file.commit(), ToolError);
    EXPECT_EQ(readFile(in), "input");
    // The link itself must survive as well, not just the input behind it.
    EXPECT_TRUE(fs::is_symlink(out));
    expectOnly({"in.wav", "out.wav"});
}

TEST_F(OutputFileTest, AnUncommittedFileLeavesNothingAndANewOneHasTheUsualMode)
{
    const fs::path out = dir / "out.json";
    const auto plan = checkedPlan(false, out);
    {
        OutputFile file(out, *plan);
        file.write("{}", 2);
    }
    // Leaving the scope without a commit removes the temporary file. OUT never appeared, so the
    // same plan serves the second file.
    expectOnly({});

    // Fixed so that the result does not depend on who runs the test: 0666 without 022 is 0644. The
    // mask belongs to the whole process and is therefore put back.
    const mode_t mask = umask(022);
    {
        OutputFile file(out, *plan);
        file.write("{}", 2);
        file.commit();
    }
    umask(mask);
    struct stat status {};
    ASSERT_EQ(stat(out.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u) << "mkstemp's private mode stayed";
    EXPECT_EQ(readFile(out), "{}");
}

} // namespace
