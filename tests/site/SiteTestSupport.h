#pragma once
// Shared helpers of the site tests: a temporary folder, a recording reporter, small
// file helpers and a way to make a file read-only that holds even for root.

#include "site/SiteReporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kestrune::test {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed (read-only marks
// lifted first) when the test ends.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // The folder with a trailing separator.
    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + name; }

private:
    std::string m_path;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

// Makes the file unwritable for this process. As root the immutable attribute is
// needed; where the file system refuses it, the calling test is skipped.
bool MakeReadOnly(const std::string& path);
void MakeWritable(const std::string& path);

// Writes a GIF of the given size (one colour) with giflib.
void WriteGif(const std::string& path, int width, int height);

struct ReportedEvent
{
    enum Kind
    {
        FileError,
        Message,
        Question,
        Dimensions,
    };
    Kind kind;
    int id = 0;
    std::string arg;
    MessageIcon icon = MessageIcon::Error;
    VideoDimensions proposed;
};

class RecordingReporter : public SiteReporter
{
public:
    void showFileError(int stringId, const std::string& path) override
    {
        events.push_back({ReportedEvent::FileError, stringId, path, MessageIcon::Error, {}});
    }
    void showMessage(int stringId, const std::string& arg, MessageIcon icon) override
    {
        events.push_back({ReportedEvent::Message, stringId, arg, icon, {}});
    }
    bool askYesNo(int stringId, const std::string& arg) override
    {
        events.push_back({ReportedEvent::Question, stringId, arg, MessageIcon::Question, {}});
        return answerYes;
    }
    VideoDimensions askVideoDimensions(const std::string& file, VideoDimensions proposed) override
    {
        events.push_back({ReportedEvent::Dimensions, 0, file, MessageIcon::Question, proposed});
        return useProposed ? proposed : answer;
    }
    void progress(const CopyProgress& step) override { steps.push_back(step); }

    // Only the error boxes and messages, as "id:arg".
    std::vector<std::string> errors() const
    {
        std::vector<std::string> out;
        for (const ReportedEvent& e : events)
            if (e.kind == ReportedEvent::FileError || e.kind == ReportedEvent::Message)
                out.push_back(std::to_string(e.id) + ":" + e.arg);
        return out;
    }
    int count(ReportedEvent::Kind kind) const
    {
        int n = 0;
        for (const ReportedEvent& e : events)
            n += e.kind == kind;
        return n;
    }

    std::vector<ReportedEvent> events;
    std::vector<CopyProgress> steps;
    bool answerYes = true;
    bool useProposed = true;
    VideoDimensions answer;
};

} // namespace kestrune::test
