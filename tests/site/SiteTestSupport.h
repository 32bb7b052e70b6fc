/*
 * Provides a reporter that takes the place of the user: it writes down what the site writer
 * reports and answers its questions from preset fields. Messages, errors and questions go into one
 * list in the order they came, progress steps into another. Tests set the answers before a run and
 * compare the lists after it. They clear the events themselves between runs, because nothing here
 * does.
 */
#pragma once
// The site tests' recording reporter; folders, files and pictures come from tests/support.

#include "site/SiteReporter.h"
#include "support/Files.h"
#include "support/Gif.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune::test {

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
    // Stays 0 for a size question, which has no string id.
    int id = 0;
    std::string arg;
    MessageIcon icon = MessageIcon::Error;
    // Filled for a size question alone: the size the writer suggested, not the one it was given.
    VideoDimensions proposed;
};

class RecordingReporter : public SiteReporter
{
public:
    void ShowFileError(res::StringId stringId, const std::string& path) override
    {
        events.push_back({ReportedEvent::FileError, stringId, path, MessageIcon::Error, {}});
    }
    void ShowMessage(res::StringId stringId, const std::string& arg, MessageIcon icon) override
    {
        events.push_back({ReportedEvent::Message, stringId, arg, icon, {}});
    }
    bool AskYesNo(res::StringId stringId, const std::string& arg) override
    {
        events.push_back({ReportedEvent::Question, stringId, arg, MessageIcon::Question, {}});
        return answerYes;
    }
    VideoDimensions AskVideoDimensions(const std::string& file, VideoDimensions proposed) override
    {
        events.push_back({ReportedEvent::Dimensions, 0, file, MessageIcon::Question, proposed});
        return useProposed ? proposed : answer;
    }
    void Progress(const CopyProgress& step) override { steps.push_back(step); }

    // Only the error boxes and messages, as "id:arg".
    std::vector<std::string> errors() const
    {
        // Keeps the order of the events. The icon is not shown, so a warning looks like an error
        // here.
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
    // By default the reporter agrees: yes to questions, and the proposed size back. With
    // useProposed off it returns answer instead.
    bool answerYes = true;
    bool useProposed = true;
    VideoDimensions answer;
};

} // namespace kestrune::test
