#pragma once
// The playable-copy maker that runs Debian's ffmpeg: up to `jobs` conversions at once,
// the longest waiting one started first, the machine's cores shared between them
// through ffmpeg's thread count, results kept in a ConversionCache so that an unchanged
// video is converted once.

#include "convert/ConversionCache.h"
#include "convert/ConversionWork.h"
#include "convert/FfmpegCommand.h"
#include "convert/PlayableCopies.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace kestrune {

struct FfmpegCopyOptions
{
    // The ffmpeg program: empty takes $KESTRUNE_FFMPEG when set, else "ffmpeg"; a name
    // without '/' is looked up on PATH, a path is taken as it is.
    std::string ffmpeg;
    // Conversions at once; 0 means one per core.
    int jobs = 0;
    // Cores the conversions share (0: UsableCores()).
    int cores = 0;
    ConvertSettings settings;
    // The cache folder; empty means CacheFolder(). noCache: convert every time.
    std::string cacheFolder;
    std::uint64_t cacheLimit = ConversionCache::kDefaultLimit;
    bool noCache = false;
};

// The processor cores this process is allowed to run on (its CPU affinity), at least 1.
int UsableCores();

class FfmpegCopyMaker final : public PlayableCopyMaker
{
public:
    explicit FfmpegCopyMaker(FfmpegCopyOptions options);
    ~FfmpegCopyMaker() override; // cancels what still runs
    FfmpegCopyMaker(const FfmpegCopyMaker&) = delete;
    FfmpegCopyMaker& operator=(const FfmpegCopyMaker&) = delete;

    std::string MissingProgram() const override;
    void Expect(const std::string& source, CopyMethod method) override;
    std::size_t Add(const PlayableRequest& request) override;
    std::vector<PlayableStatus> Status() const override;
    bool Wait(std::chrono::milliseconds timeout) override;
    void Cancel() override;

    // The ffmpeg that runs (empty when missing).
    const std::string& Program() const { return m_ffmpeg; }
    // How many requests were served from the cache and how many converted (finished).
    int CacheHits() const;
    int Conversions() const;

private:
    struct Job
    {
        PlayableRequest request;
        PlayableStatus status;
        std::string key;                   // cache key; empty when the source cannot be identified
        std::optional<std::size_t> leader; // an earlier request for the same source and settings
        std::vector<std::size_t> followers;
        SourceFacts facts;
        std::uint64_t work = 0; // what it costs; 0 for a cache hit
        bool encodes = false;   // an encoding, the work that shares the cores
    };

    void Worker();
    void Run(std::size_t index);
    bool Convert(std::size_t index, const PlayableRequest& request, const std::string& video, const std::string& poster,
                 std::string& message);
    // video and poster put at to's names; fromCache: they are a cache entry's, linked
    // where they can be.
    bool Deliver(const std::string& video, const std::string& poster, const PlayableRequest& to, bool fromCache,
                 std::string& message);
    void Finish(std::size_t index, bool ok, bool fromCache, const std::string& message);
    void SetStep(std::size_t index, PlayableStep step, double fraction);
    void LearnDuration(std::size_t index, double seconds);
    // With m_mutex held and the queue not empty: the queued request to start next,
    // and whether to start it now rather than wait for a longer one to come.
    std::deque<std::size_t>::const_iterator NextJob() const;
    bool MayStartNext() const;
    // With m_mutex held: the threads of the encoding of request index, which starts now.
    int ThreadsFor(std::size_t index) const;

    FfmpegCopyOptions m_options;
    std::string m_ffmpeg;
    std::optional<ConversionCache> m_cache;
    int m_maxJobs = 1;
    int m_cores = 1;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;          // stable addresses; indexed by request number
    std::deque<std::size_t> m_queue; // leaders not started yet
    // Requests the caller said will come and has not added yet: their source, method,
    // work (0 for a cache hit) and header. Cleared when the caller first waits.
    struct Expected
    {
        std::string source;
        CopyMethod method = CopyMethod::Encode;
        std::uint64_t work = 0;
        SourceFacts facts;
    };
    std::vector<Expected> m_expected;
    std::vector<std::thread> m_workers;
    int m_idleWorkers = 0;
    int m_running = 0;
    int m_unfinished = 0;
    int m_hits = 0;
    int m_conversions = 0;
    bool m_stopping = false;
    bool m_allAdded = false; // the caller waited: no expected request is still to come
    std::atomic<bool> m_cancel{false};
};

} // namespace kestrune
