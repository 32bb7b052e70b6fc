/*
 * Turns requests for browser-playable videos into finished files on a pool of threads, each
 * running one ffmpeg at a time. Add queues a job or ties it to an unfinished one with the same
 * key; Worker hands it to Run, which takes the pair from the cache or has Convert make it, puts it
 * in place and then serves the followers. m_mutex guards the jobs, the queue and the counters and
 * is let go while ffmpeg runs or files are copied; m_changed wakes both the workers and Wait.
 * After Cancel, new requests fail at once.
 */
#include "convert/FfmpegCopyMaker.h"

#include "base/FileCopy.h"
#include "base/Process.h"
#include "base/TemporaryFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace kestrune {
namespace {

namespace fs = std::filesystem;

// Share of a request's work that the poster takes, for the progress bar.
constexpr double kPosterShare = 0.05;

bool NonEmptyFile(const std::string& path)
{
    std::error_code ec;
    // When file_size fails it returns the largest value, not 0, so the size test alone would let
    // the error through; ec is checked last for that.
    return fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0 && !ec;
}

void RemoveQuietly(const std::string& path)
{
    if (!path.empty())
        std::remove(path.c_str());
}

bool RenameInto(const std::string& from, const std::string& to)
{
    // rename replaces the target in one step, but only within one file system, which is why
    // temporary files are named beside their targets.
    return std::rename(from.c_str(), to.c_str()) == 0;
}

int MachineCores()
{
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when it cannot tell. At least 1 is needed: with m_maxJobs at
    // 0, Add would never start a worker.
    return n == 0 ? 1 : static_cast<int>(n);
}

} // namespace

FfmpegCopyMaker::FfmpegCopyMaker(FfmpegCopyOptions options) : m_options(std::move(options))
{
    if (m_options.ffmpeg.empty()) {
        // KESTRUNE_FFMPEG names another ffmpeg (a newer build, or a stand-in in tests).
        const char* chosen = std::getenv("KESTRUNE_FFMPEG");
        // A variable that is set but empty counts as not set.
        m_options.ffmpeg = chosen && *chosen ? chosen : "ffmpeg";
    }
    // An empty result means the program was not found. Construction still succeeds; Add then fails
    // each request with a message.
    m_ffmpeg = FindProgram(m_options.ffmpeg);
    m_cores = m_options.cores > 0 ? m_options.cores : MachineCores();
    m_maxJobs = m_options.jobs > 0 ? m_options.jobs : m_cores;
    if (!m_options.noCache) {
        ConversionCache cache(m_options.cacheFolder.empty() ? CacheFolder() : m_options.cacheFolder,
                              m_options.cacheLimit);
        // Without a usable folder m_cache stays empty, and Run converts straight beside the
        // requested output.
        if (cache.Prepare())
            m_cache.emplace(std::move(cache));
    }
}

FfmpegCopyMaker::~FfmpegCopyMaker()
{
    // The workers use this object's members, and destroying a thread that was not joined would end
    // the program.
    Cancel();
}

std::string FfmpegCopyMaker::MissingProgram() const
{
    return m_ffmpeg.empty() ? m_options.ffmpeg : std::string();
}

std::size_t FfmpegCopyMaker::Add(const PlayableRequest& request)
{
    std::lock_guard lock(m_mutex);
    const std::size_t index = m_jobs.size();
    Job& job = m_jobs.emplace_back();
    job.request = request;
    // Counted before the checks below, so the early failure has to take it back; otherwise Wait
    // would never see 0.
    ++m_unfinished;
    if (m_ffmpeg.empty() || m_cancel.load()) {
        job.status.step = PlayableStep::Failed;
        job.status.cancelled = m_cancel.load();
        job.status.message = m_ffmpeg.empty() ? "the program '" + MissingProgram() + "' was not found" : "cancelled";
        --m_unfinished;
        m_changed.notify_all();
        return index;
    }
    // A source that cannot be identified leaves the key empty: the job then uses neither the cache
    // nor another job's result, and ffmpeg gets to report what is wrong.
    if (const auto id = IdentifyFile(request.source))
        job.key = CacheKey(*id, request.method == CopyMethod::MoveIndexToFront ? m_options.settings.StreamCopyTag()
                                                                               : m_options.settings.Tag());

    // The same video twice in one site is converted once; the second copy waits for it.
    if (!job.key.empty()) {
        for (std::size_t i = 0; i < index; ++i) {
            Job& other = m_jobs[i];
            // Followers are never leaders, so there are no chains to walk. A finished leader is
            // passed over because its list of followers may already have been read.
            if (other.key == job.key && !other.leader && other.status.step != PlayableStep::Done &&
                other.status.step != PlayableStep::Failed) {
                job.leader = i;
                other.followers.push_back(index);
                return index;
            }
        }
    }

    m_queue.push_back(index);
    // Threads are started on demand, only when none is waiting: three requests on eight cores
    // start at most three.
    if (m_idleWorkers == 0 && static_cast<int>(m_workers.size()) < m_maxJobs)
        m_workers.emplace_back([this] { Worker(); });
    m_changed.notify_all();
    return index;
}

