/*
 * Brings a remote folder in line with a local site folder. ScanSite lists and hashes the local
 * files, MakePlan compares them with the record read from the server, and PublishRun carries the
 * plan out through a Transport. The order of the writes lets a run stop at any point: first the
 * note of the paths it will touch, then uploads, removals and emptied folders, then the new
 * record, and last the removal of the note. A run that ends in between leaves the old record and
 * the note, from which the next run knows what to send again.
 */
#include "publish/Publish.h"

#include "base/FileIdentity.h"
#include "base/HexText.h"
#include "base/TemporaryFile.h"
#include "publish/Digest.h"
#include "publish/Transport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace kestrune::publish {
namespace {

namespace fs = std::filesystem;
using Kind = RemoteStatus::Kind;

// Failed files named one by one in an error; the rest are counted.
constexpr std::size_t kListedFailures = 10;

// One file of the site as ScanSite found it; size and sha256 go into the plan and the new record.
struct LocalFile
{
    // Relative to the site folder with '/' between the parts, as in "css/a.css". The record, the
    // note and the hash cache use the same form as their key.
    std::string path;
    std::string localPath;
    std::uint64_t size = 0;
    std::string sha256;
};

// $XDG_CACHE_HOME/kestrune/publish/<hash of the site folder's path>.json
std::string HashCachePath(const std::string& siteFolder)
{
    // Without a cache folder the path is empty, and ScanSite then neither reads nor writes a
    // cache.
    const std::string cache = CacheFolder();
    if (cache.empty())
        return {};
    std::error_code ec;
    // Made absolute and normal so that one folder gets one cache: from /home, "site" and "./site"
    // both become "/home/site" and hash to the same name.
    const fs::path absolute = fs::absolute(siteFolder, ec).lexically_normal();
    return cache + "/publish/" + HexOf(Sha256(absolute.string())) + ".json";
}

// Any trouble, be it a missing, empty, oversized or malformed file, gives an empty cache, which
// only means that the files are hashed again.
HashCache ReadHashCache(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    // The stream was opened at its end, so the position is the size; a failed tellg gives -1 and
    // is caught with the empty file below.
    const std::streamoff size = in.tellg();
    if (size <= 0 || static_cast<std::uint64_t>(size) > kMaxRecordBytes)
        return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), size);
    // Cut to what was really read, in case the file shrank after its size was taken.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return ParseHashCache(bytes).value_or(HashCache{});
}

// Only a cache: a failure to write it costs the next run some reading, nothing else.
void WriteHashCache(const std::string& path, const HashCache& cache)
{
    // The error code keeps create_directories from throwing; if the folder cannot be made, the run
    // goes on without a written cache.
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    WriteFileReplacing(path, SerializeHashCache(cache), false);
}

// Whether path (made canonical) lies inside folder (canonical too).
bool IsInside(const fs::path& path, const fs::path& folder)
{
    // Compares whole path elements, not text: seen from "/site", "/site/a/b" is "a/b" and lies
    // inside, while "/site2/b" is "../site2/b" and lies outside although it begins with the same
    // letters.
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && !relative.is_absolute() && *relative.begin() != "..";
}

