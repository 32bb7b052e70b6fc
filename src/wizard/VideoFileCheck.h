#pragma once
// What the wizard tells a user about a video file: the check of its bytes (media's
// VideoCheck) joined with what the site will do with it (convert's playback decision),
// and plain words for what is wrong. Safe to run on any thread.

#include <QFontMetrics>
#include <QString>
#include <QStringList>

#include <string>

#include "media/VideoCheck.h"
#include "res/StringTable.h"

namespace kestrune::wizard {

enum class EntryState
{
    Checking,
    PlaysAsIs,
    IndexMoved,
    Converted,
    NotVideo,
    Damaged,
    Missing,
    Unreadable,
};

struct EntryCheck
{
    EntryState state = EntryState::Checking;
    media::FileProblem problem = media::FileProblem::None;
    QString format; // "AVI", "MP4", ...; empty when not a video
    VideoDimensions size;
    double durationSeconds = 0;
    // Why, in the check's own terms, for a details view; put in words on the GUI thread,
    // where the language module is read.
    res::Message detail;
};

EntryCheck CheckEntryFile(const std::string& file);

// "plays as it is", "damaged", ... (the list's words for a state).
res::StringId StateText(EntryState state);

// "this file is not a video", "this video is damaged at its end", ...; 0 for None.
res::StringId ProblemText(media::FileProblem problem);

// The line under an entry's title: "AVI · 640 × 480 · 0:12 · converted to MP4".
QString EntryNote(const EntryCheck& check);

// That line and its shorter forms, longest first, for a list too narrow for the whole:
// what the site will do matters most and stays, and the kind stays at the front as long
// as anything is left beside it, so that every entry's line starts alike; the size gives
// way first, then the length, then the kind.
QStringList EntryNoteForms(const EntryCheck& check);

// The first of the forms that fits in width pixels, else the shortest one cut at its end.
QString FitEntryNote(const QStringList& forms, const QFontMetrics& metrics, int width);

// Whether the file is refused when it is added (it is no video at all).
inline bool RefusedWhenAdded(const EntryCheck& check)
{
    return check.problem == media::FileProblem::NotVideo || check.problem == media::FileProblem::Empty;
}

} // namespace kestrune::wizard