std::vector<PlayableStatus> FfmpegCopyMaker::Status() const
{
    std::lock_guard lock(m_mutex);
    std::vector<PlayableStatus> out;
    out.reserve(m_jobs.size());
    for (const Job& job : m_jobs)
        out.push_back(job.status);
    return out;
}

bool FfmpegCopyMaker::Wait(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // Also true at once when nothing was ever requested; false means that the timeout passed with
    // work left.
    m_changed.wait_for(lock, timeout, [this] { return m_unfinished == 0; });
    return m_unfinished == 0;
}

void FfmpegCopyMaker::Cancel()
{
    // Joined after the lock is released, because a worker needs m_mutex to finish its job. The
    // swap leaves a second call, such as the destructor's, nothing to join.
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(m_mutex);
        m_cancel.store(true);
        m_stopping = true;
        // Requests nobody started are given up here; running ones stop in their worker.
        auto giveUp = [this](std::size_t i) {
            PlayableStatus& status = m_jobs[i].status;
            status.step = PlayableStep::Failed;
            status.cancelled = true;
            status.message = "cancelled";
            --m_unfinished;
        };
        for (const std::size_t index : m_queue) {
            giveUp(index);
            // Followers are not in the queue themselves, so they are given up with their leader.
            // Those of a running job are left to Run, which finishes them after it.
            for (const std::size_t follower : m_jobs[index].followers)
                giveUp(follower);
        }
        m_queue.clear();
        workers.swap(m_workers);
        m_changed.notify_all();
    }
    for (std::thread& worker : workers)
        if (worker.joinable())
            worker.join();
}

int FfmpegCopyMaker::CacheHits() const
{
    std::lock_guard lock(m_mutex);
    return m_hits;
}

int FfmpegCopyMaker::Conversions() const
{
    std::lock_guard lock(m_mutex);
    return m_conversions;
}

void FfmpegCopyMaker::Worker()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Changed only under the lock, so Add sees just the workers that are really waiting.
        ++m_idleWorkers;
        m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        --m_idleWorkers;
        if (m_stopping)
            return;
        const std::size_t index = m_queue.front();
        m_queue.pop_front();
        // Counted before Run, so that ThreadsForNextJob includes the job it is asked for.
        ++m_running;
        lock.unlock();
        Run(index);
        lock.lock();
        --m_running;
    }
}

// Call with m_mutex held: it reads the queue and the running count.
int FfmpegCopyMaker::ThreadsForNextJob() const
{
    // The cores are shared by the conversions that run side by side; one ffmpeg alone
    // gets them all.
    const int sideBySide = std::clamp(m_running + static_cast<int>(m_queue.size()), 1, m_maxJobs);
    // With 8 cores, one job running and three queued, each ffmpeg gets 2 threads; if m_maxJobs is
    // 2, it gets 4. A running ffmpeg keeps the number it started with.
    return std::max(1, m_cores / sideBySide);
}

// Locks m_mutex itself, so the caller must not hold it. Followers show their leader's progress, as
// they have none of their own.
void FfmpegCopyMaker::SetStep(std::size_t index, PlayableStep step, double fraction)
{
    std::lock_guard lock(m_mutex);
    PlayableStatus& status = m_jobs[index].status;
    status.step = step;
    status.fraction = std::clamp(fraction, 0.0, 1.0);
    for (std::size_t follower : m_jobs[index].followers) {
        m_jobs[follower].status.step = step;
        m_jobs[follower].status.fraction = status.fraction;
    }
    m_changed.notify_all();
}

