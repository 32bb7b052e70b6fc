#include "convert/FfmpegCopyMaker.h"

#include "base/FileCopy.h"
#include "base/Process.h"
#include "base/TemporaryFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrune {
namespace {

namespace fs = std::filesystem;

// Share of a request's work that a poster taken by a second ffmpeg run takes, for the
// progress bar. An encoding takes its poster in its own run: none of its work is left
// for a step at the end, which would come all at once and make the pace before it look
// slower than it is (the time left said too much).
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

// A file put at temp (beside its destination): a cache entry's as a hard link where
// the two share a filesystem, so that a rebuild copies no converted video (the entry is
// never written again in place); anything else, and where no link can be made (another
// filesystem, one without links), as a copy.
bool PlaceFile(const std::string& from, const std::string& temp, bool mayLink)
{
    struct stat st
    {
    };
    if (mayLink && ::lstat(from.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::link(from.c_str(), temp.c_str()) == 0)
        return true;
    return CopyFileReplacing(from, temp);
}

} // namespace

int UsableCores()
{
    // The cores this process may run on: a user or a CI runner that limits it (taskset,
    // a container's cpuset) means the schedule to be made for those, while the
    // machine's count (hardware_concurrency, sysconf) names every core it has.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int n = CPU_COUNT(&allowed);
        if (n > 0)
            return n;
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

FfmpegCopyMaker::FfmpegCopyMaker(FfmpegCopyOptions options) : m_options(std::move(options))
{
    if (m_options.ffmpeg.empty()) {
        // KESTRUNE_FFMPEG names another ffmpeg (a newer build, or a stand-in in tests).
        const char* chosen = std::getenv("KESTRUNE_FFMPEG");
        m_options.ffmpeg = chosen && *chosen ? chosen : "ffmpeg";
    }
    m_ffmpeg = FindProgram(m_options.ffmpeg);
    m_cores = m_options.cores > 0 ? m_options.cores : UsableCores();
    m_maxJobs = m_options.jobs > 0 ? m_options.jobs : m_cores;
    if (!m_options.noCache) {
        ConversionCache cache(m_options.cacheFolder.empty() ? CacheFolder() : m_options.cacheFolder,
                              m_options.cacheLimit);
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

void FfmpegCopyMaker::Expect(const std::string& source, CopyMethod method)
{
    if (m_ffmpeg.empty())
        return;
    const SourceFacts facts = ReadSourceFacts(source);
    std::uint64_t work = ConversionWork(facts, method);
    if (const auto id = IdentifyFile(source);
        m_cache && id &&
        m_cache->Lookup(CacheKey(*id, method == CopyMethod::MoveIndexToFront ? m_options.settings.StreamCopyTag()
                                                                             : m_options.settings.Tag())))
        work = 0;
    std::lock_guard lock(m_mutex);
    if (!m_allAdded)
        m_expected.push_back({source, method, work, facts});
}

std::size_t FfmpegCopyMaker::Add(const PlayableRequest& request)
{
    std::unique_lock lock(m_mutex);
    // A request that was expected had its header read then; another's is read outside
    // the lock, so that the workers go on meanwhile.
    SourceFacts facts;
    if (const auto expected =
            std::find_if(m_expected.begin(), m_expected.end(),
                         [&](const Expected& e) { return e.source == request.source && e.method == request.method; });
        expected != m_expected.end()) {
        facts = expected->facts;
        m_expected.erase(expected);
    } else if (!m_ffmpeg.empty()) {
        lock.unlock();
        facts = ReadSourceFacts(request.source);
        lock.lock();
    }
    const std::size_t index = m_jobs.size();
    Job& job = m_jobs.emplace_back();
    job.request = request;
    ++m_unfinished;
    if (m_ffmpeg.empty() || m_cancel.load()) {
        job.status.step = PlayableStep::Failed;
        job.status.cancelled = m_cancel.load();
        job.status.message = m_ffmpeg.empty() ? "the program '" + MissingProgram() + "' was not found" : "cancelled";
        --m_unfinished;
        m_changed.notify_all();
        return index;
    }
    if (const auto id = IdentifyFile(request.source))
        job.key = CacheKey(*id, request.method == CopyMethod::MoveIndexToFront ? m_options.settings.StreamCopyTag()
                                                                               : m_options.settings.Tag());
    job.facts = facts;
    // A copy the cache holds is no work to share the cores for.
    const bool cached = m_cache && !job.key.empty() && m_cache->Lookup(job.key);
    job.encodes = request.method == CopyMethod::Encode && !cached;
    job.work = cached ? 0 : ConversionWork(facts, request.method);
    // A copy from the cache or of another request's result weighs next to nothing.
    job.status.work = std::max<std::uint64_t>(job.work, 1);

    // The same video twice in one site is converted once; the second copy waits for it.
    if (!job.key.empty()) {
        for (std::size_t i = 0; i < index; ++i) {
            Job& other = m_jobs[i];
            if (other.key == job.key && !other.leader && other.status.step != PlayableStep::Done &&
                other.status.step != PlayableStep::Failed) {
                job.leader = i;
                job.work = 0;
                job.status.work = 1;
                other.followers.push_back(index);
                return index;
            }
        }
    }

    m_queue.push_back(index);
    // Idle workers may be holding back for a longer request: one more for each request
    // beyond them.
    if (m_idleWorkers < static_cast<int>(m_queue.size()) && static_cast<int>(m_workers.size()) < m_maxJobs)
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
    if (!m_allAdded) {
        // Every request is in: nothing held back waits for more.
        m_allAdded = true;
        m_expected.clear();
        m_changed.notify_all();
    }
    m_changed.wait_for(lock, timeout, [this] { return m_unfinished == 0; });
    return m_unfinished == 0;
}

void FfmpegCopyMaker::Cancel()
{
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
            for (const std::size_t follower : m_jobs[index].followers)
                giveUp(follower);
        }
        m_queue.clear();
        m_expected.clear();
        m_allAdded = true;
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
        ++m_idleWorkers;
        m_changed.wait(lock, [this] { return m_stopping || (!m_queue.empty() && MayStartNext()); });
        --m_idleWorkers;
        if (m_stopping)
            return;
        const auto next = NextJob();
        const std::size_t index = *next;
        m_queue.erase(next);
        // Running from here on, under the same lock: another worker starting now counts
        // it beside its own when it shares the cores out.
        m_jobs[index].status.step = PlayableStep::Converting;
        ++m_running;
        lock.unlock();
        Run(index);
        lock.lock();
        --m_running;
    }
}

std::deque<std::size_t>::const_iterator FfmpegCopyMaker::NextJob() const
{
    // The longest work first, so that the last to finish is a short one and no core
    // waits long for it at the end; cache hits and stream copies (little work) last.
    return std::max_element(m_queue.begin(), m_queue.end(),
                            [this](std::size_t a, std::size_t b) { return m_jobs[a].work < m_jobs[b].work; });
}

bool FfmpegCopyMaker::MayStartNext() const
{
    // The longest first counts the requests still to come: the first ones added are
    // not started before a longer one the caller is about to add (its copying of the
    // originals in between is quick beside a conversion).
    const std::uint64_t next = m_jobs[*NextJob()].work;
    return std::none_of(m_expected.begin(), m_expected.end(), [&](const Expected& e) { return e.work > next; });
}

int FfmpegCopyMaker::ThreadsFor(std::size_t index) const
{
    // The cores are shared by the encodings that run side by side or wait to (cache
    // hits and stream copies are not counted). An encoding the others' work cannot keep
    // company to its end would finish alone on its share with cores idle beside it: it
    // gets them all, and shares them with the others while they last.
    std::uint64_t others = 0;
    int sideBySide = 0;
    for (std::size_t i = 0; i < m_jobs.size(); ++i) {
        const Job& job = m_jobs[i];
        if (i == index || !job.encodes || job.leader)
            continue;
        if (job.status.step == PlayableStep::Converting || job.status.step == PlayableStep::Poster) {
            others += static_cast<std::uint64_t>(static_cast<double>(job.work) * (1 - job.status.fraction));
            ++sideBySide;
        }
    }
    for (const std::size_t queued : m_queue) {
        if (m_jobs[queued].encodes) {
            others += m_jobs[queued].work;
            ++sideBySide;
        }
    }
    for (const Expected& expected : m_expected) {
        if (expected.method == CopyMethod::Encode && expected.work > 0) {
            others += expected.work;
            ++sideBySide;
        }
    }
    sideBySide = std::clamp(sideBySide + 1, 1, m_maxJobs);
    if (others < m_jobs[index].work * static_cast<std::uint64_t>(sideBySide - 1))
        return m_cores;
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

void FfmpegCopyMaker::LearnDuration(std::size_t index, double seconds)
{
    std::lock_guard lock(m_mutex);
    Job& job = m_jobs[index];
    if (job.facts.durationSeconds > 0 || !(seconds > 0) || job.work == 0)
        return;
    // The header named no length (AVI, WMV): ffmpeg's does better than the file's size.
    job.facts.durationSeconds = seconds;
    job.work = ConversionWork(job.facts, job.request.method);
    job.status.work = job.work;
}

void FfmpegCopyMaker::Run(std::size_t index)
{
    PlayableRequest request;
    std::string key;
    {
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
        ok = Deliver(m_cache->VideoPath(key), m_cache->PosterPath(key), request, true, message);
    } else if (m_cache && !key.empty()) {
        const std::string video = TemporaryNameBeside(m_cache->VideoPath(key));
        const std::string poster = TemporaryNameBeside(m_cache->PosterPath(key));
        ok = Convert(index, request, video, poster, message);
        if (ok && !m_cancel.load() && RenameInto(poster, m_cache->PosterPath(key)) &&
            RenameInto(video, m_cache->VideoPath(key))) {
            ok = Deliver(m_cache->VideoPath(key), m_cache->PosterPath(key), request, true, message);
            std::set<std::string> keep;
            {
                std::lock_guard lock(m_mutex);
                for (const Job& job : m_jobs)
                    keep.insert(job.key);
            }
            m_cache->Evict(keep);
        } else if (ok) {
            // Cancelled, or the cache folder went away: the conversion is still good.
            ok = !m_cancel.load() && Deliver(video, poster, request, false, message);
        }
        RemoveQuietly(video);
        RemoveQuietly(poster);
    } else {
        const std::string video = TemporaryNameBeside(request.videoOut);
        const std::string poster = TemporaryNameBeside(request.posterOut);
        ok = Convert(index, request, video, poster, message);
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
        const bool delivered =
            ok && !m_cancel.load() && Deliver(request.videoOut, request.posterOut, to, false, followerMessage);
        if (m_cancel.load() && !delivered)
            followerMessage = "cancelled";
        Finish(follower, delivered, true, followerMessage);
    }
}

bool FfmpegCopyMaker::Convert(std::size_t index, const PlayableRequest& request, const std::string& video,
                              const std::string& poster, std::string& message)
{
    int threads = 1;
    double posterAt = 1;
    {
        std::lock_guard lock(m_mutex);
        threads = ThreadsFor(index);
        // Where the header gives no length, the poster is asked for at one second and
        // taken from the copy when the picture ended before.
        if (m_jobs[index].facts.durationSeconds > 0)
            posterAt = PosterTime(m_jobs[index].facts.durationSeconds);
    }
    const bool encode = request.method == CopyMethod::Encode;
    bool durationKnown = false;

    ProgressParser progress;
    ErrorLog log;
    const ProcessResult converted = RunProcess(
        encode ? ConversionArguments(m_ffmpeg, request.source, video, m_options.settings, threads, poster, posterAt)
               : IndexToFrontArguments(m_ffmpeg, request.source, video),
        [&](std::string_view bytes) {
            progress.Feed(bytes);
            const auto duration = log.Duration();
            if (duration && *duration > 0 && !durationKnown) {
                LearnDuration(index, *duration);
                durationKnown = true;
            }
            if (duration && *duration > 0)
                SetStep(index, PlayableStep::Converting,
                        (encode ? 1.0 : 1 - kPosterShare) * std::min(1.0, progress.OutTimeSeconds() / *duration));
        },
        [&](std::string_view bytes) { log.Feed(bytes); }, &m_cancel);
    if (converted.cancelled || !converted.started || converted.exitCode != 0 || !NonEmptyFile(video)) {
        RemoveQuietly(video);
        RemoveQuietly(poster);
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
    if (encode && NonEmptyFile(poster))
        return true;

    SetStep(index, PlayableStep::Poster, encode ? 1.0 : 1 - kPosterShare);
    const double duration = progress.OutTimeSeconds() > 0 ? progress.OutTimeSeconds() : log.Duration().value_or(0);
    // A frame asked for past the end gives no file and still a success: look for the
    // file, and take the first frame when the first try found none.
    std::string posterMessage;
    // An encoding asked for the picture at posterAt already: the copy's first one is left.
    const double first = encode ? 0.0 : PosterTime(duration);
    for (const double at : {first, 0.0}) {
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
                              bool fromCache, std::string& message)
{
    const std::string videoTemp = TemporaryNameBeside(to.videoOut);
    const std::string posterTemp = TemporaryNameBeside(to.posterOut);
    bool ok = PlaceFile(video, videoTemp, fromCache) && PlaceFile(poster, posterTemp, fromCache) && !m_cancel.load() &&
              RenameInto(posterTemp, to.posterOut);
    if (ok && !RenameInto(videoTemp, to.videoOut)) {
        RemoveQuietly(to.posterOut);
        ok = false;
    }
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