// Every regular file under the site folder (links to files inside the folder count,
// links to folders are not followed), with its hash: from the local cache when the
// file's identity on disk is unchanged, else read. A link that leads out of the folder
// is never read: it goes to outsideLinks instead, so that a link to a file elsewhere
// cannot put that file on the server. Fails naming a file that cannot be read or whose
// name cannot travel to a server.
bool ScanSite(const std::string& siteFolder, std::vector<LocalFile>& files, std::vector<std::string>& outsideLinks,
              res::Message& error)
{
    std::error_code ec;
    if (!fs::is_directory(siteFolder, ec)) {
        error = {res::IDS_FERRO_NO_SITE, {siteFolder}};
        return false;
    }
    const std::string cachePath = HashCachePath(siteFolder);
    const HashCache cached = cachePath.empty() ? HashCache{} : ReadHashCache(cachePath);
    // Holds only files met in this scan, so entries of files that have gone drop out of the cache
    // when it is written.
    HashCache fresh;
    const fs::path root(siteFolder);
    // Link targets are made canonical below, so the folder has to be too; otherwise a site folder
    // reached through a link would make its own files look foreign.
    const fs::path realRoot = fs::canonical(root, ec);
    if (ec) {
        error = {res::IDS_PUB_SITE_UNREADABLE, {siteFolder}, {{res::IDS_PUB_ANSWER, {ec.message()}}}};
        return false;
    }
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    if (ec) {
        error = {res::IDS_PUB_SITE_UNREADABLE, {siteFolder}, {{res::IDS_PUB_ANSWER, {ec.message()}}}};
        return false;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) {
            error = {res::IDS_PUB_SITE_UNREADABLE, {siteFolder}, {{res::IDS_PUB_ANSWER, {ec.message()}}}};
            return false;
        }
        std::error_code statError;
        // This follows links: a link to a file passes, while folders, broken links and entries
        // whose state cannot be read are left out.
        if (!it->is_regular_file(statError))
            continue;
        const std::string relative = it->path().lexically_relative(root).generic_string();
        if (relative == kManifestName || relative == kPendingName)
            continue; // a copy of a server's record lying in the site stays home
        if (it->is_symlink(statError)) {
            std::error_code linkError;
            const fs::path target = fs::canonical(it->path(), linkError);
            if (linkError || !IsInside(target, realRoot)) {
                outsideLinks.push_back(relative);
                continue;
            }
        }
        // Comes after the link check, so a link that leads outside is reported as skipped and
        // cannot fail the run through its name.
        if (!IsSafeRelativePath(relative)) {
            error = {res::IDS_PUB_BAD_NAME, {relative}};
            return false;
        }
        const std::string local = it->path().string();
        // Taken before the content is read, so the cache ties the hash to the file as it stood
        // before hashing, not to some later state.
        const std::optional<FileIdentity> identity = IdentifyFile(local);
        if (!identity) {
            error = {res::IDS_PUB_LOCAL_UNREADABLE, {local}};
            return false;
        }
        CachedDigest known{*identity, {}};
        if (const auto found = cached.find(relative); found != cached.end() && found->second.file == *identity) {
            known.sha256 = found->second.sha256;
        } else {
            const std::optional<FileDigest> digest = DigestFile(local);
            if (!digest) {
                error = {res::IDS_PUB_LOCAL_UNREADABLE, {local}};
                return false;
            }
            // The size counted while hashing replaces the one from the identity, so that size and
            // hash describe the same bytes.
            known.file.size = digest->size;
            known.sha256 = digest->sha256Hex;
        }
        files.push_back({relative, local, known.file.size, known.sha256});
        fresh[relative] = known;
    }
    // The directory walk has no set order; sorting makes uploads and reports run in the same order
    // each time.
    std::sort(files.begin(), files.end(), [](const LocalFile& a, const LocalFile& b) { return a.path < b.path; });
    std::sort(outsideLinks.begin(), outsideLinks.end());
    // Written before anything is sent, so the hashing is not lost when the publish fails later.
    if (!cachePath.empty() && fresh != cached)
        WriteHashCache(cachePath, fresh);
    return true;
}