void FfmpegCopyMaker::Run(std::size_t index)
{
    PlayableRequest request;
    std::string key;
    {
        // Copied out, because Add may append to the list while this job runs without the lock.
        std::lock_guard lock(m_mutex);
        request = m_jobs[index].request;
        key = m_jobs[index].key;
    }
    SetStep(index, PlayableStep::Converting, 0);

    bool ok = false;
    bool fromCache = false;
    std::string message;
    if (m_cache && !key.empty() && m_cache->Lookup(key)) {
        fromCache = true;
        ok = Deliver(m_cache->VideoPath(key), m_cache->PosterPath(key), request, message);
    } else if (m_cache && !key.empty()) {
        const std::string video = TemporaryNameBeside(m_cache->VideoPath(key));
        const std::string poster = TemporaryNameBeside(m_cache->PosterPath(key));
        ok = Convert(index, request, video, poster, message);
        // The poster goes first, so once the video appears under its final name its poster is
        // there too. Lookup asks for both and takes a lone poster for a miss.
        if (ok && !m_cancel.load() && RenameInto(poster, m_cache->PosterPath(key)) &&
            RenameInto(video, m_cache->VideoPath(key))) {
            ok = Deliver(m_cache->VideoPath(key), m_cache->PosterPath(key), request, message);
            std::set<std::string> keep;
            {
                std::lock_guard lock(m_mutex);
                for (const Job& job : m_jobs)
                    keep.insert(job.key);
            }
            m_cache->Evict(keep);
        } else if (ok) {
            // Cancelled, or the cache folder went away: the conversion is still good.
            ok = !m_cancel.load() && Deliver(video, poster, request, message);
        }
        RemoveQuietly(video);
        RemoveQuietly(poster);
    } else {
        const std::string video = TemporaryNameBeside(request.videoOut);
        const std::string poster = TemporaryNameBeside(request.posterOut);
        ok = Convert(index, request, video, poster, message);
        // Same order as in the cache: the poster, then the video. If the video cannot be put in
        // place, the poster is taken away again so that no half pair remains.
        if (ok && (m_cancel.load() || !RenameInto(poster, request.posterOut))) {
            ok = false;
        } else if (ok && !RenameInto(video, request.videoOut)) {
            RemoveQuietly(request.posterOut);
            ok = false;
        }
        if (!ok && message.empty())
            message = m_cancel.load() ? "cancelled" : "'" + request.videoOut + "' could not be written";
        RemoveQuietly(video);
        RemoveQuietly(poster);
    }
    if (m_cancel.load() && !ok)
        message = "cancelled";
    {
        std::lock_guard lock(m_mutex);
        if (ok)
            (fromCache ? m_hits : m_conversions)++;
    }
    // Must come before the followers are read: once the leader is Done or Failed, Add ties no
    // further job to it, so the list copied below is complete.
    Finish(index, ok, fromCache, message);

    std::vector<std::size_t> followers;
    {
        std::lock_guard lock(m_mutex);
        followers = m_jobs[index].followers;
    }
    for (std::size_t follower : followers) {
        PlayableRequest to;
        {
            std::lock_guard lock(m_mutex);
            to = m_jobs[follower].request;
        }
        std::string followerMessage = message;
        // Copied from the leader's delivered files, not from the cache, so this works without a
        // cache as well. If the leader failed, its message is passed on.
        const bool delivered =
            ok && !m_cancel.load() && Deliver(request.videoOut, request.posterOut, to, followerMessage);
        if (m_cancel.load() && !delivered)
            followerMessage = "cancelled";
        // Marked as from the cache because nothing was converted for it, though m_hits does not
        // count it.
        Finish(follower, delivered, true, followerMessage);
    }
}

