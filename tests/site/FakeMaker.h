/*
 * Stands in for the real converter so that site tests run fast and predictably. Add settles each
 * request at once from the scripted answers and records it, Status and Wait report on what was
 * recorded, and Cancel fails whatever is still converting. Requests and statuses share one
 * numbering, and a mutex guards both inside the methods; tests set the answers before the first
 * Add.
 */
#pragma once
// A playable-copy maker for the site tests: no ffmpeg, answers as told.

#include "convert/PlayableCopies.h"
#include "support/Files.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace kestrune::test {

// Answers every request as told: Done (writing both files), Failed with a message, or
// never (until Cancel).
class FakeMaker : public PlayableCopyMaker
{
public:
    enum class Answer
    {
        Done,
        Fail,
        Never,
    };

    std::string MissingProgram() const override { return missing; }

    std::size_t Add(const PlayableRequest& request) override
    {
        std::lock_guard lock(m_mutex);
        requests.push_back(request);
        PlayableStatus status;
        // The answers repeat in turn, and none means Done. With {Done, Fail} the third request has
        // index 2 % 2 = 0, Done again. The request is already stored here, hence the minus one.
        const Answer answer = answers.empty() ? Answer::Done : answers[(requests.size() - 1) % answers.size()];
        if (answer == Answer::Done) {
            WriteFile(request.videoOut, "mp4");
            WriteFile(request.posterOut, "jpg");
            status.step = PlayableStep::Done;
            status.fraction = 1;
        } else if (answer == Answer::Fail) {
            status.step = PlayableStep::Failed;
            status.message = "Invalid data found when processing input\nsecond line";
        } else {
            status.step = PlayableStep::Converting;
            status.fraction = 0.25;
        }
        m_status.push_back(status);
        // The index of this request in both requests and the list from Status.
        return requests.size() - 1;
    }

    std::vector<PlayableStatus> Status() const override
    {
        std::lock_guard lock(m_mutex);
        return m_status;
    }

    bool Wait(std::chrono::milliseconds timeout) override
    {
        std::unique_lock lock(m_mutex);
        auto finished = [this] {
            for (const PlayableStatus& s : m_status)
                if (s.step != PlayableStep::Done && s.step != PlayableStep::Failed)
                    return false;
            return true;
        };
        // Add leaves nothing pending except Never, so a wait ends at once, by Cancel or at the
        // timeout. With no requests it counts as finished.
        m_changed.wait_for(lock, timeout, finished);
        return finished();
    }

    void Cancel() override
    {
        std::lock_guard lock(m_mutex);
        ++cancels;
        for (PlayableStatus& s : m_status) {
            // Requests already settled keep their result and are not marked as cancelled.
            if (s.step != PlayableStep::Done && s.step != PlayableStep::Failed) {
                s.step = PlayableStep::Failed;
                s.cancelled = true;
            }
        }
        m_changed.notify_all();
    }

    std::string missing;
    std::vector<Answer> answers;
    std::vector<PlayableRequest> requests;
    std::atomic<int> cancels{0};

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<PlayableStatus> m_status;
};

} // namespace kestrune::test