// Sorts each path into uploads, unchanged, removals or kept by comparing the site with the record
// and the note. It sends nothing and asks nobody. An empty remote stands for a missing record as
// well as an unreadable one; either way no path can be unchanged or kept, and the whole site is
// sent.
PublishPlan MakePlan(const std::vector<LocalFile>& local, const std::optional<Manifest>& remote,
                     const std::set<std::string>& pending, bool removeDeleted, bool uploadAll)
{
    PublishPlan plan;
    plan.firstPublish = !remote.has_value();
    std::set<std::string> inSite;
    for (const LocalFile& file : local) {
        inSite.insert(file.path);
        const ManifestEntry* there = nullptr;
        if (remote) {
            const auto found = remote->find(file.path);
            if (found != remote->end())
                there = &found->second;
        }
        // Size and hash must both match. A file of 120 bytes recorded with 120 bytes and the same
        // hash is unchanged; with another hash it is uploaded as a replacement.
        const bool same = there && there->size == file.size && there->sha256 == file.sha256;
        // A file an earlier run was touching when it stopped is sent again whatever
        // the record says: it may be missing for a moment.
        if (same && !uploadAll && !pending.count(file.path)) {
            ++plan.unchanged;
            continue;
        }
        // The last value says whether the record names the path, so a file sent again because of
        // the note or uploadAll still counts as a replacement.
        plan.uploads.push_back({file.path, file.localPath, file.size, file.sha256, there != nullptr});
        plan.uploadBytes += file.size;
    }
    if (remote) {
        for (const auto& [path, entry] : *remote) {
            if (inSite.count(path))
                continue;
            (removeDeleted ? plan.removals : plan.kept).push_back(path);
        }
    }
    // A file only the note names (sent by a run cut short and gone from the site since,
    // or named by whoever wrote the note) goes like any file no longer in the site: with
    // --delete and the listed confirmation, never on the note's word alone.
    if (removeDeleted) {
        // Paths in the record were already handled above; leaving them out here keeps a path from
        // being listed for removal twice.
        for (const std::string& path : pending)
            if (!inSite.count(path) && !(remote && remote->count(path)))
                plan.removals.push_back(path);
        // The paths from the note were appended after those from the record, so the joined list is
        // sorted again.
        std::sort(plan.removals.begin(), plan.removals.end());
    }
    return plan;
}

// One publish or connection test, from the scan to the result. An object serves for a single
// Execute, as Finish moves the result out of it.
class PublishRun
{
public:
    PublishRun(const PublishOptions& options, PublishReporter& reporter) : m_options(options), m_reporter(reporter) {}