bool FfmpegCopyMaker::Convert(std::size_t index, const PlayableRequest& request, const std::string& video,
                              const std::string& poster, std::string& message)
{
    int threads = 1;
    {
        std::lock_guard lock(m_mutex);
        threads = ThreadsForNextJob();
    }

    ProgressParser progress;
    ErrorLog log;
    const ProcessResult converted = RunProcess(
        request.method == CopyMethod::MoveIndexToFront
            ? IndexToFrontArguments(m_ffmpeg, request.source, video)
            : ConversionArguments(m_ffmpeg, request.source, video, m_options.settings, threads),
        [&](std::string_view bytes) {
            progress.Feed(bytes);
            // The duration comes from the log on the other stream; until it is known the fraction
            // stays at 0. For a clip of 20 seconds with 10 written, the fraction is 0.95 * 0.5 =
            // 0.475.
            const auto duration = log.Duration();
            if (duration && *duration > 0)
                SetStep(index, PlayableStep::Converting,
                        (1 - kPosterShare) * std::min(1.0, progress.OutTimeSeconds() / *duration));
        },
        [&](std::string_view bytes) { log.Feed(bytes); }, &m_cancel);
    // An exit code of 0 is not enough: an empty or missing file counts as a failure too.
    if (converted.cancelled || !converted.started || converted.exitCode != 0 || !NonEmptyFile(video)) {
        RemoveQuietly(video);
        if (converted.cancelled)
            message = "cancelled";
        else if (!converted.started)
            message = "ffmpeg could not be started: " + converted.startError;
        else if (!log.Message().empty())
            message = log.Message();
        else
            message = converted.signal != 0 ? "ffmpeg was ended by signal " + std::to_string(converted.signal)
                                            : "ffmpeg ended with code " + std::to_string(converted.exitCode);
        return false;
    }

    SetStep(index, PlayableStep::Poster, 1 - kPosterShare);
    // The length really written is preferred to the one the source claims, which may be wrong or
    // absent.
    const double duration = progress.OutTimeSeconds() > 0 ? progress.OutTimeSeconds() : log.Duration().value_or(0);
    // A frame asked for past the end gives no file and still a success: look for the
    // file, and take the first frame when the first try found none.
    std::string posterMessage;
    // A clip of 1.2 seconds is tried at 0.6 and then at 0. With no known duration the first try is
    // already at 0, and the loop ends after it.
    for (const double at : {PosterTime(duration), 0.0}) {
        ErrorLog posterLog;
        const ProcessResult taken = RunProcess(
            PosterArguments(m_ffmpeg, video, poster, at, m_options.settings), {},
            [&](std::string_view bytes) { posterLog.Feed(bytes); }, &m_cancel);
        if (taken.cancelled)
            break;
        if (taken.started && taken.exitCode == 0 && NonEmptyFile(poster))
            return true;
        posterMessage = posterLog.Message();
        if (at == 0.0)
            break;
    }
    RemoveQuietly(video);
    RemoveQuietly(poster);
    message = m_cancel.load()
                  ? "cancelled"
                  : "no poster picture could be taken" + (posterMessage.empty() ? "" : ": " + posterMessage);
    return false;
}

bool FfmpegCopyMaker::Deliver(const std::string& video, const std::string& poster, const PlayableRequest& to,
                              std::string& message)
{
    const std::string videoTemp = TemporaryNameBeside(to.videoOut);
    const std::string posterTemp = TemporaryNameBeside(to.posterOut);
    // Both copies are complete before either target name is touched, so a failed copy or a cancel
    // up to that point leaves earlier output files as they were.
    bool ok = CopyFileReplacing(video, videoTemp) && CopyFileReplacing(poster, posterTemp) && !m_cancel.load() &&
              RenameInto(posterTemp, to.posterOut);
    if (ok && !RenameInto(videoTemp, to.videoOut)) {
        RemoveQuietly(to.posterOut);
        ok = false;
    }
    // After a successful rename these names no longer exist and the removal does nothing; after a
    // failure it clears what was left.
    RemoveQuietly(videoTemp);
    RemoveQuietly(posterTemp);
    if (!ok)
        message = m_cancel.load() ? "cancelled" : "'" + to.videoOut + "' could not be written";
    return ok;
}

// To be called once for each job that Add left unfinished and Cancel did not give up, since each
// call lowers m_unfinished, on which Wait depends.
void FfmpegCopyMaker::Finish(std::size_t index, bool ok, bool fromCache, const std::string& message)
{
    std::lock_guard lock(m_mutex);
    PlayableStatus& status = m_jobs[index].status;
    status.step = ok ? PlayableStep::Done : PlayableStep::Failed;
    // Set for failures too, so a progress bar summing the jobs reaches its end.
    status.fraction = 1;
    status.fromCache = fromCache;
    // A job that still succeeded while a cancel was under way stays Done and is not reported as
    // cancelled.
    status.cancelled = !ok && m_cancel.load();
    status.message = ok ? std::string() : message;
    --m_unfinished;
    m_changed.notify_all();
}

} // namespace kestrune
