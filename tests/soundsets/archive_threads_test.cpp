// The progress object and the thread context: questions handed to the
// user-interface thread, jobs that end or throw, and contexts left behind
// by a closing editor.
#include "soundsets/AM_ArchiveThreads.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>

using namespace AM_FileArchive;

namespace
{

TEST(SharedProgressTest, StartsEmptyAndKeepsEachChangeOfText)
{
    SharedProgress progress;
    EXPECT_EQ(progress.message(), "");
    EXPECT_EQ(progress.progress(), 0.0f);
    EXPECT_EQ(progress.done(), 0u);
    EXPECT_EQ(progress.total(), 0u);
    EXPECT_FALSE(progress.isCancelled());
    progress.setMessage("a");
    progress.setMessage("a");
    progress.setMessage("b");
    progress.setMessage("a");
    EXPECT_EQ(progress.messages(), (std::vector<std::string>{"", "a", "b", "a"}));
    EXPECT_EQ(progress.message(), "a");
    progress.setProgress(50);
    progress.setDone(2);
    progress.setTotal(3);
    progress.cancel();
    EXPECT_EQ(progress.progress(), 50.0f);
    EXPECT_EQ(progress.done(), 2u);
    EXPECT_EQ(progress.total(), 3u);
    EXPECT_TRUE(progress.isCancelled());
}

// A job whose body asks the given questions in turn; each answer is the
// index of the question, or -1 when the editor declined it.
struct QuestionJob
{
    std::shared_ptr<SharedProgress> progress = std::make_shared<SharedProgress>();
    std::shared_ptr<ThreadContext> context = std::make_shared<ThreadContext>();
    std::vector<int> answers;
    std::vector<uint32_t> statesSeenByWorker;

    void start(int questions, bool throwAtEnd = false)
    {
        answers.assign(static_cast<size_t>(questions), 0);
        context->setWorker(std::thread(
            [this, questions, throwAtEnd, progress = progress, context = context]
            {
                try
                {
                    JobEndStep end(*progress, *context);
                    for (int i = 0; i < questions; ++i)
                    {
                        context->runOnGuiThread([this, i] { answers[size_t(i)] = i + 1; },
                                                [this, i] { answers[size_t(i)] = -1; });
                        statesSeenByWorker.push_back(context->state());
                    }
                    if (throwAtEnd)
                        throw std::runtime_error("job failed");
                }
                catch (const std::exception&)
                {
                }
            }));
    }
};

TEST(ThreadContextTest, EachQuestionRunsOnceOnTheUserInterfaceSide)
{
    QuestionJob job;
    EXPECT_EQ(job.context->state(), ThreadContext::kStarted);
    EXPECT_FALSE(job.context->runPendingTask()) << "nothing waits yet";
    job.start(2);
    int tasksRun = 0;
    while (job.context->waitForGuiWork() != ThreadContext::kFinished)
        tasksRun += job.context->runPendingTask() ? 1 : 0;
    EXPECT_EQ(tasksRun, 2);
    EXPECT_TRUE(job.context->joinWorker());
    EXPECT_FALSE(job.context->hasWorker());
    EXPECT_EQ(job.answers, (std::vector<int>{1, 2}));
    EXPECT_EQ(job.statesSeenByWorker,
              (std::vector<uint32_t>{ThreadContext::kRunning, ThreadContext::kRunning}));
    EXPECT_TRUE(job.progress->isCancelled());
}

TEST(ThreadContextTest, AJobThatThrowsStillFinishes)
{
    QuestionJob job;
    job.start(0, true);
    EXPECT_EQ(job.context->waitForGuiWork(), ThreadContext::kFinished);
    EXPECT_TRUE(job.context->joinWorker());
    EXPECT_TRUE(job.progress->isCancelled());
}

TEST(ThreadContextTest, DeclinedQuestionsGetTheClosedEditorsAnswer)
{
    QuestionJob job;
    job.start(3);
    ASSERT_EQ(job.context->waitForGuiWork(), ThreadContext::kWaiting);
    ASSERT_TRUE(job.context->runPendingTask());
    ASSERT_EQ(job.context->waitForGuiWork(), ThreadContext::kWaiting);
    // The editor closes while the second question waits.
    job.context->declineGuiTasks();
    EXPECT_FALSE(job.context->guiAvailable());
    EXPECT_TRUE(job.context->joinWorker());
    EXPECT_EQ(job.answers, (std::vector<int>{1, -1, -1}));
    EXPECT_EQ(job.context->state(), ThreadContext::kFinished);
}

TEST(ThreadContextTest, DestroyingAContextWhoseWorkerWaitsEndsTheWorker)
{
    auto progress = std::make_shared<SharedProgress>();
    auto context = std::make_unique<ThreadContext>();
    int answer = 0;
    ThreadContext* raw = context.get();
    context->setWorker(std::thread(
        [raw, progress, &answer]
        {
            JobEndStep end(*progress, *raw);
            raw->runOnGuiThread([&answer] { answer = 1; }, [&answer] { answer = -1; });
        }));
    ASSERT_EQ(context->waitForGuiWork(), ThreadContext::kWaiting);
    context.reset(); // declines the question and joins
    EXPECT_EQ(answer, -1);
    EXPECT_TRUE(progress->isCancelled());
}

TEST(ThreadContextTest, TheLastReferenceDroppedOnTheWorkerDoesNotJoinItself)
{
    auto context = std::make_shared<ThreadContext>();
    std::promise<void> released;
    std::future<void> done = released.get_future();
    // The worker holds the only reference once the test drops its own.
    std::weak_ptr<ThreadContext> watch = context;
    std::promise<void> go;
    std::shared_future<void> start = go.get_future().share();
    context->setWorker(std::thread(
        [held = context, start, &released]() mutable
        {
            start.wait();
            held.reset(); // the destructor runs here, on the worker
            released.set_value();
        }));
    context.reset();
    go.set_value();
    done.wait();
    EXPECT_TRUE(watch.expired());
}

TEST(InstallClockTest, SystemClockGivesSecondsAndLocalTime)
{
    const InstallClock clock = InstallClock::system();
    const std::tm local = clock.localTime(0);
    EXPECT_GE(local.tm_year, 69);
    EXPECT_GT(clock.now(), 1600000000);
}

} // namespace