    // With testOnly set it skips the local scan and ends once the record has been read, before
    // anything is written to the server.
    PublishResult Execute(bool testOnly)
    {
        const Destination& d = m_options.destination;
        if (d.protocol == Protocol::Ftp)
            m_reporter.Warn(PublishWarning::ClearTextPassword);
        if (d.protocol == Protocol::S3 && S3Endpoint(d).starts_with("http://"))
            m_reporter.Warn(PublishWarning::ClearTextTransfer);

        // The scan comes before the transport is made, so an unreadable site or a bad file name
        // ends the run without contacting the server.
        std::vector<LocalFile> local;
        if (!testOnly) {
            m_progress.phase = PublishProgress::Phase::Reading;
            m_reporter.ReportProgress(m_progress);
            if (!ScanSite(m_options.siteFolder, local, m_result.skippedLinks, m_result.error))
                return Finish(PublishResult::Outcome::Failed);
            if (!m_result.skippedLinks.empty())
                m_reporter.SkippedLinks(m_result.skippedLinks);
        }

        m_transport = d.protocol == Protocol::S3 ? MakeS3Transport(d, m_options.credentials, m_reporter)
                                                 : MakeFileTransport(d, m_options.credentials, m_reporter);

        std::optional<Manifest> remote;
        std::string bytes;
        RemoteStatus status = Retried([&] { return m_transport->Read(kManifestName, bytes); });
        if (status.IsOk()) {
            // A record that does not parse leaves remote empty: the user is warned and the run
            // goes on as a first publish. A failed read other than NotFound ends the run instead,
            // since the state of the server is then unknown.
            remote = ParseManifest(bytes);
            if (!remote)
                m_reporter.Warn(PublishWarning::UnreadableManifest);
        } else if (status.kind != Kind::NotFound) {
            return Fail(status, {res::IDS_PUB_READ_RECORD, {kManifestName}});
        }
        if (testOnly) {
            m_result.remoteFiles = remote ? remote->size() : 0;
            return Finish(PublishResult::Outcome::Done);
        }

        std::set<std::string> pending;
        status = Retried([&] { return m_transport->Read(kPendingName, bytes); });
        if (status.IsOk()) {
            if (const std::optional<std::vector<std::string>> paths = ParsePending(bytes))
                pending.insert(paths->begin(), paths->end());
            // Set even when the note does not parse, so that the run does not end early as up to
            // date and the note is removed at the end.
            m_hadPending = true;
        } else if (status.kind != Kind::NotFound) {
            return Fail(status, {res::IDS_PUB_READ_RECORD, {kPendingName}});
        }

        m_result.plan = MakePlan(local, remote, pending, m_options.removeDeleted, m_options.uploadAll);
        const PublishPlan& plan = m_result.plan;
        m_reporter.Planned(plan);
        // A dry run has reported its plan by now and stops before the question about removals and
        // before the first write.
        if (m_options.dryRun)
            return Finish(PublishResult::Outcome::Done);
        if (!plan.removals.empty() && !m_reporter.ConfirmRemoval(plan.removals)) {
            m_result.error = {res::IDS_PUB_REMOVAL_NOT_CONFIRMED};
            return Finish(PublishResult::Outcome::Cancelled);
        }

        // The record as it will be true once the run is complete: the site's files and the kept
        // ones, without the removals. MakePlan fills kept only from the record, so remote is set
        // and at() finds each path.
        Manifest next;
        for (const LocalFile& file : local)
            next[file.path] = ManifestEntry{file.size, file.sha256};
        for (const std::string& path : plan.kept)
            next[path] = remote->at(path);
        // Matters for an empty site without a record: there is nothing to upload or remove, yet
        // the record still has to be written.
        const bool recordCurrent = remote && *remote == next;
        if (plan.uploads.empty() && plan.removals.empty() && !m_hadPending && recordCurrent)
            return Finish(PublishResult::Outcome::Done);

        // Note what this run touches before touching it. Paths an earlier cut-short
        // run touched stay in the note until a run completes.
        std::set<std::string> touched(pending.begin(), pending.end());
        // With "a" in the old note, "b" to upload and "c" to remove, the new note names a, b and
        // c.
        for (const PlannedUpload& upload : plan.uploads)
            touched.insert(upload.path);
        touched.insert(plan.removals.begin(), plan.removals.end());
        if (!touched.empty()) {
            const std::string note = SerializePending(std::vector<std::string>(touched.begin(), touched.end()));
            // If the note cannot be written, the run ends here with no file of the site touched.
            status = PutRecord(kPendingName, note);
            if (!status.IsOk())
                return Fail(status, {res::IDS_PUB_WRITE_RECORD, {kPendingName}});
        }

        // What a cut-short run left under the transport's own temporary names. Files
        // it sent under their real names are removed only as planned removals.
        for (const std::string& path : pending)
            for (const std::string& leftover : m_transport->Leftovers(path))
                m_transport->Remove(leftover);

        m_progress = {};
        m_progress.phase = PublishProgress::Phase::Uploading;
        m_progress.filesTotal = plan.uploads.size();
        m_progress.bytesTotal = plan.uploadBytes;
        std::vector<res::Message> failures;
        // Counts removals too. With 5 uploads and 2 removals, a connection lost at upload index 1
        // leaves 7 - 1 - 1 = 5 files not tried.
        const std::size_t total = plan.uploads.size() + plan.removals.size();
        for (std::size_t index = 0; index < plan.uploads.size(); ++index) {
            const PlannedUpload& upload = plan.uploads[index];
            if (m_reporter.CancelRequested())
                return Finish(PublishResult::Outcome::Cancelled);
            m_progress.file = upload.path;
            m_reporter.ReportProgress(m_progress);
            // The transport reports bytes of the current file only, so the sum of the files before
            // it is kept as the base.
            const std::uint64_t before = m_progress.bytesDone;
            UploadSource source{upload.localPath, nullptr, upload.size, upload.sha256, upload.replaces};
            const Transport::Progress onBytes = [&](std::uint64_t sent) {
                // With 500 bytes done before and a file of 100, a report of 40 shows 540. The
                // minimum keeps a file from counting for more than its planned size.
                m_progress.bytesDone = before + std::min(sent, upload.size);
                m_reporter.ReportProgress(m_progress);
                return !m_reporter.CancelRequested();
            };
            status = Retried([&] {
                // A new try sends the file from its start, so the progress falls back to the base
                // first.
                m_progress.bytesDone = before;
                return m_transport->Put(upload.path, source, onBytes);
            });
            // A failed file counts with its full size as well, so the later files continue from
            // the right place and the sum can reach bytesTotal.
            m_progress.bytesDone = before + upload.size;
            if (!status.IsOk()) {
                if (status.kind == Kind::Cancelled)
                    return Finish(PublishResult::Outcome::Cancelled);
                failures.push_back({res::IDS_PUB_FILE_FAILED, {upload.path}, {status.message}});
                // No use trying the other files over a connection that is gone.
                if (status.kind != Kind::Failed && status.kind != Kind::NotFound)
                    return FailFiles(failures, total, total - index - 1);
                continue;
            }
            ++m_result.uploaded;
            m_result.bytesUploaded += upload.size;
            ++m_progress.filesDone;
            m_reporter.ReportProgress(m_progress);
        }

        // Removals start after the uploads, so new files are in place before old ones go. Uploads
        // that failed one by one do not stop them.
        m_progress.phase = PublishProgress::Phase::Removing;
        std::set<std::string> emptied;
        for (const std::string& path : plan.removals) {
            if (m_reporter.CancelRequested())
                return Finish(PublishResult::Outcome::Cancelled);
            m_progress.file = path;
            m_reporter.ReportProgress(m_progress);
            status = Retried([&] { return m_transport->Remove(path); });
            // Already gone is what a removal is for.
            if (!status.IsOk() && status.kind != Kind::NotFound) {
                if (status.kind == Kind::Cancelled)
                    return Finish(PublishResult::Outcome::Cancelled);
                failures.push_back({res::IDS_PUB_FILE_NOT_REMOVED, {path}, {status.message}});
                // One failed removal does not end the run; the others are still tried and the
                // failures are reported together.
                continue;
            }
            ++m_result.removed;
            // Collects each folder above the file: "a/b/c.html" gives "a/b" and "a". The test
            // slash > 0 ends the loop before slash - 1 could wrap around.
            for (std::size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0;
                 slash = path.rfind('/', slash - 1))
                emptied.insert(path.substr(0, slash));
        }
        // With any failure the new record is not written and the note stays, so the next run sends
        // the noted files again whatever the old record says.
        if (!failures.empty())
            return FailFiles(failures, total, 0);

        // Folders the removals emptied, deepest first; a folder still holding
        // anything (a file of the site, or one that is not ours) stays.
        std::set<std::string> siteFolders;
        // Taken from next, so a folder that the new record still needs is never tried for removal.
        for (const auto& [path, entry] : next)
            for (std::size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0;
                 slash = path.rfind('/', slash - 1))
                siteFolders.insert(path.substr(0, slash));
        std::vector<std::string> folders;
        for (const std::string& folder : emptied)
            if (!siteFolders.count(folder))
                folders.push_back(folder);
        // A folder's path is always longer than its parent's, so ordering by length puts "a/b"
        // before "a", and the parent can be empty by its turn.
        std::sort(folders.begin(), folders.end(),
                  [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        for (const std::string& folder : folders)
            m_transport->RemoveFolder(folder);

        m_progress.phase = PublishProgress::Phase::Finishing;
        m_progress.file = kManifestName;
        m_reporter.ReportProgress(m_progress);
        // Written only after all files are in place, so the record never claims a file whose
        // upload failed. Should the run stop before the note is removed, the next one merely sends
        // some files again.
        status = PutRecord(kManifestName, SerializeManifest(next));
        if (!status.IsOk())
            return Fail(status, {res::IDS_PUB_WRITE_RECORD, {kManifestName}});
        // A note is there if this run wrote one or found one; the second test covers a found note
        // that gave no paths.
        if (!touched.empty() || m_hadPending) {
            status = Retried([&] { return m_transport->Remove(kPendingName); });
            if (!status.IsOk())
                return Fail(status, {res::IDS_PUB_REMOVE_RECORD, {kPendingName}});
        }
        return Finish(PublishResult::Outcome::Done);
    }

private:
    // Makes one try plus one for each delay, so two delays allow three tries. Only a Transient
    // failure is repeated; other kinds come back at once, and the last status is returned when the
    // delays are used up.
    template <typename Request> RemoteStatus Retried(Request request)
    {
        RemoteStatus status = request();
        for (const std::chrono::milliseconds delay : m_options.retryDelays) {
            if (status.kind != Kind::Transient || m_reporter.CancelRequested())
                break;
            m_reporter.Retrying(status.message, delay);
            std::this_thread::sleep_for(delay);
            status = request();
        }
        return status;
    }

    RemoteStatus PutRecord(const char* name, const std::string& bytes)
    {
        // The source points at the caller's bytes, which must live until Put is done. Size and
        // hash are worked out here, so a record goes through the same Put as a site file, and it
        // is always marked as a replacement.
        UploadSource source{{}, &bytes, bytes.size(), HexOf(Sha256(bytes)), true};
        const Transport::Progress ignore = [this](std::uint64_t) { return !m_reporter.CancelRequested(); };
        return Retried([&] { return m_transport->Put(name, source, ignore); });
    }

    // Ends the run over a single request. A cancel is an outcome of its own and gets no error
    // text.
    PublishResult Fail(const RemoteStatus& status, res::Message what)
    {
        if (status.kind == Kind::Cancelled)
            return Finish(PublishResult::Outcome::Cancelled);
        m_result.error = Describe(status, std::move(what));
        return Finish(PublishResult::Outcome::Failed);
    }

    // notTried: files left untried after a failure that ended the run.
    PublishResult FailFiles(std::vector<res::Message> failures, std::size_t total, std::size_t notTried)
    {
        // Counted before the list is cut: of 12 failures 10 are named, and a last line tells of
        // the 2 others.
        const std::size_t failed = failures.size();
        if (failed > kListedFailures) {
            failures.resize(kListedFailures);
            failures.push_back({res::IDS_PUB_MORE_FAILED, {std::to_string(failed - kListedFailures)}});
        }
        // Tested first, as files left untried need their own numbers. A lone file whose connection
        // is lost leaves none untried and gets the shorter message below.
        if (notTried > 0)
            m_result.error = {res::IDS_PUB_FILES_NOT_SENT,
                              {std::to_string(failed + notTried), std::to_string(total), std::to_string(failed),
                               std::to_string(notTried)},
                              std::move(failures)};
        else if (total == 1)
            m_result.error = {res::IDS_PUB_FILE_NOT_PUBLISHED, {}, std::move(failures)};
        else
            m_result.error = {
                res::IDS_PUB_FILES_FAILED, {std::to_string(failed), std::to_string(total)}, std::move(failures)};
        return Finish(PublishResult::Outcome::Failed);
    }

    res::Message Describe(const RemoteStatus& status, res::Message what) const
    {
        switch (status.kind) {
        // The login message replaces what, as a refused login concerns the whole destination and
        // not the one file being read or written.
        case Kind::LoginFailed:
            return {res::IDS_PUB_LOGIN_FAILED, {DestinationUrl(m_options.destination)}, {status.message}};
        case Kind::Untrusted:
        // These messages already name the server or its certificate, so they stand alone without
        // the step that failed.
        case Kind::Unreachable:
            return status.message;
        default:
            what.reasons.push_back(status.message);
            return what;
        }
    }

    // Every way out of Execute passes here, so a key the user trusted reaches the result even when
    // the run failed or was cancelled. The transport is still null when the local scan failed.
    PublishResult Finish(PublishResult::Outcome outcome)
    {
        m_result.outcome = outcome;
        if (m_transport)
            m_result.trustedPin = m_transport->TrustedPin();
        return std::move(m_result);
    }

    // Held by reference, like the reporter, so both have to outlive the run.
    const PublishOptions& m_options;
    PublishReporter& m_reporter;
    std::unique_ptr<Transport> m_transport;
    PublishResult m_result;
    PublishProgress m_progress;
    // Whether a note of an earlier run lay on the server at the start, readable or not.
    bool m_hadPending = false;
};

} // namespace

PublishResult Publish(const PublishOptions& options, PublishReporter& reporter)
{
    return PublishRun(options, reporter).Execute(false);
}

// Takes the same way in as a publish, so the login, certificate and record are tried for real. A
// server without a record passes the test with 0 remote files.
PublishResult TestConnection(const PublishOptions& options, PublishReporter& reporter)
{
    return PublishRun(options, reporter).Execute(true);
}

} // namespace kestrune::publish
